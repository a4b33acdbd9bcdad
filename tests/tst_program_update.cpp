// The update check and the self-update: the download page's markers, the comparison of
// versions, the questions of "更新の確認" with their buttons, and the install that checks the
// archive before anything is unpacked or replaced.

#include "app/program_update_flow.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "maintenance/program_update.h"
#include "maintenance/update_check.h"

#include "test_support.h"
#include "update_site.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <memory>
#include <zip.h>

namespace {

// The flow's sentences, compared character for character: no connection, the check failed, the
// update failed, and the download failed.
const QString Offline = QStringLiteral("インターネットに接続できないので、公開バージョンの確認が出来ませんでした。");
const QString CheckFailed = QStringLiteral("公開バージョンの確認が出来ませんでした。");
const QString GeneralFailure = QStringLiteral("何らかの理由により更新を失敗しました。");
const QString DownloadFailedSomehow = QStringLiteral("何らかの理由によりダウンロードに失敗しました。");
// Buttons offered when a newer version is published, in order. In comparisonBranches index 1 is
// the one that stops. CloseButtons is the pair offered when the versions are the same or the
// published one is older.
const QStringList UpdateButtons {
    QStringLiteral("Download＋更新"), QStringLiteral("中止"), QStringLiteral("Download only")};
const QStringList CloseButtons {QStringLiteral("閉じる"), QStringLiteral("Download")};
// A small shell script stands in as the installed program. verifyUntouched compares the program
// file against these bytes.
const QByteArray OldProgram = QByteArrayLiteral("#!/bin/sh\necho old program\n");

// Builds the exact question text with its \r\n breaks. No space comes between the published
// version and the word after it, as the flow's text requires.
QString newerQuestion(const QString &own, const QString &published)
{
    return QStringLiteral("お使いのバージョンは ") + own + QStringLiteral(" です。\r\n新しいバージョン ") + published
        + QStringLiteral("が公開されています。\r\n\r\n更新をしますか。");
}

// Every file below a folder, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system files are listed too, in all subfolders, so any stray file left in Temp
    // shows up. Sorting makes the comparison independent of the order files are walked.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

Q_DECLARE_METATYPE(ArchiveEntry)

class TestProgramUpdate : public QObject
{
    Q_OBJECT
private:
    // Fixtures that init creates fresh for each test and cleanup destroys.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<UpdateSite> m_site;
    std::unique_ptr<ProgramUpdateFlow> m_flow;
    QString m_programFolder;
    QString m_program;
    QString m_downloads;

    // The scripted dialogs hand out the queued choices, values and answers in order and record
    // every call the flow makes.
    ScriptedDialogs &dialogs() { return m_folder->dialogs; }

    // The flow as the program makes it, over this test's site and program file.
    void makeFlow(const QString &ownVersion)
    {
        // The flow's fields are set directly after construction. Tests that change the ini file
        // call this afterwards.
        m_flow = std::make_unique<ProgramUpdateFlow>();
        m_flow->ownVersion = ownVersion;
        m_flow->programFile = m_program;
        m_flow->downloadsFolder = m_downloads;
    }
    QString keptProgram(const QString &own, const QString &counter = QString()) const
    {
        return m_programFolder + QStringLiteral("/MivaneLumetta(") + own + u')' + counter + QStringLiteral(".ex_");
    }
    // The program folder holds nothing but the old program.
    void verifyUntouched()
    {
        QCOMPARE(FileBytes(m_program), OldProgram);
        QCOMPARE(QDir(m_programFolder).entryList(QDir::Files), QStringList {QStringLiteral("MivaneLumetta")});
    }
    // Looks through the requests the site recorded for a GET of the archive path.
    bool archiveRequested() const
    {
        return m_site->server.requests.contains("GET " + QByteArray(UpdateSite::ArchivePath));
    }

private slots:
    // Each test starts with a running site that serves the default archive, an ini file pointed at
    // that site, and an executable old program in bin.
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_site = std::make_unique<UpdateSite>();
        QVERIFY(m_site->start());
        QVERIFY(m_site->publishArchive());
        IniFile ini(IniFilePath());
        m_site->configure(ini);
        m_programFolder = m_folder->path() + QStringLiteral("/bin");
        m_program = m_programFolder + QStringLiteral("/MivaneLumetta");
        m_downloads = m_folder->path() + QStringLiteral("/Downloads");
        QVERIFY(QDir().mkpath(m_programFolder) && QDir().mkpath(m_downloads));
        QVERIFY(WriteBytes(m_program, OldProgram));
        QVERIFY(QFile::setPermissions(m_program, QFile::permissions(m_program) | QFile::ExeOwner));
    }
    // The flow is dropped first, then the site, then the folder that holds the files both of them
    // use.
    void cleanup()
    {
        m_flow.reset();
        m_site.reset();
        m_folder.reset();
    }

    // Versions compare part by part as numbers. 5.10 is after 5.9 because 10 > 9, though "1" sorts
    // before "9" as text. Leading zeros and missing parts count as 0. The 20-digit parts are
    // larger than an unsigned 64-bit integer can hold, yet they still order correctly.
    void versionsCompareByTheirNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("5.10 after 5.9") << QStringLiteral("5.10.0.001") << QStringLiteral("5.9.0.001") << 1;
        QTest::newRow("build 010 after 009") << QStringLiteral("5.2.1.010") << QStringLiteral("5.2.1.009") << 1;
        QTest::newRow("same") << QStringLiteral("5.2.1.009") << QStringLiteral("5.2.1.009") << 0;
        QTest::newRow("leading zeros") << QStringLiteral("5.2.1.1") << QStringLiteral("5.2.1.001") << 0;
        QTest::newRow("missing parts are 0") << QStringLiteral("5.2") << QStringLiteral("5.2.0.000") << 0;
        QTest::newRow("longer numbers") << QStringLiteral("5.2.1.99999999999999999999")
                                        << QStringLiteral("5.2.1.99999999999999999998") << 1;
        QTest::newRow("older") << QStringLiteral("5.2.0.999") << QStringLiteral("5.2.1.000") << -1;
    }
    void versionsCompareByTheirNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Swapping the arguments must negate the result. IsNewerVersion(a, b) is true only when a
        // comes after b.
        QCOMPARE(CompareVersions(a, b), order);
        QCOMPARE(CompareVersions(b, a), -order);
        QCOMPARE(IsNewerVersion(a, b), order > 0);
    }

    void pageMarkers()
    {
        m_site->publishPages(QStringLiteral("5.3.0.002"));
        const QString page = QString::fromUtf8(m_site->server.routes[UpdateSite::PagePath].body);
        // The markers are found whatever their letter case.
        const QString shouted = QString(page).replace(
            QStringLiteral("<span class=\"version\">"), QStringLiteral("<SPAN CLASS=\"VERSION\">"));
        QCOMPARE(PublishedVersionOf(shouted), QStringLiteral("5.3.0.002"));
        QCOMPARE(DownloadLinkPathOf(page), QStringLiteral("mivanelumetta-latest"));
        // The digest found on the page is the lowercase hex SHA-256 of the archive the site
        // actually serves.
        QCOMPARE(PublishedSha256Of(page),
            QString::fromLatin1(QCryptographicHash::hash(m_site->archive, QCryptographicHash::Sha256).toHex()));
        const QString second = QString::fromUtf8(m_site->server.routes[UpdateSite::SecondPagePath].body);
        // The second page's link is resolved against the file server base and must lead to the
        // archive on this test's server.
        QCOMPARE(ArchiveAddressOf(second, m_site->fileServerBase()),
            m_site->server.baseUrl() + QLatin1String(UpdateSite::ArchivePath));
        QCOMPARE(
            ArchiveFileNameOf(ArchiveAddressOf(second, m_site->fileServerBase())), QStringLiteral("MivaneLumetta.zip"));

        // A page without the markers names nothing; a digest needs all its 64 hex digits.
        QCOMPARE(PublishedVersionOf(QStringLiteral("<h1>MivaneLumetta 5.3</h1>")), QString());
        QCOMPARE(DownloadLinkPathOf(QStringLiteral("<a href=\"/other/file/x\">")), QString());
        // A link to another host is not accepted as the archive's address.
        QCOMPARE(ArchiveAddressOf(QStringLiteral("<a href=\"https://elsewhere/x.zip\"><"), m_site->fileServerBase()),
            QString());
        // A digest of 63 digits is rejected. A full 64-digit digest later on the page is still
        // found. A 65th hex character makes the candidate invalid.
        const QString shortDigest = QStringLiteral("sha256:") + QString(63, u'a');
        const QString fullDigest = QString(64, u'b');
        QCOMPARE(PublishedSha256Of(shortDigest), QString());
        QCOMPARE(PublishedSha256Of(shortDigest + QStringLiteral(" sha256:") + fullDigest), fullDigest);
        QCOMPARE(PublishedSha256Of(QStringLiteral("sha256:") + fullDigest + u'c'), QString());
    }

    void comparisonBranches_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("published");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        // A newer published version brings the update question with UpdateButtons. The same or an
        // older version brings a plain statement with CloseButtons.
        QTest::newRow("newer") << QStringLiteral("5.2.1.009") << QStringLiteral("5.2.1.010")
                               << newerQuestion(QStringLiteral("5.2.1.009"), QStringLiteral("5.2.1.010"))
                               << UpdateButtons;
        QTest::newRow("5.10 is newer than 5.9")
            << QStringLiteral("5.9.0.001") << QStringLiteral("5.10.0.001")
            << newerQuestion(QStringLiteral("5.9.0.001"), QStringLiteral("5.10.0.001")) << UpdateButtons;
        QTest::newRow("same") << QStringLiteral("5.2.1.009") << QStringLiteral("5.2.1.009")
                              << QStringLiteral("公開バージョンは、お使いのバージョンと同じ 5.2.1.009 です。")
                              << CloseButtons;
        QTest::newRow("older") << QStringLiteral("5.10.0.001") << QStringLiteral("5.9.0.001")
                               << QStringLiteral("お使いのバージョンは、5.10.0.001 です。\r\n"
                                                 "公開バージョンは、お使いのバージョンより古い 5.9.0.001 です。\r\n"
                                                 "更新の必要はありません。")
                               << CloseButtons;
    }
    void comparisonBranches()
    {
        QFETCH(QString, own);
        QFETCH(QString, published);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        m_site->publishPages(published);
        makeFlow(own);
        // After "Download" the flow opens a save dialog, so a null value is queued to cancel it.
        // After "中止" nothing more is asked.
        dialogs().choices.enqueue(buttons.at(1)); // "中止" or "Download"
        if (buttons == CloseButtons)
            dialogs().values.enqueue(QVariant()); // the save dialog, cancelled
        m_flow->DownloadNewVer();
        QCOMPARE(dialogs().messages(), QStringList {text});
        // The first call is always the choice, and it is shown as Information.
        const ScriptedDialogs::Call &question = dialogs().calls.first();
        QCOMPARE(question.what, QStringLiteral("choose"));
        QCOMPARE(question.kind, MsgKind::Information);
        QCOMPARE(question.choices, buttons);
        // "中止" stops; "Download" asks where to save, and a cancelled save dialog says nothing.
        QCOMPARE(dialogs().calls.size(), buttons == CloseButtons ? 2 : 1);
        // Stopping or cancelling happens before the archive is ever fetched.
        QVERIFY(!archiveRequested());
        verifyUntouched();
    }

    void downloadOnlySavesTheArchive()
    {
        m_site->publishPages(QStringLiteral("5.2.1.010"));
        makeFlow(QStringLiteral("5.2.1.009"));
        const QString saved = m_downloads + QStringLiteral("/elsewhere.zip");
        dialogs().choices.enqueue(QStringLiteral("Download only"));
        dialogs().values.enqueue(saved);
        m_flow->DownloadNewVer();
        // "Download only" saves the archive to the path returned by the save dialog and confirms
        // with a message. The program folder is left as it was.
        QCOMPARE(dialogs().messages().last(), QStringLiteral("ダウンロードしました。"));
        QCOMPARE(FileBytes(saved), m_site->archive);
        verifyUntouched();

        // The same version: "Download" saves it too, without a message of its own.
        m_site->publishPages(QStringLiteral("5.2.1.009"));
        // Removing the saved file makes the second download prove itself by writing the file
        // again.
        dialogs().calls.clear();
        QFile::remove(saved);
        dialogs().choices.enqueue(QStringLiteral("Download"));
        dialogs().values.enqueue(saved);
        m_flow->DownloadNewVer();
        // The single message is the comparison statement; no confirmation follows the save.
        QCOMPARE(dialogs().messages().size(), 1);
        QCOMPARE(FileBytes(saved), m_site->archive);
    }

    void cancelledSaveDialogFailsTheUpdate()
    {
        m_site->publishPages(QStringLiteral("5.2.1.010"));
        makeFlow(QStringLiteral("5.2.1.009"));
        // Choosing update and then cancelling the save dialog ends with the download-failure
        // sentence, without fetching the archive.
        dialogs().choices.enqueue(QStringLiteral("Download＋更新"));
        dialogs().values.enqueue(QVariant());
        m_flow->DownloadNewVer();
        QCOMPARE(dialogs().messages().last(), DownloadFailedSomehow);
        QVERIFY(!archiveRequested());
        verifyUntouched();
    }

    void updateInstallsAndKeepsTheOldProgram_data()
    {
        QTest::addColumn<bool>("earlierUpdate");
        QTest::newRow("first update") << false;
        QTest::newRow("B(O).ex_ taken") << true;
    }
    void updateInstallsAndKeepsTheOldProgram()
    {
        // In the second row, the plain kept name already exists, so the old program must be kept
        // under the "(1)" name instead.
        QFETCH(bool, earlierUpdate);
        const QString own = QStringLiteral("5.2.1.001");
        if (earlierUpdate)
            QVERIFY(WriteBytes(keptProgram(own), QByteArrayLiteral("an earlier one")));
        m_site->publishPages(QStringLiteral("5.2.1.002"));
        makeFlow(own);
        bool laterRestart = false;
        // The flow calls this when the restart question is answered No, which the queued
        // MsgButton::No provides.
        m_flow->installedWithoutRestart = [&laterRestart] { laterRestart = true; };
        // Saved to another folder than Downloads: installed from there, and removed afterwards.
        const QString saved = m_folder->path() + QStringLiteral("/chosen/MivaneLumetta.zip");
        dialogs().choices.enqueue(QStringLiteral("Download＋更新"));
        dialogs().values.enqueue(saved);
        dialogs().answers.enqueue(MsgButton::No);
        m_flow->DownloadNewVer();

        QCOMPARE(dialogs().messages().last(),
            QStringLiteral("プログラムを更新しました。\r\n次回から Ver.5.2.1.002 が起動します。\r\n\r\n"
                           "すぐにプログラムを再起動しますか？"));
        // The final question offers Yes and No.
        QCOMPARE(dialogs().calls.last().buttons, MsgButton::Yes | MsgButton::No);
        QVERIFY(laterRestart);
        QCOMPARE(FileBytes(m_program), m_site->newProgram);
        // The installed program must be executable, like the one it replaces.
        QVERIFY(QFileInfo(m_program).isExecutable());
        const QString kept = earlierUpdate ? keptProgram(own, QStringLiteral("(1)")) : keptProgram(own);
        QCOMPARE(FileBytes(kept), OldProgram);
        if (earlierUpdate)
            QCOMPARE(FileBytes(keptProgram(own)), QByteArrayLiteral("an earlier one"));
        // Two files are expected: the new program and the kept old one, plus the earlier kept copy
        // in the second row.
        QCOMPARE(QDir(m_programFolder).entryList(QDir::Files).size(), earlierUpdate ? 3 : 2);
        QVERIFY(!QFileInfo::exists(saved));
        // Unpacked in the per-user Temp folder.
        QCOMPARE(filesBelow(UserFilePath(QStringLiteral("Temp/"))),
            (QStringList {QStringLiteral("MivaneLumetta/MivaneLumetta"), QStringLiteral("MivaneLumetta/README.txt")}));
    }

    void refusedArchivesReplaceNothing_data()
    {
        // Extra entries are added to the served archive. The last three rows add an entry that
        // points outside the unpack folder.
        QTest::addColumn<QList<ArchiveEntry>>("extra");
        QTest::addColumn<int>("digest"); // 0 the archive's own, 1 another file's, 2 none
        QTest::addColumn<QString>("message");
        const QString mismatch
            = QStringLiteral("ダウンロードしたファイルが公開されたものと一致しない（SHA-256 が違う）ため、更新を中止し"
                             "ました。\r\nファイルが壊れているか、別のファイルです。");
        const QString missing
            = QStringLiteral("公開ページにファイルの確認用の値（SHA-256）が載っていないため、更新を中止しました。\r\n"
                             "ダウンロードしたファイルは使われていません。");
        QTest::newRow("digest mismatch") << QList<ArchiveEntry> {} << 1 << mismatch;
        QTest::newRow("digest missing") << QList<ArchiveEntry> {} << 2 << missing;
        QTest::newRow("traversal")
            << QList<ArchiveEntry> {{QStringLiteral("MivaneLumetta/../../../evil.txt"), "x", false}} << 0
            << QStringLiteral("更新ファイルに展開先のフォルダーの外を指す項目（上位フォルダー（..）を指す名前："
                              "MivaneLumetta/../../../evil.txt）があるため、更新を中止しました。");
        QTest::newRow("absolute")
            << QList<ArchiveEntry> {{QStringLiteral("/tmp/evil.txt"), "x", false}} << 0
            << QStringLiteral("更新ファイルに展開先のフォルダーの外を指す項目（絶対パス：/tmp/evil.txt）があるため、"
                              "更新を中止しました。");
        QTest::newRow("link") << QList<ArchiveEntry> {{QStringLiteral("MivaneLumetta/lib"), "/etc", true}} << 0
                              << QStringLiteral("更新ファイルに展開先のフォルダーの外を指す項目（リンク："
                                                "MivaneLumetta/lib）があるため、更新を中止しました。");
    }
    void refusedArchivesReplaceNothing()
    {
        QFETCH(QList<ArchiveEntry>, extra);
        QFETCH(int, digest);
        QFETCH(QString, message);
        QVERIFY(m_site->publishArchive(extra));
        // Row 1 publishes the digest of other bytes, row 2 publishes no digest, and row 0
        // publishes the archive's own digest.
        m_site->publishPages(
            QStringLiteral("5.2.1.002"), digest != 2, digest == 1 ? QByteArray("other") : QByteArray());
        makeFlow(QStringLiteral("5.2.1.001"));
        const QString saved = m_downloads + QStringLiteral("/MivaneLumetta.zip");
        dialogs().choices.enqueue(QStringLiteral("Download＋更新"));
        dialogs().values.enqueue(saved);
        m_flow->DownloadNewVer();
        // In every row the archive is fetched; it is refused afterwards, before anything is
        // unpacked.
        QVERIFY(archiveRequested());
        QCOMPARE(dialogs().messages().last(), message);
        // Refusals are shown as warnings.
        QCOMPARE(dialogs().calls.last().kind, MsgKind::Warning);
        verifyUntouched();
        // Nothing is unpacked into Temp, and the traversal entry has not landed in the folders it
        // points at.
        QCOMPARE(filesBelow(UserFilePath(QStringLiteral("Temp/"))), QStringList());
        QVERIFY(!QFileInfo::exists(m_folder->path() + QStringLiteral("/UsersFiles/evil.txt")));
        QVERIFY(!QFileInfo::exists(m_folder->path() + QStringLiteral("/evil.txt")));
    }

    void failedFinalRenameRestoresTheOldProgram()
    {
        m_site->publishPages(QStringLiteral("5.2.1.002"));
        makeFlow(QStringLiteral("5.2.1.001"));
        // The new program vanishes after the old one was moved aside: its rename fails.
        const QString newProgram = m_programFolder + QStringLiteral("/MivaneLumetta(5.2.1.002)");
        bool moved = false;
        // When the old program has just been moved aside, the callback records that move and
        // deletes the new program. The rename that should follow then fails, and verifyUntouched
        // shows the old program back under its own name with no kept copy left.
        m_flow->installStepReached = [&](InstallStep step) {
            if (step == InstallStep::OldProgramKept) {
                moved = !QFileInfo::exists(m_program) && QFileInfo::exists(keptProgram(QStringLiteral("5.2.1.001")));
                QFile::remove(newProgram);
            }
        };
        dialogs().choices.enqueue(QStringLiteral("Download＋更新"));
        dialogs().values.enqueue(QString(m_downloads + QStringLiteral("/MivaneLumetta.zip")));
        m_flow->DownloadNewVer();
        QVERIFY(moved);
        QCOMPARE(dialogs().messages().last(), GeneralFailure);
        verifyUntouched();
        QVERIFY(QFileInfo(m_program).isExecutable());
    }

    void archiveWithoutTheProgramFails()
    {
        // InstallProgramUpdate is called directly, without the flow or any dialogs.
        QVERIFY(m_site->publishArchive());
        const QString path = m_site->work.path() + QStringLiteral("/other.zip");
        QVERIFY(
            WriteTestArchive(path, {{QStringLiteral("Other/"), {}, false}, {QStringLiteral("Other/x"), "x", false}}));
        InstallRequest request;
        request.archive = path;
        // The expected digest is taken from the archive itself, so the digest check passes and the
        // missing program entry is what fails.
        request.expectedSha256 = Sha256OfFile(path);
        request.publishedVersion = QStringLiteral("5.2.1.002");
        request.ownVersion = QStringLiteral("5.2.1.001");
        request.programFile = m_program;
        request.unpackFolder = UserFilePath(QStringLiteral("Temp/"));
        const InstallResult result = InstallProgramUpdate(request);
        // An archive with no program in it ends with NoProgram and the general failure sentence.
        QCOMPARE(result.status, InstallStatus::NoProgram);
        QCOMPARE(result.message, GeneralFailure);
        verifyUntouched();
    }

    void pageWithoutMarkers()
    {
        // The first page is replaced by one with no markers, while the site stays reachable.
        m_site->server.routes[UpdateSite::PagePath].body = "<html><h1>MivaneLumetta 5.3</h1></html>";
        makeFlow(QStringLiteral("5.2.1.001"));
        // At start-up nothing is found and nothing is said; on demand the check failed.
        QCOMPARE(m_flow->StartUpCheck(), QString());
        // NewerVersionPublished stays false when the check found no version.
        QVERIFY(!m_flow->NewerVersionPublished());
        QVERIFY(dialogs().calls.isEmpty());
        m_flow->DownloadNewVer();
        QCOMPARE(dialogs().messages(), QStringList {CheckFailed});

        // A second page that names no archive: the download fails.
        m_site->publishPages(QStringLiteral("5.2.1.002"));
        m_site->server.routes[UpdateSite::SecondPagePath].body = "<html>moved</html>";
        dialogs().calls.clear();
        dialogs().choices.enqueue(QStringLiteral("Download only"));
        m_flow->DownloadNewVer();
        // The question is asked, the missing archive address then gives a download failure, and
        // the generic download-failure sentence follows.
        QCOMPARE(dialogs().messages(),
            (QStringList {newerQuestion(QStringLiteral("5.2.1.001"), QStringLiteral("5.2.1.002")),
                QStringLiteral("ダウンロードに失敗しました。"), DownloadFailedSomehow}));
    }

    void startUpCheck()
    {
        m_site->publishPages(QStringLiteral("5.2.1.002"));
        makeFlow(QStringLiteral("5.2.1.001"));
        // StartUpCheck returns the published version when it is newer and says nothing.
        QCOMPARE(m_flow->StartUpCheck(), QStringLiteral("5.2.1.002"));
        QVERIFY(m_flow->NewerVersionPublished());
        // Changing ownVersion alone turns NewerVersionPublished false without another check, so it
        // compares the remembered published version with the current ownVersion.
        m_flow->ownVersion = QStringLiteral("5.2.1.002");
        QVERIFY(!m_flow->NewerVersionPublished());
        QVERIFY(dialogs().calls.isEmpty());

        // A page that cannot be read is told in a sentence.
        m_site->server.routes.remove(UpdateSite::PagePath);
        QCOMPARE(m_flow->StartUpCheck(), QString());
        QCOMPARE(dialogs().messages(), QStringList {CheckFailed});

        // Offline: the reachability test fails first.
        m_site->server.routes.remove("/");
        dialogs().calls.clear();
        QCOMPARE(m_flow->StartUpCheck(), QString());
        m_flow->DownloadNewVer();
        QCOMPARE(dialogs().messages(), (QStringList {Offline, Offline}));
    }

    void withoutAnUpdateSiteNothingIsAsked()
    {
        IniFile ini(IniFilePath());
        // The empty address is written before makeFlow, so the new flow's settings are read
        // without an update site.
        ini.writeString(UpdateSection, QStringLiteral("DownloadPageUrl"), QString());
        makeFlow(QStringLiteral("5.2.1.001"));
        QVERIFY(!m_flow->settings.configured());
        QCOMPARE(m_flow->StartUpCheck(), QString());
        QVERIFY(dialogs().calls.isEmpty());
        m_flow->DownloadNewVer();
        QCOMPARE(dialogs().messages(),
            QStringList {
                QStringLiteral("更新の確認先が設定されていないため、公開バージョンの確認が出来ません。\r\n"
                               "設定ファイル（Lumetta.Ini）の [Update] に公開ページのアドレス（DownloadPageUrl）"
                               "を書いてください。")});
        // No request is ever sent to the site.
        QVERIFY(m_site->server.requests.isEmpty());
        // A new ini file has no update site.
        QVERIFY(!ReadUpdateSettings(IniFile(m_folder->path() + QStringLiteral("/none.ini"))).configured());
    }
};

QTEST_GUILESS_MAIN(TestProgramUpdate)
#include "tst_program_update.moc"
