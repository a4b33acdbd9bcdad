// lumetta-cli import as a user runs it: exit status, the files written and the report. Runs
// against SQLite and, with LUMETTA_TEST_PG (the second run of tools/test), against PostgreSQL:
// the zip tables the barcodes come from are then read from the server named with --pg.

#include "cli_run.h"
#include "data/database.h"
#include "pg_cluster.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Folder of the prepared input files; it ends in a slash, so a file name is simply appended to it.
const QString Fixtures = QStringLiteral(LUMETTA_TEST_DATA "/import/");

// Returns the file's bytes, or an empty array when it cannot be opened, so a missing output file
// compares as empty instead of stopping the test here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the "rows" array of the JSON object the program writes; anything that is not such an
// object yields an empty array, so a broken output shows up as a wrong row count.
QJsonArray rowsOf(const QByteArray &json)
{
    const QJsonObject table = QJsonDocument::fromJson(json).object();
    return table.value(QStringLiteral("rows")).toArray();
}

} // namespace

// Qt Test runs the private slots in the order they are declared and all of them share one database
// folder, so guessedColumnsToJson, the first to import, is the run that creates the database and
// checks that it did.
class TestCliImport : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_appDir; // one database for every run: the first run creates it
    // Output files and the inputs the tests write themselves; the folder lasts for the whole test
    // case, so a test that reuses a file name removes it before relying on its absence.
    QTemporaryDir m_out;
    PgTestDatabase m_server; // that database on the cluster, with LUMETTA_TEST_PG

    // Every import goes through RunCli with WithoutAppDir(); a run that needs a database is given
    // one by its arguments, through withDb or, in badInputWritesNothing, by hand.
    CliRun import(const QStringList &args)
    {
        return RunCli(QStringList {QStringLiteral("import")} + args, WithoutAppDir());
    }

    // Adds --db with the shared folder and, when the cluster is set up, --pg with a key=value
    // connection string; the last arg call fills %3 and %4 at once, giving for example "host=H
    // port=5432 dbname=D user=U".
    QStringList withDb(QStringList args)
    {
        args << QStringLiteral("--db") << m_appDir.path();
        // Without a ready server only --db is added, and the run works on the SQLite file in that
        // folder.
        if (m_server.isReady()) {
            const DatabaseSettings &s = m_server.settings();
            args << QStringLiteral("--pg")
                 << QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                        .arg(s.host)
                        .arg(s.port)
                        .arg(s.databaseName, s.user);
        }
        return args;
    }

private slots:
    // When LUMETTA_TEST_PG asks for PostgreSQL, a server that could not be prepared fails the
    // whole test case with its error, rather than letting the tests pass on SQLite alone.
    void initTestCase()
    {
        if (PgTestDatabase::requested())
            QVERIFY2(m_server.isReady(), qPrintable(m_server.error()));
    }

    // A Shift-JIS file with a header row: the report must name the encoding, the columns it
    // recognised by letter and the row counts, and the JSON file must hold the mapped rows.
    void guessedColumnsToJson()
    {
        const QString json = m_out.filePath(QStringLiteral("list.json"));
        const CliRun run = import(withDb({Fixtures + QStringLiteral("cp932.csv"), QStringLiteral("--json"), json}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The first run made the database: the file, or the tables on the server.
        QCOMPARE(QFile::exists(m_appDir.filePath(QStringLiteral("DataBase/AtenaData.db"))), !m_server.isReady());
        // On PostgreSQL the zip table must have been filled on the server; a separate connection
        // named "check" counts its rows, and fewer than ten fails the test.
        if (m_server.isReady()) {
            Database db(QStringLiteral("check"));
            QVERIFY(db.openPostgres(m_server.settings()));
            QSqlQuery zip = db.select(QStringLiteral("Select count(*) From PostZipCode"));
            QVERIFY(zip.next() && zip.value(0).toInt() >= 10);
        }
        // The report goes to standard error, so every check of it reads run.err and prints it when
        // it fails.
        QVERIFY2(run.err.contains(QStringLiteral("encoding: Shift-JIS (CP932), code page 932")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("columns (recognised): A=code B=name1 C=zip D=add1 E=add2\n")),
            qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("rows: 3 kept, 0 dropped")), qPrintable(run.err));

        const QJsonObject table = QJsonDocument::fromJson(readAll(json)).object();
        QCOMPARE(table.value(QStringLiteral("table")).toString(), QStringLiteral("CustDataMT"));
        const QJsonArray rows = table.value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 3);
        // The second row: LineNo counts the data rows from 1, and the code comes out as five
        // digits.
        const QJsonObject second = rows.at(1).toObject();
        QCOMPARE(second.value(QStringLiteral("LineNo")).toInt(), 2);
        QCOMPARE(second.value(QStringLiteral("CustCode")).toString(), QStringLiteral("00002"));
        // 髙 and ① are characters CP932 has and plain Shift-JIS lacks, so these checks show the
        // extended table was used.
        QCOMPARE(second.value(QStringLiteral("Name1")).toString(), QStringLiteral("髙橋花子"));
        QCOMPARE(second.value(QStringLiteral("PostCode")).toString(), QStringLiteral("530-0001"));
        QCOMPARE(second.value(QStringLiteral("Add2")).toString(), QStringLiteral("梅田①号室"));
        QCOMPARE(second.value(QStringLiteral("PrintB")).toBool(), true);
        // Every row carries its barcode data string or an error word.
        for (const QJsonValue &row : rows)
            QVERIFY(!row.toObject().value(QStringLiteral("PostBarCode3")).toString().isEmpty());
        // Only the second row is checked for real barcode data rather than an error word.
        QVERIFY(!second.value(QStringLiteral("PostBarCode3")).toString().contains(QStringLiteral("エラー")));
    }

    // The first line is data (--header no), codes stay as written (--code text gives "1", not
    // "00001"), and without --json the rows go to standard output.
    void givenColumnsHeaderAndCodeToStandardOutput()
    {
        // In --columns an empty entry skips column B, and NAME2 is accepted in capitals and
        // reported in lower case; the skipped column is left out of the report.
        const CliRun run = import(withDb({Fixtures + QStringLiteral("no_header.csv"), QStringLiteral("--header"),
            QStringLiteral("no"), QStringLiteral("--code"), QStringLiteral("text"), QStringLiteral("--columns"),
            QStringLiteral("code,,zip,add1,NAME2")}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(
            run.err.contains(QStringLiteral("columns (given): A=code C=zip D=add1 E=name2\n")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("first row data")));
        const QJsonArray rows = rowsOf(run.outBytes);
        QCOMPARE(rows.size(), 3);
        const QJsonObject first = rows.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("CustCode")).toString(), QStringLiteral("1"));
        // Column B feeds no field, so Name1 is empty while column E's text lands in Name2.
        QCOMPARE(first.value(QStringLiteral("Name1")).toString(), QString());
        QCOMPARE(first.value(QStringLiteral("Name2")).toString(), QStringLiteral("皇居前ビル３Ｆ"));
    }

    // Only code, name and print columns are given, so both warnings about the missing zip and
    // address columns are expected; the row with an empty name is the one dropped.
    void droppedRowsAndMissingColumnsAreReported()
    {
        const QString input = m_out.filePath(QStringLiteral("short.csv"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written as UTF-8 with CR LF line ends; code 3 leaves its print cell empty, which comes
        // out as "Y" in the list, while code 1 keeps its "N".
        file.write("番号,氏名,印刷\r\n1,山田,N\r\n2,,Y\r\n3,鈴木,\r\n");
        file.close();
        // Given to --json, a name ending in .CSV, in capitals, makes the program write the address
        // CSV instead of JSON.
        const QString csv = m_out.filePath(QStringLiteral("short.CSV"));
        const CliRun run = import(withDb({input, QStringLiteral("--json"), csv}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(
            run.err.contains(QStringLiteral("warning: 郵便番号列の指定なし, 住所列の指定なし")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("rows: 2 kept, 1 dropped")), qPrintable(run.err));

        // The address CSV: UTF-8 with a byte-order mark, CR LF, every field quoted.
        QCOMPARE(readAll(csv),
            QByteArray("\xEF\xBB\xBF\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\","
                       "\"敬称\"\r\n"
                       "\"00001\",\"山田\",\"\",\"\",\"\",\"\",\"\",\"N\",\"\"\r\n"
                       "\"00003\",\"鈴木\",\"\",\"\",\"\",\"\",\"\",\"Y\",\"\"\r\n"));
    }

    // Columns split as offices keep them are joined, in the order their headers name or the
    // order --columns gives; every column that holds text and feeds nothing is named.
    void joinedAndUnusedColumns_data()
    {
        QTest::addColumn<QStringList>("columns"); // the --columns option, or none
        // The joins text holds the name join and then the next report line with its own prefix,
        // because the test puts "  joined columns: " before the whole text.
        QTest::addColumn<QString>("joins");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("address");
        // Without --columns, 姓 (B) then 名 (C) form the name, and 都道府県 (G) goes before 町域 (F) in
        // the address although F comes first in the file.
        QTest::newRow("recognised") << QStringList()
                                    << QStringLiteral("名前 1行目 = B + C\n  joined columns: 住所 1行目 = G + F")
                                    << QStringLiteral("山田 太郎") << QStringLiteral("東京都 千代田区千代田1-1");
        // name1:2 on B and name1:1 on C put C's text first; the two plain add1 entries join in the
        // order given, F then G; D is left blank and H is not listed.
        QTest::newRow("given with places")
            << QStringList {QStringLiteral("--columns"), QStringLiteral("org,name1:2,name1:1,,zip,add1,add1")}
            << QStringLiteral("名前 1行目 = C + B\n  joined columns: 住所 1行目 = F + G") << QStringLiteral("太郎 山田")
            << QStringLiteral("千代田区千代田1-1 東京都");
    }
    // Two rows, an organisation and a person, under headers of an office list; joined parts are
    // separated by one space.
    void joinedAndUnusedColumns()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, joins);
        QFETCH(QString, person);
        QFETCH(QString, address);
        const QString input = m_out.filePath(QStringLiteral("office.csv"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("会社名,姓,名,セイ,郵便番号,町域,都道府県,メモ\r\n"
                   "株式会社ルメッタ,,,,100-0001,千代田区千代田1-1,東京都,至急\r\n"
                   ",山田,太郎,ヤマダ,100-0001,千代田区千代田1-1,東京都,\r\n");
        file.close();
        // Without --json the rows come back on standard output.
        const CliRun run = import(withDb(QStringList {input} + columns));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("  joined columns: ") + joins + u'\n'), qPrintable(run.err));
        // D and H are reported in both cases, D even when --columns leaves it blank, since both
        // hold text that feeds no field.
        QVERIFY2(run.err.contains(QStringLiteral("  unused: 列 D「セイ」は使われません\n"
                                                 "  unused: 列 H「メモ」は使われません\n")),
            qPrintable(run.err));
        const QJsonArray rows = rowsOf(run.outBytes);
        QCOMPARE(rows.size(), 2);
        // A row with only a company name gets it as Name1 with the honorific 御中; the person's row
        // gets no honorific.
        const QJsonObject organisation = rows.at(0).toObject();
        QCOMPARE(organisation.value(QStringLiteral("Name1")).toString(), QStringLiteral("株式会社ルメッタ"));
        QCOMPARE(organisation.value(QStringLiteral("Keisho")).toString(), QStringLiteral("御中"));
        const QJsonObject individual = rows.at(1).toObject();
        QCOMPARE(individual.value(QStringLiteral("Name1")).toString(), person);
        QCOMPARE(individual.value(QStringLiteral("Add1")).toString(), address);
        QCOMPARE(individual.value(QStringLiteral("Keisho")).toString(), QString());
    }

    // Only commas separate cells, so a blank in an unquoted cell of a partly quoted row stays
    // in it and the address keeps its second half.
    void partlyQuotedRowsKeepTheirCells()
    {
        const CliRun run = import(withDb({Fixtures + QStringLiteral("partly_quoted.csv")}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const QJsonArray rows = rowsOf(run.outBytes);
        QCOMPARE(rows.size(), 3);
        const QJsonObject first = rows.at(0).toObject();
        QCOMPARE(first.value(QStringLiteral("Name1")).toString(), QStringLiteral("山田 太郎"));
        QCOMPARE(first.value(QStringLiteral("PostCode")).toString(), QStringLiteral("273-0102"));
        // The blank before 東3丁目 sits inside an unquoted cell and stays there; splitting on blanks
        // would have moved the second half into another cell.
        QCOMPARE(first.value(QStringLiteral("Add1")).toString(), QStringLiteral("千葉県鎌ケ谷市右京塚 東3丁目-20-5"));
        // The barcode data begins with the zip's seven digits and carries the address's 3-20-5, so
        // it too shows the second half reached the address.
        QCOMPARE(first.value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("27301023-20-5B604"));
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("Name1")).toString(), QStringLiteral("鈴木 花子"));
    }

    // UTF-16 without a byte-order mark is known by its zero bytes.
    void utf16WithoutMark_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("encoding");
        // Neither file carries a byte-order mark, yet the report must name the byte order found.
        QTest::newRow("LE") << QStringLiteral("utf16le_nobom.csv") << QStringLiteral("UTF-16 LE");
        QTest::newRow("BE") << QStringLiteral("utf16be_nobom.csv") << QStringLiteral("UTF-16 BE");
    }
    void utf16WithoutMark()
    {
        QFETCH(QString, file);
        QFETCH(QString, encoding);
        const CliRun run = import(withDb({Fixtures + file}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("encoding: ") + encoding), qPrintable(run.err));
        const QJsonArray rows = rowsOf(run.outBytes);
        QCOMPARE(rows.size(), 3);
        // 髙 reads correctly only if the byte order was guessed right.
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("Name1")).toString(), QStringLiteral("髙橋花子"));
    }

    // Lines of another encoding are read in theirs; a line that no encoding reads whole keeps
    // its unreadable character, is reported by its line and gets no barcode.
    void mixedEncodingsMarkUnreadableRows()
    {
        const CliRun run = import(withDb({Fixtures + QStringLiteral("mixed_cp932_utf8.csv")}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // Lines in another encoding and lines with an unreadable character are counted apart; the
        // latter also gives the line of the file and how many addresses got the error word.
        QVERIFY2(run.err.contains(QStringLiteral("別の文字コードの行: 1 行")), qPrintable(run.err));
        QVERIFY2(
            run.err.contains(QStringLiteral("読めない文字を含む行: 1 行（4 行目）; 宛名 1 件は「読めない文字エラー」")),
            qPrintable(run.err));
        // The error word put in place of the barcode counts as a barcode error in the summary.
        QVERIFY2(run.err.contains(QStringLiteral("barcode errors: 1\n")), qPrintable(run.err));
        const QJsonArray rows = rowsOf(run.outBytes);
        QCOMPARE(rows.size(), 3);
        // The second row, read in its own encoding, keeps its name and gets real barcode data; the
        // third carries the error word instead.
        QCOMPARE(rows.at(1).toObject().value(QStringLiteral("Name1")).toString(), QStringLiteral("髙橋花子"));
        QVERIFY(!rows.at(1).toObject().value(QStringLiteral("PostBarCode3")).toString().contains(u"エラー"));
        QCOMPARE(rows.at(2).toObject().value(QStringLiteral("PostBarCode3")).toString(),
            QStringLiteral("読めない文字エラー"));
    }

    // The program's own JSON list is read as a list, never as CSV text.
    void jsonAddressList()
    {
        // First writes a JSON list from the CP932 file, then imports that list again under a .csv
        // name.
        const QString json = m_out.filePath(QStringLiteral("again.json"));
        QVERIFY(import(withDb({Fixtures + QStringLiteral("cp932.csv"), QStringLiteral("--json"), json})).exitCode == 0);
        const QString renamed = m_out.filePath(QStringLiteral("list.csv")); // the name does not decide
        // QFile::copy does not overwrite an existing file, so a copy left by an earlier run is
        // removed first.
        QFile::remove(renamed);
        QVERIFY(QFile::copy(json, renamed));
        const CliRun run = import(withDb({renamed}));
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("宛名リストの JSON として読みます")), qPrintable(run.err));
        // The rows on standard output equal the list's rows field for field, so the second pass
        // neither re-maps nor loses anything.
        QCOMPARE(rowsOf(run.outBytes), rowsOf(readAll(json)));
    }

    // A refused file leaves an output file of an earlier run exactly as it was.
    void refusedInputKeepsTheOutput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // Each row pairs a file the program refuses with part of its message.
        QTest::newRow("random bytes") << QStringLiteral("noise.csv")
                                      << QStringLiteral("ファイルの大部分が文字として読めません");
        // A quote opened on the file's second line and never closed swallows the rest into one
        // record; the message gives that line and how many lines were merged.
        QTest::newRow("quote open to the end")
            << QStringLiteral("unbalanced_quote.csv")
            << QStringLiteral("2行目で開いた引用符がファイルの終わりまで閉じていません（30行を1件にまとめました）");
        // A JSON file that is not the program's address list is refused with a message naming
        // 宛名リスト.
        QTest::newRow("other JSON") << QStringLiteral("other.json") << QStringLiteral("宛名リスト");
        // A file with codes but no address in any row leaves nothing to import.
        QTest::newRow("no address row") << QStringLiteral("codes_only.csv")
                                        << QStringLiteral("取り込める宛名が1件もありません");
    }
    void refusedInputKeepsTheOutput()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString out = m_out.filePath(QStringLiteral("kept.json"));
        // Removed so that the good run below writes the file afresh instead of depending on an
        // earlier test's content.
        QFile::remove(out);
        QVERIFY(import(withDb({Fixtures + QStringLiteral("cp932.csv"), QStringLiteral("--json"), out})).exitCode == 0);
        // The good run's bytes are kept to compare after the refused run; three rows show it
        // really wrote the list.
        const QByteArray before = readAll(out);
        QCOMPARE(rowsOf(before).size(), 3);
        const CliRun run = import(withDb({Fixtures + file, QStringLiteral("--json"), out}));
        // Exit status 2 marks a refused input; the output file must then be byte for byte what it
        // was.
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QCOMPARE(readAll(out), before);
    }

    // Each row is a command line that must be refused before anything is written.
    void badInputWritesNothing_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << QStringList {QStringLiteral("/nonexistent/なし.csv")}
                                      << QStringLiteral("ファイルが見つかりません。");
        QTest::newRow("folder") << QStringList {QStringLiteral(LUMETTA_TEST_DATA)}
                                << QStringLiteral("ファイルではなくフォルダーです。");
        QTest::newRow("binary") << QStringList {Fixtures + QStringLiteral("binary.csv")}
                                << QStringLiteral("binary data");
        // /proc/self/mem exists and is a file, but reading it from its start fails.
        QTest::newRow("unreadable") << QStringList {QStringLiteral("/proc/self/mem")}
                                    << QStringLiteral("ファイルを読み込めません。");
        QTest::newRow("unknown column") << QStringList {Fixtures + QStringLiteral("cp932.csv"),
            QStringLiteral("--columns"), QStringLiteral("code,street")}
                                        << QStringLiteral("unknown field 'street'");
        // Twelve commas make thirteen entries, putting code in a thirteenth column, one more than
        // allowed.
        QTest::newRow("thirteen columns") << QStringList {Fixtures + QStringLiteral("cp932.csv"),
            QStringLiteral("--columns"), QStringLiteral(",,,,,,,,,,,,code")}
                                          << QStringLiteral("at most 12");
        // Places count from 1, so :0 is refused.
        QTest::newRow("place of a column") << QStringList {Fixtures + QStringLiteral("cp932.csv"),
            QStringLiteral("--columns"), QStringLiteral("code,name1:0")}
                                           << QStringLiteral("needs a place of 1 or more");
        QTest::newRow("header word") << QStringList {Fixtures + QStringLiteral("cp932.csv"), QStringLiteral("--header"),
            QStringLiteral("maybe")} << QStringLiteral("--header takes yes or no");
    }
    // Each row gets a fresh, empty database folder, so it can be checked that a refused run makes
    // no database; these runs get no --pg, even on the PostgreSQL pass.
    void badInputWritesNothing()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir appDir;
        const QString out = m_out.filePath(QStringLiteral("bad.json"));
        // args is a local copy from QFETCH, so appending to it leaves the data row unchanged.
        const CliRun run = import(args << QStringLiteral("--json") << out << QStringLiteral("--db") << appDir.path());
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(run.outBytes.isEmpty());
        QVERIFY(!QFile::exists(out));
        QVERIFY(QDir(appDir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)); // no database made
    }
};

QTEST_GUILESS_MAIN(TestCliImport)
#include "cli_run.h"
#include "tst_cli_import.moc"
