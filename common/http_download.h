#pragma once
// Blocking HTTP GETs on the user-interface thread: a page into memory, or a file into place.
// Redirects are followed (never from https to http) and a transfer that stalls times out.

#include <QByteArray>
#include <QString>
#include <QUrl>

struct DownloadResult
{
    enum class Status { Ok, HttpError, NetworkError, Aborted, FileError };
    Status status = Status::NetworkError;
    int httpStatus = 0;
    QString error;
    bool ok() const { return status == Status::Ok; }
};

// Downloads url into file (written only when the whole transfer succeeded with status 200; a
// failed or aborted download leaves no file). Shows the processing dialog with progressText
// and its abort button, and polls ProcessingAborted.
DownloadResult DownloadUrlToFile(const QUrl &url, const QString &file, int timeoutMs, const QString &progressText);

// Fetches url into body (left empty unless the answer was 200), without a dialog.
DownloadResult FetchUrl(const QUrl &url, QByteArray *body, int timeoutMs);
