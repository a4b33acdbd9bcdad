#pragma once
// Japanese text conversions, CSV quoting, greetings and the Access date literal.

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QTime>

// Removes leading and trailing characters at or below U+0020, then maps full-width letters,
// digits, signs, the ideographic space and katakana (voiced ones become two characters,
// ガ → ｶﾞ) to their half-width forms.
QString ToHalfWidth(const QString &text);
// Maps half-width letters, digits, signs, the space and katakana to their full-width forms;
// a half-width kana followed by ﾞ or ﾟ becomes one voiced kana where one exists (ｶﾞ → ガ).
// No trimming.
QString ToFullWidth(const QString &text);
// ToFullWidth, then the digits ０…９ as kanji numerals 〇一二三四五六七八九 and "－" as "-".
QString DigitsToKanji(const QString &text);

// The text of source between the first startMarker at or after startPos (counted from 1) and
// the first endMarker after it, markers compared without regard to letter case. An empty
// startMarker starts at the beginning (startPos unused), an empty endMarker runs to the end.
// Empty when a non-empty marker is missing.
QString TextBetween(const QString &source, const QString &startMarker, const QString &endMarker, int startPos = 1);
int CountChar(const QString &text, QChar ch);

// True when ToHalfWidth(text) is a whole 32-bit decimal integer, optionally signed.
bool IsNumericText(const QString &text);
// CDate('yyyy-mm-dd hh:mm:ss') for use inside Access SQL statements.
QString AccessDateLiteral(const QDateTime &dateTime);
