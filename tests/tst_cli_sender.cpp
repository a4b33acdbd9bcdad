// The sender-block commands work on both engines: tools/test runs this again with LUMETTA_TEST_PG,
// and the commands then name the cluster's database with --pg.
// lumetta-cli sender list as a user runs it: the blocks this user sees, with their frames and
// text, and the errors for arguments it cannot use.

#include "cli_run.h"
#include "data/database.h"
#include "pg_cluster.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestCliSender : public QObject
{
    Q_OBJECT
private:
    // The cluster's database when LUMETTA_TEST_PG is set, named with --pg as a user types it;
    // else the program folder's file.
    PgTestDatabase m_server;

    PgTestDatabase &server() { return m_server; }
    CliRun runSender(const QStringList &args)
    {
        QStringList all = QStringList {QStringLiteral("sender")} + args;
        if (m_server.isReady()) {
            const DatabaseSettings &s = m_server.settings();
            all << QStringLiteral("--pg")
                << QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                       .arg(s.host)
                       .arg(s.port)
                       .arg(s.databaseName, s.user);
        }
        return RunCli(all);
    }

private slots:
    void initTestCase()
    {
        if (PgTestDatabase::requested())
            QVERIFY2(m_server.isReady(), qPrintable(m_server.error()));
    }

    void listsTheBlocksThisUserSees()
    {
        QTemporaryDir dir;
        // A new database: the sample block alone.
        CliRun run = runSender({QStringLiteral("list"), QStringLiteral("--db"), dir.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.first().startsWith(QStringLiteral("Title\tFTop\tFLeft\tFWidth\tFHeight")));
        QStringList sample = lines.at(1).split(u'\t');
        QCOMPARE(sample.value(0), QStringLiteral("見本_差出人"));
        QCOMPARE(sample.mid(1, 4),
            (QStringList {
                QStringLiteral("92.0"), QStringLiteral("4.0"), QStringLiteral("35.0"), QStringLiteral("20.0")}));
        QCOMPARE(sample.value(9), QStringLiteral("〒100-0001 / 東京都千代田区千代田1-1 / 見本 太郎"));

        // Newest first, with the creator and the two flags. (Private blocks of others are left out
        // only in the run that upgraded the database, as in the designer.)
        {
            Database db(QStringLiteral("sender-test"));
            if (PgTestDatabase::requested()) {
                QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("DataBase/AtenaData.db"))));
                QVERIFY2(db.openPostgres(server().settings()), qPrintable(db.lastError()));
            } else {
                QVERIFY(db.openSqlite(dir.filePath(QStringLiteral("DataBase/AtenaData.db"))));
            }
            const SqlResult added = db.exec(
                QStringLiteral("INSERT INTO Signature (Title, SignatureImage, FTop, FLeft, FWidth, FHeight, UserName, "
                               "Private, Fixed, RegisteredDate) VALUES "
                               "('hidden', '<p>x</p>', 1, 2, 3, 4, 'somebody-else', True, False, #2030-01-01#), "
                               "('shared', '<p>Line</p>', 5, 6, 7, 8, 'somebody-else', False, True, #2030-01-02#)"));
            QVERIFY2(added, qPrintable(added.error));
        }
        run = runSender({QStringLiteral("list"), QStringLiteral("--db"), dir.path()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        lines = run.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        const QStringList shared = lines.at(1).split(u'\t');
        QCOMPARE(shared.value(0), QStringLiteral("shared"));
        QCOMPARE(shared.value(5), QStringLiteral("somebody-else"));
        QCOMPARE(shared.value(6), QStringLiteral("Fixed"));
        QCOMPARE(shared.value(7), QStringLiteral("-"));
        QCOMPARE(shared.value(9), QStringLiteral("Line"));
        const QStringList hidden = lines.at(2).split(u'\t');
        QCOMPARE(hidden.value(0), QStringLiteral("hidden"));
        QCOMPARE(hidden.value(6), QStringLiteral("-"));
        QCOMPARE(hidden.value(7), QStringLiteral("非公開"));
    }

    void refusesOtherArguments()
    {
        QTemporaryDir dir;
        for (const QStringList &args : {QStringList {}, QStringList {QStringLiteral("show")},
                 QStringList {QStringLiteral("list"), QStringLiteral("--nope")}}) {
            const CliRun run = runSender(args + QStringList {QStringLiteral("--db"), dir.path()});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.err.contains(QStringLiteral("usage: lumetta-cli sender list")), qPrintable(run.err));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliSender)
#include "tst_cli_sender.moc"
