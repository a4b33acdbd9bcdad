#include "data/database.h"

#include "loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Archives = QStringLiteral(LUMETTA_TEST_DATA "/postal/archives/");

struct Run
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Runs lumetta-cli while this program's event loop keeps serving (the loopback server lives here).
Run runCli(const QStringList &args, const QString &input = QString(), bool shippedArchives = false)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The archives shipped with the program, as a new installation has them.
    if (shippedArchives)
        env.remove(QStringLiteral("LUMETTA_JAPANPOST_DIR"));
    cli.setProcessEnvironment(env);
    cli.start(QStringLiteral(LUMETTA_CLI), args);
    if (!cli.waitForStarted())
        return {};
    cli.write(input.toUtf8());
    cli.closeWriteChannel();
    for (int waited = 0; cli.state() != QProcess::NotRunning && waited < 120000; waited += 20)
        QTest::qWait(20);
    Run run;
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.lines = QString::fromUtf8(cli.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(cli.readAllStandardError());
    return run;
}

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
        QTemporaryDir appDir;
        const Run run = runCli({QStringLiteral("barcode"), QStringLiteral("--db"), appDir.path()},
            QStringLiteral("102-0075\t東京都千代田区三番町6-2\n"
                           "104-0032\t東京都中央区八丁堀2-1-1\n"
                           "1008792\t東京都千代田区大手町2-3-1\n"),
            true);
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.lines.size(), 3);
        QCOMPARE(run.lines[0].section(u'\t', 0, 0), QStringLiteral("10200756-2"));
        QCOMPARE(run.lines[1].section(u'\t', 0, 0), QStringLiteral("10400322-1-1"));
        // A business office's own zip code needs no address.
        QCOMPARE(run.lines[2].section(u'\t', 0, 0), QStringLiteral("1008792"));
        QCOMPARE(rows(appDir.path(), QStringLiteral("PostZipCode")), 124825);
    }

    void zipUpdateFromFiles()
    {
        QTemporaryDir appDir;
        Run run = runCli({QStringLiteral("zip-update"), QStringLiteral("--db"), appDir.path(), QStringLiteral("--from"),
            Archives + QStringLiteral("second/KEN_ALL_ROME.zip"), QStringLiteral("--from"),
            Archives + QStringLiteral("second/jigyosyo.zip")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QCOMPARE(run.lines.size(), 2);
        QVERIFY(run.lines[0].startsWith(QStringLiteral("PostZipCode: 25 rows from ")));
        QVERIFY(run.lines[1].startsWith(QStringLiteral("JigyosyoZipCode: 8 rows from ")));
        // The first edition, filled when the database was made, is kept in the save tables.
        QCOMPARE(rows(appDir.path(), QStringLiteral("savePostZipCode")), 40);
        QCOMPARE(rows(appDir.path(), QStringLiteral("saveJigyosyoZipCode")), 12);

        run = runCli({QStringLiteral("zip-update"), QStringLiteral("--db"), appDir.path(), QStringLiteral("--from"),
            Archives + QStringLiteral("no_csv.zip")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.errors.contains(QStringLiteral("neither KEN_ALL_ROME nor jigyosyo")));
        QCOMPARE(rows(appDir.path(), QStringLiteral("PostZipCode")), 25);
    }

    void zipUpdateFromAnAddress()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.routes["/zipcode/dl/roman/KEN_ALL_ROME.zip"].body = [] {
            QFile file(Archives + QStringLiteral("second/KEN_ALL_ROME.zip"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QTemporaryDir appDir;
        const Run run = runCli({QStringLiteral("zip-update"), QStringLiteral("--db"), appDir.path(),
            QStringLiteral("--url"), server.baseUrl()});
        // The office archive is missing on this server: that table keeps its rows.
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.lines.size(), 1);
        QVERIFY(run.lines[0].startsWith(QStringLiteral("PostZipCode: 25 rows from http://127.0.0.1:")));
        QVERIFY(run.errors.contains(QStringLiteral("JigyosyoZipCode not refilled (kept 12 rows)")));
        QCOMPARE(rows(appDir.path(), QStringLiteral("JigyosyoZipCode")), 12);
        QVERIFY(QDir(appDir.path() + QStringLiteral("/Temp/ZipCode")).entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestZipUpdateCli)
#include "tst_zip_update_cli.moc"
