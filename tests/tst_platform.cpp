#include "common/platform.h"

#include <QTest>

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void versionText_data()
    {
        QTest::addColumn<QList<int>>("parts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("5.2.1.1") << QList<int> {5, 2, 1, 1} << QStringLiteral("5.2.1.001");
        QTest::newRow("5.2.10.12") << QList<int> {5, 2, 10, 12} << QStringLiteral("5.2.10.012");
        QTest::newRow("build 1234") << QList<int> {1, 0, 0, 1234} << QStringLiteral("1.0.0.1234");
    }
    void versionText()
    {
        QFETCH(QList<int>, parts);
        QFETCH(QString, expected);
        QCOMPARE(FormatVersionText(parts[0], parts[1], parts[2], parts[3]), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
