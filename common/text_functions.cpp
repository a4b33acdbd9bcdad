#include "common/text_functions.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr char16_t HalfVoicedMark = 0xFF9E; // ﾞ
constexpr char16_t HalfSemiVoicedMark = 0xFF9F; // ﾟ

// The width tables follow Windows' half-width/full-width mapping under the Japanese locale,
// which treats ASCII as code page 932 does: there 0x5C is the yen sign and 0x7E the overline,
// and the full-width partners of ' and " are the typographic quotes. So \ ↔ ￥, ~ ↔ ￣,
// ' ↔ ’ and " ↔ ” (＼ ～ ＇ ＂ still narrow to \ ~ ' "). The rest comes from the Unicode
// <wide>/<narrow> decompositions, with ﾞ ﾟ widening to the spacing marks ゛ ゜.
// Narrowing stops at what code page 932 holds in one byte: symbols such as ← ■ ￢ and Hangul
// jamo keep their full-width form, so a narrowed text still encodes as it did before.
struct WidthTables
{
    QHash<char16_t, char16_t> toFull;
    QHash<char16_t, QString> toHalf;
};

WidthTables buildWidthTables()
{
    WidthTables t;

    for (char16_t c = 0x21; c <= 0x7E; ++c) {
        const char16_t full = c + 0xFEE0;
        t.toFull.insert(c, full);
        t.toHalf.insert(full, QString(QChar(c)));
    }
    const struct
    {
        char16_t half, full;
    } japaneseAscii[] = {
        {u'"', 0x201D},
        {u'\'', 0x2019},
        {u'\\', 0xFFE5},
        {u'~', 0xFFE3},
    };
    for (const auto &pair : japaneseAscii) {
        t.toFull.insert(pair.half, pair.full);
        t.toHalf.insert(pair.full, QString(QChar(pair.half)));
    }
    t.toFull.insert(u' ', 0x3000);
    t.toHalf.insert(0x3000, QStringLiteral(" "));

    // Full-width signs whose narrow partners are Latin-1 (¢ £ ¬ ¯ ¦ ¥ ₩): widening only.
    for (char16_t c = 0xFFE0; c <= 0xFFE6; ++c) {
        const QChar full(c);
        if (full.decompositionTag() == QChar::Wide && !t.toFull.contains(full.decomposition()[0].unicode()))
            t.toFull.insert(full.decomposition()[0].unicode(), c);
    }

    // Half-width katakana and punctuation (both ways), Hangul and symbols (widening only).
    for (char16_t c = 0xFF61; c <= 0xFFEE; ++c) {
        const QChar half(c);
        if (half.decompositionTag() != QChar::Narrow)
            continue;
        char16_t full = half.decomposition()[0].unicode();
        if (c == HalfVoicedMark)
            full = 0x309B; // ゛
        else if (c == HalfSemiVoicedMark)
            full = 0x309C; // ゜
        t.toFull.insert(c, full);
        if (c <= HalfSemiVoicedMark)
            t.toHalf.insert(full, QString(QChar(c)));
    }
    t.toHalf.insert(0x3099, QString(QChar(HalfVoicedMark))); // combining marks too
    t.toHalf.insert(0x309A, QString(QChar(HalfSemiVoicedMark)));

    // Voiced katakana become the half-width base followed by ﾞ or ﾟ (ガ → ｶﾞ, パ → ﾊﾟ, ヴ → ｳﾞ);
    // those whose base has no half-width form (ヸ, ヹ) stay as they are.
    for (char16_t c = 0x30A1; c <= 0x30FA; ++c) {
        const QString parts = QChar(c).decomposition();
        if (parts.size() != 2 || !t.toHalf.contains(parts[0].unicode()))
            continue;
        if (parts[1].unicode() == 0x3099)
            t.toHalf.insert(c, t.toHalf.value(parts[0].unicode()) + QChar(HalfVoicedMark));
        else if (parts[1].unicode() == 0x309A)
            t.toHalf.insert(c, t.toHalf.value(parts[0].unicode()) + QChar(HalfSemiVoicedMark));
    }
    return t;
}

const WidthTables &widthTables()
{
    static const WidthTables tables = buildWidthTables();
    return tables;
}

bool isHalfWidthKana(char16_t c)
{
    return c >= 0xFF66 && c <= 0xFF9D;
}

// ｶ + ﾞ → ガ: the full-width kana and the combining mark composed, when Unicode has one character for it.
std::optional<QChar> composeVoiced(QChar fullKana, char16_t halfMark)
{
    const QChar combining(halfMark == HalfVoicedMark ? char16_t(0x3099) : char16_t(0x309A));
    const QString pair = QString(fullKana) + combining;
    const QString composed = pair.normalized(QString::NormalizationForm_C);
    if (composed.size() == 1)
        return composed[0];
    return std::nullopt;
}

} // namespace

QString ToHalfWidth(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size() - 1;
    while (first <= last && text[first].unicode() <= 0x20)
        ++first;
    while (last >= first && text[last].unicode() <= 0x20)
        --last;

    const WidthTables &t = widthTables();
    QString result;
    result.reserve(last - first + 1);
    for (qsizetype i = first; i <= last; ++i) {
        const char16_t c = text[i].unicode();
        const auto found = t.toHalf.constFind(c);
        if (found != t.toHalf.constEnd())
            result += *found;
        else
            result += text[i];
    }
    return result;
}

QString ToFullWidth(const QString &text)
{
    const WidthTables &t = widthTables();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char16_t full = t.toFull.value(c, c);
        if (isHalfWidthKana(c) && i + 1 < text.size()) {
            const char16_t next = text[i + 1].unicode();
            if (next == HalfVoicedMark || next == HalfSemiVoicedMark) {
                if (const auto voiced = composeVoiced(QChar(full), next)) {
                    result += *voiced;
                    ++i;
                    continue;
                }
            }
        }
        result += QChar(full);
    }
    return result;
}

QString DigitsToKanji(const QString &text)
{
    static const QString kanjiDigits = QStringLiteral("〇一二三四五六七八九");
    QString result = ToFullWidth(text);
    for (QChar &c : result) {
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            c = kanjiDigits[c.unicode() - 0xFF10];
        else if (c == QChar(0xFF0D))
            c = u'-';
    }
    return result;
}

QString TextBetween(const QString &source, const QString &startMarker, const QString &endMarker, int startPos)
{
    // Lower-casing may change a text's length (İ → i̇); positions then no longer match the
    // source, and a case-insensitive search on the source itself takes over.
    const QLocale locale;
    QString haystack = locale.toLower(source);
    QString a = locale.toLower(startMarker);
    QString b = locale.toLower(endMarker);
    Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
    if (haystack.size() != source.size()) {
        haystack = source;
        a = startMarker;
        b = endMarker;
        sensitivity = Qt::CaseInsensitive;
    }

    qsizetype start = 0;
    if (!a.isEmpty()) {
        const qsizetype from = std::max(startPos, 1) - 1;
        if (from >= haystack.size())
            return {};
        const qsizetype at = haystack.indexOf(a, from, sensitivity);
        if (at < 0)
            return {};
        start = at + a.size();
    }
    qsizetype end = source.size();
    if (!b.isEmpty()) {
        const qsizetype at = haystack.indexOf(b, start, sensitivity);
        if (at < 0)
            return {};
        end = at;
    }
    return source.mid(start, end - start);
}

int CountChar(const QString &text, QChar ch)
{
    return int(text.count(ch));
}

bool IsNumericText(const QString &text)
{
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    const QString half = ToHalfWidth(text);
    if (!integer.match(half).hasMatch())
        return false;
    bool ok = false;
    const qlonglong value = half.toLongLong(&ok, 10);
    return ok && value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

QString AccessDateLiteral(const QDateTime &dateTime)
{
    return QStringLiteral("CDate('") + dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("')");
}
