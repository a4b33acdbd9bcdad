/*
 * Data-driven Qt tests for the date helpers. Month and year steps clamp the day to the length of
 * the target month, so 31 Jan 2023 plus one month gives 28 Feb. Day counts are taken against a
 * fixed today, 1 March 2024, rather than the clock. Combining a date with a time is checked down
 * to the label text. Each _data slot builds named rows, and QTest feeds them one by one to the
 * slot of the same name without the suffix.
 */
#include "common/date_steps.h"

#include <QTest>

class TestDateSteps : public QObject
{
    Q_OBJECT
private slots:
    void monthSteps_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expected");
        // Every row uses this one time of day, so each QDateTime comparison also checks that
        // stepping leaves the time unchanged.
        const QTime t(10, 20, 30);
        auto at = [&t](int y, int m, int d) { return QDateTime(QDate(y, m, d), t); };
        QTest::newRow("31 Jan + 1 month, common year") << at(2023, 1, 31) << 1 << at(2023, 2, 28);
        QTest::newRow("31 Jan + 1 month, leap year") << at(2024, 1, 31) << 1 << at(2024, 2, 29);
        QTest::newRow("31 Mar - 1 month") << at(2024, 3, 31) << -1 << at(2024, 2, 29);
        QTest::newRow("31 May - 1 month") << at(2024, 5, 31) << -1 << at(2024, 4, 30);
        QTest::newRow("over the year end") << at(2023, 12, 15) << 1 << at(2024, 1, 15);
        QTest::newRow("back over the year end") << at(2024, 1, 15) << -1 << at(2023, 12, 15);
        // 2025 is not a leap year, so 29 Feb 2024 plus 12 months clamps to 28 Feb; plus 48 months
        // lands in leap year 2028 and keeps the 29th.
        QTest::newRow("29 Feb + 1 year") << at(2024, 2, 29) << 12 << at(2025, 2, 28);
        QTest::newRow("29 Feb - 1 year") << at(2024, 2, 29) << -12 << at(2023, 2, 28);
        QTest::newRow("29 Feb + 4 years") << at(2024, 2, 29) << 48 << at(2028, 2, 29);
        // Clamping only shortens a day and never lengthens it: a start on the 28th stays on the
        // 28th even though February 2024 has 29 days.
        QTest::newRow("28 Feb + 1 year into a leap year keeps the 28th") << at(2023, 2, 28) << 12 << at(2024, 2, 28);
    }
    void monthSteps()
    {
        QFETCH(QDateTime, from);
        QFETCH(int, months);
        QFETCH(QDateTime, expected);
        QCOMPARE(StepMonths(from, months), expected);
        // Whole-year rows also go through StepYears, with months / 12 years; for example 48 gives
        // 4 and -12 gives -1, since -12 % 12 is 0 in C++.
        if (months % 12 == 0)
            QCOMPARE(StepYears(from, months / 12), expected);
    }

    void daysFromTodayMidnight_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<int>("days");
        const QDate today(2024, 3, 1); // the day after a leap day
        // The expected counts are whole days from today's midnight, cut toward zero. Yesterday
        // noon is half a day back and counts 0, exactly one day back counts -1, and two days back
        // plus a second counts -1.
        QTest::newRow("yesterday 00:00") << QDateTime(today.addDays(-1), QTime(0, 0)) << -1;
        QTest::newRow("yesterday noon") << QDateTime(today.addDays(-1), QTime(12, 0)) << 0;
        QTest::newRow("yesterday one second before midnight") << QDateTime(today.addDays(-1), QTime(23, 59, 59)) << 0;
        QTest::newRow("today 00:00") << QDateTime(today, QTime(0, 0)) << 0;
        QTest::newRow("today 23:59:59") << QDateTime(today, QTime(23, 59, 59)) << 0;
        QTest::newRow("tomorrow 00:00") << QDateTime(today.addDays(1), QTime(0, 0)) << 1;
        QTest::newRow("tomorrow noon") << QDateTime(today.addDays(1), QTime(12, 0)) << 1;
        QTest::newRow("two days back plus a second") << QDateTime(today.addDays(-2), QTime(0, 0, 1)) << -1;
        QTest::newRow("two days back") << QDateTime(today.addDays(-2), QTime(0, 0)) << -2;
        // From 2024-03-01 00:00 to 2025-03-01 08:00 is 365 days and 8 hours, so the count is 365;
        // the leap day lies before the start.
        QTest::newRow("a year on") << QDateTime(QDate(2025, 3, 1), QTime(8, 0)) << 365;
    }
    void daysFromTodayMidnight()
    {
        QFETCH(QDateTime, value);
        QFETCH(int, days);
        // Today is passed in explicitly, so the expected counts do not depend on the day the test
        // runs.
        QCOMPARE(DaysFromTodayMidnight(value, QDate(2024, 3, 1)), days);
    }

    void labelsAndCombination()
    {
        // The 876 ms are dropped rather than rounded, so 9.876 s stays 9 s.
        const QDateTime value = CombineDateAndTime(QDate(2024, 2, 29), QTime(7, 5, 9, 876));
        QCOMPARE(value.time(), QTime(7, 5, 9)); // to the second
        QCOMPARE(DateTimeLabelText(value), QStringLiteral("2024/02/29 07:05:09"));
        // The day-count label keeps the minus sign and shows zero as 0.
        QCOMPARE(DaysBetweenLabelText(-1), QStringLiteral("-1 日"));
        QCOMPARE(DaysBetweenLabelText(0), QStringLiteral("0 日"));
    }
};

QTEST_GUILESS_MAIN(TestDateSteps)
#include "tst_date_steps.moc"
