#include "common/text_functions.h"

#include <QHash>

namespace {

// The half-width and full-width forms are the characters whose compatibility decomposition
// is tagged <narrow> or <wide>; the tables are built once from Qt's Unicode data.
struct WidthTables
{
    QHash<char16_t, char16_t> toNarrow;
    QHash<char16_t, char16_t> toWide;

    WidthTables()
    {
        for (char32_t c = 0xFF01; c <= 0xFFEE; ++c) {
            const QChar ch(static_cast<char16_t>(c));
            const QString decomposed = ch.decomposition();
            if (decomposed.size() != 1)
                continue;
            const char16_t base = decomposed.at(0).unicode();
            if (ch.decompositionTag() == QChar::Narrow)
                toNarrow.insert(base, ch.unicode());
            else if (ch.decompositionTag() == QChar::Wide)
                toWide.insert(base, ch.unicode());
        }
        toWide.insert(u' ', u'\u3000');
        toNarrow.insert(u'\u309B', u'\uFF9E'); // ゛ ゜, the spacing marks
        toNarrow.insert(u'\u309C', u'\uFF9F');
    }
};

const WidthTables &widthTables()
{
    static const WidthTables tables;
    return tables;
}

constexpr char16_t VoicedMark = 0x3099;
constexpr char16_t SemiVoicedMark = 0x309A;

} // namespace

QString ToHalfWidth(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;

    const WidthTables &tables = widthTables();
    QString result;
    result.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) {
            result += QChar(u - 0xFEE0);
            continue;
        }
        if (u == 0x3000) {
            result += u' ';
            continue;
        }
        if (const auto it = tables.toNarrow.constFind(u); it != tables.toNarrow.cend()) {
            result += QChar(it.value());
            continue;
        }
        // ガ and パ become two half-width characters: the base and the (semi-)voiced mark.
        if (ch.decompositionTag() == QChar::Canonical) {
            const QString parts = ch.decomposition();
            if (parts.size() == 2) {
                const auto base = tables.toNarrow.constFind(parts.at(0).unicode());
                const auto mark = tables.toNarrow.constFind(parts.at(1).unicode());
                if (base != tables.toNarrow.cend() && mark != tables.toNarrow.cend()) {
                    result += QChar(base.value());
                    result += QChar(mark.value());
                    continue;
                }
            }
        }
        result += ch;
    }
    return result;
}

QString ToFullWidth(const QString &text)
{
    const WidthTables &tables = widthTables();
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u >= 0x21 && u <= 0x7E) {
            result += QChar(u + 0xFEE0);
            continue;
        }
        if (ch.decompositionTag() == QChar::Narrow) {
            const char16_t base = ch.decomposition().at(0).unicode();
            // ｶﾞ is one full-width character.
            if (i + 1 < text.size()) {
                const QChar next = text.at(i + 1);
                if (next.decompositionTag() == QChar::Narrow) {
                    const char16_t mark = next.decomposition().at(0).unicode();
                    if (mark == VoicedMark || mark == SemiVoicedMark) {
                        const QChar pair[2] = {QChar(base), QChar(mark)};
                        const QString composed =
                            QString(pair, 2).normalized(QString::NormalizationForm_C);
                        if (composed.size() == 1) {
                            result += composed;
                            ++i;
                            continue;
                        }
                    }
                }
            }
            // A lone voiced mark becomes the spacing ゛ / ゜.
            if (base == VoicedMark)
                result += QChar(0x309B);
            else if (base == SemiVoicedMark)
                result += QChar(0x309C);
            else
                result += QChar(base);
            continue;
        }
        if (const auto it = tables.toWide.constFind(u); it != tables.toWide.cend()) {
            result += QChar(it.value());
            continue;
        }
        result += ch;
    }
    return result;
}

QString DigitsToKanji(const QString &text)
{
    static constexpr char16_t kanji[10] = {u'〇', u'一', u'二', u'三', u'四', u'五', u'六', u'七', u'八', u'九'};
    QString result = ToFullWidth(text);
    for (QChar &ch : result) {
        const char16_t u = ch.unicode();
        if (u >= u'０' && u <= u'９')
            ch = QChar(kanji[u - u'０']);
        else if (u == u'－')
            ch = QChar(u'-');
    }
    return result;
}

bool IsNumericText(const QString &text)
{
    const QString half = ToHalfWidth(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < half.size() && (half.at(i) == u'+' || half.at(i) == u'-')) {
        negative = half.at(i) == u'-';
        ++i;
    }
    if (i == half.size())
        return false;
    qint64 value = 0;
    for (; i < half.size(); ++i) {
        const char16_t u = half.at(i).unicode();
        if (u < u'0' || u > u'9')
            return false;
        value = value * 10 + (u - u'0');
        if (value > qint64(2147483647) + (negative ? 1 : 0))
            return false;
    }
    return true;
}
