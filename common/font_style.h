#pragma once
// A font's style set and its one-byte form in the database: bit 0 bold, bit 1 italic,
// bit 2 underline, bit 3 strike-out, the other bits zero.

#include <QFlags>
#include <QFont>
#include <QtGlobal>

enum class FontStyle : quint8 {
    Bold = 0x1,
    Italic = 0x2,
    Underline = 0x4,
    StrikeOut = 0x8,
};
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

quint8 FontStyleToByte(FontStyles styles);
// Bits above bit 3 are ignored (a NULL column read as 0 gives no style).
FontStyles ByteToFontStyle(int value);

FontStyles FontStyleOf(const QFont &font);
// Sets bold, italic, underline and strike-out of the font from the style set.
void ApplyFontStyle(QFont &font, FontStyles styles);
