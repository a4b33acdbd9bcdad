#pragma once
// The maintenance commands on the program's open database: backup, restore and compaction
// with the connection closed and reopened around them, removal of old backups, clearing the
// creator information and removing font rows without their style.

#include "data/compaction.h"
#include "data/database_settings.h"
#include "maintenance/database_archive.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class Dialogs;
class TAtenaDB;

// The memo a backup is named by when the dialog opens: the current time with the era.
QString DefaultBackupMemo(const QDateTime &now = QDateTime::currentDateTime());
// BackupDir + "Temp/", where the copies written before a restore go.
QString SafetyCopyFolder();

// Backs the database up into BackupDir + BackupArchiveName(memo) while the connection stays
// open; archivePath receives the path written.
ArchiveResult BackUpDatabase(TAtenaDB &atena, const QString &memo, QString *archivePath = nullptr);

// Restores from an archive: the connection is closed, the file replaced (see
// RestoreDatabaseFile) and the connection reopened in every case. A restored database of an
// older version is upgraded as at start-up.
RestoreResult RestoreDatabase(TAtenaDB &atena, const QString &archivePath, const RestoreOptions &options = {});

// Compaction with the connection closed and reopened; InUse while another copy has the file.
CompactResult CompactDatabase(TAtenaDB &atena, QString *error = nullptr);
// On a PostgreSQL server backup and restore are the server's tools: what the backup and
// restore commands tell the user instead, with the command lines for this database.
QString ServerBackupMessage(const DatabaseSettings &settings);
// The warning of a failed compaction in the backup dialog and the batch command.
QString CompactFailedMessage();

// The moment before which backups count as old: six calendar months before now.
QDateTime OldBackupCutoff(const QDateTime &now = QDateTime::currentDateTime());
// Removes the old files of BackupDir and BackupDir + "Temp/"; returns the paths removed.
QStringList RemoveOldBackups(const QDateTime &now = QDateTime::currentDateTime());

// ActionUserClearer: every style and sender block loses its creator and last use, so all of
// them count as shared. The style and sender-block datasets are reopened when they were open.
bool ClearCreatorInformation(TAtenaDB &atena, QString *error = nullptr);
// The command itself, from the main window or the designer: asks first (OK / Cancel), then
// clears; a failure is shown. Returns whether the creators were cleared.
bool RunUserClearer(TAtenaDB &atena, Dialogs &dialogs);
// ActionAnMachFontDelete: runs the statement file that removes the EnvFont rows whose style
// is gone; a missing or empty file is an error. rows receives the number of rows removed.
bool DeleteOrphanFontRows(TAtenaDB &atena, int *rows = nullptr, QString *error = nullptr);
