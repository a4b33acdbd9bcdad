/*
 * Converts between the FontStyles flag set, its one-byte stored form and a QFont's four style
 * properties; both byte conversions mask to the low four bits, so no other bits pass through.
 */
#include "common/font_style.h"

quint8 FontStyleToByte(FontStyles styles)
{
    return quint8(styles.toInt() & 0x0F);
}

FontStyles ByteToFontStyle(int value)
{
    // 0x13 masks to 0x03, which gives Bold|Italic.
    return FontStyles::fromInt(value & 0x0F);
}

FontStyles FontStyleOf(const QFont &font)
{
    FontStyles styles;
    styles.setFlag(FontStyle::Bold, font.bold());
    styles.setFlag(FontStyle::Italic, font.italic());
    styles.setFlag(FontStyle::Underline, font.underline());
    styles.setFlag(FontStyle::StrikeOut, font.strikeOut());
    return styles;
}

void ApplyFontStyle(QFont &font, FontStyles styles)
{
    // Every property is set, so a style absent from the set is switched off rather than left as it
    // was.
    font.setBold(styles.testFlag(FontStyle::Bold));
    font.setItalic(styles.testFlag(FontStyle::Italic));
    font.setUnderline(styles.testFlag(FontStyle::Underline));
    font.setStrikeOut(styles.testFlag(FontStyle::StrikeOut));
}
