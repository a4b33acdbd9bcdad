/*
 * Runs one GET through a local QNetworkAccessManager and a nested QEventLoop, streaming each
 * readyRead chunk into a QIODevice sink. DownloadUrlToFile hands transfer a QSaveFile, committing
 * it through CommitSaveFile only on success and cancelling it otherwise. FetchUrl hands it a
 * QBuffer over the caller's array. With a progress text, transfer opens the processing dialog,
 * advances it from downloadProgress and polls its abort flag every 50 ms.
 */
#include "common/http_download.h"

#include "common/processing.h"
#include "common/save_file.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

namespace {

bool isWebAddress(const QUrl &url)
{
    // Only http and https pass, so other schemes and relative URLs are refused before any request
    // is made.
    return url.isValid() && (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https"));
}

// One GET into sink; with a progress text the processing dialog shows and may abort it.
DownloadResult transfer(const QUrl &url, QIODevice &sink, int timeoutMs, const QString &progressText)
{
    DownloadResult result;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    // The timeout aborts the request when no bytes move for timeoutMs, not after a total duration.
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);

    const bool showing = !progressText.isEmpty();
    // Progress in per mille of the size the server announces; the dialog needs a maximum above 50.
    if (showing)
        ShowProcessing(progressText, 1000, true);
    bool writeFailed = false;
    bool aborted = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        // After a short write the reply is aborted and no later chunk is written; the write
        // failure then takes precedence over the network error the abort produces.
        if (!writeFailed && sink.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    if (showing) {
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [](qint64 received, qint64 total) {
            if (total > 0 && ProcessingShowing()) {
                // 300 of 1200 bytes gives 250; the dialog is stepped only by the gain over its
                // current position, never backwards.
                const int position = int(qBound(qint64(0), received * 1000 / total, qint64(1000)));
                if (position > ProcessingPosition())
                    StepProcessing(position - ProcessingPosition());
            }
        });
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The abort button only sets the flag: look at it while the transfer runs.
    QTimer abortWatch;
    QObject::connect(&abortWatch, &QTimer::timeout, &loop, [&] {
        // The flag is only read here; the dialog's abort button sets it.
        if (showing && ProcessingAborted && !reply->isFinished()) {
            aborted = true;
            reply->abort();
        }
    });
    abortWatch.start(50);
    // A reply already finished would never emit finished again, and exec would then wait forever.
    if (!reply->isFinished())
        loop.exec();
    abortWatch.stop();
    if (showing)
        CloseProcessing();

    // Data still buffered when finished fired never passed through readyRead, so it is written
    // here to complete the sink.
    if (!writeFailed && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        writeFailed = sink.write(rest) != rest.size();
    }
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Checked in order: abort, write failure, reply error (an HTTP error when the status is 400 or
    // above, such as 404), then any status other than 200, such as 204, which also counts as an
    // HTTP error.
    if (aborted) {
        result.status = DownloadResult::Status::Aborted;
        result.error = QStringLiteral("aborted");
    } else if (writeFailed) {
        result.status = DownloadResult::Status::FileError;
        result.error = sink.errorString();
    } else if (reply->error() != QNetworkReply::NoError) {
        result.status
            = result.httpStatus >= 400 ? DownloadResult::Status::HttpError : DownloadResult::Status::NetworkError;
        result.error = reply->errorString();
    } else if (result.httpStatus != 200) {
        result.status = DownloadResult::Status::HttpError;
        result.error = QStringLiteral("HTTP %1").arg(result.httpStatus);
    } else {
        result.status = DownloadResult::Status::Ok;
    }
    delete reply;
    return result;
}

} // namespace

DownloadResult DownloadUrlToFile(const QUrl &url, const QString &file, int timeoutMs, const QString &progressText)
{
    DownloadResult result;
    // A refused address keeps the default NetworkError status.
    if (!isWebAddress(url)) {
        result.error = QStringLiteral("not a web address: %1").arg(url.toString());
        return result;
    }
    // Creates missing parent folders; if that fails, the failure surfaces as the open error below.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly)) {
        result.status = DownloadResult::Status::FileError;
        result.error = QStringLiteral("%1: %2").arg(file, target.errorString());
        return result;
    }
    result = transfer(url, target, timeoutMs, progressText);
    if (result.status == DownloadResult::Status::FileError)
        result.error = QStringLiteral("%1: %2").arg(file, result.error);
    if (!result.ok()) {
        // Discards the partial data, leaving any existing file at that path unchanged.
        target.cancelWriting();
        return result;
    }
    if (const SaveResult saved = CommitSaveFile(target); !saved) {
        result.status = DownloadResult::Status::FileError;
        result.error = saved.message;
    }
    return result;
}

DownloadResult FetchUrl(const QUrl &url, QByteArray *body, int timeoutMs)
{
    body->clear();
    DownloadResult result;
    if (!isWebAddress(url)) {
        result.error = QStringLiteral("not a web address: %1").arg(url.toString());
        return result;
    }
    QBuffer buffer(body);
    buffer.open(QIODevice::WriteOnly);
    result = transfer(url, buffer, timeoutMs, QString());
    buffer.close();
    // The body is cleared again, so partial data from a failed answer never reaches the caller.
    if (!result.ok())
        body->clear();
    return result;
}
