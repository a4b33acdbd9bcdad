/*
 * Folds Japanese address text character by character and converts kanji numerals both ways.
 * Half-width katakana go through a table built once from Qt's Unicode decompositions and
 * normal-form composition, so a half-width kana and a following voiced mark can become one
 * full-width letter. KanjiNumeralValue reads digit-per-numeral rows or rows with the units 十 百 千,
 * and KanjiNumeralText writes the second form.
 */
#include "common/address_folding.h"

#include <array>

namespace {

constexpr char16_t FirstHalfKana = 0xFF61; // ｡
constexpr char16_t LastHalfKana = 0xFF9F; // ﾟ
constexpr char16_t HalfVoiced = 0xFF9E;
constexpr char16_t HalfSemiVoiced = 0xFF9F;

// Full-width forms of the half-width katakana block, with the voiced and semi-voiced
// compositions (ｶﾞ → ガ, ﾊﾟ → パ), taken from Qt's Unicode data once.
struct HalfKanaTable
{
    std::array<char16_t, LastHalfKana - FirstHalfKana + 1> wide {};
    std::array<char16_t, LastHalfKana - FirstHalfKana + 1> voiced {};
    std::array<char16_t, LastHalfKana - FirstHalfKana + 1> semiVoiced {};

    HalfKanaTable()
    {
        for (char16_t c = FirstHalfKana; c <= LastHalfKana; ++c) {
            const QChar ch(c);
            const QString base = ch.decomposition();
            const size_t i = c - FirstHalfKana;
            // The compatibility decomposition of a half-width kana is its one-character full-width
            // form, e.g. ｶ gives カ; anything else keeps the character itself.
            wide[i] = base.size() == 1 ? base.at(0).unicode() : c;
            // The half-width marks decompose to the combining marks, so they are set to the
            // spacing marks instead.
            if (c == HalfVoiced)
                wide[i] = 0x309B; // ゛
            if (c == HalfSemiVoiced)
                wide[i] = 0x309C; // ゜
            for (const char16_t mark : {char16_t(0x3099), char16_t(0x309A)}) {
                const QChar pair[2] = {QChar(wide[i]), QChar(mark)};
                // Composing to a single character means a voiced form exists: カ with U+3099 gives
                // ガ, while ア stays two characters and leaves the entry 0.
                const QString composed = QString(pair, 2).normalized(QString::NormalizationForm_C);
                if (composed.size() == 1)
                    (mark == 0x3099 ? voiced : semiVoiced)[i] = composed.at(0).unicode();
            }
        }
    }
};

const HalfKanaTable &halfKanaTable()
{
    static const HalfKanaTable table;
    return table;
}

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int kanjiDigit(char16_t c)
{
    switch (c) {
    case u'〇':
        return 0;
    case u'一':
        return 1;
    case u'二':
        return 2;
    case u'三':
        return 3;
    case u'四':
        return 4;
    case u'五':
        return 5;
    case u'六':
        return 6;
    case u'七':
        return 7;
    case u'八':
        return 8;
    case u'九':
        return 9;
    default:
        return -1;
    }
}

int kanjiUnit(char16_t c)
{
    switch (c) {
    case u'十':
        return 10;
    case u'百':
        return 100;
    case u'千':
        return 1000;
    default:
        return 0;
    }
}

} // namespace

bool IsKanjiNumeral(QChar ch)
{
    return kanjiDigit(ch.unicode()) >= 0 || kanjiUnit(ch.unicode()) > 0;
}

qint64 KanjiNumeralValue(QStringView numerals)
{
    if (numerals.isEmpty())
        return -1;
    // Any unit character switches to positional reading; an empty row or any character that is not
    // a numeral gives -1.
    bool positional = false;
    for (const QChar ch : numerals) {
        if (!IsKanjiNumeral(ch))
            return -1;
        positional = positional || kanjiUnit(ch.unicode()) > 0;
    }
    qint64 value = 0;
    if (!positional) {
        // 二〇三: one numeral per digit.
        for (const QChar ch : numerals)
            value = value * 10 + kanjiDigit(ch.unicode());
        return value;
    }
    // Digits collect in pending until a unit multiplies them, a bare unit counting as 1: 二十一 gives
    // pending 2, value 20 at 十, then pending 1 and 21 at the end; 百二 gives 100, then 102.
    qint64 pending = -1;
    for (const QChar ch : numerals) {
        const int digit = kanjiDigit(ch.unicode());
        if (digit >= 0) {
            pending = pending < 0 ? digit : pending * 10 + digit;
            continue;
        }
        const int unit = kanjiUnit(ch.unicode());
        value += (pending < 0 ? 1 : pending) * unit;
        pending = -1;
    }
    return value + (pending < 0 ? 0 : pending);
}

QString KanjiNumeralText(qint64 value)
{
    static constexpr char16_t digits[10] = {u'〇', u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九'};
    // Only 1 to 9999 get kanji; 0 gives 〇, and negative or larger values come back as decimal
    // digits.
    if (value <= 0 || value >= 10000)
        return value == 0 ? QString(QChar(digits[0])) : QString::number(value);
    QString text;
    const struct
    {
        int unit;
        char16_t sign;
    } units[] = {{1000, u'千'}, {100, u'百'}, {10, u'十'}};
    for (const auto &u : units) {
        const qint64 n = value / u.unit;
        value %= u.unit;
        if (n == 0)
            continue;
        // A factor of 1 is left out, so 100 writes 百 and not 一百; 21 gives 二十 from the tens and 一
        // from the remainder.
        if (n > 1)
            text += QChar(digits[n]);
        text += QChar(u.sign);
    }
    if (value > 0)
        text += QChar(digits[value]);
    return text;
}

QString FoldAddressText(QStringView text)
{
    const HalfKanaTable &kana = halfKanaTable();
    QString out;
    // Each input character yields at most one output character, so a buffer of the input's size
    // suffices; it is cut to n at the end, shorter when a voiced mark was absorbed.
    out.resize(text.size());
    QChar *dst = out.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text.at(i).unicode();
        // Full-width ASCII shifts down by 0xFEE0, e.g. Ａ U+FF21 to A U+0041.
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c = c - 0xFEE0;
        } else if (c == 0x3000) {
            c = u' ';
        } else if (c == 0xFF70 || (c >= 0x2010 && c <= 0x2015) || c == 0x2212) {
            c = u'-';
        } else if (c == 0x30FC) { // ー: a hyphen only where it follows a digit
            // dst holds already folded output, so a full-width digit before ー counts: １ー２ becomes
            // 1-2.
            if (n > 0 && isAsciiDigit(dst[n - 1].unicode()))
                c = u'-';
        } else if (c >= FirstHalfKana && c <= LastHalfKana) {
            const size_t k = c - FirstHalfKana;
            c = kana.wide[k];
            if (i + 1 < text.size()) {
                const char16_t next = text.at(i + 1).unicode();
                const char16_t composed = next == HalfVoiced ? kana.voiced[k]
                    : next == HalfSemiVoiced                 ? kana.semiVoiced[k]
                                                             : 0;
                if (composed) {
                    c = composed;
                    // The mark is consumed together with the kana: ｶﾞ gives ガ as one output
                    // character.
                    ++i;
                }
            }
        } else if (c == u'ヶ') {
            c = u'ケ';
        } else if (c == u'ヵ') {
            c = u'カ';
        }
        // Applied after the mappings above, so full-width ａ also ends as A.
        if (c >= u'a' && c <= u'z')
            c = c - (u'a' - u'A');
        dst[n++] = QChar(c);
    }
    out.truncate(n);
    return out;
}
