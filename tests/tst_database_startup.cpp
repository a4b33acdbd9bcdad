// Start-up against a shared program folder as users meet it: copies of the program that start
// together on a new folder, and a folder or database file that cannot be written.

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "data/database.h"
#include "datamodule/atena_db.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <memory>
#include <unistd.h>

namespace {

const QString Fixtures = QStringLiteral(LUMETTA_TEST_DATA "/startup/");
const QString LabelStyle = QStringLiteral("A4 ラベル 12面");

struct Run
{
    int exitCode = -1;
    QString err;
};

QProcessEnvironment cliEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LUMETTA_APPDIR"));
    return env;
}

Run finish(QProcess &process)
{
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Run cli(const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(cliEnvironment());
    process.start(QStringLiteral(LUMETTA_CLI), args);
    return finish(process);
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Empty when the file is a whole database of this program; else what is wrong with it.
QString databaseProblem(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("missing: ") + path;
    const QString name = QStringLiteral("inspect");
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open())
            problem = QStringLiteral("cannot open");
        QSqlQuery check(db);
        if (problem.isEmpty()
            && !(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next()
                && check.value(0).toString() == QStringLiteral("ok")))
            problem = QStringLiteral("integrity check failed");
        const QStringList tables = db.tables();
        for (const char *table : {"EnvelopeStyle", "EnvFont", "EnvSize", "Signature", "ConstDef", "PastRecord",
                 "PostZipCode", "JigyosyoZipCode"}) {
            if (problem.isEmpty() && !tables.contains(QLatin1String(table)))
                problem = QStringLiteral("no table ") + QLatin1String(table);
        }
        QSqlQuery version(db);
        if (problem.isEmpty()
            && !(version.exec(QStringLiteral("SELECT S1 FROM ConstDef WHERE Class1 = 'バージョン'")) && version.next()
                && version.value(0).toString() == ProgramVersionText()))
            problem = QStringLiteral("no version row");
        check = QSqlQuery();
        version = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

// Write permission for the owner of everything below root (root itself included).
void setWritable(const QString &root, bool writable)
{
    auto apply = [writable](const QString &path) {
        const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser;
        const QFileDevice::Permissions now = QFile::permissions(path);
        QFile::setPermissions(path, writable ? now | write : now & ~write);
    };
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    for (const QString &path : paths)
        apply(path);
    apply(root);
}

// Permission bits do not bind root. A test that needs a file it cannot write runs again under
// the account "nobody" when the suite runs as root: the test program starts itself with that
// one test, and its verdict is this test's verdict.
bool ranUnprivileged()
{
    if (::geteuid() != 0)
        return false;
    QProcess self;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR")); // root's folder; the child may not use it
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    self.setProcessEnvironment(env);
    self.setWorkingDirectory(QDir::tempPath());
    self.setChildProcessModifier([] {
        const gid_t nobodyGroup = 65534;
        const uid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyGroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(99);
    });
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        test += u':' + QString::fromUtf8(QTest::currentDataTag());
    self.start(QCoreApplication::applicationFilePath(), {test, QStringLiteral("-maxwarnings"), QStringLiteral("0")});
    const bool finished = self.waitForFinished(300000);
    const QString output = QString::fromUtf8(self.readAllStandardOutput() + self.readAllStandardError());
    [&] {
        QVERIFY2(finished && self.exitStatus() == QProcess::NormalExit, qPrintable(output));
        QVERIFY2(self.exitCode() != 99, "cannot run as nobody");
        QVERIFY2(self.exitCode() == 0, qPrintable(output));
    }();
    return true;
}

} // namespace

class TestDatabaseStartup : public QObject
{
    Q_OBJECT
private slots:
    // Two copies that find no database both try to create it. Whoever comes second must use
    // the first one's file and never remove it; both finish their work.
    void copiesStartingTogetherKeepTheNewDatabase()
    {
        constexpr int Trials = 24;
        for (int trial = 0; trial < Trials; ++trial) {
            QTemporaryDir app;
            QTemporaryDir out;
            std::unique_ptr<QProcess> runs[2];
            for (int k = 0; k < 2; ++k) {
                runs[k] = std::make_unique<QProcess>();
                runs[k]->setProcessEnvironment(cliEnvironment());
                runs[k]->start(QStringLiteral(LUMETTA_CLI),
                    {QStringLiteral("import"), Fixtures + QStringLiteral("addresses.csv"), QStringLiteral("--db"),
                        app.path(), QStringLiteral("--json"), out.filePath(QStringLiteral("%1.json").arg(k))});
            }
            for (int k = 0; k < 2; ++k) {
                const Run run = finish(*runs[k]);
                QVERIFY2(
                    run.exitCode == 0, qPrintable(QStringLiteral("trial %1, copy %2: ").arg(trial).arg(k) + run.err));
                QVERIFY(QFile::exists(out.filePath(QStringLiteral("%1.json").arg(k))));
            }
            const QString problem = databaseProblem(app.filePath(QStringLiteral("DataBase/AtenaData.db")));
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("trial %1: ").arg(trial) + problem));
            // No half-made file is left beside it.
            QCOMPARE(QDir(app.filePath(QStringLiteral("DataBase"))).entryList(QDir::Files | QDir::Hidden),
                (QStringList {QStringLiteral("AtenaData.db"), QStringLiteral("AtenaData.db.lock")}));
        }
    }

    // The program folder on a read-only share: import and render only read and go on; the
    // program window, which writes, says what cannot be written. A database file that is
    // read-only in a writable folder is told the same way.
    void readOnlyFolderReadsButRefusesWrites_data()
    {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::addColumn<bool>("lockFileLeft");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder, lock file left") << true << true << QStringLiteral("フォルダーが読み取り専用です");
        QTest::newRow("folder, no lock file") << true << false << QStringLiteral("フォルダーが読み取り専用です");
        QTest::newRow("database file") << false << true << QStringLiteral("データベースに書き込めません");
    }
    void readOnlyFolderReadsButRefusesWrites()
    {
        if (ranUnprivileged())
            return;
        QFETCH(bool, folderReadOnly);
        QFETCH(bool, lockFileLeft);
        QFETCH(QString, reason);

        TestProgramFolder folder;
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
        }
        const QString dbPath = folder.databasePath();
        if (!lockFileLeft)
            QVERIFY(QFile::remove(dbPath + QStringLiteral(".lock")));
        if (folderReadOnly)
            setWritable(folder.path(), false);
        else
            setWritable(dbPath, false);
        const QByteArray before = fileHash(dbPath);
        const QStringList filesBefore = QDir(DataBaseDir).entryList(QDir::Files | QDir::Hidden);
        QTemporaryDir out;

        const Run imported
            = cli({QStringLiteral("import"), Fixtures + QStringLiteral("addresses.csv"), QStringLiteral("--db"),
                folder.path(), QStringLiteral("--json"), out.filePath(QStringLiteral("list.json"))});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.err));
        QVERIFY2(imported.err.contains(QStringLiteral("rows: 2 kept")), qPrintable(imported.err));
        const Run rendered = cli({QStringLiteral("render"), QStringLiteral("--db"), folder.path(),
            QStringLiteral("--style"), LabelStyle, QStringLiteral("--out"), out.filePath(QStringLiteral("p.pdf")),
            Fixtures + QStringLiteral("addresses.csv")});
        QVERIFY2(rendered.exitCode == 0, qPrintable(rendered.err));
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("p.pdf"))).size() > 0);

        // The window's start needs to write: it says why it cannot, with the path.
        {
            TAtenaDB atena;
            QVERIFY(!atena.StartUp());
            QCOMPARE(folder.dialogs.messages().size(), 1);
            const QString message = folder.dialogs.messages().constFirst();
            QVERIFY2(message.contains(reason), qPrintable(message));
            QVERIFY2(message.contains(folderReadOnly ? DataBaseDir : dbPath), qPrintable(message));
            QCOMPARE(folder.dialogs.calls.constFirst().kind, MsgKind::Error);
        }
        QCOMPARE(fileHash(dbPath), before);
        QCOMPARE(QDir(DataBaseDir).entryList(QDir::Files | QDir::Hidden), filesBefore);
        setWritable(folder.path(), true);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseStartup)
#include "tst_database_startup.moc"
