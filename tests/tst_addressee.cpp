/*
 * Table-driven test of ComposeAddressee, which turns two name lines, the row's honorific column
 * and a one-line flag into the two printed lines. Each row gives its inputs and the lines it
 * expects, and compose checks both. Together the rows set the rules: where the honorific goes,
 * which honorific wins, when none is added, and how one-line mode joins the names.
 */
#include "barcode/addressee.h"

#include <QTest>

class TestAddressee : public QObject
{
    Q_OBJECT
private slots:
    void compose_data()
    {
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QString>("keisho");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<QString>("printed1");
        QTest::addColumn<QString>("printed2");
        const QString sama = QStringLiteral("様");
        // With no honorific in the column, the default 様 that compose passes is added after two
        // half-width spaces.
        QTest::newRow("person only") << QStringLiteral("山田 太郎") << QString() << QString() << false
                                     << QStringLiteral("山田 太郎  様") << QString();
        // A value in the honorific column replaces the default 様.
        QTest::newRow("organisation only, 御中 of the row")
            << QStringLiteral("株式会社ルメッタ 経理課") << QString() << QStringLiteral("御中") << false
            << QStringLiteral("株式会社ルメッタ 経理課  御中") << QString();
        QTest::newRow("organisation and person")
            << QStringLiteral("株式会社ルメッタ") << QStringLiteral("部長 山田 太郎") << QString() << false
            << QStringLiteral("株式会社ルメッタ") << QStringLiteral("部長 山田 太郎  様");
        // The column's leading space is dropped, so " 先生" still prints after exactly two spaces.
        QTest::newRow("honorific column wins")
            << QStringLiteral("ルメッタ医院") << QStringLiteral("鈴木 一郎") << QStringLiteral(" 先生") << false
            << QStringLiteral("ルメッタ医院") << QStringLiteral("鈴木 一郎  先生");
        // A name that already ends in 様 gets no second honorific, even when the column holds 御中.
        QTest::newRow("already ends in 様") << QStringLiteral("山田 太郎 様") << QString() << QStringLiteral("御中")
                                            << false << QStringLiteral("山田 太郎 様") << QString();
        // The designer once showed "御中  様" here while the print showed "御中".
        QTest::newRow("already ends in 御中") << QString() << QStringLiteral("経理課 御中　") << QString() << false
                                              << QString() << QStringLiteral("経理課 御中　");
        QTest::newRow("full-width blank line 2 is blank")
            << QStringLiteral("山田 太郎") << QStringLiteral("　") << QString() << false
            << QStringLiteral("山田 太郎  様") << QStringLiteral("　");
        QTest::newRow("full-width blank line 1 alone gets nothing")
            << QStringLiteral("　 ") << QString() << QString() << false << QStringLiteral("　 ") << QString();
        // With both lines empty, nothing is printed, even when the column has a value.
        QTest::newRow("both blank") << QString() << QString() << QStringLiteral("御中") << false << QString()
                                    << QString();
        QTest::newRow("one line") << QStringLiteral(" ルメッタ") << QStringLiteral("鈴木　") << QString() << true
                                  << QStringLiteral("ルメッタ 鈴木  様") << QString();
        QTest::newRow("one line, line 2 empty") << QStringLiteral("山田 太郎") << QString() << QString() << true
                                                << QStringLiteral("山田 太郎  様") << QString();
    }
    void compose()
    {
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(QString, keisho);
        QFETCH(bool, oneLine);
        QFETCH(QString, printed1);
        QFETCH(QString, printed2);
        // Every row uses 様 as the default honorific. The row's keisho column is passed separately
        // and can override it.
        const AddresseeLines lines = ComposeAddressee(name1, name2, keisho, QStringLiteral("様"), oneLine);
        QCOMPARE(lines.name1, printed1);
        QCOMPARE(lines.name2, printed2);
    }
};

QTEST_GUILESS_MAIN(TestAddressee)
#include "tst_addressee.moc"
