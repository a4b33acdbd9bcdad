#pragma once
// Zip archives of the shared database: the backup taken while the program runs, the restore
// that replaces the database only by a checked file, and the names of the archives.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The one entry of every archive: the database under the name the program uses.
inline const QString ArchiveDatabaseEntry = QStringLiteral("AtenaData.db");

// "AtenaDB_" + memo + ".Zip", the backup archive of a memo.
QString BackupArchiveName(const QString &memo);
// "AtenaDB_" + stamp + "リストア前.ZIP", the copy written before a restore.
QString SafetyCopyArchiveName(const QString &stamp);
// The memo becomes part of a file name: it must not be empty, name a folder or hold
// characters that file systems refuse. Empty when the memo can be used, else the reason.
QString MemoProblem(const QString &memo);

struct ArchiveResult
{
    bool ok = false;
    QString message; // for the user, Japanese
    QString detail; // what the engine or the archive library said
    explicit operator bool() const { return ok; }
};

// Writes a consistent copy of the database (taken by the engine, so a writer that is active
// meanwhile is never half seen) into a new archive at archivePath; an archive of that name
// is replaced only by a complete one. The archive is read back and its database checked
// before the result is a success.
ArchiveResult WriteDatabaseArchive(const QString &databasePath, const QString &archivePath);

// Empty when the file is a whole SQLite database holding the program's tables.
QString DatabaseFileProblem(const QString &path);

enum class RestoreStatus {
    Done,
    NotZip, // the file's extension is not .zip
    Unreadable, // not a zip archive, or damaged
    Unsafe, // an entry names a path outside the database folder or a link
    NoDatabase, // no database entry, or the entry is no database of this program
    InUse, // another copy of the program holds the database
    Failed, // the safety copy or the replacement failed
};

// Points of a restore, for the tests that end a restore half-way.
enum class RestoreStep { SafetyCopyWritten, Extracting, Checked, Replaced };

struct RestoreOptions
{
    QString safetyFolder; // where the copy of the current database goes (BackupDir + "Temp/")
    QDateTime now; // the time stamp of the safety copy (current time when invalid)
    std::function<void(RestoreStep)> stepReached;
};

struct RestoreResult
{
    RestoreStatus status = RestoreStatus::Failed;
    QString message; // for the user, Japanese
    QString detail;
    QString safetyCopy; // path of the safety copy, when one was written
    bool ok() const { return status == RestoreStatus::Done; }
};

// Replaces the database file by the database entry of the archive. Nothing is written before
// the archive has been read and found safe. Under the database's exclusive lock (refused
// while another copy holds it): the current database is archived into the safety folder and
// that archive checked; the entry is extracted into a temporary file beside the database,
// checked, and renamed over the database in one step. Whatever ends the restore, the
// database file is the old one or the new one. The caller closes its own connection first.
RestoreResult RestoreDatabaseFile(
    const QString &archivePath, const QString &databasePath, const RestoreOptions &options);

// Removes the files (no folders, no subfolders) of the given folders whose last change lies
// before cutoff; returns the paths removed.
QStringList RemoveFilesOlderThan(const QStringList &folders, const QDateTime &cutoff);
