/*
 * Rewrites an address line for vertical printing. The line goes through ToFullWidth, then each run
 * of full-width digits takes one of three number forms, and each dash standing between two digits
 * becomes '-' or の. VerticalAddressText returns the record's stored kanji form in place of this
 * conversion when the options are Kanji with Line and that form is not null.
 */
#include "style/vertical_address.h"

#include "common/text_functions.h"

namespace {

// Indexed by digit value, so index 0 is 〇 and index 9 is 九.
const QString KanjiDigits = QStringLiteral("〇一二三四五六七八九");
// Signs taken for the hyphen of an address number when they stand between two numbers.
const QString HyphenSigns = QStringLiteral("－‐‑‒–—−―ー");

// Only full-width 0 to 9 (U+FF10 to U+FF19) count as digits, which is why the input is made
// full-width first.
bool isDigit(QChar ch)
{
    return ch.unicode() >= 0xFF10 && ch.unicode() <= 0xFF19;
}

int digitOf(QChar ch)
{
    return ch.unicode() - 0xFF10;
}

QString kanjiDigitByDigit(QStringView digits)
{
    QString out;
    for (QChar ch : digits)
        out += KanjiDigits.at(digitOf(ch));
    return out;
}

// 23 → 二十三, 10 → 十, 105 → 百五, 2024 → 二千二十四. Numbers of five digits and more, and
// numbers written with a leading zero ("05"), are read digit by digit.
QString kanjiWithTen(QStringView digits)
{
    // Indexed by the place of a digit; index 0 is never read, because the ones place adds only the
    // digit itself.
    static const QString units = QStringLiteral("　十百千");
    if (digits.size() > 4 || (digits.size() > 1 && digitOf(digits.front()) == 0))
        return kanjiDigitByDigit(digits);
    if (digits.size() == 1)
        return QString(KanjiDigits.at(digitOf(digits.front())));
    QString out;
    // Trace of 2024: 2 at place 3 gives 二千, 0 is skipped, 2 at place 1 gives 二十, 4 gives 四. A 1
    // above the ones place writes only its unit, so 10 gives 十.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int d = digitOf(digits.at(i));
        const qsizetype place = digits.size() - 1 - i;
        if (d == 0)
            continue;
        if (place == 0)
            out += KanjiDigits.at(d);
        else
            out += (d == 1 ? QString() : QString(KanjiDigits.at(d))) + units.at(place);
    }
    return out;
}

} // namespace

QString VerticalNumbersText(const QString &address, VerticalNumbers numbers, VerticalHyphen hyphen)
{
    const QString full = ToFullWidth(address);
    QString out;
    out.reserve(full.size());
    for (qsizetype i = 0; i < full.size();) {
        const QChar ch = full.at(i);
        if (isDigit(ch)) {
            qsizetype end = i;
            while (end < full.size() && isDigit(full.at(end)))
                ++end;
            const QStringView run = QStringView(full).mid(i, end - i);
            switch (numbers) {
            case VerticalNumbers::KanjiWithTen:
                out += kanjiWithTen(run);
                break;
            case VerticalNumbers::Arabic:
                out += run;
                break;
            case VerticalNumbers::Kanji:
            default:
                out += kanjiDigitByDigit(run);
                break;
            }
            i = end;
            continue;
        }
        // The neighbours are read from the full-width input, not from the output, so in 1－－2
        // neither dash stands between digits and both become '-'.
        const bool betweenNumbers = i > 0 && i + 1 < full.size() && isDigit(full.at(i - 1)) && isDigit(full.at(i + 1));
        if (betweenNumbers && HyphenSigns.contains(ch))
            out += hyphen == VerticalHyphen::No ? QChar(u'の') : QChar(u'-');
        else if (ch == u'－')
            out += u'-';
        else
            out += ch;
        ++i;
    }
    return out;
}

QString VerticalAddressText(const QString &address, const QString &kanjiForm, const PrintOptions &options)
{
    // Only a null kanjiForm falls through to the conversion; an empty but non-null one is returned
    // as it is.
    if (options.verticalNumbers() == VerticalNumbers::Kanji && options.verticalHyphen() == VerticalHyphen::Line
        && !kanjiForm.isNull())
        return kanjiForm;
    return VerticalNumbersText(address, options.verticalNumbers(), options.verticalHyphen());
}
