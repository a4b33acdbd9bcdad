#pragma once
// Downloading Japan Post's zip-code archives: the address comes from the ini file (section
// "Network"), redirects are followed (never from https to http), a stalled transfer times out,
// and the processing dialog shows the bytes received with its abort button.

#include "common/http_download.h"
#include "postal/zip_table_refresh.h"

#include <QString>
#include <QUrl>

class IniFile;

struct ZipDownloadSettings
{
    QString baseUrl; // "ZipCodeBaseUrl": scheme and host of Japan Post's download site
    QString addressPath; // "PostZipCodePath"
    QString officePath; // "JigyosyoZipCodePath"
    int timeoutMs = 60000; // "ZipCodeTimeoutSec": a transfer that stalls this long fails
};

QString DefaultZipCodeBaseUrl();
ZipDownloadSettings ReadZipDownloadSettings(const IniFile &ini);
// The archive's address: the base address followed by the table's path.
QUrl ZipArchiveUrl(const ZipDownloadSettings &settings, ZipTableKind kind);

// AppDir + "Temp/ZipCode/": downloads get a folder of their own under Temp (the files of Temp
// itself are the test data).
QString ZipDownloadFolder();

using ZipDownloadResult = DownloadResult;

// Downloads url into file (written only when the whole transfer succeeded with status 200; a
// failed or aborted download leaves no file). Shows the processing dialog with its abort button
// and polls ProcessingAborted.
ZipDownloadResult DownloadZipArchive(const QUrl &url, const QString &file, int timeoutMs);
