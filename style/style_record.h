#pragma once
// One print style as plain values: the stored columns of EnvelopeStyle and of its EnvFont row,
// named as the columns, and the label size computed from them. Geometry, the report and the
// designer all read a style through these two types.

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

// The seven printed items, each placed by a Top/Left column pair.
enum class StyleItem { PostCode, Add1, Add2, Name1, Name2, CustCode, PostBarCode };
inline constexpr std::array<StyleItem, 7> AllStyleItems = {
    StyleItem::PostCode,
    StyleItem::Add1,
    StyleItem::Add2,
    StyleItem::Name1,
    StyleItem::Name2,
    StyleItem::CustCode,
    StyleItem::PostBarCode,
};
// "PostTop", "Add1Top", …, "CustCodeTop", "PostBarCodeTop".
QString ItemTopColumn(StyleItem item);
QString ItemLeftColumn(StyleItem item);

// The six text items that have a font, in the column order of EnvFont.
enum class FontItem { PostCode, Add1, Add2, Name1, Name2, Custcode };
inline constexpr int FontItemCount = 6;
inline constexpr std::array<FontItem, FontItemCount> AllFontItems = {
    FontItem::PostCode,
    FontItem::Add1,
    FontItem::Add2,
    FontItem::Name1,
    FontItem::Name2,
    FontItem::Custcode,
};
// The column prefix of an item: "PostCode", "Add1", "Add2", "Name1", "Name2", "Custcode".
QString FontItemPrefix(FontItem item);

// A row of EnvelopeStyle. Reading a row, an empty (NULL) number or flag becomes 0 / false and an
// empty text stays a null QString; a column the source lacks keeps the default of a new row
// below. ID 0 stands for a row that is not stored yet and is written as NULL.
struct EnvelopeStyleRecord
{
    qint32 ID = 0;
    QString EnvelopeName;
    double EnveloHeight = 0;
    double EnveloWidth = 0;
    qint32 HoriVerti = 0; // 0 horizontal writing, 1 vertical
    double PostTop = 0;
    double PostLeft = 0;
    double Add1Top = 0;
    double Add1Left = 0;
    double Add2Top = 0;
    double Add2Left = 0;
    double Name1Top = 0;
    double Name1Left = 0;
    double Name2Top = 0;
    double Name2Left = 0;
    double PostBarCodeTop = 0;
    double PostBarCodeLeft = 0;
    double CustCodeTop = 0;
    double CustCodeLeft = 0;
    bool PrintCustCode = true;
    bool Hagaki = false;
    bool AddLine1 = false;
    bool NameLine1 = false;
    double PostFrameTop = 0;
    // The zip-box left and widths are single-precision columns.
    float PostFrameLeft = 0;
    float PostFrameWidthA = 0;
    float PostFrameWidthB = 0;
    float PostFrameWidthC = 0;
    double BottomMargin = 0;
    double LeftMargin = 0;
    double RightMargin = 0;
    double ColumnSpace = 0;
    qint32 ColCount = 1;
    qint32 RowCount = 1;
    double TopMargin = 0;
    bool Fixed = false;
    QString UserName;
    QString LastUserName;
    QDateTime LastUseDateTime;
    QDateTime RegisteredDate;
    bool Private = false;
    // The barcode's point size (8 to 11.5); an empty value prints at the standard 10 pt.
    double PostBarCodeSize = 10;

    // Column names are matched without regard to letter case (PostgreSQL folds them).
    static EnvelopeStyleRecord FromMap(const QVariantMap &row);
    static EnvelopeStyleRecord FromSqlRecord(const QSqlRecord &row);
    // Every stored column. Date-times are written as "yyyy-MM-dd HH:mm:ss.zzz" text, an
    // invalid one and a null text as NULL.
    QVariantMap ToMap() const;
    // Sets every field of row that names a column; other fields are left alone.
    void WriteTo(QSqlRecord &row) const;
    // The stored columns in table order.
    static QStringList ColumnNames();

    // The position columns of an item (x = Left, y = Top), millimetres from the label corner.
    double top(StyleItem item) const;
    double left(StyleItem item) const;
    void setTop(StyleItem item, double mm);
    void setLeft(StyleItem item, double mm);

    bool operator==(const EnvelopeStyleRecord &) const = default;
};

// Calculated fields of a style row, never stored.
// (R(EnveloWidth) − LeftMargin − RightMargin − (ColCount − 1) × ColumnSpace) ÷ ColCount, the
// paper width rounded to whole millimetres (halves to even); 0 when ColCount or RowCount is 0.
double LabelWidth(const EnvelopeStyleRecord &style);
// (EnveloHeight − TopMargin − BottomMargin) ÷ RowCount, the height unrounded; 0 when ColCount
// or RowCount is 0.
double LabelHeight(const EnvelopeStyleRecord &style);
// ColCount × RowCount, labels per sheet.
qint32 NumOfCut(const EnvelopeStyleRecord &style);
// A label sheet: more than one column or more than one row.
bool IsLabel(const EnvelopeStyleRecord &style);

// One item's font columns of EnvFont. A NULL style byte reads as 0 and a NULL colour as a null
// text (ColorFromName reads an empty text as clBlack).
struct EnvFontItemRecord
{
    QString Name;
    qint32 Size = 14;
    quint8 Style = 0; // FontStyleToByte form
    QString Color; // ColorToName form, e.g. "clBlack"
    qint32 Orientation = 0; // not stored for PostCode, which has no such column

    bool operator==(const EnvFontItemRecord &) const = default;
};

// A row of EnvFont: the fonts of a style's six text items. Defaults are those of a new row
// ("Arial" 14 for the zip code, "ＭＳ Ｐ明朝" 14 for the others).
struct EnvFontRecord
{
    EnvFontRecord();

    qint32 ID = 0; // 0: not stored yet, written as NULL
    qint32 EnvID = 0;
    std::array<EnvFontItemRecord, FontItemCount> Items;

    EnvFontItemRecord &operator[](FontItem item) { return Items[size_t(item)]; }
    const EnvFontItemRecord &operator[](FontItem item) const { return Items[size_t(item)]; }

    static EnvFontRecord FromMap(const QVariantMap &row);
    static EnvFontRecord FromSqlRecord(const QSqlRecord &row);
    QVariantMap ToMap() const;
    void WriteTo(QSqlRecord &row) const;
    static QStringList ColumnNames();

    bool operator==(const EnvFontRecord &) const = default;
};
