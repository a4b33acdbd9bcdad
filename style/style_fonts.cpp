/*
 * Converts item fonts between the working ItemFont array indexed by FontItem, the stored EnvFont
 * row and QFont, marking the vertical variant of a font by a leading "@". LoadItemFonts and
 * WriteItemFonts are the read and write path to the font row; ApplyWritingDirection keeps the "@"
 * and the orientation of the five line items in step with HoriVerti. The other functions carry out
 * the font window's edits and map its sample tags to items.
 */
#include "style/style_fonts.h"

#include "common/color_names.h"

#include <algorithm>
#include <cmath>

namespace {

const QChar VerticalMark = u'@';

// The items whose name and orientation follow the writing direction: all but the zip code.
constexpr std::array<FontItem, 5> LineItems
    = {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2, FontItem::Custcode};
// Tags follow FontItem order from 101, so the tag minus 101 is the item's index.
constexpr int FirstSampleTag = 101;

} // namespace

bool IsVerticalFontName(const QString &name)
{
    return name.startsWith(VerticalMark);
}

QString VerticalFontName(const QString &name)
{
    // Idempotent: a name that already has "@" is returned unchanged.
    return IsVerticalFontName(name) ? name : VerticalMark + name;
}

QString HorizontalFontName(const QString &name)
{
    // Strips exactly one leading "@".
    return IsVerticalFontName(name) ? name.mid(1) : name;
}

QFont ToQFont(const ItemFont &font)
{
    QFont qfont(HorizontalFontName(font.name));
    // The clamp applies only to drawing; the stored size may be 0 or negative after StepFontSizes.
    qfont.setPointSize(std::max(font.size, 1));
    ApplyFontStyle(qfont, font.style);
    return qfont;
}

ItemFont ItemFontFromQFont(const QFont &font, const QColor &color)
{
    ItemFont item;
    item.name = font.family();
    // pointSizeF() is -1 for a font sized in pixels, and then the default 14 is kept.
    item.size = font.pointSizeF() > 0 ? int(std::lround(font.pointSizeF())) : item.size;
    item.style = FontStyleOf(font);
    item.color = color;
    return item;
}

bool IsVerticalWriting(qint32 horiVerti)
{
    // Only 1 is vertical; 0, 2 or any other value is horizontal.
    return horiVerti == 1;
}

int BarcodeAngle(qint32 horiVerti)
{
    return IsVerticalWriting(horiVerti) ? 90 : 0;
}

QString AddressLineColumn(int line, qint32 horiVerti)
{
    const QString column = line == 2 ? QStringLiteral("Add2") : QStringLiteral("Add1");
    return IsVerticalWriting(horiVerti) ? column + u"Kanji" : column;
}

int ApplyWritingDirection(ItemFonts &fonts, qint32 horiVerti)
{
    const bool vertical = IsVerticalWriting(horiVerti);
    for (FontItem item : LineItems) {
        ItemFont &font = FontOf(fonts, item);
        // Switching twice in one direction changes nothing, because both name functions are
        // idempotent.
        font.name = vertical ? VerticalFontName(font.name) : HorizontalFontName(font.name);
        font.orientation = vertical ? VerticalOrientation : 0;
    }
    return BarcodeAngle(horiVerti);
}

ItemFont ItemFontFromStored(const EnvFontItemRecord &stored, const QColor &color, QString *error)
{
    ItemFont font;
    font.name = stored.Name;
    font.size = stored.Size;
    font.style = ByteToFontStyle(stored.Style);
    font.color = color;
    // A colour text that names no colour keeps the given colour; the message is produced only when
    // error is given.
    if (const std::optional<QColor> named = ColorFromName(stored.Color))
        font.color = *named;
    else if (error)
        *error = QStringLiteral("'%1' は色の値として読み取れません").arg(stored.Color.trimmed());
    return font;
}

EnvFontItemRecord StoredFormOf(const ItemFont &font, EnvFontItemRecord stored)
{
    stored.Name = font.name;
    stored.Size = font.size;
    stored.Style = FontStyleToByte(font.style);
    stored.Color = ColorToName(font.color);
    return stored;
}

LoadedFonts LoadItemFonts(const std::optional<EnvFontRecord> &row, qint32 horiVerti, const ItemFonts &current)
{
    LoadedFonts loaded;
    for (FontItem item : AllFontItems) {
        ItemFont &font = FontOf(loaded.fonts, item);
        const QColor color = FontOf(current, item).color;
        if (row) {
            QString error;
            // The stored name is taken as it is, "@" included, and is not adjusted to the writing
            // direction.
            font = ItemFontFromStored((*row)[item], color, &error);
            if (!error.isEmpty())
                loaded.errors.append(error);
        } else {
            font.name = item == FontItem::PostCode ? ZipFontName : LineFontName;
            font.size = item == FontItem::PostCode ? 13 : 14;
            font.color = color;
        }
        // Unlike ApplyWritingDirection, this sets the orientation of all six items, the zip code
        // included.
        font.orientation = IsVerticalWriting(horiVerti) ? VerticalOrientation : 0;
    }
    loaded.barcodeAngle = BarcodeAngle(horiVerti);
    return loaded;
}

EnvFontRecord WriteItemFonts(const ItemFonts &fonts, qint32 styleId, const std::optional<EnvFontRecord> &existing)
{
    // The existing row's other columns are kept; EnvID is overwritten in both cases.
    EnvFontRecord row = existing.value_or(EnvFontRecord());
    row.EnvID = styleId;
    for (FontItem item : AllFontItems)
        row[item] = StoredFormOf(FontOf(fonts, item), row[item]);
    return row;
}

ItemFont ChosenItemFont(const ItemFont &current, const ItemFont &chosen, qint32 horiVerti)
{
    ItemFont font = chosen;
    // In horizontal writing the chosen name is kept as it is, so a name chosen with "@" keeps it.
    if (IsVerticalWriting(horiVerti))
        font.name = VerticalFontName(font.name);
    font.orientation = current.orientation;
    return font;
}

void ApplyOneFontToLines(ItemFonts &fonts, const ItemFont &chosen, qint32 horiVerti)
{
    const QString lineName = IsVerticalWriting(horiVerti) ? VerticalFontName(chosen.name) : chosen.name;
    for (FontItem item : LineItems) {
        ItemFont &font = FontOf(fonts, item);
        // The customer code takes the plain chosen name, while the address and name lines take the
        // "@" form in vertical writing.
        font.name = item == FontItem::Custcode ? chosen.name : lineName;
        font.size = chosen.size;
        // Bold replaces the whole style with Bold alone: Italic, chosen Bold|Italic, becomes Bold;
        // a non-bold choice leaves styles as they were.
        if (chosen.style.testFlag(FontStyle::Bold))
            font.style = FontStyle::Bold;
    }
}

void ApplyDefaultFonts(ItemFonts &fonts, const EnvelopeStyleRecord &style)
{
    int zipSize = 14;
    int lineSize = 12;
    if (IsLabel(style)) {
        // A label 41 mm high gets 12 for both, one 40 mm high gets 11.
        zipSize = lineSize = LabelHeight(style) > 40 ? 12 : 11;
    }
    auto reset = [](ItemFont &font, const QString &name, int size) {
        font.name = name;
        font.size = size;
        font.style = {};
        font.color = QColor(Qt::black);
    };
    reset(FontOf(fonts, FontItem::PostCode), ZipFontName, zipSize);
    ItemFont &custcode = FontOf(fonts, FontItem::Custcode);
    reset(custcode, LineFontName, lineSize);
    // Copied after the reset, so these lines equal the customer code in name, size, style, colour
    // and orientation.
    for (FontItem item : {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2})
        FontOf(fonts, item) = custcode;
}

void StepFontSizes(ItemFonts &fonts, int delta)
{
    // No bound: sizes can reach 0 or below, and only ToQFont clamps them for drawing.
    for (ItemFont &font : fonts)
        font.size += delta;
}

int SampleTagOf(FontItem item)
{
    return FirstSampleTag + int(item);
}

std::optional<FontItem> FontItemOfSampleTag(int tag)
{
    const int index = tag - FirstSampleTag;
    // Tags below 101 or past the last item give no item.
    if (index < 0 || index >= FontItemCount)
        return std::nullopt;
    return AllFontItems[size_t(index)];
}

ItemFont SampleFont(const ItemFont &font)
{
    ItemFont sample = font;
    // The orientation is cleared so the sample is upright, while the name keeps any "@".
    sample.orientation = 0;
    return sample;
}

QString SampleCaption(const ItemFont &font)
{
    return font.name + u' ' + QString::number(font.size);
}
