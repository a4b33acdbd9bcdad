/*
 * Compacts a closed SQLite file by writing a VACUUM INTO copy beside it, checking that copy with
 * integrity_check and renaming it over the original, or vacuums the program's tables on a
 * PostgreSQL server. The file path holds an exclusive flock from before the copy until after the
 * rename. Each SQLite step uses its own short-lived read-only connection from withConnection.
 */
#include "data/compaction.h"

#include "data/database.h"
#include "data/database_settings.h"

#include "common/shell.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Runs fn on a private connection to path; the connection is removed afterwards.
template <typename Fn> bool withConnection(const QString &path, const QString &options, Fn fn, QString *error)
{
    // A fresh UUID name keeps this connection apart from any other registered one, including a
    // caller's own connection to the same file.
    const QString name = QStringLiteral("compact-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        if (db.open()) {
            ok = fn(db);
            // A message the callback already wrote is kept; the driver's text fills in only when
            // none was set.
            if (!ok && error && error->isEmpty())
                *error = db.lastError().text();
            db.close();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    // This runs after the scoped QSqlDatabase handle is gone, because Qt expects no handle to a
    // connection to remain when the connection is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

CompactResult CompactDatabaseFile(const QString &databasePath, QString *error)
{
    if (!QFileInfo(databasePath).isFile()) {
        if (error)
            *error = QStringLiteral("no database file: %1").arg(databasePath);
        return CompactResult::Failed;
    }
    if (IsFileInUse(databasePath))
        return CompactResult::InUse;

    // Hold the lock exclusively while the file is replaced: a copy starting meanwhile waits.
    const QByteArray lockPath = QFile::encodeName(LockFilePath(databasePath));
    const int lockFd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // LOCK_NB makes a held lock fail at once instead of waiting, and this is reported as InUse; a
    // lock file that cannot be opened is reported the same way.
    if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        if (lockFd >= 0)
            ::close(lockFd);
        return CompactResult::InUse;
    }

    const QString tempPath = databasePath + QStringLiteral(".compact-tmp");
    QFile::remove(tempPath); // VACUUM INTO refuses an existing target
    CompactResult result = CompactResult::Failed;
    // The source is opened read-only, so the original file is never opened for writing.
    const bool copied = withConnection(
        databasePath, QStringLiteral("QSQLITE_OPEN_READONLY"),
        [&](QSqlDatabase &db) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.addBindValue(tempPath);
            if (!query.exec()) {
                if (error)
                    *error = query.lastError().text();
                return false;
            }
            return true;
        },
        error);
    // The copy is checked only when VACUUM INTO succeeded, and integrity_check must return the
    // single row ok.
    const bool verified = copied
        && withConnection(
            tempPath, QStringLiteral("QSQLITE_OPEN_READONLY"),
            [&](QSqlDatabase &db) {
                QSqlQuery query(db);
                if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()
                    && query.value(0).toString() == QStringLiteral("ok"))
                    return true;
                if (error)
                    *error = QStringLiteral("the compacted copy failed its check");
                return false;
            },
            error);
    if (verified) {
        // rename() replaces the original atomically; on failure the original stays untouched.
        if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(databasePath).constData()) == 0)
            result = CompactResult::Done;
        else if (error)
            *error = QStringLiteral("cannot replace %1").arg(databasePath);
    }
    // A failed copy, check or rename deletes the leftover copy; closing lockFd afterwards releases
    // the flock.
    if (result != CompactResult::Done)
        QFile::remove(tempPath);
    ::close(lockFd);
    return result;
}

CompactResult CompactServerDatabase(Database &db, QString *error)
{
    // Counts the sessions on this database that carry the program's application_name, leaving out
    // this session's own backend.
    QSqlQuery others = db.select(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = :A "
                                                "AND datname = current_database() AND pid <> pg_backend_pid()"),
        {{QStringLiteral("A"), ProgramApplicationName}});
    if (!others.next()) {
        if (error)
            *error = db.lastError();
        return CompactResult::Failed;
    }
    if (others.value(0).toInt() > 0)
        return CompactResult::InUse;
    // Only the listed tables that exist in the current schema are vacuumed; if none exist, the
    // result is Done with nothing run.
    QSqlQuery tables = db.select(QStringLiteral(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() AND table_name IN "
        "('envelopestyle', 'envfont', 'envsize', 'signature', 'constdef', 'printuserstyle', 'pastrecord', "
        "'postzipcode', 'jigyosyozipcode', 'usedfilelist') ORDER BY table_name"));
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    if (names.isEmpty())
        return CompactResult::Done;
    // The names come from the server's own catalogue, never from outside.
    QSqlQuery vacuum(db.connection());
    // The statement goes straight to the connection, bypassing Database's Access SQL translation,
    // and one command vacuums all the found tables.
    if (!vacuum.exec(QStringLiteral("VACUUM (ANALYZE) ") + names.join(QStringLiteral(", ")))) {
        if (error)
            *error = vacuum.lastError().text();
        return CompactResult::Failed;
    }
    return CompactResult::Done;
}
