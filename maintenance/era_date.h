#pragma once
// Date-times written with the Japanese era, as the backup archives are named.

#include <QDateTime>
#include <QString>

// The era of a date and the year within it (the first year is 1); an empty name for a date
// before the first era the program knows (明治).
struct JapaneseEraYear
{
    QString name;
    int year = 0;
};
JapaneseEraYear JapaneseEraOf(const QDate &date);

// "ggee年mm月dd日hh時nn分ss秒": era name, two-digit era year, then month, day, hour, minute and
// second, two digits each, e.g. "令和07年12月13日19時05分43秒". A date before 明治 is written
// with its four-digit western year instead.
QString JapaneseEraDateTimeText(const QDateTime &time);
