#pragma once
// The address lines of a vertical style as they print: the numbers in the form the print
// options ask for (漢数字 digit by digit, 漢数字 with 十百千, or upright digits) and the hyphen
// between two numbers as a line or as の.

#include "style/print_options.h"

#include <QString>

// The address line set for vertical writing: full-width throughout, numbers as numbers asks, a
// hyphen between two numbers (－ ‐ − – — ー and the like) as '-' (which the vertical layout
// draws as a line) or as の. With Kanji and Line it gives what DigitsToKanji gives, except that
// every dash between two numbers is taken for a hyphen.
QString VerticalNumbersText(const QString &address, VerticalNumbers numbers, VerticalHyphen hyphen);

// The line a vertical style prints: kanjiForm (the record's Add1Kanji or Add2Kanji) as it is
// for the default options when the record has one, otherwise address set by the options.
QString VerticalAddressText(const QString &address, const QString &kanjiForm, const PrintOptions &options);
