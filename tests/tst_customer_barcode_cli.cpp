#include "barcode/customer_barcode_symbol.h"
#include "data/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

Run runCli(const QStringList &args, const QString &input = QString())
{
    QProcess cli;
    cli.start(QStringLiteral(LUMETTA_CLI), QStringList {u"barcode"_qs} + args);
    if (!cli.waitForStarted())
        return {};
    cli.write(input.toUtf8());
    cli.closeWriteChannel();
    cli.waitForFinished(60000);
    Run run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n');
    if (run.lines.last().isEmpty())
        run.lines.removeLast();
    run.errors = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

QString bars(const QString &data)
{
    return BarKindsText(CustomerBarcodeBars(data));
}

} // namespace

class TestCustomerBarcodeCli : public QObject
{
    Q_OBJECT

private slots:
    void linesFromStandardInput()
    {
        const QString input = u"263-0023\t千葉市稲毛区緑町3丁目30－8 郵便ビル403号\n"
                              "no tab on this line\n"
                              "1020075\t東京都千代田区三番町6-3\n"
                              "1000013\t東京都千代田区霞が関1-2-3\t101号室\r\n"_qs;
        const Run run
            = runCli({u"--postal-csv"_qs, QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV")}, input);
        QCOMPARE(run.exitCode, 1); // the malformed line
        QCOMPARE(run.lines.size(), 4);
        QCOMPARE(run.lines[0], u"26300233-30-8-403\t(26300233-30-8-403DDD5)\t"_qs + bars(u"26300233-30-8-403"_qs));
        QCOMPARE(run.lines[1].section(u'\t', 0, 0).contains(u"エラー"), true);
        QCOMPARE(run.lines[1].count(u'\t'), 2);
        QVERIFY(run.errors.contains(u"line 2"));
        // The town name of the CSV file keeps 三番町's 三 out.
        QCOMPARE(run.lines[2].section(u'\t', 0, 0), u"10200756-3"_qs);
        QCOMPARE(run.lines[3].section(u'\t', 0, 0), u"10000131-2-3-101"_qs);
        QCOMPARE(run.lines[3].section(u'\t', 2, 2).size(), 67);
    }

    void tablesOfADatabase()
    {
        QTemporaryDir appDir;
        QVERIFY(QDir(appDir.path()).mkpath(u"DataBase"_qs));
        {
            Database db(u"tst-cli-db"_qs);
            QVERIFY(db.createSqlite(appDir.filePath(u"DataBase/AtenaData.db"_qs)));
            QVERIFY(
                db.exec(
                      u"CREATE TABLE PostZipCode ( ZipCode TEXT(7), Prefectures TEXT(20), Municipalities TEXT(30), Machi TEXT(120) )"_qs)
                    .ok);
            QVERIFY(
                db.exec(
                      u"CREATE TABLE JigyosyoZipCode ( JISCode int, NameKana TEXT(255), NameKanji TEXT(255), "
                      "Prefectures TEXT(255), Municipalities TEXT(255), Town TEXT(255), AddNo TEXT(255), ZipCode TEXT(255) )"_qs)
                    .ok);
            const QList<QStringList> towns = {
                {u"1040032"_qs, u"東京都"_qs, u"中央区"_qs, u"八丁堀"_qs},
                {u"0600000"_qs, u"北海道"_qs, u"札幌市　中央区"_qs, u"以下に掲載がない場合"_qs},
            };
            for (const QStringList &t : towns)
                QVERIFY(
                    db.exec(
                          u"INSERT INTO PostZipCode (ZipCode, Prefectures, Municipalities, Machi) VALUES (:Z, :P, :M, :T)"_qs,
                          {{u"Z"_qs, t[0]}, {u"P"_qs, t[1]}, {u"M"_qs, t[2]}, {u"T"_qs, t[3]}})
                        .ok);
            QVERIFY(db.exec(u"INSERT INTO JigyosyoZipCode (JISCode, ZipCode) VALUES (13101, '1008792')"_qs).ok);
        }
        QFile input(appDir.filePath(u"addresses.txt"_qs));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(u"104-0032\t東京都中央区八丁堀三丁目5番1号\n1008792\t東京都千代田区大手町2-3-1\n"_qs.toUtf8());
        input.close();

        Run run = runCli({u"--db"_qs, appDir.path(), input.fileName()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines.size(), 2);
        QCOMPARE(run.lines[0].section(u'\t', 0, 0), u"10400323-5-1"_qs);
        QCOMPARE(run.lines[1], u"1008792\t(1008792DDDDDDDDDDDDD0)\t"_qs + bars(u"1008792"_qs));

        run = runCli({u"--db"_qs, appDir.path()}, u"0600000\t札幌市中央区北1条西2丁目\n"_qs);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines, QStringList {u"郵便番号エラー\t郵便番号エラー\t"_qs});

        run = runCli({u"--db"_qs, appDir.filePath(u"nowhere"_qs)}, QString());
        QCOMPARE(run.exitCode, 2);
    }

    void symbolOnly()
    {
        const Run run = runCli({u"--symbol"_qs, u"98300452-11-6"_qs});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, QStringList {bars(u"98300452-11-6"_qs)});
        QCOMPARE(run.lines.first().size(), 67);
        QVERIFY(run.lines.first().startsWith(u"FD")); // start code: long, descender
        QVERIFY(run.lines.first().endsWith(u"DF")); // stop code: descender, long
    }
};

QTEST_GUILESS_MAIN(TestCustomerBarcodeCli)
#include "tst_customer_barcode_cli.moc"
