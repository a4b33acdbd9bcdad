#pragma once
// Japanese text conversions shared by the whole program.

#include <QString>

// Trims characters at or below U+0020 from both ends, then maps full-width letters, digits,
// signs and katakana to their half-width forms.
QString ToHalfWidth(const QString &text);
// Maps half-width letters, digits, signs and katakana to their full-width forms (no trimming).
QString ToFullWidth(const QString &text);
// ToFullWidth, then the full-width digits become the kanji numerals 〇一二三四五六七八九 and
// the full-width hyphen-minus becomes the ASCII one: 1丁目2-3 gives 一丁目二-三.
QString DigitsToKanji(const QString &text);
// True when ToHalfWidth of the text is a whole 32-bit decimal number, optionally signed.
bool IsNumericText(const QString &text);
