/*
 * Reads and writes the six colours through one table of ini keys and member pointers, classifies a
 * last-use time by its age in whole days, and holds the program-wide AppColors instance.
 */
#include "common/color_settings.h"

#include "common/ini_file.h"

#include <array>

namespace {

struct ColorKey
{
    const char16_t *key;
    // A pointer to member, so ReadColorSettings and WriteColorSettings share one table.
    QColor ColorSettings::*member;
};

const std::array<ColorKey, 6> &colorKeys()
{
    static const std::array<ColorKey, 6> keys {{
        {u"用紙", &ColorSettings::PaperColor},
        {u"編集状態", &ColorSettings::EditColor},
        {u"Fixed", &ColorSettings::FixedColor},
        {u"Used24TimeColor", &ColorSettings::Used24TimeColor},
        {u"Used10DaysColor", &ColorSettings::Used10DaysColor},
        {u"Used30DaysColor", &ColorSettings::Used30DaysColor},
    }};
    return keys;
}

constexpr qint64 MsecsPerDay = 24 * 60 * 60 * 1000;

} // namespace

QString ColorIniSection()
{
    return QStringLiteral("カラー");
}

ColorSettings ReadColorSettings(const IniFile &ini, const ColorSettings &current)
{
    ColorSettings result = current;
    for (const ColorKey &k : colorKeys())
        result.*k.member = ini.readColor(ColorIniSection(), QString::fromUtf16(k.key), current.*k.member);
    return result;
}

bool WriteColorSettings(IniFile &ini, const ColorSettings &settings)
{
    IniWriteBatch batch(ini);
    bool ok = true;
    for (const ColorKey &k : colorKeys())
        ok = ini.writeColor(ColorIniSection(), QString::fromUtf16(k.key), settings.*k.member) && ok;
    return batch.commit() && ok;
}

qint64 WholeDaysBetween(const QDateTime &a, const QDateTime &b)
{
    // Integer division truncates: 47 hours give 1 day, 48 hours give 2.
    return qAbs(a.msecsTo(b)) / MsecsPerDay;
}

std::optional<QColor> UsageColor(const QDateTime &lastUse, const QDateTime &now, const ColorSettings &settings)
{
    if (!lastUse.isValid() || !now.isValid())
        return std::nullopt;
    const qint64 days = WholeDaysBetween(lastUse, now);
    // With truncation, anything under 48 hours falls here, and 10 days 23 hours still counts as
    // 10.
    if (days <= 1)
        return settings.Used24TimeColor;
    if (days <= 10)
        return settings.Used10DaysColor;
    if (days <= 30)
        return settings.Used30DaysColor;
    return std::nullopt;
}

std::optional<QColor> UsageColor(const QDateTime &lastUse)
{
    return UsageColor(lastUse, QDateTime::currentDateTime(), AppColors::instance().current());
}

AppColors &AppColors::instance()
{
    // Created on first use and kept for the whole run.
    static AppColors colors;
    return colors;
}
