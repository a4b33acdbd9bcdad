/*
 * Checks for a newer published version of the program and carries out the download, install and
 * restart. The constructor reads the update settings from the ini file and takes the running
 * program's version, file and folders. StartUpCheck fetches the configured page and returns the
 * published version. DownloadNewVer fetches the same page, follows its download link to a second
 * page for the archive address, and compares versions. It then offers to update, to only download,
 * or to download anyway. Reachability, restart and the install progress go through replaceable
 * function members.
 */
#include "app/program_update_flow.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/http_download.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

namespace {

const QString OfflineText
    = QStringLiteral("インターネットに接続できないので、公開バージョンの確認が出来ませんでした。");
const QString CheckFailedText = QStringLiteral("公開バージョンの確認が出来ませんでした。");
const QString DownloadFailedText = QStringLiteral("ダウンロードに失敗しました。");
const QString NotConfiguredText = QStringLiteral(
    "更新の確認先が設定されていないため、公開バージョンの確認が出来ません。\r\n"
    "設定ファイル（Lumetta.Ini）の [Update] に公開ページのアドレス（DownloadPageUrl）を書いてください。");

const QString UpdateButton = QStringLiteral("Download＋更新");
const QString CancelButton = QStringLiteral("中止");
const QString DownloadOnlyButton = QStringLiteral("Download only");
const QString CloseButton = QStringLiteral("閉じる");
const QString DownloadButton = QStringLiteral("Download");

} // namespace

ProgramUpdateFlow::ProgramUpdateFlow()
    : settings(ReadUpdateSettings(IniFile(IniFilePath())))
    , ownVersion(ProgramVersionText())
    , programFile(QCoreApplication::applicationFilePath())
    , unpackFolder(UserFilePath(QStringLiteral("Temp/")))
    , downloadsFolder(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
    , reachable([] { return IsInternetReachable(); })
{
}

QString ProgramUpdateFlow::StartUpCheck()
{
    // Without a configured page the start-up check stays silent and reports no version.
    if (!settings.configured())
        return QString();
    if (!reachable()) {
        AppDialogs().message(MsgKind::Information, OfflineText, MsgButton::Ok);
        return QString();
    }
    // A page that cannot be fetched is reported to the user, and the result is empty, which counts
    // as no newer version.
    const PageFetch page = FetchPage(QUrl(settings.pageUrl), settings.timeoutMs);
    if (!page.ok) {
        AppDialogs().message(MsgKind::Information, CheckFailedText, MsgButton::Ok);
        return QString();
    }
    return PublishedVersionOf(page.text);
}

void ProgramUpdateFlow::DownloadNewVer()
{
    Dialogs &dialogs = AppDialogs();
    if (!settings.configured()) {
        dialogs.message(MsgKind::Information, NotConfiguredText, MsgButton::Ok);
        return;
    }
    if (!reachable()) {
        dialogs.message(MsgKind::Information, OfflineText, MsgButton::Ok);
        return;
    }
    const PageFetch page = FetchPage(QUrl(settings.pageUrl), settings.timeoutMs);
    // A fetch failure and a page without a version are treated alike: both end with
    // CheckFailedText.
    const QString published = page.ok ? PublishedVersionOf(page.text) : QString();
    if (published.isEmpty()) {
        dialogs.message(MsgKind::Information, CheckFailedText, MsgButton::Ok);
        return;
    }
    // The first page gives the version, the download link path and the SHA-256 digest; the archive
    // address is read from the second page that this link leads to.
    const PageFetch second = FetchPage(SecondPageUrl(settings, DownloadLinkPathOf(page.text)), settings.timeoutMs);
    if (!second.ok) {
        dialogs.message(MsgKind::Warning, DownloadFailedText, MsgButton::Close);
        return;
    }
    const QString archiveAddress = ArchiveAddressOf(second.text, settings.fileServerBaseUrl);
    const QString digest = PublishedSha256Of(page.text);

    // A negative result means the own version is older than the published one; zero means equal
    // and positive means newer.
    const int order = CompareVersions(ownVersion, published);
    if (order < 0) {
        const QString question = QStringLiteral("お使いのバージョンは ") + ownVersion + QStringLiteral(" です。")
            + QStringLiteral("\r\n") + QStringLiteral("新しいバージョン ") + published
            + QStringLiteral("が公開されています。") + QStringLiteral("\r\n\r\n") + QStringLiteral("更新をしますか。");
        const int choice
            = dialogs.choose(MsgKind::Information, question, {UpdateButton, CancelButton, DownloadOnlyButton}, 0);
        // The choice indices follow the button list: 0 updates, 1 cancels, 2 only downloads. The
        // default button is index 0.
        if (choice == 2) {
            if (Download(archiveAddress).isEmpty())
                dialogs.message(MsgKind::Warning, QStringLiteral("何らかの理由によりダウンロードに失敗しました。"),
                    MsgButton::Close);
            else
                dialogs.message(MsgKind::Warning, QStringLiteral("ダウンロードしました。"), MsgButton::Close);
            return;
        }
        // Any choice other than 0 ends here, including cancelling.
        if (choice != 0)
            return;
        const QString archive = Download(archiveAddress);
        if (archive.isEmpty()) {
            dialogs.message(
                MsgKind::Warning, QStringLiteral("何らかの理由によりダウンロードに失敗しました。"), MsgButton::Close);
            return;
        }
        // Install has already shown its own message on failure; the downloaded archive is then
        // left where the user saved it.
        if (!Install(archive, digest, published))
            return;
        // The archive is deleted only after a successful install.
        QFile::remove(archive);
        const QString restartQuestion = QStringLiteral("プログラムを更新しました。\r\n次回から Ver.") + published
            + QStringLiteral(" が起動します。") + QStringLiteral("\r\n\r\n")
            + QStringLiteral("すぐにプログラムを再起動しますか？");
        if (dialogs.message(MsgKind::Information, restartQuestion, MsgButton::Yes | MsgButton::No, MsgButton::Yes)
            == MsgButton::Yes) {
            // Either callback may be unset, and then the answer has no further effect.
            if (restart)
                restart(programFile);
        } else if (installedWithoutRestart) {
            installedWithoutRestart();
        }
        return;
    }

    const QString text = order > 0
        ? QString(QStringLiteral("お使いのバージョンは、") + ownVersion + QStringLiteral(" です。")
            + QStringLiteral("\r\n") + QStringLiteral("公開バージョンは、お使いのバージョンより古い ") + published
            + QStringLiteral(" です。") + QStringLiteral("\r\n") + QStringLiteral("更新の必要はありません。"))
        : QString(
            QStringLiteral("公開バージョンは、お使いのバージョンと同じ ") + ownVersion + QStringLiteral(" です。"));
    // A download from this dialog ignores the returned path; Download reports its own failures.
    if (dialogs.choose(MsgKind::Information, text, {CloseButton, DownloadButton}, 0) == 1)
        Download(archiveAddress);
}

QString ProgramUpdateFlow::Download(const QString &archiveAddress)
{
    // A second page without the archive's address: nothing to save.
    if (archiveAddress.isEmpty()) {
        AppDialogs().message(MsgKind::Warning, DownloadFailedText, MsgButton::Close);
        return QString();
    }
    // The file name proposed comes from the archive address; with downloadsFolder
    // "/home/u/Downloads" and a name "a.zip" the proposal is "/home/u/Downloads/a.zip".
    const QString proposed = downloadsFolder + u'/' + ArchiveFileNameOf(archiveAddress);
    const QString chosen = AppDialogs().saveFileName(QStringLiteral("ダウンロードしたファイルの保存先"), proposed,
        QStringLiteral("ZIP ファイル (*.zip);;すべてのファイル (*)"));
    // Cancelling the save dialog returns empty with no message.
    if (chosen.isEmpty())
        return QString();
    const DownloadResult result = DownloadUrlToFile(QUrl(archiveAddress), chosen, settings.timeoutMs,
        QStringLiteral("%1 をダウンロードしています").arg(ArchiveFileNameOf(archiveAddress)));
    if (!result.ok()) {
        AppDialogs().message(MsgKind::Warning, DownloadFailedText, MsgButton::Close);
        return QString();
    }
    return chosen;
}

bool ProgramUpdateFlow::Install(const QString &archive, const QString &expectedSha256, const QString &publishedVersion)
{
    InstallRequest request;
    request.archive = archive;
    request.expectedSha256 = expectedSha256;
    request.publishedVersion = publishedVersion;
    request.ownVersion = ownVersion;
    request.programFile = programFile;
    request.unpackFolder = unpackFolder;
    // The request carries the install progress callback, which may be empty.
    request.stepReached = installStepReached;
    const InstallResult result = InstallProgramUpdate(request);
    if (!result.ok())
        AppDialogs().message(MsgKind::Warning, result.message, MsgButton::Close);
    return result.ok();
}
