/*
 * Runs the maintenance commands on the program's database through TAtenaDB, taking the PostgreSQL
 * server path or the local database file depending on the settings. Restore and compaction rewrite
 * the file, so they close the connection first and reconnect only when it had been open. After the
 * reconnect they refresh the style, signature, session and print datasets through reopenDatasets,
 * so that those rows match the new file. Backup, pruning and creator clearing leave the connection
 * as it is.
 */
#include "maintenance/database_maintenance.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/shell.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "maintenance/era_date.h"

#include <QDir>

namespace {

// Datasets whose rows come from the database file, refreshed after it was replaced.
void reopenDatasets(std::initializer_list<Dataset *> datasets)
{
    // Null entries are skipped, and only active datasets are closed and opened again; an inactive
    // dataset stays closed rather than being opened by the refresh.
    for (Dataset *dataset : datasets) {
        if (dataset && dataset->isActive()) {
            dataset->close();
            dataset->open();
        }
    }
}

} // namespace

QString DefaultBackupMemo(const QDateTime &now)
{
    return JapaneseEraDateTimeText(now);
}

QString SafetyCopyFolder()
{
    return BackupDir + QStringLiteral("Temp/");
}

ArchiveResult BackUpDatabase(TAtenaDB &atena, const QString &memo, QString *archivePath)
{
    // A server database has no file to archive, so the result carries only the command-line
    // instructions and its other fields keep their defaults.
    if (atena.databaseSettings().isPostgres()) {
        ArchiveResult server;
        server.message = ServerBackupMessage(atena.databaseSettings());
        return server;
    }
    const QString problem = MemoProblem(memo);
    if (!problem.isEmpty()) {
        ArchiveResult refused;
        refused.message = problem;
        return refused;
    }
    QDir().mkpath(BackupDir);
    const QString path = BackupDir + BackupArchiveName(memo);
    // The path is handed out before the write, so the caller has it even when WriteDatabaseArchive
    // fails.
    if (archivePath)
        *archivePath = path;
    return WriteDatabaseArchive(atena.DatabaseFilePath(), path);
}

RestoreResult RestoreDatabase(TAtenaDB &atena, const QString &archivePath, const RestoreOptions &options)
{
    if (atena.databaseSettings().isPostgres()) {
        RestoreResult server;
        server.message = ServerBackupMessage(atena.databaseSettings());
        return server;
    }
    // Works on a copy so that the caller's options stay untouched; an empty safety folder falls
    // back to BackupDir + "Temp/".
    RestoreOptions used = options;
    if (used.safetyFolder.isEmpty())
        used.safetyFolder = SafetyCopyFolder();
    const bool wasOpen = atena.IsConnected();
    atena.CloseConnection();
    const RestoreResult result = RestoreDatabaseFile(archivePath, atena.DatabaseFilePath(), used);
    // When the reconnect fails, the upgrade, the session row and the dataset refresh are all
    // skipped. After a failed restore the datasets are still reopened, since the connection was
    // closed either way.
    if (wasOpen && atena.Connect()) {
        if (result.ok()) {
            // An archive of an older version gets the upgrade that its start would have run.
            QString error;
            // The version row is rewritten only when the stored version differs and RunUpgrade
            // succeeds; a failed upgrade leaves the old version text in place.
            if (atena.ReadVersionRow() != ProgramVersionText() && atena.RunUpgrade(&error))
                atena.WriteVersionRow(ProgramVersionText(), ProgramFileWriteTime());
            atena.ReloadZipTables();
            // This run's session row is not in the restored file; a row of the same number may
            // be another session's, which the shutdown must not close.
            if (atena.PastRecordID > 0)
                atena.AppendSessionRow(CurrentIdentity(), QDateTime::currentDateTime());
        }
        reopenDatasets({atena.EnvelopeStyleQ, atena.SignatureQ, atena.PastRecordQ, atena.PrintUserStyleQ});
    }
    return result;
}

QString ServerBackupMessage(const DatabaseSettings &settings)
{
    // Each value shell-quoted, so that the lines can be pasted as they are.
    auto quote = [](const QString &value) -> QString {
        QString out = value;
        return u'\'' + out.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    };
    QString target;
    if (!settings.service.isEmpty())
        target += QStringLiteral(" -d ") + quote(QStringLiteral("service=") + settings.service);
    if (!settings.host.isEmpty())
        target += QStringLiteral(" -h ") + quote(settings.host);
    if (settings.port > 0)
        target += QStringLiteral(" -p ") + QString::number(settings.port);
    if (!settings.user.isEmpty())
        target += QStringLiteral(" -U ") + quote(settings.user);
    // pg_dump takes the database name as a bare argument, while pg_restore needs it after -d. For
    // example, host "db", port 5432 and name "atena" give "pg_dump -Fc -f atena.dump -h 'db' -p
    // 5432 'atena'" and "pg_restore --clean --if-exists -h 'db' -p 5432 -d 'atena' atena.dump".
    const QString name = settings.databaseName.isEmpty() ? QString() : u' ' + quote(settings.databaseName);
    const QString dbOption = settings.databaseName.isEmpty() ? QString() : QStringLiteral(" -d") + name;
    return QStringLiteral("データベースは PostgreSQL サーバーにあります。バックアップと復元はサーバーの"
                          "ツール（pg_dump / pg_restore）で行ってください。\r\n\r\n"
                          "バックアップ:\r\n  pg_dump -Fc -f atena.dump")
        + target + name + QStringLiteral("\r\n復元:\r\n  pg_restore --clean --if-exists") + target + dbOption
        + QStringLiteral(" atena.dump\r\n\r\nパスワードは ~/.pgpass から読まれます。");
}

CompactResult CompactDatabase(TAtenaDB &atena, QString *error)
{
    if (atena.databaseSettings().isPostgres())
        return CompactServerDatabase(atena.db(), error);
    const bool wasOpen = atena.IsConnected();
    atena.CloseConnection();
    const CompactResult result = CompactDatabaseFile(atena.DatabaseFilePath(), error);
    if (wasOpen) {
        atena.Connect();
        reopenDatasets({atena.EnvelopeStyleQ, atena.SignatureQ, atena.PastRecordQ, atena.PrintUserStyleQ});
    }
    return result;
}

QString CompactFailedMessage()
{
    return QStringLiteral("最適化に失敗しました!\r\n他のパソコンで使用中と考えられます");
}

QDateTime OldBackupCutoff(const QDateTime &now)
{
    // QDate::addMonths keeps the day where it can and otherwise clamps to the month's last day, so
    // 31 August gives the end of February.
    return now.addMonths(-6);
}

QStringList RemoveOldBackups(const QDateTime &now)
{
    return RemoveFilesOlderThan({BackupDir, SafetyCopyFolder()}, OldBackupCutoff(now));
}

bool ClearCreatorInformation(TAtenaDB &atena, QString *error)
{
    Database &db = atena.db();
    // Both updates run in one transaction, so either both tables lose their creator columns or
    // neither does.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    const SqlResult styles = db.exec(QStringLiteral("UPDATE EnvelopeStyle Set\r\nUserName = Null, \r\n"
                                                    "LastUserName = Null, \r\nLastUseDateTime = Null"));
    // The signature update runs only when the style update succeeded; otherwise blocks stays a
    // default SqlResult and is never consulted for the error.
    const SqlResult blocks = styles
        ? db.exec(QStringLiteral("UPDATE Signature Set\r\nUserName = Null, \r\nLastUseDateTime = Null"))
        : SqlResult();
    const bool ok = styles && blocks && db.commit();
    if (!ok) {
        if (error)
            *error = styles ? (blocks ? db.lastError() : blocks.error) : styles.error;
        db.rollback();
    }
    // The datasets are reopened even after a rollback, which reloads the unchanged rows.
    reopenDatasets({atena.EnvelopeStyleQ, atena.SignatureQ});
    return ok;
}

bool RunUserClearer(TAtenaDB &atena, Dialogs &dialogs)
{
    // Cancel is the default button, and any answer other than OK returns false with nothing
    // changed.
    if (dialogs.message(MsgKind::Confirmation, QStringLiteral("印刷書式と署名の作成者情報を削除します"),
            MsgButton::Ok | MsgButton::Cancel, MsgButton::Cancel)
        != MsgButton::Ok)
        return false;
    QString error;
    if (ClearCreatorInformation(atena, &error))
        return true;
    dialogs.error(error);
    return false;
}

bool DeleteOrphanFontRows(TAtenaDB &atena, int *rows, QString *error)
{
    // The text is trimmed, so a file holding only whitespace counts as empty and nothing is
    // executed.
    const QString statement = LoadSqlText(OrphanFontDeleteSqlFileName).trimmed();
    if (statement.isEmpty()) {
        if (error)
            *error = QStringLiteral("SQL ファイルを読めません: ") + SqlDir + OrphanFontDeleteSqlFileName;
        return false;
    }
    const SqlResult result = atena.db().exec(statement);
    if (rows)
        *rows = result.rowsAffected;
    if (!result && error)
        *error = result.error;
    if (result)
        reopenDatasets({atena.EnvFontQ});
    return result.ok;
}
