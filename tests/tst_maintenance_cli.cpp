// lumetta-cli backup, restore and compact on a program folder, also while another copy of the
// program (this test, holding the database's lock) uses the database.

#include "cli_run.h"
#include "common/shell.h"
#include "data/database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Pasted onto the string literal LUMETTA_TEST_DATA at compile time, so the path ends in a slash
// and file names are appended directly.
const QString Fixtures = QStringLiteral(LUMETTA_TEST_DATA "/startup/");

// Every run passes WithoutAppDir, so the program folder reaches the command only through --db.
CliRun cli(const QStringList &args)
{
    return RunCli(args, WithoutAppDir());
}

// Returns an empty array when the file cannot be opened; used to prove the database file stayed
// byte for byte the same while it was locked.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Reads the style with the lowest ID through its own connection; returns an empty string when the
// database cannot be opened or holds no styles.
QString firstStyleName(const QString &databasePath)
{
    Database db(QStringLiteral("tst-maintenance-cli"));
    if (!db.openSqlite(databasePath))
        return QString();
    QSqlQuery query = db.select(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle ORDER BY ID"));
    return query.next() ? query.value(0).toString() : QString();
}

// Changes the same lowest-ID row that firstStyleName reads, so a restore shows up as the original
// name coming back.
bool renameFirstStyle(const QString &databasePath, const QString &name)
{
    Database db(QStringLiteral("tst-maintenance-cli"));
    return db.openSqlite(databasePath)
        && db.exec(QStringLiteral("UPDATE EnvelopeStyle SET EnvelopeName = :N WHERE ID = "
                                  "(SELECT min(ID) FROM EnvelopeStyle)"),
            {{QStringLiteral("N"), name}});
}

} // namespace

class TestMaintenanceCli : public QObject
{
    Q_OBJECT
private slots:
    void backupRestoreCompact()
    {
        QTemporaryDir app;
        QTemporaryDir out;
        // A first run creates the program folder with its database.
        const CliRun import = cli({QStringLiteral("import"), Fixtures + QStringLiteral("addresses.csv"),
            QStringLiteral("--db"), app.path(), QStringLiteral("--json"), out.filePath(QStringLiteral("a.json"))});
        // The JSON written here goes to a separate folder and is reused later as an input that is
        // not a zip archive.
        QVERIFY2(import.exitCode == 0, qPrintable(import.err));
        const QString database = app.filePath(QStringLiteral("DataBase/AtenaData.db"));
        const QString original = firstStyleName(database);
        QVERIFY(!original.isEmpty());

        const CliRun backup = cli({QStringLiteral("backup"), QStringLiteral("--db"), app.path(),
            QStringLiteral("--memo"), QStringLiteral("テスト")});
        QVERIFY2(backup.exitCode == 0, qPrintable(backup.err));
        // The memo becomes part of the archive name under DataBase/DBBackUp.
        const QString archive = app.filePath(QStringLiteral("DataBase/DBBackUp/AtenaDB_テスト.Zip"));
        QVERIFY(QFile::exists(archive));
        QVERIFY(backup.out.contains(QStringLiteral("書庫ファイルの作成に成功しました")));

        const CliRun badMemo = cli({QStringLiteral("backup"), QStringLiteral("--db"), app.path(),
            QStringLiteral("--memo"), QStringLiteral("../外")});
        // A memo containing ".." and a path separator is refused with exit code 2 and an error
        // text.
        QCOMPARE(badMemo.exitCode, 2);
        QVERIFY(!badMemo.err.isEmpty());

        // Changed after the backup, so only a working restore brings the original name back.
        QVERIFY(renameFirstStyle(database, QStringLiteral("変更後")));
        {
            // Another copy of the program holds the database: nothing is changed.
            SharedFileLock otherCopy;
            // This process takes the lock itself; both restore and compact must stop with exit
            // code 3, and the unchanged hash proves neither wrote to the file.
            QVERIFY(otherCopy.acquire(database));
            const QByteArray before = fileHash(database);
            const CliRun restore = cli({QStringLiteral("restore"), archive, QStringLiteral("--db"), app.path()});
            QCOMPARE(restore.exitCode, 3);
            QVERIFY2(
                restore.err.contains(QStringLiteral("他のパソコンで使用中と考えられます")), qPrintable(restore.err));
            const CliRun compact = cli({QStringLiteral("compact"), QStringLiteral("--db"), app.path()});
            QCOMPARE(compact.exitCode, 3);
            QVERIFY2(
                compact.err.contains(QStringLiteral("他のパソコンで使用中と考えられます")), qPrintable(compact.err));
            QCOMPARE(fileHash(database), before);
        }

        const CliRun restore = cli({QStringLiteral("restore"), archive, QStringLiteral("--db"), app.path()});
        QVERIFY2(restore.exitCode == 0, qPrintable(restore.err));
        QVERIFY(restore.out.contains(QStringLiteral("書庫ファイルの解凍に成功しました")));
        // Once the lock is released, the restore succeeds and must also leave exactly one archive
        // of the state before the restore in DBBackUp/Temp.
        QCOMPARE(firstStyleName(database), original);
        const QStringList safety = QDir(app.filePath(QStringLiteral("DataBase/DBBackUp/Temp")))
                                       .entryList({QStringLiteral("*リストア前.ZIP")});
        QCOMPARE(safety.size(), 1);

        const CliRun notZip = cli(
            {QStringLiteral("restore"), out.filePath(QStringLiteral("a.json")), QStringLiteral("--db"), app.path()});
        // A JSON file given as the archive is rejected with exit code 1.
        QCOMPARE(notZip.exitCode, 1);
        QVERIFY(notZip.err.contains(QStringLiteral("このファイルは解凍できません！！")));

        const CliRun compact = cli({QStringLiteral("compact"), QStringLiteral("--db"), app.path()});
        QVERIFY2(compact.exitCode == 0, qPrintable(compact.err));
        // Compaction must keep the data, here the restored first style name.
        QCOMPARE(firstStyleName(database), original);

        const CliRun missing = cli({QStringLiteral("restore"), QStringLiteral("--db"), app.path()});
        // A restore with no archive argument is a usage error with exit code 2.
        QCOMPARE(missing.exitCode, 2);
    }
};

QTEST_GUILESS_MAIN(TestMaintenanceCli)
#include "tst_maintenance_cli.moc"
