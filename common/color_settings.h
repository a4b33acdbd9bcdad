#pragma once
// The colours the layout designer uses for the paper and for the state of the current style and
// sender block, the colours that mark how recently a style or sender block was printed, and the
// roundness of a sender block's rounded frame. The colours live per user in section "カラー" of
// the ini file; the roundness lasts for the current run only.

#include <QColor>
#include <QDateTime>
#include <QObject>

#include <optional>

class IniFile;

struct ColorSettings
{
    QColor PaperColor {236, 244, 236}; // 15529196, ini key "用紙"
    QColor EditColor {255, 255, 204}; // 13434879, "編集状態"
    QColor FixedColor {216, 189, 180}; // 11845080, "Fixed"
    QColor Used24TimeColor {254, 235, 253}; // 16641022, "Used24TimeColor"
    QColor Used10DaysColor {204, 255, 204}; // 13434828, "Used10DaysColor"
    QColor Used30DaysColor {232, 255, 232}; // 15269864, "Used30DaysColor"
    double SignRoundFactor = 0.4; // not stored

    bool operator==(const ColorSettings &) const = default;
};

inline constexpr double DefaultSignRoundFactor = 0.4;

// Ini section of the colours.
QString ColorIniSection();

// The six colours of section "カラー"; a missing key or one that holds no number keeps the
// colour of `current`. SignRoundFactor is taken over from `current` unchanged.
ColorSettings ReadColorSettings(const IniFile &ini, const ColorSettings &current);
// Writes the six colours (not the round factor); false when the file cannot be saved.
bool WriteColorSettings(IniFile &ini, const ColorSettings &settings);

// Whole days between two date-times, whichever comes first (a clock running ahead on another
// computer must not turn a fresh print into an old one).
qint64 WholeDaysBetween(const QDateTime &a, const QDateTime &b);

// Background of an unselected list row (styles, sender blocks) by the row's LastUseDateTime:
// whole days d <= 1 Used24TimeColor, 2..10 Used10DaysColor, 11..30 Used30DaysColor. Older rows
// and rows never printed (invalid lastUse) give no colour: the list's own window colour.
std::optional<QColor> UsageColor(const QDateTime &lastUse, const QDateTime &now, const ColorSettings &settings);
// The same with the current time and the program's current colours.
std::optional<QColor> UsageColor(const QDateTime &lastUse);

// The program-wide current values. The settings window changes them as the user picks colours;
// `applied` tells the layout designer to recolour its panels and redraw the sender block, which
// happens only on "色のセット", "設定して閉じる" and "規定値に戻す".
class AppColors : public QObject
{
    Q_OBJECT
public:
    static AppColors &instance();

    const ColorSettings &current() const { return m_current; }
    void setCurrent(const ColorSettings &settings) { m_current = settings; }
    void setSignRoundFactor(double factor) { m_current.SignRoundFactor = factor; }
    // Reads the six colours from the ini file into the current values.
    void load(const IniFile &ini) { m_current = ReadColorSettings(ini, m_current); }
    void apply() { emit applied(); }

signals:
    void applied();

private:
    AppColors() = default;
    ColorSettings m_current;
};

// Shorthands for readers of the current values.
inline QColor PaperColor()
{
    return AppColors::instance().current().PaperColor;
}
inline QColor EditColor()
{
    return AppColors::instance().current().EditColor;
}
inline QColor FixedColor()
{
    return AppColors::instance().current().FixedColor;
}
inline QColor Used24TimeColor()
{
    return AppColors::instance().current().Used24TimeColor;
}
inline QColor Used10DaysColor()
{
    return AppColors::instance().current().Used10DaysColor;
}
inline QColor Used30DaysColor()
{
    return AppColors::instance().current().Used30DaysColor;
}
inline double SignRoundFactor()
{
    return AppColors::instance().current().SignRoundFactor;
}
