#pragma once
// Where new versions of the program are published and what the download page says: the
// settings (ini section "Update"), the markers of the page, the archive's published SHA-256 and
// the comparison of version numbers.

#include <QString>
#include <QUrl>

class IniFile;

inline const QString UpdateSection = QStringLiteral("Update");

struct UpdateSettings
{
    QString pageUrl; // "DownloadPageUrl": the program's download page
    QString siteBaseUrl; // "SiteBaseUrl": the site's base address (default: the page's scheme and host)
    QString fileServerBaseUrl; // "FileServerBaseUrl": where the archives lie, ending in "/"
    int timeoutMs = 30000; // "TimeoutSec": a transfer that stalls this long fails
    // Without a download page the program does not look for new versions.
    bool configured() const { return !pageUrl.trimmed().isEmpty(); }
};

UpdateSettings ReadUpdateSettings(const IniFile &ini);

// The published version: the text between the version markers of the download page.
QString PublishedVersionOf(const QString &page);
// The link path of the download page's link to the second page.
QString DownloadLinkPathOf(const QString &page);
// The archive's SHA-256 that the download page publishes as "sha256:" and 64 hex digits, in
// lower case; empty when the page has none.
QString PublishedSha256Of(const QString &page);
// The second page's address: the site's base address + "/download/file/" + link path.
QUrl SecondPageUrl(const UpdateSettings &settings, const QString &linkPath);
// The archive's address in the second page: the file-server base followed by the text up to
// the next "\"><"; empty when the second page does not name one.
QString ArchiveAddressOf(const QString &secondPage, const QString &fileServerBaseUrl);
// The file-name part of an address (after its last "/").
QString ArchiveFileNameOf(const QString &archiveAddress);

// Compares two version texts by their numeric parts, left to right (5.10 is greater than 5.9;
// 5.2.1.010 than 5.2.1.009); missing parts count as 0 and parts that are not numbers compare as
// texts. Negative, 0 or positive.
int CompareVersions(const QString &a, const QString &b);
// An empty published text is never newer.
bool IsNewerVersion(const QString &published, const QString &own);

// Page bytes as text: a byte-order mark selects the encoding, otherwise UTF-8.
QString DecodePageText(const QByteArray &bytes);

struct PageFetch
{
    bool ok = false;
    QString text;
    QString error; // what the network said
};
PageFetch FetchPage(const QUrl &url, int timeoutMs);

// What the download page publishes, read in one go (the command-line check).
struct PublishedInfo
{
    enum class Status { Ok, Unreachable, PageFailed, NoVersion };
    Status status = Status::PageFailed;
    QString version;
    QString error;
};
// reachable is the internet reachability test that runs first.
PublishedInfo ReadPublishedVersion(const UpdateSettings &settings, bool reachable);
