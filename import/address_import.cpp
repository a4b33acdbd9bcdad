/*
 * Turns rows of an address file into address table rows. GuessColumn reads one cell: reading
 * columns first, then the zip mark, the rules for any cell, the office headers and the older
 * headers, giving an item and a place in the join. GuessColumnItems and GuessJoinPlaces apply it
 * over the first rows, AssignColumns groups each field's columns in place order, and the message
 * functions report unused, joined or missing columns. ConvertAddressRows then empties the table
 * and writes each data row, joining a field's columns with one blank and moving an organisation
 * ahead of the person.
 */
#include "import/address_import.h"

#include "barcode/addressee.h"
#include "common/dialogs.h"
#include "common/processing.h"
#include "common/text_functions.h"
#include "data/mem_table.h"

#include <algorithm>

namespace {

// An integer as the user wrote it: blanks around it, half- or full-width digits, a sign.
bool readInteger(const QString &text, qint64 *value)
{
    // Plain short digit strings (nearly every code) without the general reading.
    if (!text.isEmpty() && text.size() <= 9
        && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        *value = text.toLongLong();
        // Nine digits at most fit easily in qint64, so this conversion cannot overflow.
        return true;
    }
    // Anything else must pass IsNumericText; it is then converted to half-width before being read.
    if (!IsNumericText(text))
        return false;
    *value = ToHalfWidth(text).toLongLong();
    return true;
}

bool isPositiveInteger(const QString &text)
{
    qint64 value = 0;
    // Zero and negatives give false: "000" and "-5" are not positive.
    return readInteger(text, &value) && value > 0;
}

// Two parts joined by one blank; an empty part adds nothing.
QString joinedWords(const QString &first, const QString &second)
{
    // joinedWords("山田", "") is "山田"; joinedWords("山田", "太郎") is "山田 太郎".
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + u' ' + second;
}

bool containsAny(const QString &cell, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        // A substring test: the cell matches when any word appears anywhere in it.
        if (cell.contains(QStringView(word)))
            return true;
    }
    return false;
}

} // namespace

QStringList ColumnItemNames()
{
    // UnusedColumnMessages and ColumnJoinTexts index this list by an item's value, so its order
    // must match ColumnItem.
    return {QStringLiteral("整理コード"), QStringLiteral("名前 1行目"), QStringLiteral("名前 2行目"),
        QStringLiteral("郵便番号"), QStringLiteral("住所 1行目"), QStringLiteral("住所 2行目"), QStringLiteral("分類"),
        QStringLiteral("印刷Y/N"), QStringLiteral("(無視)"), QStringLiteral("会社名・部署"), QStringLiteral("敬称")};
}

QString ColumnItemFieldName(ColumnItem item)
{
    // Items from AssignedFieldCount on, other than Keisho, get an empty name, and
    // ConvertAddressRows writes no table field for them.
    static const char *const names[] = {"CustCode", "Name1", "Name2", "PostCode", "Add1", "Add2", "Bunrui", "PrintB"};
    const int i = int(item);
    if (item == ColumnItem::Keisho)
        return QStringLiteral("Keisho");
    return i >= 0 && i < AssignedFieldCount ? QString::fromLatin1(names[i]) : QString();
}

bool IsJoinedField(ColumnItem item)
{
    // These fields take several columns joined in place order; AssignColumns keeps only one column
    // for every other field.
    switch (item) {
    case ColumnItem::Name1:
    case ColumnItem::Name2:
    case ColumnItem::Add1:
    case ColumnItem::Add2:
    case ColumnItem::Bunrui:
    case ColumnItem::Organisation:
        return true;
    default:
        return false;
    }
}

namespace {

// A header as the header rules read it: trimmed, widths and letter case folded (ＺＩＰ is zip,
// ｼﾞｭｳｼｮ1 is ジュウショ1, 住所２ is 住所2, （カナ） is (カナ)); empty for a cell too long to be one.
QString headerText(const QString &cell)
{
    // NFKC folds full-width letters, digits, brackets and half-width kana, and toLower folds case,
    // so the word lists below need one spelling each.
    const QString header = cell.trimmed().normalized(QString::NormalizationForm_KC).toLower();
    // A cell longer than MaxOlderHeaderLength is taken for data; the empty result makes the header
    // rules return None.
    return header.size() > MaxOlderHeaderLength ? QString() : header;
}

bool isAnyOf(const QString &header, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        if (header == QStringView(word))
            return true;
    }
    return false;
}

// A column of readings of a name or an address (フリガナ, セイ, メイ, …): printed nowhere.
bool isReadingHeader(const QString &header)
{
    // Reading words match anywhere in the header; セイ, メイ and セイメイ match only as the whole header.
    return containsAny(header, {u"フリガナ", u"ふりがな", u"カナ", u"かな", u"よみ", u"ヨミ", u"読み", u"kana"})
        || isAnyOf(header, {u"セイ", u"メイ", u"セイメイ"});
}

// The place of a column in its field's join, from what its header names.
int joinPlace(const QString &header, ColumnItem item)
{
    // Lower places come first in the join. For Add1, prefecture is 1, city 2, anything else 3 and
    // a lot number alone 4, so columns headed 番地, 市区町村 and 都道府県 join as prefecture, city, lot
    // number whatever their order in the file.
    switch (item) {
    case ColumnItem::Add1:
        if (header.contains(u"都道府県") || isAnyOf(header, {u"県", u"都府県"}))
            return 1;
        if (containsAny(header, {u"市区町村", u"市町村", u"市区郡", u"市区"}))
            return 2;
        // A 番地 header that also names 町 or 住所 holds more than the lot number and stays at 3.
        if (header.contains(u"番地") && !containsAny(header, {u"町", u"住所"}))
            return 4;
        return 3;
    case ColumnItem::Name1:
        if (containsAny(header, {u"役職", u"肩書"}))
            return 1;
        if (isAnyOf(header, {u"姓", u"苗字", u"名字", u"氏"}) || header.endsWith(u"(姓)"))
            return 2;
        // 名 alone is the given name, placed after 姓 (2); a header such as 名前 passes neither test
        // and gets 3.
        if (header == u"名" || header.endsWith(u"(名)"))
            return 4;
        return 3;
    case ColumnItem::Organisation:
        // A company column comes before a department column.
        return containsAny(header, {u"部署", u"所属", u"部門", u"部課", u"課名"}) ? 2 : 1;
    default:
        // Fields that take one column have no place: 0.
        return 0;
    }
}

} // namespace

ColumnItem GuessOfficeHeader(const QString &cell)
{
    const QString header = headerText(cell);
    if (header.isEmpty())
        return ColumnItem::None;
    // 敬称 is tested first, so any header that contains it is Keisho.
    if (header.contains(u"敬称"))
        return ColumnItem::Keisho;
    if (isAnyOf(header,
            {u"会社", u"会社名", u"社名", u"勤務先", u"勤務先名", u"法人名", u"団体名", u"企業名", u"事業所名",
                u"組織名", u"屋号", u"取引先", u"取引先名", u"学校名", u"施設名"})
        || header.endsWith(u"会社名"))
        return ColumnItem::Organisation;
    if (isAnyOf(header, {u"部署", u"部署名", u"所属", u"所属名", u"所属部署", u"部門", u"部門名", u"部課", u"課名"})
        || header.endsWith(u"部署"))
        return ColumnItem::Organisation;
    // Titles, contact persons and the parts of a person's name all go to Name1, where joinPlace
    // orders them.
    if (containsAny(header, {u"役職", u"肩書", u"担当者"})
        || isAnyOf(header, {u"姓", u"名", u"姓名", u"苗字", u"名字"}))
        return ColumnItem::Name1;
    if (header.contains(u"番地"))
        return ColumnItem::Add1;
    if (containsAny(header, {u"マンション", u"アパート"}))
        return ColumnItem::Add2;
    return ColumnItem::None;
}

ColumnItem GuessOlderHeader(const QString &cell)
{
    const QString header = headerText(cell);
    if (header.isEmpty())
        return ColumnItem::None;
    if (containsAny(header, {u"〒", u"zip", u"ユウビン"}))
        return ColumnItem::PostCode;
    // Add2's words are tested before Add1's, since 住所2 and ジュウショ2 contain 住所 and ジュウショ.
    if (containsAny(header, {u"建物", u"ビル名", u"住所2", u"ジュウショ2"}))
        return ColumnItem::Add2;
    if (containsAny(header, {u"住所", u"所在地", u"ジュウショ"}))
        return ColumnItem::Add1;
    if (containsAny(header, {u"顧客名", u"宛名", u"シメイ", u"氏名", u"名前"}))
        return ColumnItem::Name1;
    if (containsAny(header, {u"区分", u"分類", u"グループ"}))
        return ColumnItem::Bunrui;
    return ColumnItem::None;
}

namespace {

// The rules for any cell of the first rows, header or data.
ColumnItem guessFromAnyCell(const QString &cell)
{
    const QString trimmed = cell.trimmed();
    // A 7- or 8-character cell whose first three and last four characters read as positive
    // integers is a postcode. "1000001" qualifies (100 and 1), and so does "100-0001"; "0001000"
    // does not, since "000" is zero.
    if (((trimmed.size() == 7 || trimmed.size() == 8) && isPositiveInteger(trimmed.first(3))
            && isPositiveInteger(trimmed.last(4)))
        || cell.contains(u"郵便"))
        return ColumnItem::PostCode;
    // The tests run in this order and the first match decides: a cell holding both 番号 and 名前 is
    // CustCode.
    if (containsAny(cell, {u"ID", u"番号"}))
        return ColumnItem::CustCode;
    // 名前2 and 氏名2 are tested before 名前 and 氏名, which they contain.
    if (containsAny(cell, {u"名前2", u"氏名2"}))
        return ColumnItem::Name2;
    if (containsAny(cell, {u"名前", u"氏名"}))
        return ColumnItem::Name1;
    const QString lower = cell.toLower();
    // A true/false column is taken for the print flag; PrintBFromCell reads its "false" as not
    // printed.
    if (lower == u"true" || lower == u"false" || cell.contains(u"印刷"))
        return ColumnItem::PrintB;
    // Any 県, 市 or 町 in the cell counts, so a data cell such as 大阪府大阪市北区 marks the column Add1.
    if (containsAny(cell, {u"住所1", u"県", u"市", u"町"}))
        return ColumnItem::Add1;
    if (cell.contains(u"住所2"))
        return ColumnItem::Add2;
    // A positive integer that was not taken for a postcode marks a code column.
    if (isPositiveInteger(cell))
        return ColumnItem::CustCode;
    if (cell.contains(u"分類"))
        return ColumnItem::Bunrui;
    if (cell.contains(u"ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"))
        return ColumnItem::Ignore;
    return ColumnItem::None;
}

} // namespace

ColumnGuess GuessColumn(const QString &cell)
{
    const QString header = headerText(cell);
    ColumnGuess guess;
    // Readings first: "氏名フリガナ" is no name, "住所カナ" no address.
    if (!header.isEmpty() && isReadingHeader(header)) {
        guess.reading = true;
        return guess;
    }
    // "〒番号" is a zip code, not a code.
    if (header.startsWith(u"〒"))
        guess.item = ColumnItem::PostCode;
    if (guess.item == ColumnItem::None)
        guess.item = guessFromAnyCell(cell);
    if (guess.item == ColumnItem::None)
        guess.item = GuessOfficeHeader(cell);
    if (guess.item == ColumnItem::None)
        guess.item = GuessOlderHeader(cell);
    // The place comes from the header even when a data-style rule chose the item; it is 0 for
    // items that do not join.
    guess.place = joinPlace(header, guess.item);
    return guess;
}

ColumnItem GuessColumnItem(const QString &cell)
{
    return GuessColumn(cell).item;
}

QList<ColumnItem> GuessColumnItems(const QList<QStringList> &rows, int boxCount)
{
    QList<ColumnItem> boxes(boxCount, ColumnItem::None);
    QList<bool> settled(boxCount, false);
    for (int row = 0; row < 2 && row < rows.size(); ++row) {
        for (int k = 0; k < boxCount; ++k) {
            // A column the first row gave an item keeps it; the second row is tried only for
            // columns still None that were not readings.
            if (boxes[k] != ColumnItem::None || settled[k])
                continue;
            // The headers of older systems and offices count in the first row only: in the
            // second, a name such as "宛名 太郎" is data.
            if (row == 0) {
                const ColumnGuess guess = GuessColumn(rows[row].value(k));
                boxes[k] = guess.item;
                settled[k] = guess.reading;
            } else {
                boxes[k] = guessFromAnyCell(rows[row].value(k));
            }
        }
    }
    return boxes;
}

QList<int> GuessJoinPlaces(const QList<QStringList> &rows, int boxCount)
{
    QList<int> places(boxCount, 0);
    if (rows.isEmpty())
        return places;
    for (int k = 0; k < boxCount; ++k)
        places[k] = GuessColumn(rows.first().value(k)).place;
    return places;
}

QList<int> ColumnAssignment::columns(ColumnItem field) const
{
    const int i = int(field);
    // A value outside 0..ColumnItemCount-1 gives no columns.
    return i >= 0 && i < ColumnItemCount ? m_columns[size_t(i)] : QList<int>();
}

int ColumnAssignment::column(ColumnItem field) const
{
    const QList<int> fed = columns(field);
    // The first column in place order, or -1 when the field has none.
    return fed.isEmpty() ? -1 : fed.first();
}

void ColumnAssignment::setColumns(ColumnItem field, const QList<int> &columns)
{
    const int i = int(field);
    // Ignore never gets columns, so uses() reports an ignored column as unused.
    if (i >= 0 && i < ColumnItemCount && field != ColumnItem::Ignore)
        m_columns[size_t(i)] = columns;
}

void ColumnAssignment::setColumn(ColumnItem field, int column)
{
    setColumns(field, column >= 0 ? QList<int> {column} : QList<int>());
}

bool ColumnAssignment::uses(int column) const
{
    return std::any_of(
        m_columns.cbegin(), m_columns.cend(), [column](const QList<int> &fed) { return fed.contains(column); });
}

ColumnAssignment AssignColumns(const QList<ColumnItem> &boxes, const QList<int> &places)
{
    ColumnAssignment assignment;
    for (int f = 0; f < ColumnItemCount; ++f) {
        const auto field = ColumnItem(f);
        if (field == ColumnItem::Ignore)
            continue;
        QList<int> fed;
        for (int k = 0; k < boxes.size(); ++k) {
            if (boxes[k] == field)
                fed.append(k);
        }
        // With boxes {Add1, Add1, Add1} and places {3, 1, 2}, fed becomes {1, 2, 0}; stable_sort
        // keeps columns with equal places in file order.
        std::stable_sort(fed.begin(), fed.end(), [&places](int a, int b) { return places.value(a) < places.value(b); });
        // For a field that does not join, only the column with the lowest place stays; the others
        // can appear in UnusedColumnMessages.
        if (!IsJoinedField(field) && fed.size() > 1)
            fed.resize(1);
        assignment.setColumns(field, fed);
    }
    return assignment;
}

namespace {

QString columnLetter(int column)
{
    // Column 0 is A, 1 is B.
    return QString(QChar(u'A' + column));
}

} // namespace

QList<bool> FilledColumns(const QList<QStringList> &rows, int dataStartRow, int boxCount)
{
    QList<bool> filled(boxCount, false);
    // Only rows from dataStartRow on count, so a column filled only in the header row stays
    // unfilled.
    for (qsizetype r = std::max(0, dataStartRow); r < rows.size(); ++r) {
        const QStringList &cells = rows.at(r);
        for (int k = 0; k < boxCount && k < cells.size(); ++k) {
            if (!filled[k] && !TrimCell(cells.at(k)).isEmpty())
                filled[k] = true;
        }
    }
    return filled;
}

QStringList UnusedColumnMessages(const QList<ColumnItem> &boxes, const ColumnAssignment &assignment,
    const QList<bool> &filled, const QStringList &headers)
{
    const QStringList names = ColumnItemNames();
    QStringList messages;
    for (int k = 0; k < filled.size(); ++k) {
        // Only columns that hold data and feed no field are reported.
        if (!filled.at(k) || assignment.uses(k))
            continue;
        const QString header = TrimCell(headers.value(k));
        QString message = QStringLiteral("列 ") + columnLetter(k);
        message += header.isEmpty() ? QStringLiteral(" ") : QStringLiteral("「") + header + QStringLiteral("」");
        message += QStringLiteral("は使われません");
        const ColumnItem box = boxes.value(k, ColumnItem::None);
        // When the column's guessed item went to another column, the message says so, as in 列
        // C「氏名」は使われません（名前 1行目は列 B を使います）.
        if (const int used = assignment.column(box); used >= 0)
            message += QStringLiteral("（%1は列 %2 を使います）").arg(names.at(int(box)), columnLetter(used));
        messages.append(message);
    }
    return messages;
}

QStringList ColumnJoinTexts(const ColumnAssignment &assignment)
{
    const QStringList names = ColumnItemNames();
    QStringList texts;
    for (int f = 0; f < ColumnItemCount; ++f) {
        const QList<int> fed = assignment.columns(ColumnItem(f));
        // Only fields fed by two or more columns are listed, as in 住所 1行目 = A + B.
        if (fed.size() < 2)
            continue;
        QStringList letters;
        for (const int column : fed)
            letters.append(columnLetter(column));
        texts.append(names.at(f) + QStringLiteral(" = ") + letters.join(QStringLiteral(" + ")));
    }
    return texts;
}

QString ColumnCheckMessages(const QList<ColumnItem> &boxes)
{
    auto any = [&boxes](ColumnItem a, ColumnItem b) { return boxes.contains(a) || boxes.contains(b); };
    QString messages;
    // An organisation column alone counts as a name column.
    if (!any(ColumnItem::Name1, ColumnItem::Name2) && !boxes.contains(ColumnItem::Organisation))
        messages += QStringLiteral("名前列の指定なし\r\n");
    if (!boxes.contains(ColumnItem::PostCode))
        messages += QStringLiteral("郵便番号列の指定なし\r\n");
    if (!any(ColumnItem::Add1, ColumnItem::Add2))
        messages += QStringLiteral("住所列の指定なし\r\n");
    return messages;
}

bool ConfirmColumnAssignment(const QList<ColumnItem> &boxes, Dialogs &dialogs)
{
    const QString messages = ColumnCheckMessages(boxes);
    if (messages.isEmpty())
        return true;
    // Only Ignore goes on despite the warnings; Abort, the default, and any other answer stop.
    return dialogs.message(MsgKind::Warning, QStringLiteral("列指定を確認してください\r\n") + messages,
               MsgButton::Abort | MsgButton::Ignore, MsgButton::Abort)
        == MsgButton::Ignore;
}

QString TrimCell(const QString &cell)
{
    qsizetype first = 0;
    qsizetype last = cell.size();
    // Every code at or below U+0020 counts as blank, control characters included; the full-width
    // blank U+3000 is not trimmed.
    while (first < last && cell[first].unicode() <= 0x20)
        ++first;
    while (last > first && cell[last - 1].unicode() <= 0x20)
        --last;
    return first == 0 && last == cell.size() ? cell : cell.sliced(first, last - first);
}

QString CustCodeFromCell(const QString &trimmedCell, CodeFormat format)
{
    // Only digits are padded: a longer code keeps every digit, a signed number stays as written.
    const bool digits = !trimmedCell.isEmpty() && std::all_of(trimmedCell.cbegin(), trimmedCell.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
    });
    // A digit code shorter than CustCodeDigits gets zeros in front up to that length; full-width
    // digits count and are kept as written.
    if (format == CodeFormat::Number && digits && trimmedCell.size() < CustCodeDigits)
        return QString(CustCodeDigits - trimmedCell.size(), u'0') + trimmedCell;
    return trimmedCell;
}

bool PrintBFromCell(const QString &trimmedCell)
{
    // A column of true/false is taken for the print flag by the header recognition, so its
    // "false" must not print.
    return !(trimmedCell == u"N" || trimmedCell == u"n" || trimmedCell.compare(u"false", Qt::CaseInsensitive) == 0);
}

namespace {

// The trimmed cells of the columns, the empty ones left out, joined by one blank. A column
// beyond the row's last cell is empty.
QString joinedCells(const QStringList &cells, const QList<int> &columns)
{
    QString joined;
    for (const int column : columns) {
        // A negative column, or one past the row's last cell, adds nothing.
        if (column < 0 || column >= cells.size())
            continue;
        joined = joinedWords(joined, TrimCell(cells.at(column)));
    }
    return joined;
}

} // namespace

AddressImportResult ConvertAddressRows(
    const QList<QStringList> &rows, const AddressImportOptions &options, MemTable &table)
{
    AddressImportResult result;
    const int startRow = std::max(0, options.dataStartRow);

    // The table's columns, looked up once.
    const int lineNoField = table.fieldIndex(QStringLiteral("LineNo"));
    // A missing LineNo or named field stops the conversion before the table is touched.
    if (lineNoField < 0) {
        result.error = QStringLiteral("宛名テーブルに列 LineNo がありません");
        return result;
    }
    std::array<int, ColumnItemCount> fields {};
    fields.fill(-1);
    for (int f = 0; f < ColumnItemCount; ++f) {
        const QString name = ColumnItemFieldName(ColumnItem(f));
        if (name.isEmpty())
            continue;
        fields[size_t(f)] = table.fieldIndex(name);
        if (fields[size_t(f)] < 0) {
            result.error = QStringLiteral("宛名テーブルに列 %1 がありません").arg(name);
            return result;
        }
    }
    std::array<QList<int>, ColumnItemCount> sources;
    for (int f = 0; f < ColumnItemCount; ++f)
        sources[size_t(f)] = options.columns.columns(ColumnItem(f));
    const bool withOrganisation = !sources[size_t(ColumnItem::Organisation)].isEmpty();

    const int dataRows = std::max(0, int(rows.size()) - startRow);
    // The dialog shows only when the number of rows, header rows included, is over
    // ImportProcessingThreshold.
    const bool progress = rows.size() > ImportProcessingThreshold;
    // The dialog moves on in steps of this many rows: letting window messages run after every
    // row would cost more than the conversion itself.
    constexpr int ProgressStep = 100;
    int unstepped = 0;
    if (progress)
        ShowProcessing(QString::number(dataRows)
                + QStringLiteral("件の宛名データをデータベースに変換中！！ しばらくお待ちください。"),
            dataRows, false);

    // Filtering is cleared, and calculations stay off until the loop has ended.
    table.setFiltered(false);
    table.setFilterPredicate({});
    table.setCalculationEnabled(false);
    if (!table.isActive()) {
        // An open failure sets the error, so the table is not emptied and no row is converted;
        // beginUpdate and the closing steps still run.
        if (const DataResult opened = table.open(); !opened)
            result.error = opened.message;
    }
    table.beginUpdate();
    if (result.ok())
        table.emptyTable();

    std::array<QString, ColumnItemCount> values;
    const auto value = [&values](ColumnItem item) -> QString & { return values[size_t(item)]; };
    // LineNo continues from options.lineNoBefore: with lineNoBefore 0 and dataStartRow 1, rows[1]
    // gets LineNo 1.
    for (int r = startRow, n = options.lineNoBefore; r < rows.size() && result.ok(); ++r) {
        ++n; // counts dropped rows too: LineNo is the row's place in the file's data
        const QStringList &cells = rows.at(r);
        for (int f = 0; f < ColumnItemCount; ++f)
            values[size_t(f)] = joinedCells(cells, sources[size_t(f)]);

        // The organisation leads; the person and the second name columns follow on the second line.
        const QString person = value(ColumnItem::Name1);
        // With organisation 山田商事, Name1 田中 and Name2 営業部, Name1 becomes 山田商事 and Name2 becomes 田中
        // 営業部. A row with no person and no honorific gets OrganisationHonorific.
        if (withOrganisation && !value(ColumnItem::Organisation).isEmpty()) {
            value(ColumnItem::Name2) = joinedWords(person, value(ColumnItem::Name2));
            value(ColumnItem::Name1) = value(ColumnItem::Organisation);
            if (person.isEmpty() && value(ColumnItem::Keisho).isEmpty())
                value(ColumnItem::Keisho) = OrganisationHonorific;
        }

        // Keisho, CustCode, Bunrui and PrintB alone do not keep a row.
        const bool noAddress = value(ColumnItem::Name1).isEmpty() && value(ColumnItem::Name2).isEmpty()
            && value(ColumnItem::Add1).isEmpty() && value(ColumnItem::Add2).isEmpty()
            && value(ColumnItem::PostCode).isEmpty();
        if (noAddress) {
            ++result.dropped;
        } else {
            DataResult written = table.append();
            // Each write runs only while the ones before it succeeded, so written carries the
            // first failure's message.
            if (written)
                written = table.setValue(lineNoField, n);
            for (int f = 0; f < ColumnItemCount && written; ++f) {
                const auto item = ColumnItem(f);
                const int field = fields[size_t(f)];
                if (field < 0)
                    continue;
                const QString &text = values[size_t(f)];
                switch (item) {
                case ColumnItem::CustCode:
                    written = table.setValue(field, CustCodeFromCell(text, options.codeFormat));
                    break;
                case ColumnItem::PrintB:
                    written = table.setValue(field, PrintBFromCell(text));
                    break;
                default:
                    written = table.setValue(field, text);
                    break;
                }
            }
            if (written)
                written = table.post();
            // A failed row is cancelled and its error ends the loop through result.ok(); rows
            // posted before it stay in the table.
            if (!written) {
                table.cancel();
                result.error = QStringLiteral("%1行目: %2").arg(n).arg(written.message);
            } else {
                ++result.kept;
            }
        }
        // The dialog moves on by 100 rows at a time; the rest is stepped once after the loop.
        if (progress && ++unstepped == ProgressStep) {
            StepProcessing(unstepped);
            unstepped = 0;
        }
    }
    if (progress && unstepped > 0)
        StepProcessing(unstepped);

    table.setCalculationEnabled(true);
    table.endUpdate();
    // The table is left on its first row.
    table.first();
    if (progress)
        CloseProcessing();
    return result;
}
