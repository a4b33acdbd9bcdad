/*
 * Runs lumetta-cli as a child process on a temporary program folder, then checks its output lines,
 * its error text, its exit code and the SQLite database it leaves behind. The cases are barcodes
 * made from the archives shipped with the program, zip-update from local archive files, and
 * zip-update from a loopback HTTP server. rows() opens the database file on its own connection
 * after each run to count a table.
 */
#include "cli_run.h"
#include "data/database.h"

#include "loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds the first and second editions in folders of those names, plus no_csv.zip.
const QString Archives = QStringLiteral(LUMETTA_TEST_DATA "/postal/archives/");

// Runs lumetta-cli while this program's event loop keeps serving (the loopback server lives here).
CliRun runCli(const QStringList &args, const QString &input = QString(), bool shippedArchives = false)
{
    CliOptions options;
    options.input = input.toUtf8();
    // The archives shipped with the program, as a new installation has them.
    if (shippedArchives)
        options.env.remove(QStringLiteral("LUMETTA_JAPANPOST_DIR"));
    return RunCli(args, options);
}

// Gives -1 when the database cannot be opened or the count yields no row, so a count check fails
// instead of passing by chance.
int rows(const QString &appDir, const QString &table)
{
    Database db(QStringLiteral("tst-zip-cli"));
    if (!db.openSqlite(appDir + QStringLiteral("/DataBase/AtenaData.db")))
        return -1;
    QSqlQuery query = db.select(QStringLiteral("Select Count(*) From ") + table);
    return query.next() ? query.value(0).toInt() : -1;
}

} // namespace

class TestZipUpdateCli : public QObject
{
    Q_OBJECT

private slots:
    // A new program folder gets Japan Post's lists from the archives shipped with the program.
    void barcodesInANewProgramFolder()
    {
        // Runs against a fresh, empty program folder, so the database is made and filled during
        // this run.
        QTemporaryDir appDir;
        const CliRun run = runCli({QStringLiteral("barcode"), QStringLiteral("--db"), appDir.path()},
            QStringLiteral("102-0075\t東京都千代田区三番町6-2\n"
                           "104-0032\t東京都中央区八丁堀2-1-1\n"
                           "1008792\t東京都千代田区大手町2-3-1\n"),
            true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.lines().size(), 3);
        // The first field joins the zip code's digits with the address's block number: 102-0075
        // and 6-2 give 10200756-2.
        QCOMPARE(run.lines()[0].section(u'\t', 0, 0), QStringLiteral("10200756-2"));
        QCOMPARE(run.lines()[1].section(u'\t', 0, 0), QStringLiteral("10400322-1-1"));
        // A business office's own zip code needs no address.
        QCOMPARE(run.lines()[2].section(u'\t', 0, 0), QStringLiteral("1008792"));
        // The count of 124825 is the shipped archive's full address list, not the small test
        // edition's 40 rows.
        QCOMPARE(rows(appDir.path(), QStringLiteral("PostZipCode")), 124825);
    }

    void zipUpdateFromFiles()
    {
        QTemporaryDir appDir;
        // Each --from names one archive, and each archive refills the table it holds a list for.
        CliRun run = runCli({QStringLiteral("zip-update"), QStringLiteral("--db"), appDir.path(),
            QStringLiteral("--from"), Archives + QStringLiteral("second/KEN_ALL_ROME.zip"), QStringLiteral("--from"),
            Archives + QStringLiteral("second/jigyosyo.zip")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.lines().size(), 2);
        QVERIFY(run.lines()[0].startsWith(QStringLiteral("PostZipCode: 25 rows from ")));
        QVERIFY(run.lines()[1].startsWith(QStringLiteral("JigyosyoZipCode: 8 rows from ")));
        // The first edition, filled when the database was made, is kept in the save tables.
        QCOMPARE(rows(appDir.path(), QStringLiteral("savePostZipCode")), 40);
        QCOMPARE(rows(appDir.path(), QStringLiteral("saveJigyosyoZipCode")), 12);

        // An archive holding neither list fails the run with exit code 2 and leaves the 25 rows
        // from the previous run in place.
        run = runCli({QStringLiteral("zip-update"), QStringLiteral("--db"), appDir.path(), QStringLiteral("--from"),
            Archives + QStringLiteral("no_csv.zip")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.err.contains(QStringLiteral("neither KEN_ALL_ROME nor jigyosyo")));
        QCOMPARE(rows(appDir.path(), QStringLiteral("PostZipCode")), 25);
    }

    void zipUpdateFromAnAddress()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The archive is read once from the file when the route is set up. If the file is missing,
        // an empty body is served.
        server.routes["/zipcode/dl/roman/KEN_ALL_ROME.zip"].body = [] {
            QFile file(Archives + QStringLiteral("second/KEN_ALL_ROME.zip"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QTemporaryDir appDir;
        // Only the base URL is given. The address archive is fetched from the path that this route
        // was set up for.
        const CliRun run = runCli({QStringLiteral("zip-update"), QStringLiteral("--db"), appDir.path(),
            QStringLiteral("--url"), server.baseUrl()});
        // The office archive is missing on this server: that table keeps its rows.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines().size(), 1);
        QVERIFY(run.lines()[0].startsWith(QStringLiteral("PostZipCode: 25 rows from http://127.0.0.1:")));
        QVERIFY(run.err.contains(QStringLiteral("JigyosyoZipCode not refilled (kept 12 rows)")));
        QCOMPARE(rows(appDir.path(), QStringLiteral("JigyosyoZipCode")), 12);
        // The downloaded files are removed from Temp/ZipCode after the run, even though one of the
        // downloads failed.
        QVERIFY(QDir(appDir.path() + QStringLiteral("/Temp/ZipCode")).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZipUpdateCli)
#include "tst_zip_update_cli.moc"
