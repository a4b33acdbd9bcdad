// The sender-block commands work on both engines: tools/test runs this again with LUMETTA_TEST_PG.
// lumetta-cli sender list as a user runs it: the blocks this user sees, with their frames and
// text, and the errors for arguments it cannot use.

#include "cli_run.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

CliRun runSender(const QStringList &args)
{
    return RunCli(QStringList {QStringLiteral("sender")} + args);
}

} // namespace

class TestCliSender : public QObject
{
    Q_OBJECT
private slots:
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
                QStringLiteral("100.0"), QStringLiteral("8.0"), QStringLiteral("62.0"), QStringLiteral("30.0")}));
        QCOMPARE(sample.value(9), QStringLiteral("〒100-0001 東京都千代田区千代田1-1 / 見本 太郎"));

        // Newest first, with the creator and the two flags. (Private blocks of others are left out
        // only in the run that upgraded the database, as in the designer.)
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sender-test"));
            db.setDatabaseName(dir.filePath(QStringLiteral("DataBase/AtenaData.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral(
                         "INSERT INTO Signature (Title, SignatureImage, FTop, FLeft, FWidth, FHeight, UserName, "
                         "Private, Fixed, RegisteredDate) VALUES "
                         "('hidden', '<p>x</p>', 1, 2, 3, 4, 'somebody-else', 1, 0, '2030-01-01 00:00:00.000'), "
                         "('shared', '<p>Line</p>', 5, 6, 7, 8, 'somebody-else', 0, 1, '2030-01-02 00:00:00.000')")),
                qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sender-test"));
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
