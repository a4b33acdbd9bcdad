/*
 * Tests filling and refilling the address and office zip tables: filling at database start-up,
 * which file fills which table, lists that must leave every table unchanged, lists larger than one
 * insert, and reading columns by position. Each test makes its own TestProgramFolder and TAtenaDB,
 * and StartUp fills a new database from the archives named by LUMETTA_JAPANPOST_DIR, which
 * initTestCase points at the first edition once for the whole run. The first edition's 40 address
 * rows and 12 office rows are the baseline for the checks.
 */
#include "postal/zip_table_refresh.h"

#include "datamodule/atena_db.h"

#include "table_dump.h"
#include "test_support.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace {

// Holds the first and second editions in folders of those names, plus no_csv.zip.
const QString Archives = QStringLiteral(LUMETTA_TEST_DATA "/postal/archives/");

// An address list of count rows with zip codes 1000000, 1000001, …; the town of the sixth
// holds a quote, a backslash, a comma and braces.
QByteArray addressRows(int count)
{
    QByteArray list;
    // For count 3 the zip codes are 1000000, 1000001 and 1000002. In the sixth row's town the
    // doubled quote is CSV escaping, so it reads back as a single quote, as manyRowsAllGoIn
    // checks.
    for (int n = 0; n < count; ++n)
        list += "\"" + QByteArray::number(1000000 + n) + "\",\"TOKYO\",\"CHIYODA\",\""
            + (n == 5 ? QByteArray("O\"\"Hara\\{1,2} St") : QByteArray::number(n)) + "\"\r\n";
    return list;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestZipTables : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so each new database starts with the first edition's 40 address
    // and 12 office rows.
    void initTestCase()
    {
        // New program folders are filled from the first small edition (as under ctest).
        qputenv("LUMETTA_JAPANPOST_DIR", QString(Archives + QStringLiteral("first")).toUtf8());
    }
    // A new database is filled from the shipped archives; later starts refill the tables only
    // while PostZipCode holds fewer than 10 rows.
    void startUpFillsNearlyEmptyTables_data()
    {
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("refilled");
        // The three rows sit on both sides of the limit: 9 kept rows still lead to a refill, 10 do
        // not.
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("9 rows") << 9 << true;
        QTest::newRow("10 rows") << 10 << false;
    }
    // Runs against SQLite and, with LUMETTA_TEST_PG, against PostgreSQL.
    void startUpFillsNearlyEmptyTables()
    {
        QFETCH(int, kept);
        QFETCH(bool, refilled);
        TestProgramFolder folder;
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            QCOMPARE(CountZipTableRows(atena.db(), ZipTableKind::Address), 40);
            QCOMPARE(CountZipTableRows(atena.db(), ZipTableKind::Office), 12);
            // The rows after the first ones, by the engine's own row address.
            const QString row = folder.isPostgres() ? QStringLiteral("ctid") : QStringLiteral("rowid");
            // Keeps the first n rows by row address and deletes the rest. With n = 0 the subquery
            // is empty, so every row goes.
            const QString keepFirst
                = QStringLiteral("Delete From %1 Where %2 Not In (Select %2 From %1 Order By %2 Limit :n)");
            QVERIFY(atena.db().exec(keepFirst.arg(QStringLiteral("PostZipCode"), row), {{QStringLiteral("n"), kept}}));
            // The office table is always cut to 3 rows. The second start therefore shows that both
            // tables are refilled or kept together, depending only on the rows kept in
            // PostZipCode.
            QVERIFY(atena.db().exec(keepFirst.arg(QStringLiteral("JigyosyoZipCode"), row), {{QStringLiteral("n"), 3}}));
        }
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        QCOMPARE(CountZipTableRows(atena.db(), ZipTableKind::Address), refilled ? 40 : kept);
        QCOMPARE(CountZipTableRows(atena.db(), ZipTableKind::Office), refilled ? 12 : 3);
        // The tables in memory follow the tables.
        QCOMPARE(atena.businessZipCodes().size(), refilled ? 12 : 3);
        QVERIFY(folder.dialogs.messages().isEmpty());
    }

    void fileKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind"); // -1: none
        // The kind is compared as an int so that "no kind" can be given as -1.
        QTest::newRow("archive") << Archives + QStringLiteral("first/KEN_ALL_ROME.zip") << int(ZipTableKind::Address);
        // A lower-case name still counts as the office list, while KEN_ALL.CSV below is not a
        // recognised name.
        QTest::newRow("csv, lower case") << QStringLiteral("/x/jigyosyo.csv") << int(ZipTableKind::Office);
        QTest::newRow("archive without a list") << Archives + QStringLiteral("no_csv.zip") << -1;
        QTest::newRow("other name") << QStringLiteral("/x/KEN_ALL.CSV") << -1;
    }
    void fileKinds()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        const std::optional<ZipTableKind> found = ZipTableKindOfFile(path);
        QCOMPARE(found ? int(*found) : -1, kind);
    }

    // Lists that are not a table's rows change nothing, save table included.
    void badListsChangeNothing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QString>("archive"); // read instead of list when set
        const int address = int(ZipTableKind::Address);
        const int office = int(ZipTableKind::Office);
        QTest::newRow("no rows") << address << QByteArray("\r\n") << QString();
        QTest::newRow("too few columns") << address << QByteArray("\"1020075\",\"TOKYO\",\"CHIYODA\"\r\n") << QString();
        QTest::newRow("no zip code") << address << QByteArray("\"102-075\",\"a\",\"b\",\"c\"\r\n") << QString();
        // The good first row must not stay in the table once the second row is rejected.
        QTest::newRow("bad row after good ones")
            << address << QByteArray("\"1020075\",\"a\",\"b\",\"c\"\r\n\"x\",\"a\",\"b\",\"c\"\r\n") << QString();
        // 10500 good rows come before the bad one, so the failure must also undo batches that were
        // sent before the bad row was found.
        QTest::newRow("bad row after more than a batch")
            << address << addressRows(10500) + "\"x\",\"a\",\"b\",\"c\"\r\n"
            << QString();
        // The address list is handed to the office table, so its rows do not fit that table.
        QTest::newRow("address list into the office table")
            << office << QByteArray() << QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV");
        // "truncated" is a marker, not a path: the test body builds a cut copy of the first
        // edition's archive.
        QTest::newRow("truncated archive") << address << QByteArray() << QStringLiteral("truncated");
        QTest::newRow("archive without the list") << office << QByteArray() << Archives + QStringLiteral("no_csv.zip");
    }
    void badListsChangeNothing()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, list);
        QFETCH(QString, archive);
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        Database &db = atena.db();
        // A first refresh makes the save tables.
        for (const ZipTableKind k : AllZipTableKinds)
            QVERIFY(
                RefreshZipTableFromFile(db, k, Archives + QStringLiteral("second/") + ZipTableSpecOf(k).archiveName));
        QStringList before;
        for (const QString &table : {QStringLiteral("PostZipCode"), QStringLiteral("JigyosyoZipCode"),
                 QStringLiteral("savePostZipCode"), QStringLiteral("saveJigyosyoZipCode")})
            before << DumpTable(db, table);

        ZipRefreshResult result;
        // The data row chooses the input: the cut archive, a file path, or the in-memory list.
        if (archive == u"truncated") {
            const QString path = folder.path() + QStringLiteral("/KEN_ALL_ROME.zip");
            QFile cut(path);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            // Dropping the last 300 bytes ends the archive early, so it can no longer be read as a
            // whole.
            cut.write(readFile(Archives + QStringLiteral("first/KEN_ALL_ROME.zip")).chopped(300));
            cut.close();
            result = RefreshZipTableFromFile(db, ZipTableKind(kind), path);
        } else if (!archive.isEmpty()) {
            result = RefreshZipTableFromFile(db, ZipTableKind(kind), archive);
        } else {
            result = RefreshZipTable(db, ZipTableKind(kind), list);
        }
        // A failure reports no rows and an error text, and leaves no transaction open on the
        // connection.
        QVERIFY(!result);
        QCOMPARE(result.count, 0);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!db.inTransaction());
        QStringList after;
        for (const QString &table : {QStringLiteral("PostZipCode"), QStringLiteral("JigyosyoZipCode"),
                 QStringLiteral("savePostZipCode"), QStringLiteral("saveJigyosyoZipCode")})
            after << DumpTable(db, table);
        // The dumps of both live tables and both save tables must match the earlier ones exactly.
        QCOMPARE(after, before);
    }

    // More rows than go to the server in one statement: every row goes in once, as it was.
    void manyRowsAllGoIn()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // 12345 rows get zip codes 1000000 to 1012344 (1000000 + 12344), so the count, distinct
        // count, minimum and maximum checked below show that no row was lost or doubled.
        const ZipRefreshResult result = RefreshZipTable(atena.db(), ZipTableKind::Address, addressRows(12345));
        QVERIFY2(result, qPrintable(result.error));
        QCOMPARE(result.count, 12345);
        QSqlQuery q = atena.db().select(
            QStringLiteral("Select count(*), count(distinct ZipCode), min(ZipCode), max(ZipCode) From PostZipCode"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 12345);
        QCOMPARE(q.value(1).toInt(), 12345);
        QCOMPARE(q.value(2).toString(), QStringLiteral("1000000"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("1012344"));
        q = atena.db().select(QStringLiteral("Select Machi From PostZipCode Where ZipCode = '1000005'"));
        QVERIFY(q.next());
        // The doubled quote is stored as one quote, while the backslash, comma and braces are
        // stored unchanged.
        QCOMPARE(q.value(0).toString(), QStringLiteral("O\"Hara\\{1,2} St"));
    }

    // The columns are taken by position; the office code's leading zeros stay.
    void listColumnsByPosition()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // One office row with twelve unquoted and quoted columns, in the order the table's columns
        // are filled.
        const QByteArray office
            = QStringLiteral("01101,\"ｶﾌﾞ\",\"株式会社　例\",\"北海道\",\"札幌市中央区\",\"北一条西\","
                             "\"６丁目\",\"0608621\",\"札幌中央\",0,0,0\r\n")
                  .toUtf8();
        const ZipRefreshResult result = RefreshZipTable(atena.db(), ZipTableKind::Office, office);
        QVERIFY2(result, qPrintable(result.error));
        QCOMPARE(result.count, 1);
        // The first column 01101 is stored as 1101, while the zip code 0608621 keeps its leading
        // zero.
        QCOMPARE(DumpTable(atena.db(), QStringLiteral("JigyosyoZipCode")),
            QStringLiteral("1101\tｶﾌﾞ\t株式会社　例\t北海道\t札幌市中央区\t北一条西\t６丁目\t0608621\t\n"));
    }
};

QTEST_GUILESS_MAIN(TestZipTables)
#include "tst_zip_tables.moc"
