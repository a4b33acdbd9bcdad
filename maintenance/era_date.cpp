/*
 * Converts a Gregorian date to a Japanese era and year by scanning a newest-first table of era
 * start dates. JapaneseEraDateTimeText builds on that result to form the zero-padded text that
 * names backups.
 */
#include "maintenance/era_date.h"

namespace {

struct Era
{
    QDate start;
    QString name;
};

// The first day of each era in the Gregorian calendar, newest first.
const Era Eras[] = {
    {QDate(2019, 5, 1), QStringLiteral("令和")},
    {QDate(1989, 1, 8), QStringLiteral("平成")},
    {QDate(1926, 12, 25), QStringLiteral("昭和")},
    {QDate(1912, 7, 30), QStringLiteral("大正")},
    {QDate(1868, 10, 23), QStringLiteral("明治")},
};

QString twoDigits(int value)
{
    // Width 2 only pads: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

JapaneseEraYear JapaneseEraOf(const QDate &date)
{
    for (const Era &era : Eras) {
        // The first era, newest first, whose start is not after the date wins. 2019-05-01 is 令和
        // year 1, and 2019-04-30 is 平成 2019 - 1989 + 1 = 31.
        if (date >= era.start)
            return {era.name, date.year() - era.start.year() + 1};
    }
    return {};
}

QString JapaneseEraDateTimeText(const QDateTime &time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    const JapaneseEraYear era = JapaneseEraOf(date);
    const QString year = era.name.isEmpty() ? QString::number(date.year()) : era.name + twoDigits(era.year);
    return year + QStringLiteral("年") + twoDigits(date.month()) + QStringLiteral("月") + twoDigits(date.day())
        + QStringLiteral("日") + twoDigits(clock.hour()) + QStringLiteral("時") + twoDigits(clock.minute())
        + QStringLiteral("分") + twoDigits(clock.second()) + QStringLiteral("秒");
}
