// Runs against SQLite and, with LUMETTA_TEST_PG (the second run of tools/test), against
// PostgreSQL; cases about the database file itself are SQLite's alone.
// Backup, restore, compaction and the removal of old backups on a real program folder, with
// second processes that hold the database, write to it, or are killed in the middle of a restore.

#include "common/app_paths.h"
#include "common/platform.h"
#include "common/shell.h"
#include "data/database.h"
#include "datamodule/atena_db.h"
#include "maintenance/database_archive.h"
#include "maintenance/database_maintenance.h"
#include "maintenance/era_date.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <zip.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests backup, restore, compaction, removal of old backups and clearing of creator data on a real
// program folder, which init builds afresh with a started database module for every case. Small
// helpers hash files, write zip archives with chosen entries (link entries among them), list entry
// names, and read single values either through the program's own connection or through a separate
// read-only SQLite connection. Cases that need a second process start this same executable with a
// helper flag handled in main. startHelper waits for the helper's ready line on standard output,
// and endHelper closes the helper's input, which tells it to finish. Most refusal cases then check
// that the database file's hash, the folder listings and the connection are unchanged.
QByteArray fileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// One entry to write: its name as raw bytes, its contents, and whether it is stored as a Unix
// symbolic link whose target is the contents.
struct Entry
{
    QByteArray name;
    QByteArray data;
    bool symlink = false;
};

// Writes a zip archive with the given entries, as a crafted or foreign archive would be made.
bool makeArchive(const QString &path, const QList<Entry> &entries)
{
    int code = 0;
    // ZIP_TRUNCATE replaces any archive already at path.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    QList<QByteArray> keep = {}; // the buffers live until the archive is written
    for (const Entry &entry : entries) {
        keep.append(entry.data);
        // The source only points into the buffer held by keep, and freeing is left off (last
        // argument 0), so the bytes must outlive zip_close.
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        // On failure the source that was never attached is freed, and the archive is discarded
        // without writing.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        // The Unix mode sits in the high 16 bits of the external attributes; S_IFLNK with 0777
        // marks the entry as a link.
        if (entry.symlink)
            zip_file_set_external_attributes(
                archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip writes the entries only at close, so a failure to write shows here.
    return zip_close(archive) == 0;
}

// Names of all entries in archive order; an archive that cannot be opened gives an empty list.
// When methods is given, each entry's compression method is appended to it.
QStringList entryNames(const QString &path, QList<zip_int32_t> *methods = nullptr)
{
    QStringList names;
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
        zip_stat_t stat;
        if (methods && zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0)
            methods->append(stat.comp_method);
    }
    zip_discard(archive);
    return names;
}

// Name of the style with the lowest ID, or an empty string when there is none or the select
// failed.
QString firstStyleName(Database &db)
{
    QSqlQuery query = db.select(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle ORDER BY ID"));
    return query.next() ? query.value(0).toString() : QString();
}

// The first value of a statement run through the program's own connection (either engine).
int count(Database &db, const QString &sql)
{
    QSqlQuery query = db.select(sql);
    // Gives -1 when no row comes back, a value no count can have.
    return query.next() ? query.value(0).toInt() : -1;
}

// Reads one integer from a SQLite file other than the program's, through its own read-only
// connection; gives -1 when the file won't open or the query returns nothing.
int scalar(const QString &databasePath, const QString &sql)
{
    int value = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("scalar"));
        db.setDatabaseName(databasePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                value = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scalar"));
    return value;
}

// A second process of this test program in one of its helper roles (see main below).
std::unique_ptr<QProcess> startHelper(const QStringList &args, const QByteArray &readyLine)
{
    auto process = std::make_unique<QProcess>();
    // The helper's stderr goes to this test's stderr, while stdout stays captured for the ready
    // line.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), args);
    // Gives null when the process does not start within 10 seconds.
    if (!process->waitForStarted(10000))
        return nullptr;
    QByteArray seen;
    // Output is gathered until the ready line appears, since it may arrive in pieces; 60 seconds
    // without output gives null.
    while (!seen.contains(readyLine)) {
        if (!process->waitForReadyRead(60000))
            return nullptr;
        seen += process->readAllStandardOutput();
    }
    return process;
}

void endHelper(QProcess &process)
{
    process.closeWriteChannel(); // the helpers end when their input ends
    // A helper still running after 30 seconds is killed and then waited for briefly.
    if (!process.waitForFinished(30000))
        process.kill();
    process.waitForFinished(5000);
}

} // namespace

class TestDatabaseMaintenance : public QObject
{
    Q_OBJECT
private:
    // A fresh program folder for each case; isPostgres tells which engine this run uses.
    std::unique_ptr<TestProgramFolder> m_folder;
    // The database module, started in init on that folder.
    std::unique_ptr<TAtenaDB> m_atena;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        // Every case begins with a started, connected module.
        QVERIFY(m_atena->StartUp());
    }
    void cleanup()
    {
        // The module is released before the folder that holds its database.
        m_atena.reset();
        m_folder.reset();
    }

    void eraMemo_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("memo");
        // The rows cover an era change: 2019-04-30 is still Heisei year 31 and 2019-05-01 is Reiwa
        // year 01, with the year padded to two digits; the others check Showa, Taisho and Meiji
        // years.
        QTest::newRow("Heisei") << QDateTime(QDate(2018, 3, 4), QTime(5, 6, 7))
                                << QStringLiteral("平成30年03月04日05時06分07秒");
        QTest::newRow("last day of Heisei")
            << QDateTime(QDate(2019, 4, 30), QTime(23, 59, 59)) << QStringLiteral("平成31年04月30日23時59分59秒");
        QTest::newRow("first day of Reiwa")
            << QDateTime(QDate(2019, 5, 1), QTime(0, 0, 0)) << QStringLiteral("令和01年05月01日00時00分00秒");
        QTest::newRow("Reiwa") << QDateTime(QDate(2026, 12, 13), QTime(19, 5, 43))
                               << QStringLiteral("令和08年12月13日19時05分43秒");
        QTest::newRow("last day of Showa")
            << QDateTime(QDate(1989, 1, 7), QTime(12, 0, 0)) << QStringLiteral("昭和64年01月07日12時00分00秒");
        QTest::newRow("Taisho") << QDateTime(QDate(1926, 12, 24), QTime(1, 2, 3))
                                << QStringLiteral("大正15年12月24日01時02分03秒");
        QTest::newRow("Meiji") << QDateTime(QDate(1912, 7, 29), QTime(1, 2, 3))
                               << QStringLiteral("明治45年07月29日01時02分03秒");
    }
    void eraMemo()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, memo);
        // The default backup memo is exactly the era text of the given time.
        QCOMPARE(JapaneseEraDateTimeText(time), memo);
        QCOMPARE(DefaultBackupMemo(time), memo);
    }

    // The memo names the archive; one that would name another folder writes nothing.
    void memoNamesTheArchive()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        QString path;
        // The memo becomes part of the file name: BackupDir, the prefix shown below, the memo and
        // .Zip.
        const ArchiveResult result = BackUpDatabase(*m_atena, QStringLiteral("テスト"), &path);
        QVERIFY2(result.ok, qPrintable(result.message + u' ' + result.detail));
        QCOMPARE(result.message, QStringLiteral("書庫ファイルの作成に成功しました"));
        QCOMPARE(path, BackupDir + QStringLiteral("AtenaDB_テスト.Zip"));
        QList<zip_int32_t> methods;
        // One entry holding the database file, compressed with deflate.
        QCOMPARE(entryNames(path, &methods), QStringList {QStringLiteral("AtenaData.db")});
        QCOMPARE(methods, QList<zip_int32_t> {ZIP_CM_DEFLATE});
        QCOMPARE(QDir(BackupDir).entryList(QDir::Files), QStringList {QStringLiteral("AtenaDB_テスト.Zip")});

        // A memo with a parent step, one with a slash and an empty one are each refused, and
        // neither folder gains a file.
        for (const QString &memo : {QStringLiteral("../外"), QStringLiteral("a/b"), QString()}) {
            const ArchiveResult refused = BackUpDatabase(*m_atena, memo);
            QVERIFY(!refused.ok);
            QVERIFY(!refused.message.isEmpty());
        }
        QCOMPARE(QDir(BackupDir).entryList(QDir::Files), QStringList {QStringLiteral("AtenaDB_テスト.Zip")});
        QVERIFY(QDir(m_folder->path()).entryList({QStringLiteral("*.Zip")}, QDir::Files).isEmpty());
    }

    // Backup, a changed style, restore: the style is back, and the changed state is kept in
    // the safety copy, which itself restores. The extension is tested without regard to case.
    void restoreBringsTheStyleBackAndKeepsASafetyCopy()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        const QString original = firstStyleName(m_atena->db());
        QVERIFY(!original.isEmpty());
        // A session row added on each side of the backup makes the live database differ from the
        // archive in more than the style.
        QVERIFY(m_atena->AppendSessionRow(CurrentIdentity(), QDateTime::currentDateTime()) > 0);
        QString archive;
        QVERIFY(BackUpDatabase(*m_atena, QStringLiteral("前"), &archive).ok);
        QVERIFY(m_atena->AppendSessionRow(CurrentIdentity(), QDateTime::currentDateTime()) > 0);
        // The archive is copied under a lower-case .zip name, so the restore has to accept the
        // extension in any case.
        const QString lower = QFileInfo(archive).absolutePath() + QStringLiteral("/backup.zip");
        QVERIFY(QFile::copy(archive, lower));
        QVERIFY(m_atena->db().exec(QStringLiteral("UPDATE EnvelopeStyle SET EnvelopeName = '変更後' WHERE ID = "
                                                  "(SELECT min(ID) FROM EnvelopeStyle)")));
        QCOMPARE(firstStyleName(m_atena->db()), QStringLiteral("変更後"));

        RestoreOptions options;
        // A fixed time makes the safety copy's name predictable; its era text is that of the last
        // Reiwa row in eraMemo.
        options.now = QDateTime(QDate(2026, 12, 13), QTime(19, 5, 43));
        const RestoreResult result = RestoreDatabase(*m_atena, lower, options);
        QVERIFY2(result.ok(), qPrintable(result.message + u' ' + result.detail));
        QCOMPARE(result.message, QStringLiteral("書庫ファイルの解凍に成功しました"));
        QVERIFY(m_atena->IsConnected());
        QCOMPARE(firstStyleName(m_atena->db()), original);
        // No temporary file remains beside the database.
        QVERIFY(!QFile::exists(m_atena->DatabaseFilePath() + QStringLiteral(".restore-tmp")));
        // This run's session is recorded in the restored database, under a row of its own.
        QSqlQuery session = m_atena->db().select(
            QStringLiteral("SELECT count(*) FROM PastRecord WHERE ID = :ID AND CloseTimeStamp IS NULL"),
            {{QStringLiteral("ID"), m_atena->PastRecordID}});
        QVERIFY(session.next());
        QCOMPARE(session.value(0).toInt(), 1);

        // The safety copy sits in Temp under BackupDir: the prefix, the era text, a suffix and an
        // upper-case .ZIP.
        const QString safety = BackupDir + QStringLiteral("Temp/AtenaDB_令和08年12月13日19時05分43秒リストア前.ZIP");
        QCOMPARE(result.safetyCopy, safety);
        QCOMPARE(entryNames(safety), QStringList {QStringLiteral("AtenaData.db")});
        // Temp holds only this one safety copy.
        QCOMPARE(QDir(BackupDir + QStringLiteral("Temp")).entryList(QDir::Files).size(), 1);
        // The safety copy holds the state before the restore.
        const RestoreResult back = RestoreDatabase(*m_atena, safety);
        QVERIFY2(back.ok(), qPrintable(back.message + u' ' + back.detail));
        QCOMPARE(firstStyleName(m_atena->db()), QStringLiteral("変更後"));
    }

    // Crafted archives: names that leave the database folder and links are refused before
    // anything is written, even when the archive also holds a good database.
    void craftedArchiveIsRefused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("symlink");
        QTest::addColumn<QString>("reason");
        QTest::newRow("parent folder") << QByteArrayLiteral("../evil") << false << QStringLiteral("..");
        QTest::newRow("parent folder, backslash")
            << QByteArrayLiteral("DataBase\\..\\..\\evil") << false << QStringLiteral("..");
        QTest::newRow("absolute path") << QByteArray() << false << QStringLiteral("絶対パス");
        QTest::newRow("link") << QByteArrayLiteral("evil") << true << QStringLiteral("リンク");
        QTest::newRow("database entry as a link")
            << QByteArrayLiteral("AtenaData.db") << true << QStringLiteral("リンク");
    }
    void craftedArchiveIsRefused()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        QFETCH(QByteArray, name);
        QFETCH(bool, symlink);
        QFETCH(QString, reason);
        QTemporaryDir outside;
        // The absolute-path row has an empty name, filled here with a path into the outside
        // folder.
        if (name.isEmpty())
            name = QFile::encodeName(outside.filePath(QStringLiteral("evil")));
        QString good;
        QVERIFY(BackUpDatabase(*m_atena, QStringLiteral("good"), &good).ok);
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        QList<Entry> entries;
        // A decoy database entry goes first unless the bad entry is the database entry itself, so
        // the refusal cannot come from a missing database.
        if (name != "AtenaData.db")
            entries.append({QByteArrayLiteral("AtenaData.db"), QByteArray("not used")});
        // Link entries get /etc/passwd as their target; the others hold plain text.
        entries.append({name, symlink ? QByteArrayLiteral("/etc/passwd") : QByteArrayLiteral("evil"), symlink});
        const QString crafted = outside.filePath(QStringLiteral("crafted.zip"));
        QVERIFY(makeArchive(crafted, entries));

        const QByteArray before = fileHash(m_atena->DatabaseFilePath());
        // The listing is taken before the restore, to show afterwards that nothing was added or
        // removed in the program folder.
        const QStringList appFiles = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const RestoreResult result = RestoreDatabase(*m_atena, crafted);
        QCOMPARE(int(result.status), int(RestoreStatus::Unsafe));
        // The message must contain the reason for this row, such as ".." for both parent-folder
        // rows.
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
        QCOMPARE(fileHash(m_atena->DatabaseFilePath()), before);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), appFiles);
        // Nothing was extracted into the outside folder.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList {QStringLiteral("crafted.zip")});
        // No Temp folder means no safety copy was started.
        QVERIFY(!QFileInfo::exists(BackupDir + QStringLiteral("Temp")));
        // The database folder holds only the database and its lock file.
        QCOMPARE(QDir(DataBaseDir).entryList(QDir::Files),
            (QStringList {QStringLiteral("AtenaData.db"), QStringLiteral("AtenaData.db.lock")}));
        QVERIFY(m_atena->IsConnected());
    }

    // Archives that hold no usable database leave the database byte for byte as it was.
    void archiveWithoutAUsableDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("not a zip") << QStringLiteral("text") << int(RestoreStatus::Unreadable);
        QTest::newRow("truncated") << QStringLiteral("truncated") << int(RestoreStatus::Unreadable);
        QTest::newRow("damaged data") << QStringLiteral("damaged") << int(RestoreStatus::Unreadable);
        QTest::newRow("no database entry") << QStringLiteral("readme") << int(RestoreStatus::NoDatabase);
        QTest::newRow("entry is no database") << QStringLiteral("textentry") << int(RestoreStatus::NoDatabase);
        QTest::newRow("another program's database") << QStringLiteral("foreign") << int(RestoreStatus::NoDatabase);
        QTest::newRow("7z extension") << QStringLiteral("7z") << int(RestoreStatus::NotZip);
    }
    void archiveWithoutAUsableDatabaseIsRefused()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        QFETCH(QString, kind);
        QFETCH(int, status);
        QTemporaryDir work;
        QString good;
        QVERIFY(BackUpDatabase(*m_atena, QStringLiteral("good"), &good).ok);
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        const QByteArray goodBytes = goodFile.readAll();
        QString path = work.filePath(QStringLiteral("archive.zip"));
        // Writes the bytes to path; true only if all of them were written.
        auto write = [&path](const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        if (kind == QStringLiteral("text")) {
            QVERIFY(write("AtenaData.db\n"));
        } else if (kind == QStringLiteral("truncated")) {
            // The first half of a valid archive.
            QVERIFY(write(goodBytes.left(goodBytes.size() / 2)));
        } else if (kind == QStringLiteral("damaged")) {
            QByteArray bytes = goodBytes;
            // 64 bytes from one third of the way in are XORed with 0x5a, damaging the middle while
            // the start of the file stays intact.
            for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
                bytes[i] = char(bytes[i] ^ 0x5a);
            QVERIFY(write(bytes));
        } else if (kind == QStringLiteral("readme")) {
            QVERIFY(makeArchive(path, {{QByteArrayLiteral("readme.txt"), QByteArrayLiteral("hello")}}));
        } else if (kind == QStringLiteral("textentry")) {
            // An entry under the database's name whose contents are 100000 bytes of 'x', not a
            // database.
            QVERIFY(makeArchive(path, {{QByteArrayLiteral("AtenaData.db"), QByteArray(100000, 'x')}}));
        } else if (kind == QStringLiteral("foreign")) {
            // A valid SQLite file whose only table is Other, so it lacks the program's tables.
            const QString foreign = work.filePath(QStringLiteral("foreign.db"));
            {
                Database db(QStringLiteral("foreign"));
                QVERIFY(db.createSqlite(foreign));
                QVERIFY(db.exec(QStringLiteral("CREATE TABLE Other (ID INTEGER)")));
            }
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(makeArchive(path, {{QByteArrayLiteral("AtenaData.db"), file.readAll()}}));
        } else {
            // A valid archive under a .7z name, refused on the extension alone.
            path = work.filePath(QStringLiteral("backup.7z"));
            QVERIFY(QFile::copy(good, path));
        }

        const QByteArray before = fileHash(m_atena->DatabaseFilePath());
        const RestoreResult result = RestoreDatabase(*m_atena, path);
        QCOMPARE(int(result.status), status);
        // Only the .7z case checks the exact message; every case must give some message.
        if (kind == QStringLiteral("7z"))
            QCOMPARE(result.message, QStringLiteral("このファイルは解凍できません！！"));
        QVERIFY(!result.message.isEmpty());
        QCOMPARE(fileHash(m_atena->DatabaseFilePath()), before);
        QCOMPARE(QDir(DataBaseDir).entryList(QDir::Files),
            (QStringList {QStringLiteral("AtenaData.db"), QStringLiteral("AtenaData.db.lock")}));
        QVERIFY(m_atena->IsConnected());
    }

    // Another running copy (a second process holding the shared lock) keeps restore and
    // compaction from touching the file; once it has ended both work.
    void restoreAndCompactionWaitForOtherCopies()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        QString archive;
        QVERIFY(BackUpDatabase(*m_atena, QStringLiteral("lock"), &archive).ok);
        const QByteArray before = fileHash(m_atena->DatabaseFilePath());
        // The helper prints LOCKED once it holds the shared lock on the database file.
        std::unique_ptr<QProcess> other
            = startHelper({QStringLiteral("--hold-lock"), m_atena->DatabaseFilePath()}, "LOCKED");
        QVERIFY(other);

        const RestoreResult restore = RestoreDatabase(*m_atena, archive);
        QCOMPARE(int(restore.status), int(RestoreStatus::InUse));
        QVERIFY2(restore.message.contains(QStringLiteral("他のパソコンで使用中と考えられます")),
            qPrintable(restore.message));
        // Compaction is refused too, and its message is read through CompactFailedMessage.
        QCOMPARE(int(CompactDatabase(*m_atena)), int(CompactResult::InUse));
        QVERIFY(CompactFailedMessage().contains(QStringLiteral("他のパソコンで使用中と考えられます")));
        QCOMPARE(fileHash(m_atena->DatabaseFilePath()), before);
        // No Temp folder, so the restore stopped before writing a safety copy.
        QVERIFY(!QFileInfo::exists(BackupDir + QStringLiteral("Temp")));
        QVERIFY(m_atena->IsConnected());

        // Closing the helper's input makes it release the lock and exit; after that both
        // operations succeed.
        endHelper(*other);
        QVERIFY(RestoreDatabase(*m_atena, archive).ok());
        QCOMPARE(int(CompactDatabase(*m_atena)), int(CompactResult::Done));
        QVERIFY(m_atena->IsConnected());
        QVERIFY(!firstStyleName(m_atena->db()).isEmpty());
    }

    // Backups taken while another process keeps writing: each restores to a whole database
    // holding only whole transactions of the writer.
    void backupDuringAWriterIsConsistent()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        // The helper commits 50 rows per transaction until its input closes.
        std::unique_ptr<QProcess> writer
            = startHelper({QStringLiteral("--writer"), m_atena->DatabaseFilePath()}, "WRITING");
        QVERIFY(writer);
        QTemporaryDir scratch;
        QList<int> counts;
        // Four backups, 50 ms apart, while the writer keeps committing.
        for (int round = 0; round < 4; ++round) {
            QString archive;
            const ArchiveResult backup = BackUpDatabase(*m_atena, QStringLiteral("w%1").arg(round), &archive);
            QVERIFY2(backup.ok, qPrintable(backup.message + u' ' + backup.detail));
            const QString restored = scratch.filePath(QStringLiteral("r%1.db").arg(round));
            // Each archive is restored to a separate file with default options, away from the live
            // database.
            const RestoreResult result = RestoreDatabaseFile(archive, restored, {});
            QVERIFY2(result.ok(), qPrintable(result.message + u' ' + result.detail));
            // An empty problem text means the restored file passed the check.
            QCOMPARE(DatabaseFileProblem(restored), QString());
            const int rows = scalar(restored, QStringLiteral("SELECT count(*) FROM PastRecord WHERE OS = 'writer'"));
            // A multiple of 50 means only whole writer transactions are in the copy: 150 can
            // occur, 130 cannot.
            QCOMPARE(rows % 50, 0);
            counts << rows;
            QThread::msleep(50);
        }
        endHelper(*writer);
        // A last count above zero shows that the writer's commits overlapped the backups.
        QVERIFY2(counts.last() > 0, "the writer wrote while the backups were taken");
    }

    // A restore killed at any point leaves the old database or the new one, never a broken
    // one, and the next restore succeeds.
    void killedRestoreLeavesOldOrNew_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("while extracting") << QStringLiteral("Extracting") << false;
        QTest::newRow("extracted and checked") << QStringLiteral("Checked") << false;
        QTest::newRow("safety copy written") << QStringLiteral("SafetyCopyWritten") << false;
        QTest::newRow("after the rename") << QStringLiteral("Replaced") << true;
    }
    void killedRestoreLeavesOldOrNew()
    {
        if (m_folder->isPostgres())
            QSKIP("backup and restore of the database file: on the server they are pg_dump's (tst_postgres)");
        QFETCH(QString, step);
        QFETCH(bool, replaced);
        QString archive;
        QVERIFY(BackUpDatabase(*m_atena, QStringLiteral("kill"), &archive).ok);
        // This name differs from the archive's, so afterwards it shows which database is in place.
        QVERIFY(m_atena->db().exec(QStringLiteral("UPDATE EnvelopeStyle SET EnvelopeName = '新しくない'")));
        const QString path = m_atena->DatabaseFilePath();
        // The connection is closed so the child process, not this one, restores onto the file.
        m_atena->CloseConnection();
        const QByteArray oldHash = fileHash(path);

        // The child restores into the real safety folder, prints "PAUSED" and the step name on
        // reaching that step, and then waits to be killed.
        std::unique_ptr<QProcess> child = startHelper(
            {QStringLiteral("--restore-until"), step, archive, path, SafetyCopyFolder()}, "PAUSED " + step.toUtf8());
        QVERIFY(child);
        child->kill(); // SIGKILL
        QVERIFY(child->waitForFinished(10000));
        // CrashExit confirms the process died from the signal instead of finishing.
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);

        // Whatever the step, the file at path is a database that passes the check.
        QCOMPARE(DatabaseFileProblem(path), QString());
        // Only after the rename is the file the archive's; at the earlier steps it is byte for
        // byte the old one.
        if (replaced)
            QVERIFY(fileHash(path) != oldHash);
        else
            QCOMPARE(fileHash(path), oldHash);
        QVERIFY(m_atena->Connect());
        // After reconnecting, the changed name is still there exactly when nothing was replaced.
        QCOMPARE(firstStyleName(m_atena->db()) == QStringLiteral("新しくない"), !replaced);

        // The next restore succeeds whatever the killed one left, and no .restore-tmp file
        // remains.
        const RestoreResult again = RestoreDatabase(*m_atena, archive);
        QVERIFY2(again.ok(), qPrintable(again.message + u' ' + again.detail));
        QVERIFY(firstStyleName(m_atena->db()) != QStringLiteral("新しくない"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".restore-tmp")));
    }

    // Old backups go by their modification time, whatever their access time says; files of
    // both folders are removed, folders below them are not entered.
    void oldBackupsGoByModificationTime()
    {
        // A fixed now sets the cut-off: the rows show files 7 months, and 6 months and a second,
        // old removed, and one 5 months old kept.
        const QDateTime now(QDate(2026, 12, 13), QTime(12, 0));
        // A subfolder inside the safety-copy folder; its old file must stay.
        QVERIFY(QDir().mkpath(SafetyCopyFolder() + QStringLiteral("Sub")));
        // Each file's path, the times to set on it, and whether RemoveOldBackups should delete it.
        struct File
        {
            QString path;
            QDateTime modified;
            QDateTime accessed;
            bool removed;
        };
        // Access times go against modification times: the 7-month file was just read, and the
        // 5-month one was last read three years ago.
        const QList<File> files = {
            {BackupDir + QStringLiteral("AtenaDB_old.Zip"), now.addMonths(-7), now, true},
            {BackupDir + QStringLiteral("AtenaDB_new.Zip"), now.addMonths(-5), now.addYears(-3), false},
            {SafetyCopyFolder() + QStringLiteral("AtenaDB_oldリストア前.ZIP"), now.addMonths(-6).addSecs(-1), now,
                true},
            {SafetyCopyFolder() + QStringLiteral("Sub/deep.Zip"), now.addYears(-2), now.addYears(-2), false},
        };
        for (const File &file : files) {
            QFile f(file.path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The content is flushed before the times are set, so no buffered write lands later
            // and moves the modification time.
            QVERIFY(f.write("x") == 1 && f.flush());
            QVERIFY(f.setFileTime(file.modified, QFileDevice::FileModificationTime));
            QVERIFY(f.setFileTime(file.accessed, QFileDevice::FileAccessTime));
        }
        QStringList expected;
        for (const File &file : files) {
            if (file.removed)
                expected << QFileInfo(file.path).absoluteFilePath();
        }
        QStringList removed = RemoveOldBackups(now);
        // Both lists are sorted, so the order in which files were removed is not compared.
        removed.sort();
        expected.sort();
        QCOMPARE(removed, expected);
        for (const File &file : files)
            QCOMPARE(QFile::exists(file.path), !file.removed);
        // A second pass finds nothing left to remove.
        QVERIFY(RemoveOldBackups(now).isEmpty());
    }

    // Clearing the creator information makes every style and block shared; the orphan-font
    // statement removes exactly the font rows without a style, and its missing file is an error.
    void creatorClearingAndOrphanFonts()
    {
        Database &db = m_atena->db();
        // Creator fields are filled on every style, and a signature row is added with them, so
        // that clearing has something to reset.
        QVERIFY(db.exec(QStringLiteral("UPDATE EnvelopeStyle SET UserName = 'tanaka', LastUserName = 'tanaka', "
                                       "LastUseDateTime = '2026-01-01 00:00:00.000'")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO Signature (Title, UserName, LastUseDateTime) "
                                       "VALUES ('署名', 'tanaka', '2026-01-01 00:00:00.000')")));
        // After clearing, no style or signature row keeps a user name, last user or last-use time.
        QVERIFY(ClearCreatorInformation(*m_atena));
        QCOMPARE(count(m_atena->db(),
                     QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE UserName IS NOT NULL OR LastUserName "
                                    "IS NOT NULL OR LastUseDateTime IS NOT NULL")),
            0);
        QCOMPARE(count(m_atena->db(),
                     QStringLiteral("SELECT count(*) FROM Signature WHERE UserName IS NOT NULL OR LastUseDateTime IS "
                                    "NOT NULL")),
            0);

        const int fonts = count(m_atena->db(), QStringLiteral("SELECT count(*) FROM EnvFont"));
        // Two font rows are added under EnvIDs 987654 and 987655; the statement deletes exactly
        // these two, so the count returns to its earlier value.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (987654)")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (987655)")));
        int rows = -1;
        QString error;
        QVERIFY2(DeleteOrphanFontRows(*m_atena, &rows, &error), qPrintable(error));
        QCOMPARE(rows, 2);
        QCOMPARE(count(m_atena->db(), QStringLiteral("SELECT count(*) FROM EnvFont")), fonts);

        // The statement's file is found in SqlDir without regard to case and removed; the next
        // call then fails with an error.
        QVERIFY(QFile::remove(FindFileNoCase(SqlDir, QStringLiteral("対になるスタイルのないFont削除.sql"))));
        QVERIFY(!DeleteOrphanFontRows(*m_atena, &rows, &error));
        QVERIFY(!error.isEmpty());
    }
};

// Helper roles of this program, started by the tests as second processes:
//   --hold-lock DB      holds the database's shared lock like a running copy, until input ends
//   --writer DB         inserts rows 50 to a transaction, until input ends
//   --restore-until STEP ARCHIVE DB SAFETYFOLDER   restores and stops at STEP to be killed
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Blocks reading standard input until it ends or fails; endHelper's closeWriteChannel ends it.
    auto waitForEndOfInput = [] {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) { }
    };
    // Each role is chosen by its exact argument count and flag; any other command line runs the
    // tests.
    if (args.size() == 3 && args.at(1) == QStringLiteral("--hold-lock")) {
        SharedFileLock lock;
        // Exit code 3 when the lock can't be taken, so the parent never sees LOCKED.
        if (!lock.acquire(args.at(2)))
            return 3;
        std::fputs("LOCKED\n", stdout);
        // Flushed at once because stdout to a pipe is buffered and startHelper waits for this
        // line.
        std::fflush(stdout);
        waitForEndOfInput();
        return 0;
    }
    if (args.size() == 3 && args.at(1) == QStringLiteral("--writer")) {
        Database db(QStringLiteral("writer"));
        if (!db.openSqlite(args.at(2)))
            return 3;
        std::fputs("WRITING\n", stdout);
        std::fflush(stdout);
        ::fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
        for (;;) {
            char c;
            // Input is non-blocking: 0 means the parent closed it, so the writer stops between
            // transactions, while a read with no data lets the writing go on.
            const ssize_t n = ::read(STDIN_FILENO, &c, 1);
            if (n == 0)
                return 0;
            // Every 50 rows commit as one transaction, which the backup test relies on; the
            // separate exit codes 4, 5 and 6 tell which step failed.
            if (!db.transaction())
                return 4;
            for (int i = 0; i < 50; ++i) {
                if (!db.exec(QStringLiteral("INSERT INTO PastRecord (OS, ScreenSize) VALUES ('writer', :N)"),
                        {{QStringLiteral("N"), QString::number(i)}}))
                    return 5;
            }
            if (!db.commit())
                return 6;
        }
    }
    if (args.size() == 6 && args.at(1) == QStringLiteral("--restore-until")) {
        const QString stop = args.at(2);
        RestoreOptions options;
        options.safetyFolder = args.at(5);
        // Called by the restore at each step; it returns at once unless this is the chosen step.
        options.stepReached = [&stop](RestoreStep step) {
            // The step's integer value indexes this list, so its order has to follow RestoreStep.
            static const QStringList names = {QStringLiteral("SafetyCopyWritten"), QStringLiteral("Extracting"),
                QStringLiteral("Checked"), QStringLiteral("Replaced")};
            if (names.at(int(step)) != stop)
                return;
            std::fputs(QByteArray("PAUSED " + stop.toUtf8() + "\n").constData(), stdout);
            std::fflush(stdout);
            // Never returns; the parent kills the process here.
            for (;;)
                ::pause(); // killed here
        };
        // Reaching this line means the chosen step never came, so the helper reports the restore's
        // message and exits with 7.
        const RestoreResult result = RestoreDatabaseFile(args.at(3), args.at(4), options);
        std::fprintf(stderr, "restore ended without stopping: %s\n", qPrintable(result.message));
        return 7;
    }
    // Without a helper flag the program runs as the test runner itself.
    TestDatabaseMaintenance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database_maintenance.moc"
