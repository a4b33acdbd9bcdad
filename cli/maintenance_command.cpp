/*
 * Runs the backup, restore and compact commands over one program folder's database file. Each
 * command parses its own options through ParseCommandLine and refuses stray positional arguments.
 * It then calls setFolders, which may export --db as LUMETTA_APPDIR before SetDataFolders sets the
 * folder globals. databasePath and BackupDir are read only after that, so setFolders must come
 * first. The work itself is done by WriteDatabaseArchive, RestoreDatabaseFile and
 * CompactDatabaseFile, and their outcomes map onto the shared exit statuses below, with errors on
 * stderr and results on stdout.
 */
#include "cli/maintenance_command.h"

#include "cli/command_line.h"
#include "common/app_paths.h"
#include "data/compaction.h"
#include "datamodule/atena_db.h"
#include "maintenance/database_archive.h"
#include "maintenance/database_maintenance.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// Exit statuses shared by the three commands.
constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
// Only restore and compact return ExitInUse; backup never does, since other copies of the program
// may go on working while it copies.
constexpr int ExitInUse = 3;

// Appended to each command's usage text, so both --help and a usage error describe these codes.
const QString StatusHelp
    = QStringLiteral("Exit status: 0 done, 1 failed or refused (nothing changed), 2 wrong arguments,\n"
                     "3 the database is in use by another copy of the program.\n");

// Replaces only CRLF pairs with a space, so a message from the maintenance code prints on one
// stderr line, e.g. "A\r\nB" becomes "A B"; a lone "\n" is kept.
QString oneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// Sets the program's folders from --db (else LUMETTA_APPDIR or the folder of lumetta-cli).
bool setFolders(const QString &appDir, const QString &command, QTextStream &err)
{
    // An empty --db leaves LUMETTA_APPDIR untouched, so SetDataFolders falls back on the
    // environment or the folder of lumetta-cli.
    if (!appDir.isEmpty()) {
        if (!QFileInfo(appDir).isDir()) {
            err << command << ": --db " << appDir << " はフォルダーではありません" << Qt::endl;
            return false;
        }
        // Exported as an absolute path, resolved against the current directory now, so the folders
        // SetDataFolders derives from it do not depend on a later working directory.
        qputenv("LUMETTA_APPDIR", QDir(appDir).absolutePath().toLocal8Bit());
    }
    SetDataFolders();
    return true;
}

QString databasePath()
{
    // Built from DataBaseDir on each call, so it is only meaningful after setFolders has run.
    return DataBaseDir + TAtenaDB::DatabaseFileName();
}

} // namespace

int RunBackupCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage
        = QStringLiteral(
              "usage: lumetta-cli backup [--db APPDIR] [--memo TEXT]\n"
              "Writes a consistent copy of APPDIR/DataBase/AtenaData.db into "
              "APPDIR/DataBase/DBBackUp/AtenaDB_<memo>.Zip\n"
              "(an archive of that name is replaced). Other copies of the program may go on working.\n"
              "  --db APPDIR   the program folder (default: LUMETTA_APPDIR, else the folder of lumetta-cli)\n"
              "  --memo TEXT   names the archive (default: the current date and time with the Japanese era)\n"
              "Prints the archive written.\n")
        + StatusHelp;
    QCommandLineParser parser;
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    const QCommandLineOption memoOption(QStringLiteral("memo"), QString(), QStringLiteral("TEXT"));
    // Stays 2 unless ParseCommandLine sets another status when it stops, such as after printing
    // the help.
    int status = ExitUsage;
    if (!ParseCommandLine(parser, QStringLiteral("backup"), args, {dbOption, memoOption}, usage, out, err, &status))
        return status;
    if (!parser.positionalArguments().isEmpty()) {
        err << usage;
        return ExitUsage;
    }
    if (!setFolders(parser.value(dbOption), QStringLiteral("backup"), err))
        return ExitUsage;
    // The memo is checked whether given or defaulted, because BackupArchiveName turns it into part
    // of the archive's file name.
    const QString memo = parser.isSet(memoOption) ? parser.value(memoOption) : DefaultBackupMemo();
    const QString problem = MemoProblem(memo);
    if (!problem.isEmpty()) {
        err << "backup: " << problem << Qt::endl;
        return ExitUsage;
    }
    // A missing database is a failure (1), not a usage error, since the arguments themselves were
    // usable.
    if (!QFileInfo(databasePath()).isFile()) {
        err << "backup: データベースがありません: " << databasePath() << Qt::endl;
        return ExitFailed;
    }
    // The backup folder is created first because the archive is written straight into it.
    QDir().mkpath(BackupDir);
    const QString archive = BackupDir + BackupArchiveName(memo);
    const ArchiveResult result = WriteDatabaseArchive(databasePath(), archive);
    // ArchiveResult tests as a bool; its message serves both as the error and as the success line
    // heading the archive path.
    if (!result) {
        err << "backup: " << oneLine(result.message) << " (" << result.detail << ")" << Qt::endl;
        return ExitFailed;
    }
    out << result.message << ": " << archive << Qt::endl;
    return ExitDone;
}

int RunRestoreCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage
        = QStringLiteral(
              "usage: lumetta-cli restore ARCHIVE [--db APPDIR]\n"
              "Replaces APPDIR/DataBase/AtenaData.db by the database in ARCHIVE (a backup .zip). The archive\n"
              "is checked first; entries that name another folder or a link are refused. The current\n"
              "database is saved to APPDIR/DataBase/DBBackUp/Temp/AtenaDB_<time>リストア前.ZIP before it is replaced.\n"
              "Refused while another copy of the program uses the database.\n"
              "  --db APPDIR   the program folder (default: LUMETTA_APPDIR, else the folder of lumetta-cli)\n")
        + StatusHelp;
    QCommandLineParser parser;
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    int status = ExitUsage;
    if (!ParseCommandLine(parser, QStringLiteral("restore"), args, {dbOption}, usage, out, err, &status))
        return status;
    if (parser.positionalArguments().size() != 1) {
        err << usage;
        return ExitUsage;
    }
    // Resolved against the current directory and checked before any folder is set, so a missing
    // archive is reported as a usage error (2).
    const QString archive = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    if (!QFileInfo(archive).isFile()) {
        err << "restore: 書庫ファイルがありません: " << archive << Qt::endl;
        return ExitUsage;
    }
    if (!setFolders(parser.value(dbOption), QStringLiteral("restore"), err))
        return ExitUsage;
    // Creating DataBaseDir lets a restore fill a program folder that has no database yet.
    QDir().mkpath(DataBaseDir);
    RestoreOptions options;
    // The current database is saved in this folder before being replaced; result.safetyCopy names
    // the copy and is printed only when it is not empty.
    options.safetyFolder = SafetyCopyFolder();
    const RestoreResult result = RestoreDatabaseFile(archive, databasePath(), options);
    if (!result.ok()) {
        err << "restore: " << oneLine(result.message);
        if (!result.detail.isEmpty())
            err << " (" << result.detail << ")";
        err << Qt::endl;
        // Only RestoreStatus::InUse becomes 3; every other refusal or failure is 1.
        return result.status == RestoreStatus::InUse ? ExitInUse : ExitFailed;
    }
    out << result.message << ": " << databasePath() << '\n';
    if (!result.safetyCopy.isEmpty())
        out << "リストア前のデータベース: " << result.safetyCopy << '\n';
    // These lines end with '\n' rather than Qt::endl, so one flush writes them all.
    out.flush();
    return ExitDone;
}

int RunCompactCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage
        = QStringLiteral(
              "usage: lumetta-cli compact [--db APPDIR]\n"
              "Compacts APPDIR/DataBase/AtenaData.db: a compact copy is checked and then put in its place.\n"
              "Refused while another copy of the program uses the database.\n"
              "  --db APPDIR   the program folder (default: LUMETTA_APPDIR, else the folder of lumetta-cli)\n")
        + StatusHelp;
    QCommandLineParser parser;
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    int status = ExitUsage;
    if (!ParseCommandLine(parser, QStringLiteral("compact"), args, {dbOption}, usage, out, err, &status))
        return status;
    if (!parser.positionalArguments().isEmpty()) {
        err << usage;
        return ExitUsage;
    }
    if (!setFolders(parser.value(dbOption), QStringLiteral("compact"), err))
        return ExitUsage;
    // Size taken before compacting so the report shows old and new sizes, e.g. "(1048576 → 524288
    // バイト)".
    const qint64 before = QFileInfo(databasePath()).size();
    QString error;
    // Failed breaks out to the shared message after the switch, which appends the error text
    // CompactDatabaseFile set.
    switch (CompactDatabaseFile(databasePath(), &error)) {
    case CompactResult::Done:
        out << "データベースを最適化しました: " << databasePath() << " (" << before << " → "
            << QFileInfo(databasePath()).size() << " バイト)" << Qt::endl;
        return ExitDone;
    case CompactResult::InUse:
        // The in-use text comes from CompactFailedMessage, flattened onto one line.
        err << "compact: " << oneLine(CompactFailedMessage()) << Qt::endl;
        return ExitInUse;
    case CompactResult::Failed:
        break;
    }
    err << "compact: 最適化に失敗しました。データベースは変更していません。 (" << error << ")" << Qt::endl;
    return ExitFailed;
}
