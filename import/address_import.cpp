#include "import/address_import.h"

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
        return true;
    }
    if (!IsNumericText(text))
        return false;
    *value = ToHalfWidth(text).toLongLong();
    return true;
}

bool isPositiveInteger(const QString &text)
{
    qint64 value = 0;
    return readInteger(text, &value) && value > 0;
}

bool containsAny(const QString &cell, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        if (cell.contains(QStringView(word)))
            return true;
    }
    return false;
}

} // namespace

QStringList ColumnItemNames()
{
    return {QStringLiteral("整理コード"), QStringLiteral("名前 1行目"), QStringLiteral("名前 2行目"),
        QStringLiteral("郵便番号"), QStringLiteral("住所 1行目"), QStringLiteral("住所 2行目"), QStringLiteral("分類"),
        QStringLiteral("印刷Y/N"), QStringLiteral("(無視)")};
}

QString ColumnItemFieldName(ColumnItem item)
{
    static const char *const names[] = {"CustCode", "Name1", "Name2", "PostCode", "Add1", "Add2", "Bunrui", "PrintB"};
    const int i = int(item);
    return i >= 0 && i < AssignedFieldCount ? QString::fromLatin1(names[i]) : QString();
}

ColumnItem GuessOlderHeader(const QString &cell)
{
    // Width and letter case folded: ＺＩＰ is zip, ｼﾞｭｳｼｮ1 is ジュウショ1, 住所２ is 住所2.
    const QString header = cell.trimmed().normalized(QString::NormalizationForm_KC).toLower();
    if (header.isEmpty() || header.size() > MaxOlderHeaderLength)
        return ColumnItem::None;
    if (containsAny(header, {u"〒", u"zip", u"ユウビン"}))
        return ColumnItem::PostCode;
    if (containsAny(header, {u"建物", u"ビル名", u"住所2", u"ジュウショ2"}))
        return ColumnItem::Add2;
    if (containsAny(header, {u"住所", u"所在地", u"ジュウショ"}))
        return ColumnItem::Add1;
    if (containsAny(header, {u"担当者", u"部署"}))
        return ColumnItem::Name2;
    if (containsAny(header, {u"顧客名", u"宛名", u"会社名", u"シメイ", u"氏名", u"名前"}))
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
    if (((trimmed.size() == 7 || trimmed.size() == 8) && isPositiveInteger(trimmed.first(3))
            && isPositiveInteger(trimmed.last(4)))
        || cell.contains(u"郵便"))
        return ColumnItem::PostCode;
    if (containsAny(cell, {u"ID", u"番号"}))
        return ColumnItem::CustCode;
    if (containsAny(cell, {u"名前2", u"氏名2"}))
        return ColumnItem::Name2;
    if (containsAny(cell, {u"名前", u"氏名"}))
        return ColumnItem::Name1;
    const QString lower = cell.toLower();
    if (lower == u"true" || lower == u"false" || cell.contains(u"印刷"))
        return ColumnItem::PrintB;
    if (containsAny(cell, {u"住所1", u"県", u"市", u"町"}))
        return ColumnItem::Add1;
    if (cell.contains(u"住所2"))
        return ColumnItem::Add2;
    if (isPositiveInteger(cell))
        return ColumnItem::CustCode;
    if (cell.contains(u"分類"))
        return ColumnItem::Bunrui;
    if (cell.contains(u"ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"))
        return ColumnItem::Ignore;
    return ColumnItem::None;
}

} // namespace

ColumnItem GuessColumnItem(const QString &cell)
{
    const ColumnItem item = guessFromAnyCell(cell);
    return item != ColumnItem::None ? item : GuessOlderHeader(cell);
}

QList<ColumnItem> GuessColumnItems(const QList<QStringList> &rows, int boxCount)
{
    QList<ColumnItem> boxes(boxCount, ColumnItem::None);
    for (int row = 0; row < 2 && row < rows.size(); ++row) {
        for (int k = 0; k < boxCount; ++k) {
            // The headers of older systems count in the first row only: in the second, a name
            // such as "宛名 太郎" is data.
            if (boxes[k] == ColumnItem::None)
                boxes[k] = row == 0 ? GuessColumnItem(rows[row].value(k)) : guessFromAnyCell(rows[row].value(k));
        }
    }
    return boxes;
}

int ColumnAssignment::column(ColumnItem field) const
{
    switch (field) {
    case ColumnItem::CustCode:
        return CusIDCol;
    case ColumnItem::Name1:
        return Name1Col;
    case ColumnItem::Name2:
        return Name2Col;
    case ColumnItem::PostCode:
        return ZipCol;
    case ColumnItem::Add1:
        return Add1Col;
    case ColumnItem::Add2:
        return Add2Col;
    case ColumnItem::Bunrui:
        return BunruiCol;
    case ColumnItem::PrintB:
        return PrintBCol;
    case ColumnItem::None:
    case ColumnItem::Ignore:
        break;
    }
    return -1;
}

void ColumnAssignment::setColumn(ColumnItem field, int column)
{
    switch (field) {
    case ColumnItem::CustCode:
        CusIDCol = column;
        break;
    case ColumnItem::Name1:
        Name1Col = column;
        break;
    case ColumnItem::Name2:
        Name2Col = column;
        break;
    case ColumnItem::PostCode:
        ZipCol = column;
        break;
    case ColumnItem::Add1:
        Add1Col = column;
        break;
    case ColumnItem::Add2:
        Add2Col = column;
        break;
    case ColumnItem::Bunrui:
        BunruiCol = column;
        break;
    case ColumnItem::PrintB:
        PrintBCol = column;
        break;
    case ColumnItem::None:
    case ColumnItem::Ignore:
        break;
    }
}

ColumnAssignment AssignColumns(const QList<ColumnItem> &boxes)
{
    ColumnAssignment assignment;
    // Right to left, so that of two boxes naming the same field the leftmost is set last.
    for (int k = int(boxes.size()) - 1; k >= 0; --k)
        assignment.setColumn(boxes[k], k);
    return assignment;
}

QString ColumnCheckMessages(const QList<ColumnItem> &boxes)
{
    auto any = [&boxes](ColumnItem a, ColumnItem b) { return boxes.contains(a) || boxes.contains(b); };
    QString messages;
    if (!any(ColumnItem::Name1, ColumnItem::Name2))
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
    return dialogs.message(MsgKind::Warning, QStringLiteral("列指定を確認してください\r\n") + messages,
               MsgButton::Abort | MsgButton::Ignore, MsgButton::Abort)
        == MsgButton::Ignore;
}

QString TrimCell(const QString &cell)
{
    qsizetype first = 0;
    qsizetype last = cell.size();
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

AddressImportResult ConvertAddressRows(
    const QList<QStringList> &rows, const AddressImportOptions &options, MemTable &table)
{
    AddressImportResult result;
    const int startRow = std::max(0, options.dataStartRow);

    // The table's columns, looked up once.
    const int lineNoField = table.fieldIndex(QStringLiteral("LineNo"));
    struct Target
    {
        ColumnItem item;
        int column;
        int field;
    };
    QList<Target> targets;
    for (int f = 0; f < AssignedFieldCount; ++f) {
        const auto item = ColumnItem(f);
        const int field = table.fieldIndex(ColumnItemFieldName(item));
        if (field < 0 || lineNoField < 0) {
            result.error = QStringLiteral("宛名テーブルに列 %1 がありません")
                               .arg(field < 0 ? ColumnItemFieldName(item) : QStringLiteral("LineNo"));
            return result;
        }
        targets.append({item, options.columns.column(item), field});
    }

    const int dataRows = std::max(0, int(rows.size()) - startRow);
    const bool progress = rows.size() > ImportProcessingThreshold;
    // The dialog moves on in steps of this many rows: letting window messages run after every
    // row would cost more than the conversion itself.
    constexpr int ProgressStep = 100;
    int unstepped = 0;
    if (progress)
        ShowProcessing(QString::number(dataRows)
                + QStringLiteral("件の宛名データをデータベースに変換中！！ しばらくお待ちください。"),
            dataRows, false);

    table.setFiltered(false);
    table.setFilterPredicate({});
    table.setCalculationEnabled(false);
    if (!table.isActive()) {
        if (const DataResult opened = table.open(); !opened)
            result.error = opened.message;
    }
    table.beginUpdate();
    if (result.ok())
        table.emptyTable();

    QString values[AssignedFieldCount];
    for (int r = startRow, n = options.lineNoBefore; r < rows.size() && result.ok(); ++r) {
        ++n; // counts dropped rows too: LineNo is the row's place in the file's data
        const QStringList &cells = rows.at(r);
        for (const Target &t : std::as_const(targets))
            values[int(t.item)] = t.column >= 0 && t.column < cells.size() ? TrimCell(cells.at(t.column)) : QString();

        const bool noAddress = values[int(ColumnItem::Name1)].isEmpty() && values[int(ColumnItem::Name2)].isEmpty()
            && values[int(ColumnItem::Add1)].isEmpty() && values[int(ColumnItem::Add2)].isEmpty()
            && values[int(ColumnItem::PostCode)].isEmpty();
        if (noAddress) {
            ++result.dropped;
        } else {
            DataResult written = table.append();
            if (written)
                written = table.setValue(lineNoField, n);
            for (const Target &t : std::as_const(targets)) {
                if (!written)
                    break;
                const QString &text = values[int(t.item)];
                switch (t.item) {
                case ColumnItem::CustCode:
                    written = table.setValue(t.field, CustCodeFromCell(text, options.codeFormat));
                    break;
                case ColumnItem::PrintB:
                    written = table.setValue(t.field, PrintBFromCell(text));
                    break;
                default:
                    written = table.setValue(t.field, text);
                    break;
                }
            }
            if (written)
                written = table.post();
            if (!written) {
                table.cancel();
                result.error = QStringLiteral("%1行目: %2").arg(n).arg(written.message);
            } else {
                ++result.kept;
            }
        }
        if (progress && ++unstepped == ProgressStep) {
            StepProcessing(unstepped);
            unstepped = 0;
        }
    }
    if (progress && unstepped > 0)
        StepProcessing(unstepped);

    table.setCalculationEnabled(true);
    table.endUpdate();
    table.first();
    if (progress)
        CloseProcessing();
    return result;
}
