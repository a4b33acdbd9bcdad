#pragma once
// Folding of address text before it is compared or read for numbers: the width and look-alike
// forms of Japanese addresses, and kanji numerals.

#include <QString>
#include <QStringView>

// Folds an address before the rules and before town names are compared with it:
// full-width ASCII to ASCII, the ideographic space to a blank, lower-case letters to capitals,
// the hyphen look-alikes (－ ‐ ‑ ‒ – — ― − ｰ, and ー after a digit) to "-", half-width
// katakana to full-width, ヶ ヵ to ケ カ. Nothing else changes: ① or Ⅱ stay as they are.
QString FoldAddressText(QStringView text);

// The value of a row of kanji numerals: 二十一 = 21, 百二 = 102, 二〇三 = 203; -1 when
// the row holds no numeral.
qint64 KanjiNumeralValue(QStringView numerals);
bool IsKanjiNumeral(QChar ch);
// 21 → 二十一, 100 → 百, 0 → 〇 (numbers below 10000).
QString KanjiNumeralText(qint64 value);
