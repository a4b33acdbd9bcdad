/*
 * Runs the update-check command: parses the one --page option, takes the download page from it or
 * from the user's ini file, tests that the internet can be reached, then reads the published
 * version and compares it with the program's own. Each failure prints a line starting with
 * "update-check: " and returns 2; exit 10 means a newer version is published, 0 otherwise.
 */
#include "cli/update_command.h"

#include "cli/command_line.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/shell.h"
#include "maintenance/update_check.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

const QString Usage
    = QStringLiteral("usage: lumetta-cli update-check [--page URL]\n"
                     "Prints the program's own version and the version published on its download page.\n"
                     "  --page URL   the download page (default: DownloadPageUrl of section Update in the user's\n"
                     "               Lumetta.Ini); the internet reachability test then asks that page's host\n"
                     "Exit status: 0 up to date (or an older version is published), 10 a newer version is\n"
                     "published, 2 the check could not be made.\n");

// The reachability test of a given page asks its host.
QUrl hostOf(const QUrl &page)
{
    return page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .resolved(QUrl(QStringLiteral("/")));
}

} // namespace

int RunUpdateCheckCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption pageOption(QStringLiteral("page"), QString(), QStringLiteral("URL"));
    if (int status = 0;
        !ParseCommandLine(parser, QStringLiteral("update-check"), args, {pageOption}, Usage, out, err, &status))
        return status;
    // The command takes no positional arguments; any stray word prints the usage and fails with 2.
    if (!parser.positionalArguments().isEmpty()) {
        err << Usage;
        return 2;
    }

    // The ini file is only read: a check leaves the program folder as it was.
    UpdateSettings settings = ReadUpdateSettings(IniFile(UserFolder() + QStringLiteral("/Lumetta.Ini")));
    bool reachable = false;
    // A --page value replaces the configured URL, so ReadPublishedVersion reads that page; an
    // invalid URL is never probed and leaves reachable false.
    if (parser.isSet(pageOption)) {
        settings.pageUrl = parser.value(pageOption).trimmed();
        const QUrl page(settings.pageUrl);
        reachable = page.isValid() && IsInternetReachable(hostOf(page), settings.timeoutMs);
    } else if (!settings.configured()) {
        err << "update-check: no download page is configured (ini section Update, key DownloadPageUrl); "
               "give one with --page"
            << Qt::endl;
        return 2;
    } else {
        // Only the timeout is passed here, while the --page branch names the host to ask.
        reachable = IsInternetReachable(settings.timeoutMs);
    }

    const QString own = ProgramVersionText();
    // The own version is printed before the check, so it appears even when the check fails.
    out << "own: " << own << Qt::endl;
    const PublishedInfo info = ReadPublishedVersion(settings, reachable);
    switch (info.status) {
    case PublishedInfo::Status::Unreachable:
        err << "update-check: the internet cannot be reached" << Qt::endl;
        return 2;
    case PublishedInfo::Status::PageFailed:
        err << "update-check: cannot read " << settings.pageUrl << ": " << info.error << Qt::endl;
        return 2;
    case PublishedInfo::Status::NoVersion:
        err << "update-check: the page " << settings.pageUrl << " names no version" << Qt::endl;
        return 2;
    case PublishedInfo::Status::Ok:
        break;
    }
    out << "published: " << info.version << Qt::endl;
    // Exit 10 only when the published version is newer than the own one; an equal or older one
    // gives 0.
    return IsNewerVersion(info.version, own) ? 10 : 0;
}
