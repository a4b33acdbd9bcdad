// The update check in the main window: the start-up check decides the menu item
// "(新しいバージョンが利用できます)", and the restart after an update ends the program through
// its normal shutdown sequence.

#include "app/main_window.h"
#include "app/program_update_flow.h"
#include "datamodule/atena_db.h"
#include "widgets/dialogs_widget.h"

#include "test_support.h"
#include "update_site.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>
#include <zip.h>

// Each test starts from a fresh TestProgramFolder and a running UpdateSite, both made in init.
// cleanup releases the site before the folder, the reverse of the order they were made in.
class TestProgramUpdateUi : public QObject
{
    Q_OBJECT
private:
    // Its dialogs member records every dialog the program opens (calls, messages). It answers them
    // from the queued choices, values and answers, taken in order.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<UpdateSite> m_site;
    // A file in bin holding "old program" that the update flow overwrites, so its new bytes prove
    // that the update reached it.
    QString m_program;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_site = std::make_unique<UpdateSite>();
        // The site must be listening before it publishes the archive and before its addresses go
        // into the ini file.
        QVERIFY(m_site->start());
        QVERIFY(m_site->publishArchive());
        IniFile ini(IniFilePath());
        // Writes the site's addresses into the user's ini file, where the program's update check
        // reads them. The "no site" row later blanks DownloadPageUrl there.
        m_site->configure(ini);
        QVERIFY(QDir().mkpath(m_folder->path() + QStringLiteral("/bin")));
        m_program = m_folder->path() + QStringLiteral("/bin/MivaneLumetta");
        QVERIFY(WriteBytes(m_program, QByteArrayLiteral("old program")));
    }
    void cleanup()
    {
        m_site.reset();
        m_folder.reset();
    }

    void startUpShowsTheMenuItemForANewerVersion_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("shown");
        // The running version comes from ProgramVersionText. "newer" and "older" are fixed
        // strings, so those two rows expect the build's version to lie between them.
        QTest::newRow("newer") << QStringLiteral("5.2.1.002") << true;
        QTest::newRow("same") << ProgramVersionText() << false;
        QTest::newRow("older") << QStringLiteral("5.2.0.999") << false;
        // An empty version stands for a missing download page address, not for a published page.
        QTest::newRow("no site") << QString() << false;
    }
    void startUpShowsTheMenuItemForANewerVersion()
    {
        QFETCH(QString, published);
        QFETCH(bool, shown);
        if (published.isEmpty()) {
            IniFile ini(IniFilePath());
            ini.writeString(UpdateSection, QStringLiteral("DownloadPageUrl"), QString());
        }
        m_site->publishPages(published);
        TMainForm form;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        form.setDataModule(&atena);
        ProgramUpdateFlow flow;
        form.setProgramUpdate(&flow);
        // The item is hidden until the window shows, since the start-up check runs on showing.
        QVERIFY(!form.ActionUpgrade->isVisible());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.ActionUpgrade->isVisible(), shown);
        // Whatever the result, the start-up check opens no dialog.
        QVERIFY(m_folder->dialogs.calls.isEmpty());
        // The page is requested exactly when an address was configured.
        QCOMPARE(m_site->server.requests.contains("GET " + QByteArray(UpdateSite::PagePath)), !published.isEmpty());
        form.close();
    }

    void restartRunsTheShutdownSequence()
    {
        m_site->publishPages(QStringLiteral("5.2.1.002"));
        TMainForm form;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        form.setDataModule(&atena);
        ProgramUpdateFlow flow;
        // Points the flow at the test's file instead of the running program.
        flow.programFile = m_program;
        form.setProgramUpdate(&flow);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.ActionUpgrade->isVisible());
        // The session row that StartUp opened. Its ID is read here because the restart closes the
        // database.
        const int session = atena.PastRecordID;
        QVERIFY(session > 0);

        // The flow's three questions are answered in order: the update choice, the zip file's
        // path, then Yes.
        m_folder->dialogs.choices.enqueue(QStringLiteral("Download＋更新"));
        m_folder->dialogs.values.enqueue(QString(m_folder->path() + QStringLiteral("/MivaneLumetta.zip")));
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        // The checks below run straight after trigger, so download, replacement and shutdown must
        // all be finished when it returns.
        form.ActionUpgrade->trigger();
        QCOMPARE(FileBytes(m_program), m_site->newProgram);
        QCOMPARE(form.restartProgram(), m_program);
        // The program ended as it always does: session row closed, history and settings saved.
        QVERIFY(!atena.IsConnected());
        // A second connection named "inspect" reads the database file after the program's own
        // connection has closed.
        Database db(QStringLiteral("inspect"));
        QVERIFY(db.openSqlite(m_folder->databasePath()));
        QSqlQuery row = db.select(QStringLiteral("SELECT CloseTimeStamp FROM PastRecord WHERE ID = %1").arg(session));
        QVERIFY(row.next());
        QVERIFY(!row.value(0).isNull());
        QVERIFY(!row.value(0).toString().isEmpty());
        QVERIFY(QFileInfo::exists(UserJsonPath(TAtenaDB::UsedFileListJsonName())));
        QVERIFY(IniFile(IniFilePath()).hasKey(QStringLiteral("MainForm"), QStringLiteral("Width")));
    }

    // The window's message box offers the captions as its buttons and tells which one was pressed.
    void customButtonsOnScreen()
    {
        WidgetDialogs dialogs;
        QStringList offered;
        // choose blocks in the box's own event loop. A zero timer fires inside that loop, once the
        // box is the active modal widget.
        QTimer::singleShot(0, this, [&offered] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QPushButton *chosen = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                offered << button->text();
                // The third caption, so choose must return index 2.
                if (button->text() == QStringLiteral("Download only"))
                    chosen = static_cast<QPushButton *>(button);
            }
            if (chosen)
                chosen->click();
        });
        const int pressed = dialogs.choose(MsgKind::Information, QStringLiteral("更新をしますか。"),
            {QStringLiteral("Download＋更新"), QStringLiteral("中止"), QStringLiteral("Download only")}, 0);
        QCOMPARE(pressed, 2);
        // Sorted so the check does not depend on where the box lays out its buttons.
        offered.sort();
        QCOMPARE(offered,
            (QStringList {QStringLiteral("Download only"), QStringLiteral("Download＋更新"), QStringLiteral("中止")}));
    }

    void updateCommandSitsOnTheMaintenanceToolBar()
    {
        TMainForm form;
        QVERIFY(form.toolBar()->actions().contains(form.ActionDownloadNewVer));
        QCOMPARE(form.ActionDownloadNewVer->text(), QStringLiteral("更新の確認(&T)"));
        QCOMPARE(form.ActionUpgrade->text(), QStringLiteral("(新しいバージョンが利用できます)(&Y)"));
        ProgramUpdateFlow flow;
        // The flow is given no update addresses, so the command can only report that.
        flow.settings = {};
        form.setProgramUpdate(&flow);
        form.ActionDownloadNewVer->trigger();
        // Exactly one message, and it says that no update address is set.
        QCOMPARE(m_folder->dialogs.messages().size(), 1);
        QVERIFY(
            m_folder->dialogs.messages().constFirst().startsWith(QStringLiteral("更新の確認先が設定されていないため")));
    }
};

QTEST_MAIN(TestProgramUpdateUi)
#include "tst_program_update_ui.moc"
