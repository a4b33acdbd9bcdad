#include "postal/zip_download.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/processing.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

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
    ZipDownloadResult result;
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))) {
        result.error = QStringLiteral("not a web address: %1").arg(url.toString());
        return result;
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile target(file);
    if (!target.open(QIODevice::WriteOnly)) {
        result.status = ZipDownloadResult::Status::FileError;
        result.error = QStringLiteral("%1: %2").arg(file, target.errorString());
        return result;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply *reply = manager.get(request);

    // Progress in per mille of the size the server announces; the dialog needs a maximum above 50.
    ShowProcessing(QStringLiteral("%1 をダウンロードしています").arg(QFileInfo(file).fileName()), 1000, true);
    bool writeFailed = false;
    bool aborted = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        const QByteArray chunk = reply->readAll();
        if (!writeFailed && target.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [](qint64 received, qint64 total) {
        if (total > 0 && ProcessingShowing()) {
            const int position = int(qBound(qint64(0), received * 1000 / total, qint64(1000)));
            if (position > ProcessingPosition())
                StepProcessing(position - ProcessingPosition());
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The abort button only sets the flag: look at it while the transfer runs.
    QTimer abortWatch;
    QObject::connect(&abortWatch, &QTimer::timeout, &loop, [&] {
        if (ProcessingAborted && !reply->isFinished()) {
            aborted = true;
            reply->abort();
        }
    });
    abortWatch.start(50);
    if (!reply->isFinished())
        loop.exec();
    abortWatch.stop();
    CloseProcessing();

    if (!writeFailed && reply->bytesAvailable() > 0) {
        const QByteArray rest = reply->readAll();
        writeFailed = target.write(rest) != rest.size();
    }
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (aborted) {
        result.status = ZipDownloadResult::Status::Aborted;
        result.error = QStringLiteral("aborted");
    } else if (writeFailed) {
        result.status = ZipDownloadResult::Status::FileError;
        result.error = QStringLiteral("%1: %2").arg(file, target.errorString());
    } else if (reply->error() != QNetworkReply::NoError) {
        result.status
            = result.httpStatus >= 400 ? ZipDownloadResult::Status::HttpError : ZipDownloadResult::Status::NetworkError;
        result.error = reply->errorString();
    } else if (result.httpStatus != 200) {
        result.status = ZipDownloadResult::Status::HttpError;
        result.error = QStringLiteral("HTTP %1").arg(result.httpStatus);
    } else if (!target.commit()) {
        result.status = ZipDownloadResult::Status::FileError;
        result.error = QStringLiteral("%1: %2").arg(file, target.errorString());
    } else {
        result.status = ZipDownloadResult::Status::Ok;
    }
    if (!result.ok())
        target.cancelWriting();
    return result;
}
