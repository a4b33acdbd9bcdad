#pragma once
// The address display number (住所表示番号) of the customer barcode: what Japan Post's
// extraction rules take from the part of an address after the town name.

#include <QString>
#include <QStringView>

// Folds an address before the rules and before town names are compared with it:
// full-width ASCII to ASCII, the ideographic space to a blank, lower-case letters to capitals,
// the hyphen look-alikes (－ ‐ ‑ ‒ – — ― − ｰ, and ー after a digit) to "-", half-width
// katakana to full-width, ヶ ヵ to ケ カ. Nothing else changes: ① or Ⅱ stay as they are.
QString FoldAddressText(QStringView text);

// Japan Post's extraction rules over a folded address part:
// & / ・ . are deleted; digits, hyphens and single letters are kept (not a run of letters,
// not an F right after a digit); kanji numerals before 丁目 丁 番地 番 号 地割 線 の ノ
// become arabic digits, and so do those at the very end when convertTrailingNumeral is set;
// every stretch of other characters before a kept character becomes one hyphen; repeated
// hyphens collapse; hyphens at either end and next to a letter go.
QString ExtractAddressNumber(QStringView folded, bool convertTrailingNumeral = true);

// The value of a row of kanji numerals: 二十一 = 21, 百二 = 102, 二〇三 = 203; -1 when
// the row holds no numeral.
qint64 KanjiNumeralValue(QStringView numerals);
bool IsKanjiNumeral(QChar ch);
// 21 → 二十一, 100 → 百, 0 → 〇 (numbers below 10000).
QString KanjiNumeralText(qint64 value);
