/*
 * Converts between colour texts and QColor. A name is looked up case-insensitively in the
 * standard, alias and system tables, then as clNone and clDefault, and only then read as a number;
 * numbers pass through fromValue, which goes by the high byte: zero for a plain BGR colour, 0xFF
 * for a system colour index, plus two special values. Writing tries only the standard names and
 * otherwise gives eight hex digits, so alias and system names that were read are written back as
 * numbers.
 */
#include "common/color_names.h"

#include <QRegularExpression>

namespace {

// Colour values as Windows writes them: 0x00BBGGRR, red in the low byte.
struct NamedColor
{
    const char16_t *name;
    quint32 value;
};

// The named colours, in the order the reverse look-up tries them.
constexpr NamedColor StandardColors[] = {
    {u"clBlack", 0x000000},
    {u"clMaroon", 0x000080},
    {u"clGreen", 0x008000},
    {u"clOlive", 0x008080},
    {u"clNavy", 0x800000},
    {u"clPurple", 0x800080},
    {u"clTeal", 0x808000},
    {u"clGray", 0x808080},
    {u"clSilver", 0xC0C0C0},
    {u"clRed", 0x0000FF},
    {u"clLime", 0x00FF00},
    {u"clYellow", 0x00FFFF},
    {u"clBlue", 0xFF0000},
    {u"clFuchsia", 0xFF00FF},
    {u"clAqua", 0xFFFF00},
    {u"clWhite", 0xFFFFFF},
    {u"clMoneyGreen", 0xC0DCC0},
    {u"clSkyBlue", 0xF0CAA6},
    {u"clCream", 0xF0FBFF},
    {u"clMedGray", 0xA4A0A0},
};

// Names that are read but never written.
constexpr NamedColor AliasColors[] = {
    {u"clLtGray", 0xC0C0C0},
    {u"clDkGray", 0x808080},
};

// System colours by their Windows colour index (the low byte of 0xFF0000nn), with the
// default colours of a current Windows desktop.
struct SystemColor
{
    const char16_t *name;
    quint8 index;
    quint32 value;
};

constexpr SystemColor SystemColors[] = {
    {u"clScrollBar", 0, 0xC8C8C8},
    {u"clBackground", 1, 0x000000},
    {u"clActiveCaption", 2, 0xD1B499},
    {u"clInactiveCaption", 3, 0xDBCDBF},
    {u"clMenu", 4, 0xF0F0F0},
    {u"clWindow", 5, 0xFFFFFF},
    {u"clWindowFrame", 6, 0x646464},
    {u"clMenuText", 7, 0x000000},
    {u"clWindowText", 8, 0x000000},
    {u"clCaptionText", 9, 0x000000},
    {u"clActiveBorder", 10, 0xB4B4B4},
    {u"clInactiveBorder", 11, 0xFCF7F4},
    {u"clAppWorkSpace", 12, 0xABABAB},
    {u"clHighlight", 13, 0xD77800},
    {u"clHighlightText", 14, 0xFFFFFF},
    {u"clBtnFace", 15, 0xF0F0F0},
    {u"clBtnShadow", 16, 0xA0A0A0},
    {u"clGrayText", 17, 0x6D6D6D},
    {u"clBtnText", 18, 0x000000},
    {u"clInactiveCaptionText", 19, 0x000000},
    {u"clBtnHighlight", 20, 0xFFFFFF},
    {u"cl3DDkShadow", 21, 0x696969},
    {u"cl3DLight", 22, 0xE3E3E3},
    {u"clInfoText", 23, 0x000000},
    {u"clInfoBk", 24, 0xE1FFFF},
    {u"clHotLight", 26, 0xCC6600},
    {u"clGradientActiveCaption", 27, 0xEAD1B9},
    {u"clGradientInactiveCaption", 28, 0xF2E4D7},
    {u"clMenuHighlight", 29, 0xD77800},
    {u"clMenuBar", 30, 0xF0F0F0},
};

constexpr quint32 SystemColorBase = 0xFF000000;
constexpr quint32 NoneValue = 0x1FFFFFFF; // clNone
constexpr quint32 DefaultValue = 0x20000000; // clDefault

// Red sits in the low byte: 0x0000FF gives QColor(255, 0, 0).
QColor fromBgr(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

quint32 toBgr(const QColor &color)
{
    return quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16);
}

std::optional<QColor> fromValue(quint32 value)
{
    if (value == NoneValue)
        return QColor(Qt::transparent);
    if (value == DefaultValue)
        return QColor(Qt::black);
    // High byte zero: the remaining 24 bits are the BGR colour itself.
    if ((value & 0xFF000000) == 0)
        return fromBgr(value);
    // A system value whose index is absent from the table, such as 25, gives no colour.
    if ((value & 0xFF000000) == SystemColorBase) {
        for (const SystemColor &system : SystemColors) {
            if (system.index == (value & 0xFF))
                return fromBgr(system.value);
        }
    }
    return std::nullopt; // palette-relative and other forms mean nothing here
}

// Decimal (optionally signed, 32 bits) or hex after "$" or "0x".
std::optional<quint32> parseNumber(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    // At most eight hex digits, so the value fits in 32 bits: "$FF" is 0x000000FF, red.
    static const QRegularExpression hex(QStringLiteral("\\A(?:\\$|0[xX])([0-9A-Fa-f]{1,8})\\z"));
    bool ok = false;
    if (decimal.match(text).hasMatch()) {
        const qlonglong value = text.toLongLong(&ok, 10);
        // The accepted range spans signed and unsigned 32-bit values; a negative number wraps to
        // its two's-complement form: -16777201 becomes 0xFF00000F, system index 15, clBtnFace.
        if (!ok || value < -qlonglong(0x80000000LL) || value > qlonglong(0xFFFFFFFFLL))
            return std::nullopt;
        return quint32(value);
    }
    if (const auto match = hex.match(text); match.hasMatch()) {
        const quint32 value = match.captured(1).toUInt(&ok, 16);
        if (ok)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::optional<QColor> ColorFromName(const QString &text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QColor(Qt::black);
    const auto sameName
        = [&name](const char16_t *candidate) { return name.compare(QStringView(candidate), Qt::CaseInsensitive) == 0; };
    for (const NamedColor &named : StandardColors) {
        if (sameName(named.name))
            return fromBgr(named.value);
    }
    for (const NamedColor &named : AliasColors) {
        if (sameName(named.name))
            return fromBgr(named.value);
    }
    // System names give the fixed values of the table, not the colours of the running desktop.
    for (const SystemColor &system : SystemColors) {
        if (sameName(system.name))
            return fromBgr(system.value);
    }
    if (sameName(u"clNone"))
        return fromValue(NoneValue);
    if (sameName(u"clDefault"))
        return fromValue(DefaultValue);
    if (const auto value = parseNumber(name))
        return fromValue(*value);
    return std::nullopt;
}

QString ColorToName(const QColor &color)
{
    // Alpha is otherwise ignored: only a fully transparent colour maps to clNone.
    if (!color.isValid() || color.alpha() == 0)
        return QStringLiteral("clNone");
    const quint32 value = toBgr(color);
    // The first match in table order wins; clLtGray and clDkGray share values with clSilver and
    // clGray, which are the names written.
    for (const NamedColor &named : StandardColors) {
        if (named.value == value)
            return QString::fromUtf16(named.name);
    }
    // Eight digits with leading zeros: QColor(1, 2, 3) gives $00030201.
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}
