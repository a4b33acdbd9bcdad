/*
 * Tests the main window against a temporary program folder that each test gets fresh from init,
 * with a fixed platform identity. Most tests build a TMainForm, attach a started TAtenaDB through
 * setDataModule, and then check what was left on disk: the newest PastRecord session row, the
 * window geometry in the ini file, and the used-file history JSON files. Dialog answers are queued
 * on m_folder->dialogs before a command runs, and the calls it records are read back afterwards.
 * The signal test starts the real program as a child process against the same folder and stops it
 * with POSIX signals.
 */
#include "app/main_window.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "datamodule/atena_db.h"

#include "full_disk.h"
#include "test_support.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one; the full-disk test rules this out by requiring both snapshots to be non-empty first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stays at count 0 with every string empty when the database cannot be opened or PastRecord has no
// rows, so an empty close means either "no row" or "session not yet closed".
struct SessionRow
{
    int count = 0;
    QString open, close, com, user, os, address, screen;
};

// Opens a separate connection named "inspect" on the database below appDir, so it reads what the
// program committed to the file rather than anything held in the form or data module.
SessionRow lastSession(const QString &appDir)
{
    SessionRow row;
    Database db(QStringLiteral("inspect"));
    if (!db.openSqlite(appDir + QStringLiteral("/DataBase/AtenaData.db")))
        return row;
    auto count = db.select(QStringLiteral("SELECT count(*) FROM PastRecord"));
    if (count.next())
        row.count = count.value(0).toInt();
    // Ordering by ID descending and reading only the first row picks the most recent session.
    auto q = db.select(
        QStringLiteral("SELECT OpenTimeStamp, CloseTimeStamp, ComName, UserName, OS, LocalAddress, ScreenSize "
                       "FROM PastRecord ORDER BY ID DESC"));
    if (q.next()) {
        row.open = q.value(0).toString();
        row.close = q.value(1).toString();
        row.com = q.value(2).toString();
        row.user = q.value(3).toString();
        row.os = q.value(4).toString();
        row.address = q.value(5).toString();
        row.screen = q.value(6).toString();
    }
    return row;
}

// The used-file history files written below the program folder.
QStringList historyFiles(const QString &appDir)
{
    QStringList found;
    // Searches subfolders because the history file lies below UsersFiles rather than in it; only
    // files named exactly TAtenaDB::UsedFileListJsonName() are collected.
    QDirIterator it(appDir + QStringLiteral("/UsersFiles"), {TAtenaDB::UsedFileListJsonName()}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private:
    // Replaced in init and destroyed in cleanup, so every test starts from an empty program
    // folder.
    std::unique_ptr<TestProgramFolder> m_folder;

private slots:
    void init()
    {
        // These identity values are what the session row's ComName, UserName, LocalAddress, OS and
        // ScreenSize columns are later compared against.
        m_folder
            = std::make_unique<TestProgramFolder>(PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("tanaka"),
                QStringLiteral("010.000.000.002"), QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("1280×1024")});
    }
    void cleanup() { m_folder.reset(); }

    void startAndCloseLeaveOneCompleteSessionAndGeometry()
    {
        {
            // The form and data module live in an inner scope so both are destroyed before
            // lastSession opens the database.
            TMainForm form;
            QVERIFY(form.windowTitle().endsWith(u' ' + ProgramVersionText()));
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            form.setDataModule(&atena);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.idleWatch().isRunning());
            form.resize(900, 600);
            // Closing has to finish the session row and disconnect the data module, as the check
            // below and the row contents show.
            form.close();
            QVERIFY(!atena.IsConnected());
        }
        const SessionRow row = lastSession(m_folder->path());
        QCOMPARE(row.count, 1);
        QVERIFY(!row.open.isEmpty());
        QVERIFY(!row.close.isEmpty());
        // The time stamps are compared as strings, which orders them correctly only if both share
        // the same fixed-width format.
        QVERIFY(row.close >= row.open);
        QCOMPARE(row.com, QStringLiteral("PC01"));
        QCOMPARE(row.user, QStringLiteral("tanaka"));
        QCOMPARE(row.os, QStringLiteral("Debian GNU/Linux 12"));
        QCOMPARE(row.address, QStringLiteral("010.000.000.002"));
        QCOMPARE(row.screen, QStringLiteral("1280×1024"));

        // Width and Height must equal the 900×600 resize made before closing; Top and Left are
        // only checked to exist because the test never sets the position.
        const IniFile ini(IniFilePath());
        QCOMPARE(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Width"), 0), 900);
        QCOMPARE(ini.readInteger(QStringLiteral("MainForm"), QStringLiteral("Height"), 0), 600);
        QVERIFY(ini.hasKey(QStringLiteral("MainForm"), QStringLiteral("Top")));
        QVERIFY(ini.hasKey(QStringLiteral("MainForm"), QStringLiteral("Left")));

        TMainForm second; // a second start reads the window memory
        QCOMPARE(second.size(), QSize(900, 600));
    }

    void firstStartFitsTheScreen()
    {
        TMainForm form;
        const QSize screen = QGuiApplication::primaryScreen()->size();
        // With no saved geometry, the designed size is clamped to the screen minus 10 pixels
        // across and 80 down; on a 1024×768 screen a DesignedWidth above 1014 becomes 1014.
        QCOMPARE(form.width(), std::min(int(TMainForm::DesignedWidth), screen.width() - 10));
        QCOMPARE(form.height(), std::min(int(TMainForm::DesignedHeight), screen.height() - 80));
        QCOMPARE(form.pos(), QPoint(100, 100));
    }

    void initializeAndQuitRemovesTheUserFolder()
    {
        TMainForm form;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        form.setDataModule(&atena);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QFileInfo(UserFolder()).isDir());
        // Everything of the user goes: the command asks first, and No keeps it all.
        m_folder->dialogs.answers.enqueue(MsgButton::No);
        // The single recorded call must be a Confirmation, and the No answer must leave the flag
        // unset, the folder in place and the database connected.
        form.ActionInitializeAndFinish->trigger();
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        QCOMPARE(m_folder->dialogs.calls.last().kind, MsgKind::Confirmation);
        QVERIFY(!form.UserFolderCleared);
        QVERIFY(QFileInfo(UserFolder()).isDir());
        QVERIFY(atena.IsConnected());
        // A closed question is a No as well.
        form.ActionInitializeAndFinish->trigger();
        QVERIFY(QFileInfo(UserFolder()).isDir());

        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        form.ActionInitializeAndFinish->trigger();
        QVERIFY(form.UserFolderCleared);
        QVERIFY(!QFileInfo::exists(UserFolder()));
        const SessionRow row = lastSession(m_folder->path());
        QVERIFY(row.close.isEmpty()); // the session stays open in this case
    }

    // Ending the program on a full disk keeps the settings and the history as they were, and
    // the user is told which files could not be saved.
    void endingOnAFullDiskKeepsTheEarlierFiles()
    {
        TMainForm form;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        form.setDataModule(&atena);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A known value and an explicit history save guarantee two non-empty files whose exact
        // bytes can be compared after the failed shutdown.
        QVERIFY(IniFile(IniFilePath()).writeString(QStringLiteral("MainForm"), QStringLiteral("Width"), u"777"_s));
        const QString history = UserJsonPath(TAtenaDB::UsedFileListJsonName());
        QVERIFY(atena.UsedFileListMemT->save(history));
        const QByteArray iniBefore = readAll(IniFilePath());
        const QByteArray historyBefore = readAll(history);
        QVERIFY(!iniBefore.isEmpty() && !historyBefore.isEmpty());

        FullDisk disk(UserFolder());
        // The test is skipped, with the reason from disk.error(), wherever the full disk cannot be
        // mounted over the user folder.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.error()));
        QVERIFY(disk.fill());
        // Earlier dialog calls are dropped so that only the warnings raised by closing are
        // collected.
        m_folder->dialogs.calls.clear();
        // The new size differs from the stored width of 777, so closing really tries to write new
        // ini contents.
        form.resize(900, 600);
        form.close();
        // Byte-identical files show that the failed save left each old file in place rather than
        // truncating it.
        QCOMPARE(readAll(IniFilePath()), iniBefore);
        QCOMPARE(readAll(history), historyBefore);
        QString told;
        // All warning texts are joined, so each path is found whether the files were reported in
        // one message or in several.
        for (const auto &call : std::as_const(m_folder->dialogs.calls)) {
            if (call.kind == MsgKind::Warning)
                told += call.text;
        }
        for (const QString &path : {IniFilePath(), history})
            QVERIFY2(told.contains(path), qPrintable(told));
        QVERIFY2(told.contains(u"ディスクの空きが足りません"_s), qPrintable(told));
        QVERIFY2(told.contains(u"元のファイルはそのまま残っています"_s), qPrintable(told));
    }

    // A kill, a logout or a closed terminal ends the program through its normal shutdown: the
    // session row is closed and the history is saved.
    void signalsRunTheNormalShutdown_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsRunTheNormalShutdown()
    {
        QFETCH(int, signalNumber);
        // The child process is pointed at the test folder through LUMETTA_APPDIR and uses the
        // offscreen platform, so no display is needed.
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMETTA_APPDIR"), m_folder->path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        // As from a terminal: a hang-up is not ignored from the start (nohup would be obeyed).
        program.setChildProcessModifier([] { ::signal(SIGHUP, SIG_DFL); });
        program.start(QStringLiteral(LUMETTA_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        // Waiting up to 20 s for the session row shows that startup finished before the signal is
        // sent; no history file may exist yet, so one found afterwards was written by the
        // shutdown.
        QTRY_VERIFY_WITH_TIMEOUT(lastSession(m_folder->path()).count == 1, 20000);
        QVERIFY(lastSession(m_folder->path()).close.isEmpty());
        QVERIFY(historyFiles(m_folder->path()).isEmpty());
        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(20000));
        // A normal exit with code 0 means the signal led into the ordinary shutdown instead of
        // ending the process outright.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!lastSession(m_folder->path()).close.isEmpty());
        QCOMPARE(historyFiles(m_folder->path()).size(), 1);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window_ui.moc"
