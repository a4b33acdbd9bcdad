/*
 * Runs the barcode command-line tool through RunCli and checks its output, exit codes and error
 * text. Address lines go in on standard input or as a file argument. Zip data comes either from a
 * postal CSV (--postal-csv) or from a database directory built during the test (--db). Each output
 * row is expected to have three tab-separated columns: the data word, the parenthesised string and
 * the bar kinds. The bar column is compared with the library's own CustomerBarcodeBars, so these
 * tests check how the tool is wired together rather than the bar table. The tests expect exit code
 * 0 when every line converts, 1 when some line fails but output goes on, and 2 when nothing can be
 * produced.
 */
#include "barcode/customer_barcode_symbol.h"
#include "cli_run.h"
#include "data/database.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts the "barcode" subcommand in front of every argument list and passes the text as UTF-8
// standard input; a default empty string gives the tool empty input.
CliRun runCli(const QStringList &args, const QString &input = QString())
{
    CliOptions options;
    options.input = input.toUtf8();
    return RunCli(QStringList {QStringLiteral("barcode")} + args, options);
}

// Expected third column for a data word, computed by the same library the tool uses.
QString bars(const QString &data)
{
    return BarKindsText(CustomerBarcodeBars(data));
}

} // namespace

class TestCustomerBarcodeCli : public QObject
{
    Q_OBJECT

private slots:
    // Four input lines, of which the second has no tab. The test checks that the bad line still
    // produces its own output row, so output rows stay aligned with input rows.
    void linesFromStandardInput()
    {
        const QString input = QStringLiteral("263-0023\t千葉市稲毛区緑町3丁目30－8 郵便ビル403号\n"
                                             "no tab on this line\n"
                                             "1020075\t東京都千代田区三番町6-3\n"
                                             "1000013\t東京都千代田区霞が関1-2-3\t101号室\r\n");
        const CliRun run = runCli(
            {QStringLiteral("--postal-csv"), QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV")}, input);
        // Exit code 1: one line failed while the others were still converted and printed.
        QCOMPARE(run.exitCode, 1); // the malformed line
        QCOMPARE(run.lines().size(), 4);
        // A full row: the data word, then the string (17 data characters, 3 D fillers to reach 20,
        // check character 5), then the bars.
        QCOMPARE(run.lines()[0],
            QStringLiteral("26300233-30-8-403\t(26300233-30-8-403DDD5)\t") + bars(QStringLiteral("26300233-30-8-403")));
        // The error row keeps the three-column shape (two tabs), with an error word in the first
        // column, so the columns stay aligned for whoever reads the output.
        QCOMPARE(run.lines()[1].section(u'\t', 0, 0).contains(u"エラー"), true);
        QCOMPARE(run.lines()[1].count(u'\t'), 2);
        // The diagnostic on standard error names the failing input line by its 1-based number.
        QVERIFY(run.err.contains(u"line 2"));
        // The town name of the CSV file keeps 三番町's 三 out.
        QCOMPARE(run.lines()[2].section(u'\t', 0, 0), QStringLiteral("10200756-3"));
        // A third tab-separated field is joined to the address, so 101号室 adds "-101", and the CRLF
        // ending does not leak into the result.
        QCOMPARE(run.lines()[3].section(u'\t', 0, 0), QStringLiteral("10000131-2-3-101"));
        // 67 bars: a start code of 2, then 21 characters of 3 bars each (20 data plus the check),
        // then a stop code of 2.
        QCOMPARE(run.lines()[3].section(u'\t', 2, 2).size(), 67);
    }

    // Builds an application directory holding DataBase/AtenaData.db and points the tool at that
    // directory with --db.
    void tablesOfADatabase()
    {
        QTemporaryDir appDir;
        QVERIFY(QDir(appDir.path()).mkpath(QStringLiteral("DataBase")));
        {
            // The inner scope ends this Database object's life before the tool is started on the
            // same file.
            Database db(QStringLiteral("tst-cli-db"));
            QVERIFY(db.createSqlite(appDir.filePath(QStringLiteral("DataBase/AtenaData.db"))));
            // A database of the program whose zip tables hold only the rows of this test.
            QVERIFY(CreateDatabaseFromSchema(db));
            // Empties the zip tables filled by the schema so that only the rows below decide each
            // result.
            QVERIFY(db.exec(QStringLiteral("DELETE FROM PostZipCode")).ok);
            QVERIFY(db.exec(QStringLiteral("DELETE FROM JigyosyoZipCode")).ok);
            // 0600000, with its "以下に掲載がない場合" town, is the representative-zip row that later
            // produces a zip error. The eight padded rows get zip codes 9900000 to 9900007; for
            // example, k = 3 gives "99000" + "03".
            QList<QStringList> towns = {
                {QStringLiteral("1040032"), QStringLiteral("東京都"), QStringLiteral("中央区"),
                    QStringLiteral("八丁堀")},
                {QStringLiteral("0600000"), QStringLiteral("北海道"), QStringLiteral("札幌市　中央区"),
                    QStringLiteral("以下に掲載がない場合")},
            };
            // Ten rows: the start-up leaves tables of ten rows or more as they are.
            for (int k = 0; k < 8; ++k)
                towns.append({QStringLiteral("99000%1").arg(k, 2, 10, QChar(u'0')), QStringLiteral("沖縄県"),
                    QStringLiteral("那覇市"), QStringLiteral("町%1").arg(k)});
            for (const QStringList &t : towns)
                QVERIFY(db.exec(QStringLiteral("INSERT INTO PostZipCode (ZipCode, Prefectures, Municipalities, Machi) "
                                               "VALUES (:Z, :P, :M, :T)"),
                              {{QStringLiteral("Z"), t[0]}, {QStringLiteral("P"), t[1]}, {QStringLiteral("M"), t[2]},
                                  {QStringLiteral("T"), t[3]}})
                            .ok);
            QVERIFY(
                db.exec(QStringLiteral("INSERT INTO JigyosyoZipCode (JISCode, ZipCode) VALUES (13101, '1008792')")).ok);
        }
        // The addresses are written to a file and passed as a positional argument instead of
        // standard input.
        QFile input(appDir.filePath(QStringLiteral("addresses.txt")));
        QVERIFY(input.open(QIODevice::WriteOnly));
        input.write(
            QStringLiteral("104-0032\t東京都中央区八丁堀三丁目5番1号\n1008792\t東京都千代田区大手町2-3-1\n").toUtf8());
        input.close();

        CliRun run = runCli({QStringLiteral("--db"), appDir.path(), input.fileName()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().size(), 2);
        // 八丁堀三丁目5番1号 becomes 3-5-1: the kanji chome number is read as a digit.
        QCOMPARE(run.lines()[0].section(u'\t', 0, 0), QStringLiteral("10400323-5-1"));
        // The office zip gives only its seven digits, then 13 D fillers and check character 0.
        QCOMPARE(
            run.lines()[1], QStringLiteral("1008792\t(1008792DDDDDDDDDDDDD0)\t") + bars(QStringLiteral("1008792")));

        run = runCli({QStringLiteral("--db"), appDir.path()}, QStringLiteral("0600000\t札幌市中央区北1条西2丁目\n"));
        QCOMPARE(run.exitCode, 1);
        // Both text columns carry the zip error and the bar column is empty.
        QCOMPARE(run.lines(), QStringList {QStringLiteral("郵便番号エラー\t郵便番号エラー\t")});

        // A database directory that does not exist stops the run with exit code 2, even with empty
        // input.
        run = runCli({QStringLiteral("--db"), appDir.filePath(QStringLiteral("nowhere"))}, QString());
        QCOMPARE(run.exitCode, 2);
    }

    // With --symbol the argument is taken as a finished data word, and only the bar line is
    // printed.
    void symbolOnly()
    {
        const CliRun run = runCli({QStringLiteral("--symbol"), QStringLiteral("98300452-11-6")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines(), QStringList {bars(QStringLiteral("98300452-11-6"))});
        QCOMPARE(run.lines().first().size(), 67);
        QVERIFY(run.lines().first().startsWith(u"FD")); // start code: long, descender
        QVERIFY(run.lines().first().endsWith(u"DF")); // stop code: descender, long
    }

    // A character the symbol cannot hold is an error, not a bar pattern with the character left out.
    void symbolWithCharactersItCannotHold_data()
    {
        // The "shown" column lists the rejected characters in order of first appearance, each
        // once; so "100#0013丁目#" expects 「#丁目」 and not the second #.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("small letter") << QStringLiteral("1000013a") << QStringLiteral("a");
        QTest::newRow("full-width digit") << QStringLiteral("１000013") << QStringLiteral("１");
        QTest::newRow("kanji and symbols") << QStringLiteral("100#0013丁目#") << QStringLiteral("#丁目");
    }
    void symbolWithCharactersItCannotHold()
    {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        const CliRun run = runCli({QStringLiteral("--symbol"), code});
        // Exit code 2 and no bar line: the whole symbol is refused.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.lines().isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("「") + shown + QStringLiteral("」はバーコードにできない文字です")),
            qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCustomerBarcodeCli)
#include "tst_customer_barcode_cli.moc"
