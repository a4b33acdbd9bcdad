/*
 * Runs zip-update: builds a list of jobs, one per table refill, from --from files, from --url
 * downloads, or else from the archives shipped with the program, then runs each job against the
 * started database. Files given with --from are checked before the data module starts, so a bad
 * argument leaves the program folder untouched. Every job is tried even after one fails; each
 * success prints a line on standard output, each failure a line on the error stream with the rows
 * the table still holds, and the exit status is 1 when any job failed.
 */
#include "cli/zip_update_command.h"

#include "cli/command_line.h"
#include "cli/start_up.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "datamodule/atena_db.h"
#include "postal/zip_download.h"
#include "postal/zip_table_refresh.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

const QString Usage
    = QStringLiteral("usage: lumetta-cli zip-update [--db APPDIR] [--from FILE ...] [--url BASE]\n"
                     "Refills the zip-code tables PostZipCode and JigyosyoZipCode of APPDIR/DataBase/AtenaData.db\n"
                     "(a missing database is created). Each table is refilled in one transaction; its previous rows\n"
                     "are kept in savePostZipCode / saveJigyosyoZipCode, and a failed refresh leaves it as it was.\n"
                     "  --db APPDIR   the program folder (default: LUMETTA_APPDIR, else the folder of lumetta-cli)\n"
                     "  --from FILE   KEN_ALL_ROME.zip, jigyosyo.zip or the CSV file inside; repeat for both tables\n"
                     "  --url BASE    downloads both archives from BASE followed by the paths of the ini file\n"
                     "                (section Network: PostZipCodePath, JigyosyoZipCodePath)\n"
                     "Without --from and --url both tables are refilled from the archives shipped with the program.\n"
                     "Prints one line per table: the table, the rows written and the source.\n"
                     "Exit status: 0 every table was refilled, 1 some table was not, 2 the run could not start.\n");

// One refill of one table; jobs run in the order they were appended.
struct Job
{
    ZipTableKind kind;
    QString path; // archive or CSV file
    QUrl url; // downloaded into path first when valid
};

} // namespace

int RunZipUpdateCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    const QCommandLineOption fromOption(QStringLiteral("from"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption urlOption(QStringLiteral("url"), QString(), QStringLiteral("BASE"));
    if (int status = 0; !ParseCommandLine(
            parser, QStringLiteral("zip-update"), args, {dbOption, fromOption, urlOption}, Usage, out, err, &status))
        return status;
    if (!parser.positionalArguments().isEmpty()) {
        err << Usage;
        return 2;
    }

    // What to read, checked before the database is touched.
    QList<Job> jobs;
    // --from may repeat; each file must exist and be recognised as one of the two tables, or the
    // run stops with status 2. Giving the same table twice queues it twice, and the later file's
    // refill runs last.
    for (const QString &file : parser.values(fromOption)) {
        if (!QFileInfo(file).isFile()) {
            err << "zip-update: cannot read " << file << Qt::endl;
            return 2;
        }
        const std::optional<ZipTableKind> kind = ZipTableKindOfFile(file);
        if (!kind) {
            err << "zip-update: " << file << " is neither KEN_ALL_ROME nor jigyosyo (zip or CSV)" << Qt::endl;
            return 2;
        }
        jobs.append({*kind, QFileInfo(file).absoluteFilePath(), QUrl()});
    }

    TAtenaDB atena;
    if (!StartDataModule(atena, parser.value(dbOption), QStringLiteral("zip-update"), err))
        return 2;

    // --url adds a job for every table after any --from jobs, each downloaded into
    // ZipDownloadFolder under its archive name; the base from the command line replaces the ini
    // one while the paths still come from the ini file.
    if (parser.isSet(urlOption)) {
        ZipDownloadSettings settings = ReadZipDownloadSettings(IniFile(IniFilePath()));
        settings.baseUrl = parser.value(urlOption);
        for (const ZipTableKind kind : AllZipTableKinds)
            jobs.append({kind, ZipDownloadFolder() + ZipTableSpecOf(kind).archiveName, ZipArchiveUrl(settings, kind)});
    }
    // The shipped archives serve only when neither --from nor --url queued anything; a missing one
    // stops the run with status 2, naming the folders searched.
    if (jobs.isEmpty()) {
        for (const ZipTableKind kind : AllZipTableKinds) {
            const QString shipped = ShippedZipArchivePath(kind);
            if (shipped.isEmpty()) {
                err << "zip-update: " << ZipTableSpecOf(kind).archiveName << " was not shipped; looked in "
                    << ShippedZipArchiveFolders().join(QStringLiteral(", ")) << Qt::endl;
                return 2;
            }
            jobs.append({kind, shipped, QUrl()});
        }
    }

    // The timeout comes from the ini file even in the --url run, whose settings copy above differs
    // only in baseUrl.
    const int timeoutMs = ReadZipDownloadSettings(IniFile(IniFilePath())).timeoutMs;
    bool anyFailed = false;
    for (const Job &job : jobs) {
        const ZipTableSpec &spec = ZipTableSpecOf(job.kind);
        const QString source = job.url.isValid() ? job.url.toString() : job.path;
        ZipRefreshResult result;
        if (job.url.isValid()) {
            // The archive file exists only for this job: any earlier file is removed first and the
            // downloaded one after the refresh, whether it worked or not.
            QFile::remove(job.path);
            const ZipDownloadResult downloaded = DownloadZipArchive(job.url, job.path, timeoutMs);
            // The download's error is kept for the report; a refresh, made only after a good
            // download, replaces the whole result.
            result.error = downloaded.error;
            if (downloaded.ok())
                result = RefreshZipTableFromFile(atena.db(), job.kind, job.path);
            QFile::remove(job.path);
        } else {
            result = RefreshZipTableFromFile(atena.db(), job.kind, job.path);
        }
        if (result) {
            out << spec.table << ": " << result.count << " rows from " << source << '\n';
        } else {
            anyFailed = true;
            // The failure line counts the rows the table holds after the failed attempt.
            err << "zip-update: " << spec.table << " not refilled (kept " << CountZipTableRows(atena.db(), job.kind)
                << " rows): " << result.error << Qt::endl;
        }
    }
    out.flush();
    return anyFailed ? 1 : 0;
}
