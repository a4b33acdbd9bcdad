/*
 * Backs up the shared SQLite database into a zip archive and restores it from one, so that the
 * live database, and any archive of a given name, is only ever replaced by a finished, checked
 * file. A backup copies the database through VACUUM INTO, zips the copy under a temporary name,
 * reads it back and checks it, then syncs it and renames it over the target. A restore first
 * judges the whole archive, then takes the database's exclusive lock. It extracts and checks the
 * entry, archives the current database as a safety copy and renames the new file in. Temporary
 * files sit beside their targets, so each final rename stays within one folder.
 */
#include "maintenance/database_archive.h"

#include "common/shell.h"
#include "maintenance/era_date.h"
#include "maintenance/zip_entries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString SafetySuffix = QStringLiteral("リストア前.ZIP");
// Larger entries are no backup of this program (the database with both zip tables is far smaller).
constexpr zip_uint64_t MaxDatabaseSize = zip_uint64_t(8) * 1024 * 1024 * 1024;

// A file name of this process beside path, so that a rename puts it in place in one step.
QString siblingTemp(const QString &path, const QString &kind)
{
    // Example: path "/b/x.Zip" with kind "db" gives "/b/x.Zip.db-4321". The process id keeps two
    // running copies from sharing one temporary file.
    return path + QStringLiteral(".%1-%2").arg(kind).arg(QCoreApplication::applicationPid());
}

bool syncFile(const QString &path)
{
    // fsync needs only a descriptor, so a read-only open is enough to flush the file's contents to
    // disk.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Makes a rename in folder last through a power cut.
void syncFolder(const QString &folder)
{
    // Failures are ignored here: the rename has already happened, and only whether it lasts is at
    // stake.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameOver(const QString &from, const QString &to)
{
    // On POSIX systems std::rename replaces an existing target in one step, so the target is
    // always either the old file or the new one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Runs fn on a private connection to path; the connection is removed afterwards.
template <typename Fn> bool withConnection(const QString &path, bool readOnly, Fn fn, QString *error)
{
    // Each call uses a fresh connection name, so concurrent calls never share or close each
    // other's connection.
    const QString name = QStringLiteral("archive-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Other copies may be writing: wait for their locks rather than fail at once.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=30000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (db.open())
            ok = fn(db);
        else
            *error = db.lastError().text();
        // The QSqlDatabase object goes out of scope before removeDatabase, as Qt requires, so the
        // connection is no longer in use when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// A consistent copy by the engine: VACUUM INTO reads the database in one read transaction.
// recover: the connection may write, so that a journal left by a crashed writer is rolled
// back first (only while this process holds the database alone).
bool copyDatabase(const QString &source, const QString &target, bool recover, QString *error)
{
    QFile::remove(target); // VACUUM INTO refuses an existing file
    // Checked before opening, so a missing source gives this message instead of an engine error.
    if (!QFileInfo(source).isFile()) {
        *error = QStringLiteral("no database file: %1").arg(source);
        return false;
    }
    return withConnection(
        source, !recover,
        [&](QSqlDatabase &db) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.addBindValue(target);
            if (query.exec())
                return true;
            *error = query.lastError().text();
            return false;
        },
        error);
}

// Writes an archive holding file under the entry name, Deflate-compressed.
bool writeArchive(const QString &file, const QString &archivePath, QString *error)
{
    QFile::remove(archivePath);
    int code = 0;
    // ZIP_EXCL makes zip_open fail if a file still exists at the path, so the archive is always
    // built from nothing.
    zip_t *archive = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        *error = ZipErrorText(code);
        return false;
    }
    zip_source_t *source = zip_source_file(archive, QFile::encodeName(file).constData(), 0, -1);
    zip_int64_t index = -1;
    if (source) {
        index = zip_file_add(archive, ArchiveDatabaseEntry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        // zip_file_add takes the source only on success; on failure it still belongs to this code
        // and is freed here.
        if (index < 0)
            zip_source_free(source);
    }
    // zip_discard abandons the half-built archive without writing it; after a failed zip_close the
    // handle is still open and is discarded the same way.
    if (index < 0 || zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    if (zip_close(archive) != 0) {
        *error = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

// Reads the archive back: its first entry is the database, whole and of this program.
bool verifyArchive(const QString &archivePath, QString *error, bool *wrongEntry)
{
    ZipReader archive = OpenZipArchive(archivePath, error);
    if (!archive)
        return false;
    // The database must be the first entry under the exact name; an empty archive or any other
    // first entry sets wrongEntry.
    const char *first = zip_get_num_entries(archive.get(), 0) > 0 ? zip_get_name(archive.get(), 0, 0) : nullptr;
    if (!first || QString::fromUtf8(first) != ArchiveDatabaseEntry) {
        *wrongEntry = true;
        return false;
    }
    const QString check = siblingTemp(archivePath, QStringLiteral("check"));
    // The entry is extracted beside the archive, capped at MaxDatabaseSize, and checked as a
    // database. The check file is removed whatever the outcome.
    bool ok = ExtractZipEntry(archive.get(), 0, check, MaxDatabaseSize, {}, error);
    if (ok) {
        *error = DatabaseFileProblem(check);
        ok = error->isEmpty();
    }
    QFile::remove(check);
    return ok;
}

// Builds a restore result with only status and texts; safetyCopy stays empty.
RestoreResult refusal(RestoreStatus status, const QString &message, const QString &detail = QString())
{
    RestoreResult result;
    result.status = status;
    result.message = message;
    result.detail = detail;
    return result;
}

} // namespace

QString BackupArchiveName(const QString &memo)
{
    // Example: memo "月末" gives "AtenaDB_月末.Zip".
    return QStringLiteral("AtenaDB_") + memo + QStringLiteral(".Zip");
}

QString SafetyCopyArchiveName(const QString &stamp)
{
    return QStringLiteral("AtenaDB_") + stamp + SafetySuffix;
}

QString MemoProblem(const QString &memo)
{
    // A memo of blanks only counts as empty.
    if (memo.trimmed().isEmpty())
        return QStringLiteral("書庫名のメモを入力してください");
    for (const QChar c : memo) {
        // Each character named in the message is refused, as is every control character below
        // U+0020.
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c == u'|' || c.unicode() < 0x20)
            return QStringLiteral("書庫名のメモに使えない文字（/ \\ : * ? \" < > | など）が含まれています");
    }
    // The limit counts UTF-8 bytes: a kanji takes three, so 66 kanji fit and 67 do not.
    if (memo.toUtf8().size() > 200)
        return QStringLiteral("書庫名のメモが長すぎます");
    return QString();
}

QString DatabaseFileProblem(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("no file: %1").arg(path);
    QString problem;
    // Opened read-only, so the check never changes the file.
    const bool opened = withConnection(
        path, true,
        [&](QSqlDatabase &db) {
            QSqlQuery check(db);
            if (!check.exec(QStringLiteral("PRAGMA integrity_check"))) {
                problem = check.lastError().text();
                return false;
            }
            // integrity_check returns the single row "ok" when it finds nothing; otherwise its
            // first row is reported.
            if (!check.next() || check.value(0).toString() != QStringLiteral("ok")) {
                problem = QStringLiteral("integrity_check: ") + check.value(0).toString();
                return false;
            }
            // The tables that every database of this program has.
            const QStringList tables = db.tables();
            for (const char *table :
                {"EnvelopeStyle", "EnvFont", "Signature", "ConstDef", "PastRecord", "PrintUserStyle"}) {
                if (!tables.contains(QLatin1String(table))) {
                    problem = QStringLiteral("no table ") + QLatin1String(table);
                    return false;
                }
            }
            return true;
        },
        &problem);
    // withConnection already puts the engine's message into problem when the open fails; this
    // covers a failure that left no text.
    if (!opened && problem.isEmpty())
        problem = QStringLiteral("cannot open %1").arg(path);
    return opened ? QString() : problem;
}

namespace {

ArchiveResult writeDatabaseArchive(const QString &databasePath, const QString &archivePath, bool recover)
{
    ArchiveResult result;
    const QString copy = siblingTemp(archivePath, QStringLiteral("db"));
    const QString partial = siblingTemp(archivePath, QStringLiteral("part"));
    QString error;
    bool wrongEntry = false;
    if (!copyDatabase(databasePath, copy, recover, &error)) {
        result.message = QStringLiteral("データベースの写しを作れませんでした");
    } else if (!writeArchive(copy, partial, &error)) {
        result.message = QStringLiteral("書庫ファイルの作成に失敗しました");
    } else if (!verifyArchive(partial, &error, &wrongEntry)) {
        result.message = QStringLiteral("書庫ファイルの作成に失敗しました");
    } else if (!syncFile(partial) || !renameOver(partial, archivePath)) {
        result.message = QStringLiteral("書庫ファイルの作成に失敗しました");
        error = QStringLiteral("cannot write %1").arg(archivePath);
    } else {
        syncFolder(QFileInfo(archivePath).absolutePath());
        result.ok = true;
        result.message = QStringLiteral("書庫ファイルの作成に成功しました");
    }
    // detail holds what the failing step reported and stays empty on success.
    result.detail = error;
    // Both temporaries are removed on every path; after a success the partial name is already gone
    // through the rename.
    QFile::remove(copy);
    QFile::remove(partial);
    return result;
}

} // namespace

ArchiveResult WriteDatabaseArchive(const QString &databasePath, const QString &archivePath)
{
    return writeDatabaseArchive(databasePath, archivePath, false);
}

RestoreResult RestoreDatabaseFile(
    const QString &archivePath, const QString &databasePath, const RestoreOptions &options)
{
    auto reached = [&options](RestoreStep step) {
        if (options.stepReached)
            options.stepReached(step);
    };
    // The extension is compared in upper case, so ".zip", ".Zip" and ".ZIP" all pass.
    if (QFileInfo(archivePath).suffix().toUpper() != QStringLiteral("ZIP"))
        return refusal(RestoreStatus::NotZip, QStringLiteral("このファイルは解凍できません！！"));

    // The whole archive is read and judged before anything is written.
    QString error;
    ZipReader archive = OpenZipArchive(archivePath, &error);
    if (!archive)
        return refusal(RestoreStatus::Unreadable,
            QStringLiteral("書庫ファイルを読めません（壊れているか、zip 書庫ではありません）\r\n") + archivePath,
            error);
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    zip_int64_t databaseIndex = -1;
    for (zip_int64_t i = 0; i < entries; ++i) {
        // ZIP_FL_ENC_GUESS asks libzip to return the name as UTF-8, guessing how it was stored.
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            return refusal(RestoreStatus::Unreadable, QStringLiteral("書庫ファイルを読めません\r\n") + archivePath,
                QString::fromUtf8(zip_strerror(archive.get())));
        const QString name = QString::fromUtf8(raw);
        // Every entry is checked, not only the database, so one unsafe entry refuses the whole
        // archive.
        const QString unsafe = UnsafeZipEntryReason(archive.get(), zip_uint64_t(i), name);
        if (!unsafe.isEmpty())
            return refusal(RestoreStatus::Unsafe,
                QStringLiteral("この書庫は解凍できません：安全でない項目があります（%1：%2）\r\n"
                               "データベースのフォルダーの外を指す名前やリンクは解凍しません。")
                    .arg(unsafe, name));
        // Names match without regard to case. A second match is refused rather than one of them
        // being picked.
        if (name.compare(ArchiveDatabaseEntry, Qt::CaseInsensitive) == 0) {
            if (databaseIndex >= 0)
                return refusal(RestoreStatus::Unsafe,
                    QStringLiteral("この書庫は解凍できません：%1 が複数あります").arg(ArchiveDatabaseEntry));
            databaseIndex = i;
        }
    }
    const QString noDatabase = QStringLiteral(
        "この書庫にはこのプログラムのデータベース（%1）がありません。\r\nデータベースは変更していません。")
                                   .arg(ArchiveDatabaseEntry);
    if (databaseIndex < 0)
        return refusal(RestoreStatus::NoDatabase, noDatabase);

    // From here on the database is this process's alone; other copies wait at their start.
    SharedFileLock lock;
    // Both opening the lock and taking it exclusively must succeed; either failure is reported as
    // the database being in use.
    if (lock.open(databasePath) != SharedFileLock::OpenResult::Opened || !lock.tryExclusive())
        return refusal(
            RestoreStatus::InUse, QStringLiteral("リストアできませんでした!\r\n他のパソコンで使用中と考えられます"));

    const QString folder = QFileInfo(databasePath).absolutePath();
    const QString temp = databasePath + QStringLiteral(".restore-tmp");
    if (!ExtractZipEntry(
            archive.get(), zip_uint64_t(databaseIndex), temp, MaxDatabaseSize,
            [&reached] { reached(RestoreStep::Extracting); }, &error))
        return refusal(RestoreStatus::Unreadable,
            QStringLiteral("書庫ファイルを解凍できません（壊れています）\r\nデータベースは変更していません。"), error);
    // The reader is released once the entry is extracted; nothing after this reads the archive.
    archive.reset();
    error = DatabaseFileProblem(temp);
    if (!error.isEmpty()) {
        QFile::remove(temp);
        return refusal(RestoreStatus::NoDatabase, noDatabase, error);
    }
    reached(RestoreStep::Checked);

    RestoreResult result;
    // With no database yet there is nothing to save, so the safety copy and the leftover check are
    // skipped and the extracted file goes straight in.
    if (QFileInfo::exists(databasePath)) {
        QDir().mkpath(options.safetyFolder);
        const QDateTime now = options.now.isValid() ? options.now : QDateTime::currentDateTime();
        const QString safety = QDir(options.safetyFolder).filePath(SafetyCopyArchiveName(JapaneseEraDateTimeText(now)));
        // Under the exclusive lock a journal left by a crashed writer may be rolled back: the
        // copy then holds the last committed state, and no journal is left to spoil the new file.
        const ArchiveResult archived = writeDatabaseArchive(databasePath, safety, true);
        error = archived.detail;
        if (!archived.ok) {
            QFile::remove(temp);
            return refusal(RestoreStatus::Failed,
                QStringLiteral("リストア前の控えを作れませんでした。データベースは変更していません。"), error);
        }
        result.safetyCopy = safety;
        reached(RestoreStep::SafetyCopyWritten);
        // A non-empty journal or WAL found after the safety copy stops the restore, leaving the
        // old database untouched. Missing or empty ones let it go on.
        for (const QString &leftOver :
            QStringList {databasePath + QStringLiteral("-journal"), databasePath + QStringLiteral("-wal")}) {
            if (QFileInfo(leftOver).size() > 0) {
                QFile::remove(temp);
                return refusal(RestoreStatus::Failed,
                    QStringLiteral("データベースの作業ファイルが残っています。データベースは変更していません。\r\n")
                        + leftOver);
            }
        }
        // The new file takes the old one's permission bits, so the replaced database keeps the
        // same access.
        QFile::setPermissions(temp, QFile::permissions(databasePath));
    }
    // On failure the old database is still in place; safetyCopy stays set, so the caller can still
    // find the copy just made.
    if (!renameOver(temp, databasePath)) {
        QFile::remove(temp);
        result.status = RestoreStatus::Failed;
        result.message = QStringLiteral("データベースを置き換えられませんでした。データベースは変更していません。");
        return result;
    }
    // Syncing the folder makes the rename itself last through a power cut.
    syncFolder(folder);
    reached(RestoreStep::Replaced);
    result.status = RestoreStatus::Done;
    result.message = QStringLiteral("書庫ファイルの解凍に成功しました");
    return result;
}

QStringList RemoveFilesOlderThan(const QStringList &folders, const QDateTime &cutoff)
{
    QStringList removed;
    for (const QString &folder : folders) {
        // Hidden and system files are included. Subfolders are not entered, since only files are
        // listed.
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo &file : files) {
            // The modification time: access times are not kept on many mounts.
            if (file.lastModified() < cutoff && QFile::remove(file.absoluteFilePath()))
                removed << file.absoluteFilePath();
        }
    }
    // A file that could not be removed is left out of the list without notice.
    return removed;
}
