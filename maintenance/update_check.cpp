/*
 * Reads the update settings, fetches the download page and picks out of its HTML, by fixed text
 * markers, the published version, the link to the second page, the SHA-256 and the archive
 * address. CompareVersions and IsNewerVersion decide whether the published version is newer than
 * the running one. ReadPublishedVersion chains the settings, the fetch and the version extraction
 * and reports where it stopped.
 */
#include "maintenance/update_check.h"

#include "common/http_download.h"
#include "common/ini_file.h"
#include "common/text_functions.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace {

const QString VersionStart = QStringLiteral("MivaneLumetta<span class=\"version\">");
const QString VersionEnd = QStringLiteral("</span>");
const QString LinkStart = QStringLiteral("<a href=\"/download/file/");
const QString LinkEnd = QStringLiteral("\"");
const QString ArchiveEnd = QStringLiteral("\"><");
const QString DigestMarker = QStringLiteral("sha256:");
constexpr int DigestLength = 64;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isNumber(const QString &part)
{
    if (part.isEmpty())
        return false;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int compareNumbers(QString a, QString b)
{
    // Digit texts of any length: without leading zeros the longer one is the greater.
    while (a.size() > 1 && a.startsWith(u'0'))
        a.remove(0, 1);
    while (b.size() > 1 && b.startsWith(u'0'))
        b.remove(0, 1);
    // For example, "007" and "10" become "7" and "10", and the shorter is the smaller. Equal
    // lengths compare character by character, which for digits is numeric order; the sign returned
    // may exceed 1 in size.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

UpdateSettings ReadUpdateSettings(const IniFile &ini)
{
    UpdateSettings settings;
    settings.pageUrl = ini.readString(UpdateSection, QStringLiteral("DownloadPageUrl")).trimmed();
    settings.siteBaseUrl = ini.readString(UpdateSection, QStringLiteral("SiteBaseUrl")).trimmed();
    settings.fileServerBaseUrl = ini.readString(UpdateSection, QStringLiteral("FileServerBaseUrl")).trimmed();
    // The timeout is read in seconds, clamped to 1–3600 and turned into milliseconds: 0 gives 1000
    // ms, the default 30 gives 30000 ms, and 5000 gives 3600000 ms.
    settings.timeoutMs = qBound(1, ini.readInteger(UpdateSection, QStringLiteral("TimeoutSec"), 30), 3600) * 1000;
    return settings;
}

QString PublishedVersionOf(const QString &page)
{
    return TextBetween(page, VersionStart, VersionEnd, 1).trimmed();
}

QString DownloadLinkPathOf(const QString &page)
{
    return TextBetween(page, LinkStart, LinkEnd, 1);
}

QString PublishedSha256Of(const QString &page)
{
    // The marker is matched in any letter case and must be followed by exactly 64 hex digits. A
    // shorter or longer run is skipped and the search resumes after that marker, so a later
    // well-formed digest is still found.
    qsizetype at = page.indexOf(DigestMarker, 0, Qt::CaseInsensitive);
    while (at >= 0) {
        const qsizetype start = at + DigestMarker.size();
        qsizetype end = start;
        while (end < page.size() && isHexDigit(page.at(end)))
            ++end;
        if (end - start == DigestLength)
            return page.mid(start, DigestLength).toLower();
        at = page.indexOf(DigestMarker, start, Qt::CaseInsensitive);
    }
    return QString();
}

QUrl SecondPageUrl(const UpdateSettings &settings, const QString &linkPath)
{
    QString base = settings.siteBaseUrl;
    if (base.isEmpty()) {
        const QUrl page(settings.pageUrl);
        // Without a configured site base, the scheme and authority of the page address are used,
        // with path, query and fragment dropped.
        base = page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    }
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + QStringLiteral("/download/file/") + linkPath);
}

QString ArchiveAddressOf(const QString &secondPage, const QString &fileServerBaseUrl)
{
    if (fileServerBaseUrl.isEmpty())
        return QString();
    const QString rest = TextBetween(secondPage, fileServerBaseUrl, ArchiveEnd, 1);
    // The file server base is searched for as plain text and put back in front of what follows it
    // up to "\"><"; an empty base or no match gives an empty address.
    return rest.isEmpty() ? QString() : fileServerBaseUrl + rest;
}

QString ArchiveFileNameOf(const QString &archiveAddress)
{
    // Without a slash, lastIndexOf gives -1 and the whole address becomes the name.
    return archiveAddress.mid(archiveAddress.lastIndexOf(u'/') + 1);
}

int CompareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.trimmed().split(u'.');
    const QStringList right = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // Missing or empty parts count as "0", so "1.2" equals "1.2.0" and "1..3" equals "1.0.3".
        const QString x = i < left.size() && !left.at(i).isEmpty() ? left.at(i) : QStringLiteral("0");
        const QString y = i < right.size() && !right.at(i).isEmpty() ? right.at(i) : QStringLiteral("0");
        // Numeric parts compare by value, so "1.10" is newer than "1.9". Any non-digit part falls
        // back to QString::compare, so "2a" sorts after "2".
        const int order = isNumber(x) && isNumber(y) ? compareNumbers(x, y) : x.compare(y);
        if (order != 0)
            return order < 0 ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const QString &published, const QString &own)
{
    return !published.trimmed().isEmpty() && CompareVersions(published, own) > 0;
}

QString DecodePageText(const QByteArray &bytes)
{
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    // The encoding is whatever encodingForData recognizes at the start of the bytes, such as a
    // byte-order mark; otherwise the page is read as UTF-8.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

PageFetch FetchPage(const QUrl &url, int timeoutMs)
{
    PageFetch fetch;
    QByteArray body;
    const DownloadResult result = FetchUrl(url, &body, timeoutMs);
    fetch.ok = result.ok();
    fetch.error = result.error;
    if (fetch.ok)
        fetch.text = DecodePageText(body);
    return fetch;
}

PublishedInfo ReadPublishedVersion(const UpdateSettings &settings, bool reachable)
{
    PublishedInfo info;
    if (!reachable) {
        info.status = PublishedInfo::Status::Unreachable;
        return info;
    }
    const PageFetch page = FetchPage(QUrl(settings.pageUrl), settings.timeoutMs);
    if (!page.ok) {
        info.status = PublishedInfo::Status::PageFailed;
        info.error = page.error;
        return info;
    }
    info.version = PublishedVersionOf(page.text);
    info.status = info.version.isEmpty() ? PublishedInfo::Status::NoVersion : PublishedInfo::Status::Ok;
    return info;
}
