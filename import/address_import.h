#pragma once
// From the cells of an address file to the address list: which field each column holds (guessed
// from the first rows or chosen by the user), the check that name, zip code and address are
// there, and the conversion of the rows into CustDataMT.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class Dialogs;
class MemTable;

// The items of a column box, by index; the index is the field code of the column.
enum class ColumnItem : int {
    None = -1, // the box is empty
    CustCode = 0,
    Name1,
    Name2,
    PostCode,
    Add1,
    Add2,
    Bunrui,
    PrintB,
    Ignore, // "(無視)"
};
inline constexpr int ColumnItemCount = 9; // items a box offers
inline constexpr int AssignedFieldCount = 8; // CustCode … PrintB: the fields a column can feed
inline constexpr int ColumnBoxCount = 12; // one box per grid column "A" … "L"

// The texts of the box items in index order: "整理コード" … "(無視)".
QStringList ColumnItemNames();
// The address-list column a field code feeds ("CustCode" … "PrintB"); empty for None and Ignore.
QString ColumnItemFieldName(ColumnItem item);

// The header recognition: what a cell of the first rows says about its column. The first rule
// that holds decides; None when no rule does.
ColumnItem GuessColumnItem(const QString &cell);
// The headers older systems write, tried when none of those rules holds: 〒/ＺＩＰ/ﾕｳﾋﾞﾝ the zip
// code; 建物/建物名/ビル名 (and 住所２, ｼﾞｭｳｼｮ2) the second address line; 住所/所在地/ｼﾞｭｳｼｮ1 the
// first; 担当者/部署 the second name line; 顧客名/氏名/宛名/会社名/ｼﾒｲ the first; 区分/分類/グループ
// the category. Widths and letter case do not matter. Only cells of at most
// MaxOlderHeaderLength characters count: a longer one is data, such as a company called
// "…グループ".
inline constexpr int MaxOlderHeaderLength = 10;
ColumnItem GuessOlderHeader(const QString &cell);

// The box of each column from the cells of the first row, and for boxes left empty from the
// second row (where the headers of older systems, GuessOlderHeader, do not count). rows hold the
// data cells (index 0 = column "A"); missing cells count as empty.
QList<ColumnItem> GuessColumnItems(const QList<QStringList> &rows, int boxCount = ColumnBoxCount);

// The column (0 = "A") that feeds each field, -1 for none. When two boxes name the same field
// the leftmost wins; "(無視)" and empty boxes feed nothing.
struct ColumnAssignment
{
    int CusIDCol = -1;
    int Name1Col = -1;
    int Name2Col = -1;
    int ZipCol = -1;
    int Add1Col = -1;
    int Add2Col = -1;
    int BunruiCol = -1;
    int PrintBCol = -1;

    // By field code (CustCode … PrintB); -1 for any other item.
    int column(ColumnItem field) const;
    void setColumn(ColumnItem field, int column);
    bool operator==(const ColumnAssignment &) const = default;
};

ColumnAssignment AssignColumns(const QList<ColumnItem> &boxes);

// The missing columns, each message followed by a line break; empty when name, zip code and
// address all have a box.
QString ColumnCheckMessages(const QList<ColumnItem> &boxes);
// The check before an import: without findings true at once; otherwise asks the user (Abort /
// Ignore) and gives true for Ignore (import anyway), false for Abort (back to the dialog).
bool ConfirmColumnAssignment(const QList<ColumnItem> &boxes, Dialogs &dialogs);

enum class CodeFormat { Number, Text }; // "整理コード": "数字" or "文字列"

// A cell as it reaches its field: characters up to U+0020 removed at both ends.
QString TrimCell(const QString &cell);
// Codes of digits are padded to this many with leading zeros.
inline constexpr qsizetype CustCodeDigits = 5;
// CustCode from the trimmed cell: with Number a cell of digits shorter than five gets leading
// zeros (7 → 00007); a longer one keeps all its digits (123456 stays 123456); anything else is
// kept as it is.
QString CustCodeFromCell(const QString &trimmedCell, CodeFormat format);
// PrintB from the trimmed cell: N, n and false (any letter case) give false, everything else
// (Y, empty, unknown text) true.
bool PrintBFromCell(const QString &trimmedCell);

struct AddressImportOptions
{
    ColumnAssignment columns;
    int dataStartRow = 1; // 1 when the first row is a header, 0 when it is data
    CodeFormat codeFormat = CodeFormat::Number;
    int lineNoBefore = 0; // data rows of the file before these rows (a file converted in pieces)
};

struct AddressImportResult
{
    int kept = 0; // rows written to the table
    int dropped = 0; // data rows without name, zip code and address
    QString error; // why the table could not be written; empty when it was

    bool ok() const { return error.isEmpty(); }
};

// The processing dialog is shown while converting more rows than this (header included).
inline constexpr int ImportProcessingThreshold = 200;

// Replaces the rows of the address table by the data rows (from dataStartRow on). LineNo is the
// row's place among the data rows of the file, dropped rows counted too (after lineNoBefore). The table's filter is
// removed and its calculation rule is switched off while filling and on again at the end, so the derived fields are
// computed once per row; the table is left on its first row. Above ImportProcessingThreshold rows the processing dialog
// shows the progress.
AddressImportResult ConvertAddressRows(
    const QList<QStringList> &rows, const AddressImportOptions &options, MemTable &table);
