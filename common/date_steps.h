#pragma once
// Date arithmetic of the date-time picker: month and year steps that keep the time of day and
// clamp the day to the month's last day, and the whole days from today's midnight.

#include <QDate>
#include <QDateTime>
#include <QString>

// Moves by whole months (negative: back); 31 January + 1 month is the last day of February.
QDateTime StepMonths(const QDateTime &value, int months);
// Twelve months per year, so 29 February + 1 year is 28 February.
QDateTime StepYears(const QDateTime &value, int years);

// Whole days from the midnight that starts today to value, cut toward zero: yesterday noon
// gives 0, yesterday 00:00 gives -1, tomorrow noon gives 1.
int DaysFromTodayMidnight(const QDateTime &value, const QDate &today);

// The calendar's date with the time picker's time of day, to the second.
QDateTime CombineDateAndTime(const QDate &date, const QTime &time);

// "yyyy/mm/dd hh:nn:ss" and "<days> 日", the two labels of the picker.
QString DateTimeLabelText(const QDateTime &value);
QString DaysBetweenLabelText(int days);
