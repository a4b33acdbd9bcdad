/*
 * Carries out the main window's operations on the address list, held in a RecordSet: category
 * filter items, the title-click sort turned into a named index, print-flag toggles, barcode-error
 * counts, CSV and JSON export, pasted text turned into CSV lines, test-data installation and file
 * checks. Loops that move the current row first record it in a CurrentRowMark and restore it
 * afterwards. Bulk changes sit between beginUpdate and endUpdate. TitleSort only keeps two ordered
 * field lists, so apply must run after click or clear for the list's order to follow them.
 */
#include "app/address_list.h"

#include "barcode/address_record.h"
#include "common/save_file.h"
#include "data/mem_table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>

namespace AddressList {

namespace {

const QString Bunrui = QStringLiteral("Bunrui");
const QString PrintB = QStringLiteral("PrintB");
const QString LineNo = QStringLiteral("LineNo");

// The row to come back to after a loop moved the current row: the address list numbers its
// rows, so LineNo finds the same row again even when the order changed meanwhile.
struct CurrentRowMark
{
    // Takes the position and, when the list has a LineNo field, the LineNo of the current row.
    explicit CurrentRowMark(const RecordSet &list)
        : pos(list.currentRow())
        , lineNo(list.fieldIndex(LineNo) >= 0 ? list.value(LineNo) : QVariant())
    {
    }
    void restore(RecordSet &list) const
    {
        // Finding the row by LineNo wins. Without one, or when it is gone, the old position is
        // used if still in range; otherwise the current row stays where the loop left it.
        if (lineNo.isValid() && list.locate(LineNo, lineNo))
            return;
        if (pos >= 0 && pos < list.rowCount())
            list.setCurrentRow(pos);
    }
    int pos;
    QVariant lineNo;
};

// Doubles inner quotes and wraps the text: a"b becomes "a""b".
QString quoted(QString text)
{
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QByteArray utf8WithBom(const QString &text)
{
    // The three UTF-8 byte-order-mark bytes go before the encoded text.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

// Turns the save helper's result into a DataResult, keeping its message on failure.
DataResult writeAtomically(const QString &path, const QByteArray &bytes)
{
    const SaveResult saved = SaveFileBytes(path, bytes);
    return saved ? DataResult::success() : DataResult::failure(saved.message);
}

// Replaces the extension of the last path part only: /d/list.txt becomes /d/list.CSV. A name
// starting with a dot keeps it (/d/.x becomes /d/.x.CSV), and with no slash lastIndexOf gives -1,
// so the whole text is the name.
QString withExtension(const QString &chosen, const QString &extension)
{
    const qsizetype slash = chosen.lastIndexOf(u'/');
    QString name = chosen.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    return chosen.left(slash + 1) + name + extension;
}

} // namespace

QStringList CategoryItems(RecordSet &list)
{
    // AllCategories is always an item, even when the list is inactive or has no Bunrui field.
    QStringList items {AllCategories};
    const int field = list.fieldIndex(Bunrui);
    if (field < 0 || !list.isActive())
        return items;
    const CurrentRowMark mark(list);
    const bool filtered = list.isFiltered();
    list.beginUpdate();
    // The filter is lifted so that categories hidden by the current filter are still listed. The
    // old state is set back before endUpdate.
    list.setFiltered(false);
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        const QString value = list.valueAt(pos, field).toString();
        if (!items.contains(value))
            items.append(value);
    }
    list.setFiltered(filtered);
    list.endUpdate();
    mark.restore(list);
    // The sort puts AllCategories among the categories by plain string order, and an empty
    // category, when present, comes first.
    std::sort(items.begin(), items.end());
    return items;
}

void SetCategoryFilter(RecordSet &list, const QString &entry)
{
    // Choosing AllCategories turns filtering off and drops the predicate.
    if (entry == AllCategories) {
        list.setFiltered(false);
        list.setFilterPredicate({});
        return;
    }
    // A value comparison, so that quotes and other signs in a category need no escaping.
    list.setFilterPredicate([entry](const RecordRef &row) { return row.value(Bunrui).toString() == entry; });
    list.setFiltered(true);
}

// Appending keeps the click order as key order. After clicks on Name1 then Add1 the keys are
// Name1;Add1. A second click on Name1 also puts it in m_descending, and a third removes it from
// both lists, so Add1 becomes the first key.
TitleSort::Direction TitleSort::click(const QString &field)
{
    switch (direction(field)) {
    case Direction::None:
        m_fields.append(field);
        return Direction::Ascending;
    case Direction::Ascending:
        m_descending.append(field);
        return Direction::Descending;
    case Direction::Descending:
        m_fields.removeAll(field);
        m_descending.removeAll(field);
        return Direction::None;
    }
    return Direction::None;
}

// A descending field is in both lists, so m_descending must be checked first.
TitleSort::Direction TitleSort::direction(const QString &field) const
{
    if (m_descending.contains(field))
        return Direction::Descending;
    if (m_fields.contains(field))
        return Direction::Ascending;
    return Direction::None;
}

void TitleSort::clear()
{
    m_fields.clear();
    m_descending.clear();
}

QString TitleSort::title(const QString &field, const QString &plainTitle) const
{
    switch (direction(field)) {
    case Direction::Ascending:
        return plainTitle + ascendingMark();
    case Direction::Descending:
        return plainTitle + descendingMark();
    case Direction::None:
        break;
    }
    return plainTitle;
}

// With no keys the sort index is removed and the active index set to none. A failed addIndex
// returns its error and leaves the active index unchanged.
DataResult TitleSort::apply(RecordSet &list) const
{
    if (!isActive()) {
        list.removeIndex(SortIndexName);
        return list.setActiveIndex(QString());
    }
    const DataResult added = list.addIndex(SortIndexName, fieldList(), descendingList());
    if (!added)
        return added;
    return list.setActiveIndex(SortIndexName);
}

// The new value is the opposite of row 0 in the shown order. An empty list or a missing PrintB
// field changes nothing and returns false.
bool ToggleAllPrintFlags(RecordSet &list, const Progress &progress)
{
    const int field = list.fieldIndex(PrintB);
    if (field < 0 || list.isEmpty())
        return false;
    const CurrentRowMark mark(list);
    // The barcode of a row does not depend on its print flag: keep the stored codes.
    const bool calculating = list.isCalculationEnabled();
    list.setCalculationEnabled(false);
    list.beginUpdate();
    const bool value = !list.valueAt(0, field).toBool();
    // Rows posted during the update keep their positions until its end, whatever the order.
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        // Each row is stored on its own. If moving, editing or setting the value fails, the row's
        // edit is cancelled and the loop goes on.
        if (list.setCurrentRow(pos) && list.edit() && list.setValue(field, value))
            list.post();
        else
            list.cancel();
        // Progress is told the number of rows done, 1 after the first row.
        if (progress)
            progress(pos + 1);
    }
    list.endUpdate();
    // Keep is passed when calculation is switched back on, and the flag is set back to what it was
    // before.
    list.setCalculationEnabled(calculating, RecordSet::PendingRows::Keep);
    mark.restore(list);
    return value;
}

// Each step runs only if the one before succeeded. On the first failure the edit is cancelled and
// that failure returned. A position outside the list fails with a message before anything is
// touched.
DataResult TogglePrintFlag(RecordSet &list, int pos)
{
    const int field = list.fieldIndex(PrintB);
    if (field < 0 || pos < 0 || pos >= list.rowCount())
        return DataResult::failure(QStringLiteral("行がありません"));
    DataResult result = list.setCurrentRow(pos);
    if (result)
        result = list.edit();
    if (result)
        result = list.setValue(field, !list.value(field).toBool());
    if (result)
        return list.post();
    list.cancel();
    return result;
}

int PrintableBarcodeErrorRows(const RecordSet &list)
{
    const int printB = list.fieldIndex(PrintB);
    const int code = list.fieldIndex(QStringLiteral("PostBarCode3"));
    if (printB < 0 || code < 0)
        return 0;
    int count = 0;
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        // Missing PrintB or PostBarCode3 fields give 0.
        if (list.valueAt(pos, printB).toBool() && HasBarcodeError(list.valueAt(pos, code).toString()))
            ++count;
    }
    return count;
}

BarcodeErrorRows PrintableBarcodeErrors(const RecordSet &list, int firstCount)
{
    BarcodeErrorRows found;
    const int printB = list.fieldIndex(PrintB);
    const int code = list.fieldIndex(QStringLiteral("PostBarCode3"));
    const int lineNo = list.fieldIndex(QStringLiteral("LineNo"));
    if (printB < 0 || code < 0)
        return found;
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        if (!list.valueAt(pos, printB).toBool() || !HasBarcodeError(list.valueAt(pos, code).toString()))
            continue;
        // The count covers every matching row, while only the first firstCount line numbers are
        // kept.
        ++found.count;
        if (found.firstLineNos.size() < firstCount)
            found.firstLineNos.append(lineNo >= 0 ? list.valueAt(pos, lineNo).toInt() : pos + 1);
    }
    return found;
}

QString BarcodeErrorRowsText(const BarcodeErrorRows &rows)
{
    QStringList numbers;
    for (int n : rows.firstLineNos)
        numbers.append(QString::number(n));
    // With count 7 and line numbers 3, 7, 12, 15 and 20 the text is 7件（行 3、7、12、15、20 ほか）. ほか is
    // added only when more rows exist than were named.
    QString text = QStringLiteral("%1件（行 %2").arg(rows.count).arg(numbers.join(QStringLiteral("、")));
    if (rows.count > rows.firstLineNos.size())
        text += QStringLiteral(" ほか");
    return text + QStringLiteral("）");
}

ListCounts CountListRows(const RecordSet &list)
{
    ListCounts counts;
    counts.rows = list.rowCount();
    const int printB = list.fieldIndex(PrintB);
    const int code = list.fieldIndex(QStringLiteral("PostBarCode3"));
    // A missing field leaves its counter at zero, while rows still counts every shown row.
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        if (printB >= 0 && list.valueAt(pos, printB).toBool())
            ++counts.printRows;
        if (code >= 0 && HasBarcodeError(list.valueAt(pos, code).toString()))
            ++counts.barcodeErrors;
    }
    return counts;
}

QString ListCountsText(const ListCounts &counts)
{
    return QStringLiteral("全 %1件  印刷 %2件  バーコードエラー %3件")
        .arg(counts.rows)
        .arg(counts.printRows)
        .arg(counts.barcodeErrors);
}

QString CsvExportFileName(const QString &chosen)
{
    // Any letter case of csv is kept as chosen; any other name gets .CSV.
    if (QFileInfo(chosen).suffix().toUpper() == QStringLiteral("CSV"))
        return chosen;
    return withExtension(chosen, QStringLiteral(".CSV"));
}

QString JsonExportFileName(const QString &chosen)
{
    // a.JSON is kept; a.txt becomes a.Json.
    if (QFileInfo(chosen).suffix().toLower() == QStringLiteral("json"))
        return chosen;
    return withExtension(chosen, QStringLiteral(".Json"));
}

QString AddressCsvText(const RecordSet &list, const Progress &progress)
{
    // header and names are parallel lists: cell i of every row holds field names[i] under title
    // header[i].
    static const QStringList header = {QStringLiteral("ID"), QStringLiteral("名前1"), QStringLiteral("名前2"),
        QStringLiteral("郵便番号"), QStringLiteral("住所1"), QStringLiteral("住所2"), QStringLiteral("分類"),
        QStringLiteral("印刷"), QStringLiteral("敬称")};
    static const QStringList names
        = {QStringLiteral("CustCode"), QStringLiteral("Name1"), QStringLiteral("Name2"), QStringLiteral("PostCode"),
            QStringLiteral("Add1"), QStringLiteral("Add2"), Bunrui, PrintB, QStringLiteral("Keisho")};
    const QString lineEnd = QStringLiteral("\r\n");
    QStringList cells;
    for (const QString &name : header)
        cells << quoted(name);
    QString text = cells.join(u',') + lineEnd;
    QList<int> fields;
    for (const QString &name : names)
        fields << list.fieldIndex(name);
    for (int pos = 0; pos < list.rowCount(); ++pos) {
        cells.clear();
        for (int i = 0; i < fields.size(); ++i) {
            // A field missing from the list gives an empty quoted cell, so every line keeps the
            // same number of cells.
            const QVariant value = fields.at(i) >= 0 ? list.valueAt(pos, fields.at(i)) : QVariant();
            if (names.at(i) == PrintB)
                cells << quoted(value.toBool() ? QStringLiteral("Y") : QStringLiteral("N"));
            else
                cells << quoted(value.toString());
        }
        text += cells.join(u',') + lineEnd;
        if (progress)
            progress(pos + 1);
    }
    return text;
}

DataResult ExportAddressCsv(const RecordSet &list, const QString &path, const Progress &progress)
{
    return writeAtomically(path, utf8WithBom(AddressCsvText(list, progress)));
}

DataResult ExportAddressJson(MemTable &list, const QString &path)
{
    return list.save(path);
}

QString ClipboardEmptyMessage()
{
    return QStringLiteral("クリップボードが空です");
}

QString ClipboardFormatMessage()
{
    return QStringLiteral("クリップボードが住所データとして適切な形式ではありません");
}

ClipboardCsv ClipboardTextToCsv(const QString &text)
{
    ClipboardCsv result;
    if (text.isEmpty()) {
        result.error = ClipboardEmptyMessage();
        return result;
    }
    // Splits on CR LF, CR or LF. The split always gives at least one line, so lines.first() below
    // has an element.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line starts no line of its own
    for (QString &line : lines) {
        // Lines without a tab are kept unchanged.
        if (!line.contains(u'\t'))
            continue;
        const QStringList cells = line.split(u'\t');
        // If one cell holds a comma or a quote, all cells are quoted: a<TAB>b,c becomes "a","b,c".
        // Otherwise the tabs simply become commas.
        const bool needsQuotes = std::any_of(cells.cbegin(), cells.cend(),
            [](const QString &cell) { return cell.contains(u',') || cell.contains(u'"'); });
        if (!needsQuotes) {
            line = cells.join(u',');
            continue;
        }
        QStringList quotedCells;
        for (const QString &cell : cells)
            quotedCells << quoted(cell);
        line = quotedCells.join(u',');
    }
    // Checked after conversion, so a first line that had a tab now has a comma. Single-cell text
    // is refused.
    if (!lines.first().contains(u',')) {
        result.error = ClipboardFormatMessage();
        return result;
    }
    result.lines = lines;
    return result;
}

DataResult WriteTextLines(const QStringList &lines, const QString &path)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return writeAtomically(path, utf8WithBom(text));
}

QStringList TestDataFiles(const QString &folder)
{
    // Hidden files count, sorted by name, and at most three are returned.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names.mid(0, 3);
}

int InstallTestDataFiles(const QString &folder)
{
    QDir dir(folder);
    // Nothing is installed when the folder cannot be created or already holds any file, so user
    // files are never overwritten.
    if (!dir.exists() && !QDir().mkpath(folder))
        return 0;
    if (!dir.entryList(QDir::Files | QDir::Hidden).isEmpty())
        return 0;
    int written = 0;
    QDirIterator shipped(QStringLiteral(":/testdata"), QDir::Files);
    while (shipped.hasNext()) {
        const QString source = shipped.next();
        const QString target = dir.filePath(QFileInfo(source).fileName());
        // A failed copy is skipped and not counted.
        if (QFile::copy(source, target)) {
            // Files copied out of the resources are read-only; the user may edit these.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::WriteUser);
            ++written;
        }
    }
    return written;
}

bool IsAddressListJson(const QString &path)
{
    QFile file(path);
    // An unreadable file returns true, so the load itself reports the problem.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonValue table = doc.object().value(QStringLiteral("table"));
    // Non-object JSON or a missing or non-string table also passes through for the load to report.
    if (!doc.isObject() || !table.isString())
        return true;
    // Only these two table names are accepted once a table name is present.
    return table.toString() == QStringLiteral("CustDataMT") || table.toString() == QStringLiteral("CustDataPT");
}

QString NotAnAddressListMessage(const QString &path)
{
    return path + QStringLiteral(" は宛名リストのファイルではありません。");
}

FileKind FileKindOf(const QString &path)
{
    // The suffix is compared in lower case, so .CSV and .Csv are both Csv.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("csv"))
        return FileKind::Csv;
    if (suffix == QStringLiteral("json"))
        return FileKind::Json;
    return FileKind::Other;
}

} // namespace AddressList
