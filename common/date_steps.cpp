#include "common/date_steps.h"

QDateTime StepMonths(const QDateTime &value, int months)
{
    // QDate::addMonths clamps the day to the last day of the resulting month.
    return QDateTime(value.date().addMonths(months), value.time(), value.timeSpec());
}

QDateTime StepYears(const QDateTime &value, int years)
{
    return StepMonths(value, 12 * years);
}

int DaysFromTodayMidnight(const QDateTime &value, const QDate &today)
{
    // Counted on the calendar (days plus the fraction of the day), so a change of summer time
    // never shifts the result; integer division cuts toward zero on both sides of midnight.
    constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;
    const qint64 msecs = today.daysTo(value.date()) * msecsPerDay + value.time().msecsSinceStartOfDay();
    return int(msecs / msecsPerDay);
}

QDateTime CombineDateAndTime(const QDate &date, const QTime &time)
{
    return QDateTime(date, QTime(time.hour(), time.minute(), time.second()));
}

QString DateTimeLabelText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString DaysBetweenLabelText(int days)
{
    return QString::number(days) + QStringLiteral(" 日");
}
