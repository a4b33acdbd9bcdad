#pragma once
// The address display number (住所表示番号) of the customer barcode: what Japan Post's
// extraction rules take from the part of an address after the town name.

#include <QString>
#include <QStringView>

// Japan Post's extraction rules over a folded address part:
// & / ・ . are deleted; digits, hyphens and single letters are kept (not a run of letters,
// not an F right after a digit); kanji numerals before 丁目 丁 番地 番 号 地割 線 の ノ
// become arabic digits, and so do those at the very end when convertTrailingNumeral is set;
// every stretch of other characters before a kept character becomes one hyphen; repeated
// hyphens collapse; hyphens at either end and next to a letter go.
QString ExtractAddressNumber(QStringView folded, bool convertTrailingNumeral = true);
