/*
 * Composes printed name lines: an optional join into one line, then the honorific on the last
 * non-blank line. A character is blank when it is at or below U+0020 or QChar::isSpace accepts it,
 * which includes the full-width blank.
 */
#include "barcode/addressee.h"

#include <algorithm>
#include <iterator>

namespace {

bool isBlankChar(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace();
}

QString withHonorific(const QString &name, const QString &honorific)
{
    if (EndsWithHonorific(name) || IsBlankName(honorific))
        return name;
    // Two ASCII blanks separate the name from the honorific, and a blank honorific adds nothing.
    return name + QStringLiteral("  ") + honorific;
}

} // namespace

QString JoinedOneLine(const QString &first, const QString &second)
{
    // The lines are joined with the blank first and the result trimmed, so "" and "山田" give "山田"
    // with no stray blank.
    const QString joined = first + u' ' + second;
    qsizetype begin = 0;
    qsizetype end = joined.size();
    while (begin < end && isBlankChar(joined.at(begin)))
        ++begin;
    while (end > begin && isBlankChar(joined.at(end - 1)))
        --end;
    return joined.sliced(begin, end - begin);
}

bool IsBlankName(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), isBlankChar);
}

bool EndsWithHonorific(const QString &name)
{
    qsizetype end = name.size();
    while (end > 0 && isBlankChar(name.at(end - 1)))
        --end;
    // Trailing blanks do not hide an honorific, so "田中様 " counts as ending in 様.
    const QStringView trimmed = QStringView(name).first(end);
    static const QString honorifics[] = {QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿"),
        QStringLiteral("先生"), QStringLiteral("各位")};
    return std::any_of(std::begin(honorifics), std::end(honorifics),
        [&](const QString &honorific) { return trimmed.endsWith(honorific); });
}

AddresseeLines ComposeAddressee(
    const QString &name1, const QString &name2, const QString &keisho, const QString &styleHonorific, bool oneLine)
{
    AddresseeLines lines {name1, name2};
    if (oneLine) {
        lines.name1 = JoinedOneLine(name1, name2);
        lines.name2.clear();
    }
    // A Keisho of only blanks falls back to the style's honorific; a Keisho with text is trimmed.
    const QString honorific = IsBlankName(keisho) ? styleHonorific : keisho.trimmed();
    if (!IsBlankName(lines.name2))
        lines.name2 = withHonorific(lines.name2, honorific);
    else if (!IsBlankName(lines.name1))
        lines.name1 = withHonorific(lines.name1, honorific);
    return lines;
}
