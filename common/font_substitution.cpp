/*
 * Registers a list of replacement families with QFont for each entry of a fixed table of family
 * names. Each list is registered both under the plain name and under the name prefixed with "@".
 * Full-width and ASCII spellings of a name are separate table entries, each with its own list.
 */
#include "common/font_substitution.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions()
{
    // char16_t literals keep the Japanese names independent of the source file's narrow encoding;
    // QString::fromUtf16 turns each into a QString.
    const struct
    {
        const char16_t *family;
        QStringList substitutes;
    } table[] = {
        {u"ＭＳ 明朝", {QStringLiteral("IPAMincho"), QStringLiteral("IPAexMincho")}},
        {u"ＭＳ Ｐ明朝", {QStringLiteral("IPAPMincho"), QStringLiteral("IPAexMincho")}},
        {u"ＭＳ ゴシック", {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic")}},
        {u"ＭＳ Ｐゴシック", {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic")}},
        {u"ＭＳ ＵＩ Ｇｏｔｈｉｃ", {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic")}},
        {u"MS Mincho", {QStringLiteral("IPAMincho")}},
        {u"MS PMincho", {QStringLiteral("IPAPMincho")}},
        {u"MS Gothic", {QStringLiteral("IPAGothic")}},
        {u"MS PGothic", {QStringLiteral("IPAPGothic")}},
        {u"MS UI Gothic", {QStringLiteral("IPAPGothic")}},
        {u"Meiryo", {QStringLiteral("IPAexGothic")}},
        {u"メイリオ", {QStringLiteral("IPAexGothic")}},
        {u"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {u"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {u"Courier New", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
        {u"Century", {QStringLiteral("Liberation Serif")}},
    };
    for (const auto &entry : table) {
        const QString family = QString::fromUtf16(entry.family);
        // The substitutes are listed in preference order, so the first name of each list is tried
        // before the later ones.
        QFont::insertSubstitutions(family, entry.substitutes);
        // Vertical-writing names ("@ＭＳ 明朝") select the same faces.
        QFont::insertSubstitutions(u'@' + family, entry.substitutes);
    }
}
