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

// The items of a column box, by index; the index is the field code of the column. Stored
// files and remembered choices hold these codes: items are only ever added at the end.
enum class ColumnItem : int {
    None = -1, // the box is empty
    CustCode = 0,
    Name1, // the person: 役職 and 氏名 (or 姓 and 名) joined
    Name2,
    PostCode,
    Add1,
    Add2,
    Bunrui,
    PrintB,
    Ignore, // "(無視)"
    Organisation, // 会社名 and 部署 joined: the first name line, the person goes on the second
    Keisho, // the row's own honorific
};
inline constexpr int ColumnItemCount = 11; // items a box offers
inline constexpr int AssignedFieldCount = 8; // CustCode … PrintB: the address-list fields named like their box
inline constexpr int ColumnBoxCount = 12; // one box per grid column "A" … "L"

// The texts of the box items in index order: "整理コード" … "(無視)", "会社名・部署", "敬称".
QStringList ColumnItemNames();
// The address-list column a field code feeds ("CustCode" … "PrintB", "Keisho"); empty for None,
// Ignore and Organisation (which feeds the name lines through the conversion).
QString ColumnItemFieldName(ColumnItem item);
// Whether several columns may feed the field, joined with one blank: the names, the address
// lines, the category and the organisation. A code, zip code, print flag or honorific is taken
// from one column.
bool IsJoinedField(ColumnItem item);

// What the header recognition makes of a cell: the field, and the column's place in the field's
// join (役職 before 氏名, 姓 before 名, 都道府県 before 市区町村 before 町域 before 番地, 会社名
// before 部署; 0 when the cell says nothing about it). A reading (フリガナ, セイ, …) names no
// field, and its column is not tried again with the second row.
struct ColumnGuess
{
    ColumnItem item = ColumnItem::None;
    int place = 0;
    bool reading = false;
};
ColumnGuess GuessColumn(const QString &cell);

// The header recognition: what a cell of the first rows says about its column. The first rule
// that holds decides; None when no rule does.
ColumnItem GuessColumnItem(const QString &cell);
// The headers of lists exported from spreadsheets and address books, tried when none of the
// rules above holds: 敬称; 会社名, 勤務先, 法人名, 団体名, … and 部署, 所属, 部門 (the
// organisation); 役職, 担当者, 姓, 名 (the person); 番地 (the first address line); マンション名,
// アパート名 (the second).
ColumnItem GuessOfficeHeader(const QString &cell);
// The headers older systems write, tried last: 〒/ＺＩＰ/ﾕｳﾋﾞﾝ the zip code; 建物/建物名/ビル名
// (and 住所２, ｼﾞｭｳｼｮ2) the second address line; 住所/所在地/ｼﾞｭｳｼｮ1 the first;
// 顧客名/氏名/宛名/ｼﾒｲ the first name line; 区分/分類/グループ the category. Widths and letter
// case do not matter. Only cells of at most MaxOlderHeaderLength characters count: a longer one
// is data, such as a company called "…グループ".
inline constexpr int MaxOlderHeaderLength = 10;
ColumnItem GuessOlderHeader(const QString &cell);

// The box of each column from the cells of the first row, and for boxes left empty from the
// second row (where the headers of older systems, GuessOlderHeader, do not count). rows hold the
// data cells (index 0 = column "A"); missing cells count as empty.
QList<ColumnItem> GuessColumnItems(const QList<QStringList> &rows, int boxCount = ColumnBoxCount);
// The place of each column in its field's join, from the headers of the first row.
QList<int> GuessJoinPlaces(const QList<QStringList> &rows, int boxCount = ColumnBoxCount);

// The columns (0 = "A") that feed each field, in the order they are joined; empty for none.
class ColumnAssignment
{
public:
    // By field code; empty for None and Ignore.
    QList<int> columns(ColumnItem field) const;
    // The first column of the field, -1 for none.
    int column(ColumnItem field) const;
    void setColumns(ColumnItem field, const QList<int> &columns);
    // One column (-1: none).
    void setColumn(ColumnItem field, int column);
    // Whether the column feeds any field.
    bool uses(int column) const;
    bool operator==(const ColumnAssignment &) const = default;

private:
    std::array<QList<int>, ColumnItemCount> m_columns;
};

// The columns of each field from the boxes: a field fed by several boxes joins them ordered by
// their places (places: one per box, missing ones 0), equal places in column order; a field that
// takes one column takes the first of them. "(無視)" and empty boxes feed nothing.
ColumnAssignment AssignColumns(const QList<ColumnItem> &boxes, const QList<int> &places = {});

// Whether each column holds text in at least one data row (from dataStartRow on).
QList<bool> FilledColumns(const QList<QStringList> &rows, int dataStartRow, int boxCount = ColumnBoxCount);
// A line for every column that holds text and feeds nothing, with its letter and header
// (headers: the first row's cells, empty when the first row is data): "列 C「セイ」は使われません",
// and for a second column of a field that takes one "…（郵便番号は列 B を使います）".
QStringList UnusedColumnMessages(const QList<ColumnItem> &boxes, const ColumnAssignment &assignment,
    const QList<bool> &filled, const QStringList &headers);
// A line for every field fed by several columns, in join order: "住所 1行目 = C + D + E".
QStringList ColumnJoinTexts(const ColumnAssignment &assignment);

// The missing columns, each message followed by a line break; empty when name (a person or an
// organisation), zip code and address all have a box.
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

// Replaces the rows of the address table by the data rows (from dataStartRow on). Joined fields
// take their non-empty cells with one blank between them. With an organisation, Name1 is the
// organisation and Name2 the person followed by the Name2 columns; without one, Name1 is the
// person. Keisho is the row's 敬称 cell, else 御中 for an organisation without a person, else
// empty (the style's honorific). LineNo is the
// row's place among the data rows of the file, dropped rows counted too (after lineNoBefore). The table's filter is
// removed and its calculation rule is switched off while filling and on again at the end, so the derived fields are
// computed once per row; the table is left on its first row. Above ImportProcessingThreshold rows the processing dialog
// shows the progress.
AddressImportResult ConvertAddressRows(
    const QList<QStringList> &rows, const AddressImportOptions &options, MemTable &table);
