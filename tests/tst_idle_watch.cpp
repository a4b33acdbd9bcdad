/*
 * Checks IdleWatch against a clock the test controls. Each tick() measures idle time and shows it
 * as hh:mm:ss. It asks for a warning at 25 minutes idle and for termination 5 minutes after that.
 * noteActivity() dismisses the warning and restarts the count.
 */
#include "app/idle_watch.h"

#include <QSignalSpy>
#include <QTest>

class TestIdleWatch : public QObject
{
    Q_OBJECT
private slots:
    void warningAndTermination()
    {
        QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
        IdleWatch watch;
        // The lambda reads now by reference, so moving now forward is all it takes to pass time.
        watch.setClock([&now] { return now; });
        QSignalSpy warnings(&watch, &IdleWatch::warningRequested);
        QSignalSpy ends(&watch, &IdleWatch::terminateRequested);
        QSignalSpy idleText(&watch, &IdleWatch::idleTextChanged);
        watch.start();

        // One second short of 25 minutes gives no warning yet, only the idle text.
        now = now.addSecs(24 * 60 + 59);
        watch.tick();
        QCOMPARE(warnings.count(), 0);
        QCOMPARE(idleText.last().first().toString(), QStringLiteral("00:24:59"));

        now = now.addSecs(1);
        watch.tick();
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(
            warnings.first().first().toString(), QStringLiteral("長時間アイドル状態のため、5分後に強制終了します"));
        watch.tick(); // still showing: nothing more
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(ends.count(), 0);

        // Five more minutes, 30 idle in all, requests termination and stops the watch.
        now = now.addSecs(5 * 60);
        watch.tick();
        QCOMPARE(ends.count(), 1);
        QVERIFY(!watch.isRunning());
    }

    void activityDismissesTheWarningAndRestartsTheCount()
    {
        QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
        IdleWatch watch;
        watch.setClock([&now] { return now; });
        QSignalSpy warnings(&watch, &IdleWatch::warningRequested);
        QSignalSpy dismissed(&watch, &IdleWatch::warningDismissed);
        QSignalSpy ends(&watch, &IdleWatch::terminateRequested);
        watch.start();
        now = now.addSecs(26 * 60);
        watch.tick();
        QVERIFY(watch.warningShowing());

        watch.noteActivity();
        QCOMPARE(dismissed.count(), 1);
        QVERIFY(!watch.warningShowing());
        // Twenty-nine minutes after the activity passes the 25-minute warning again, but not the
        // 30-minute end.
        now = now.addSecs(29 * 60);
        watch.tick();
        QCOMPARE(ends.count(), 0);
        QCOMPARE(warnings.count(), 2); // counted again from the key release
    }

    void idleFormat_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("00:00:00");
        // 10861 seconds give 03:01:01, with the hours padded to two digits.
        QTest::newRow("hours") << qint64(3 * 3600 + 61) << QStringLiteral("03:01:01");
    }
    void idleFormat()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(IdleWatch::formatIdle(seconds), text);
    }
};

QTEST_GUILESS_MAIN(TestIdleWatch)
#include "tst_idle_watch.moc"
