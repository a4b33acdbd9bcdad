/*
 * Turns ini settings into each zip-code archive's download address and the folder that downloads
 * go to. The transfer itself is handed to the shared HTTP download, with a caption naming the
 * file. Paths left unset in the ini fall back to each table's built-in URL path.
 */
#include "postal/zip_download.h"

#include "common/app_paths.h"
#include "common/ini_file.h"

#include <QFileInfo>

namespace {

const QString NetworkSection = QStringLiteral("Network");

} // namespace

QString DefaultZipCodeBaseUrl()
{
    return QStringLiteral("https://www.post.japanpost.jp");
}

ZipDownloadSettings ReadZipDownloadSettings(const IniFile &ini)
{
    ZipDownloadSettings settings;
    settings.baseUrl = ini.readString(NetworkSection, QStringLiteral("ZipCodeBaseUrl"), DefaultZipCodeBaseUrl());
    const ZipTableSpec &address = ZipTableSpecOf(ZipTableKind::Address);
    const ZipTableSpec &office = ZipTableSpecOf(ZipTableKind::Office);
    settings.addressPath = ini.readString(NetworkSection, address.iniPathKey, address.urlPath);
    settings.officePath = ini.readString(NetworkSection, office.iniPathKey, office.urlPath);
    const int seconds = ini.readInteger(NetworkSection, QStringLiteral("ZipCodeTimeoutSec"), 60);
    // The timeout is clamped to 1 to 3600 seconds, so 0 or a negative value becomes 1 s and 7200
    // becomes one hour.
    settings.timeoutMs = qBound(1, seconds, 3600) * 1000;
    return settings;
}

QUrl ZipArchiveUrl(const ZipDownloadSettings &settings, ZipTableKind kind)
{
    QString base = settings.baseUrl.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    QString path = (kind == ZipTableKind::Address ? settings.addressPath : settings.officePath).trimmed();
    if (!path.startsWith(u'/'))
        path.prepend(u'/');
    return QUrl(base + path);
}

QString ZipDownloadFolder()
{
    return (AppDir.isEmpty() ? ProgramDir() : AppDir) + QStringLiteral("Temp/ZipCode/");
}

ZipDownloadResult DownloadZipArchive(const QUrl &url, const QString &file, int timeoutMs)
{
    return DownloadUrlToFile(
        url, file, timeoutMs, QStringLiteral("%1 をダウンロードしています").arg(QFileInfo(file).fileName()));
}
