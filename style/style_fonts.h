#pragma once
// The fonts of a style's six text items: their working form while a style is shown or printed,
// their stored form in the EnvFont row, and the rules that change them (writing direction,
// default fonts, size steps, one font for all lines).

#include "common/font_style.h"
#include "style/style_record.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Orientation in tenths of a degree counter-clockwise: text running downward.
inline constexpr qint32 VerticalOrientation = 2700;
inline const QString ZipFontName = QStringLiteral("Arial");
inline const QString LineFontName = QStringLiteral("ＭＳ Ｐ明朝");

// The font of one item. A name with a leading "@" is the vertical variant of the font named by
// the rest. The size is in points and has no lower bound here (see ToQFont).
struct ItemFont
{
    QString name;
    qint32 size = 14;
    FontStyles style;
    QColor color = QColor(Qt::black);
    qint32 orientation = 0;

    bool operator==(const ItemFont &) const = default;
};
using ItemFonts = std::array<ItemFont, FontItemCount>;

inline ItemFont &FontOf(ItemFonts &fonts, FontItem item)
{
    return fonts[size_t(item)];
}
inline const ItemFont &FontOf(const ItemFonts &fonts, FontItem item)
{
    return fonts[size_t(item)];
}

// --- Names ---

bool IsVerticalFontName(const QString &name);
// "@" + name unless it has one already.
QString VerticalFontName(const QString &name);
// name without its leading "@".
QString HorizontalFontName(const QString &name);
// The font to draw with: the family without "@", the size (at least 1 point, since Qt refuses
// smaller), bold/italic/underline/strike-out.
QFont ToQFont(const ItemFont &font);
// A font chosen in a font dialog, with its colour; the orientation is 0.
ItemFont ItemFontFromQFont(const QFont &font, const QColor &color);

// --- Writing direction ---

// HoriVerti 1 is vertical writing; any other value horizontal.
bool IsVerticalWriting(qint32 horiVerti);
// 90 for vertical writing, 0 for horizontal.
int BarcodeAngle(qint32 horiVerti);
// The address text the items show: "Add1Kanji"/"Add2Kanji" in vertical writing (digits as kanji
// numerals), "Add1"/"Add2" otherwise. line is 1 or 2.
QString AddressLineColumn(int line, qint32 horiVerti);
// Switching the direction in the designer: address 1 and 2, name 1 and 2 and the customer code
// gain (vertical) or lose (horizontal) the leading "@" and get orientation 2700 or 0. The zip
// code's font is left as it is. Returns the barcode angle.
int ApplyWritingDirection(ItemFonts &fonts, qint32 horiVerti);

// --- Stored form ---

// The working font of a stored item: name and size as stored, the style byte through
// ByteToFontStyle, the colour through ColorFromName. The stored orientation is not read.
// A colour text that names no colour leaves `color` as given and sets *error.
ItemFont ItemFontFromStored(const EnvFontItemRecord &stored, const QColor &color, QString *error = nullptr);
// The stored form of a working font: name with any "@", size, FontStyleToByte, ColorToName.
// The orientation column is never written; `stored` gives its value.
EnvFontItemRecord StoredFormOf(const ItemFont &font, EnvFontItemRecord stored = {});

struct LoadedFonts
{
    ItemFonts fonts;
    int barcodeAngle = 0;
    QStringList errors; // one line per colour text that could not be read
};
// Loading the fonts of a style into its items. With a font row every item takes the row's
// font; without one the zip code is "Arial" 13 and the others "ＭＳ Ｐ明朝" 14, regular, with
// the colours of `current`. Then all six get orientation 2700 in vertical writing, 0 otherwise.
LoadedFonts LoadItemFonts(const std::optional<EnvFontRecord> &row, qint32 horiVerti, const ItemFonts &current);
// Writing the items' fonts into the style's font row: `existing` when the style has one (its
// ID and orientation columns are kept), otherwise a new row. EnvID := styleId.
EnvFontRecord WriteItemFonts(const ItemFonts &fonts, qint32 styleId, const std::optional<EnvFontRecord> &existing);

// --- Changes made in the font window ---

// One item's font chosen in the font dialog: name (with "@" added in vertical writing), size,
// style and colour; the orientation stays.
ItemFont ChosenItemFont(const ItemFont &current, const ItemFont &chosen, qint32 horiVerti);
// "住所・名前一括指定": address and name lines and the customer code take the chosen name and
// size (in vertical writing the lines get "@" + name when the name has none, the customer code
// the name itself), and the style bold when the chosen font is bold. Colours stay.
void ApplyOneFontToLines(ItemFonts &fonts, const ItemFont &chosen, qint32 horiVerti);
// "ラベルデフォルトセット": zip "Arial" and customer code "ＭＳ Ｐ明朝", 12 / 12 on label sheets
// over 40 mm high, 11 / 11 on lower ones, 14 / 12 on single pieces; regular and black. The
// address and name lines take the customer code's font in full, orientation included.
void ApplyDefaultFonts(ItemFonts &fonts, const EnvelopeStyleRecord &style);
// "サイズUp" / "サイズDown": every item's size plus delta, without bounds.
void StepFontSizes(ItemFonts &fonts, int delta);

// --- Samples of the font window ---

// Tags 101 … 106 of the samples: zip code, address 1, address 2, name 1, name 2, customer code.
int SampleTagOf(FontItem item);
std::optional<FontItem> FontItemOfSampleTag(int tag);
// The sample shows the item's font upright, captioned with name + " " + size ("ＭＳ Ｐ明朝 14").
ItemFont SampleFont(const ItemFont &font);
QString SampleCaption(const ItemFont &font);
