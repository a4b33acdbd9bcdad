#pragma once
// The address list as the main window works on it: the category filter, the title-click sort,
// the print flags, the CSV and JSON exports, pasted text turned into a CSV file, the pre-print
// barcode check and the shipped test-data files. Everything acts on the list as shown (filter
// and order applied) unless it says otherwise.

#include "data/record_set.h"

#include <QString>
#include <QStringList>

#include <functional>

class MemTable;

namespace AddressList {

// The filter box's entry that removes the category filter.
inline const QString AllCategories = QStringLiteral("(全部)");
// The order that the title clicks build.
inline const QString SortIndexName = QStringLiteral("aIndex");
// The per-user file that pasted text is written to before the import dialog reads it.
inline const QString ClipboardFileName = QStringLiteral("ClipboardToCsv.csv");

// Called with the number of rows done so far, for the progress bar of long list operations.
using Progress = std::function<void(int done)>;

// The items of the filter box: every category of the whole list (filter ignored) once, the
// empty one included when present, and AllCategories, sorted.
QStringList CategoryItems(RecordSet &list);
// Filters the list to one category, compared as a value (quotes and all); AllCategories
// removes the filter.
void SetCategoryFilter(RecordSet &list, const QString &entry);

// The title-click sort: each click cycles a column through unsorted → ascending → descending →
// unsorted. The columns clicked first are the first keys.
class TitleSort
{
public:
    enum class Direction { None, Ascending, Descending };
    static QString ascendingMark() { return QStringLiteral("↓"); }
    static QString descendingMark() { return QStringLiteral("↑"); }

    // One click on the title of a field; returns its new direction.
    Direction click(const QString &field);
    Direction direction(const QString &field) const;
    bool isActive() const { return !m_fields.isEmpty() || !m_descending.isEmpty(); }
    void clear();

    // ";"-joined, as the list's index takes them.
    QString fieldList() const { return m_fields.join(u';'); }
    QString descendingList() const { return m_descending.join(u';'); }
    // A column title with the arrow of the field's direction appended.
    QString title(const QString &field, const QString &plainTitle) const;

    // Makes the index the list's order while the sort is active; otherwise deletes it and
    // returns to the order in which the rows were added.
    DataResult apply(RecordSet &list) const;

private:
    QStringList m_fields;
    QStringList m_descending;
};

// Sets every shown row's PrintB to the opposite of the first shown row's value; the derived
// barcode fields are not recomputed for this. Returns the value set (false for an empty list).
// The current row is kept.
bool ToggleAllPrintFlags(RecordSet &list, const Progress &progress = {});
// Inverts the print flag of the row at that position and stores the row.
DataResult TogglePrintFlag(RecordSet &list, int pos);

// Rows shown whose print flag is set and whose barcode holds an error word.
int PrintableBarcodeErrorRows(const RecordSet &list);
// Those rows: how many, and the line numbers (LineNo) of the first `firstCount` in display order.
struct BarcodeErrorRows
{
    int count = 0;
    QList<int> firstLineNos;
};
BarcodeErrorRows PrintableBarcodeErrors(const RecordSet &list, int firstCount = 5);
// The line "n件（行 3、7、12 ほか）" naming them for the barcode-error warning.
QString BarcodeErrorRowsText(const BarcodeErrorRows &rows);

// The counts of the status bar: rows shown, rows shown marked for printing, rows shown whose
// barcode holds an error word.
struct ListCounts
{
    int rows = 0;
    int printRows = 0;
    int barcodeErrors = 0;
    bool operator==(const ListCounts &) const = default;
};
ListCounts CountListRows(const RecordSet &list);
// "全 n件  印刷 m件  バーコードエラー k件".
QString ListCountsText(const ListCounts &counts);

// The names the save dialogs' answers turn into: anything but .CSV (in any letter case) becomes
// name + ".CSV" in the same folder; anything but .json becomes name + ".Json".
QString CsvExportFileName(const QString &chosen);
QString JsonExportFileName(const QString &chosen);
// The header and the rows shown, in display order, as the address CSV format: every field in
// double quotes (inner ones doubled), commas between, CR LF after every line.
QString AddressCsvText(const RecordSet &list, const Progress &progress = {});
// Writes that text as UTF-8 with a byte-order mark, atomically.
DataResult ExportAddressCsv(const RecordSet &list, const QString &path, const Progress &progress = {});
// Saves the whole list in the memory-table JSON layout, atomically.
DataResult ExportAddressJson(MemTable &list, const QString &path);

// Pasted text as CSV lines: tabs become commas (a tab-separated line whose cells hold a comma
// or a double quote gets every cell quoted, so the cells stay whole). Refused with the user's
// message when the text is empty or its first line has no comma.
struct ClipboardCsv
{
    QStringList lines;
    QString error;
    bool ok() const { return error.isEmpty(); }
};
ClipboardCsv ClipboardTextToCsv(const QString &text);
QString ClipboardEmptyMessage();
QString ClipboardFormatMessage();
// UTF-8 with a byte-order mark (characters of every script survive), CR LF line ends.
DataResult WriteTextLines(const QStringList &lines, const QString &path);

// The first three files directly in folder, by name.
QStringList TestDataFiles(const QString &folder);
// Copies the shipped test-data address files into folder when it holds no file; returns the
// number of files written.
int InstallTestDataFiles(const QString &folder);

// False for a JSON file saved from another table than an address list (its "table" names
// another one); the address list, its snapshots and the print data are address lists. Files
// that cannot be read or parsed are left to the load, which reports them.
bool IsAddressListJson(const QString &path);
QString NotAnAddressListMessage(const QString &path);

enum class FileKind { Csv, Json, Other };
// By extension, ignoring letter case.
FileKind FileKindOf(const QString &path);

} // namespace AddressList
