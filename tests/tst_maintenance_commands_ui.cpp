// The main window's maintenance commands: the tool bar, compaction, clearing the creator
// information, removing orphaned font rows, the desktop shortcut and the maintenance windows.

#include "app/main_window.h"
#include "app/maintenance_list_form.h"
#include "common/shell.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"

#include "test_support.h"

#include <QFile>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <memory>

class TestMaintenanceCommandsUi : public QObject
{
    Q_OBJECT
private:
    // The form, data module and folder are made in init and dropped in cleanup in this order: the
    // form, which was handed a raw pointer to the data module, goes first, and the folder last.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TMainForm> m_form;
    std::unique_ptr<TAtenaDB> m_atena;

    // Returns -1 when the query gives no row, so a failed statement is not mistaken for a real
    // count of 0.
    int count(const QString &sql)
    {
        QSqlQuery query = m_atena->db().select(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_form = std::make_unique<TMainForm>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_form->setDataModule(m_atena.get());
    }
    void cleanup()
    {
        m_form.reset();
        m_atena.reset();
        m_folder.reset();
    }

    void toolBarHoldsTheMaintenanceCommands()
    {
        QStringList captions;
        for (QAction *action : m_form->toolBar()->actions()) {
            captions << action->text();
            // Every tool bar action must be enabled, and the captions must appear in exactly this
            // order.
            QVERIFY2(action->isEnabled(), qPrintable(action->text()));
        }
        QCOMPARE(captions,
            (QStringList {QStringLiteral("作成者情報クリアー(&V)"), QStringLiteral("最近利用のない書式を削除(&Y)"),
                QStringLiteral("不要なフォントリスト削除(&Z)"), QStringLiteral("DBの最適化(&D)"),
                QStringLiteral("書式一覧メンテナンス(&X)"), QStringLiteral("署名一覧メンテ(&W)"),
                QStringLiteral("更新の確認(&T)"), QStringLiteral("バックアップ(&U)"),
                QStringLiteral("利用者一覧(&S)")}));
        QVERIFY(m_form->ActionCreateShortcut->isEnabled());

        int shown = 0;
        // The weights 1, 10 and 100 make the sum show which hooks ran and how often: 111 means
        // each of the three ran once and the style list action added nothing.
        m_form->showBackUpForm = [&shown] { shown += 1; };
        m_form->showDeleteUnusedFilesForm = [&shown] { shown += 10; };
        m_form->showCurrentUserForm = [&shown] { shown += 100; };
        m_form->ActionDBBackUp->trigger();
        m_form->ActionDeleteOldIniFiles->trigger();
        m_form->ActionShowCurrentUser->trigger();
        m_form->ActionEnvStyIehiranMent->trigger(); // not joined here: nothing happens
        QCOMPARE(shown, 111);
    }

    void compactionWarnsWhileAnotherCopyHoldsTheDatabase()
    {
        {
            SharedFileLock otherCopy;
            // While this process holds the lock, compaction must show exactly one failure message
            // and leave the data module connected.
            QVERIFY(otherCopy.acquire(m_atena->DatabaseFilePath()));
            m_form->ActionCompactDBJRO->trigger();
            QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("最適化に失敗しました．")});
        }
        QVERIFY(m_atena->IsConnected());
        m_folder->dialogs.calls.clear();
        // With the lock released, compaction runs without any message.
        m_form->ActionCompactDBJRO->trigger();
        QVERIFY(m_folder->dialogs.messages().isEmpty());
        QVERIFY(m_atena->IsConnected());
    }

    void creatorClearingAsksFirst()
    {
        // Every style gets an owner first, so the count before clearing is above zero.
        QVERIFY(m_atena->db().exec(QStringLiteral("UPDATE EnvelopeStyle SET UserName = 'tanaka'")));
        const QString owned = QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE UserName IS NOT NULL");
        const int styles = count(owned);
        QVERIFY(styles > 0);
        // Cancel must keep every owner after the single question; a following Ok clears all of
        // them.
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        m_form->ActionUserClearer->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("印刷書式と署名の作成者情報を削除します")});
        QCOMPARE(count(owned), styles);
        m_folder->dialogs.answers.enqueue(MsgButton::Ok);
        m_form->ActionUserClearer->trigger();
        QCOMPARE(count(owned), 0);
    }

    void orphanFontsGoWithoutAQuestion()
    {
        // Adds a font row whose EnvID matches no style, then expects it to be removed with no
        // dialog at all.
        QVERIFY(m_atena->db().exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (999999)")));
        m_form->ActionAnMachFontDelete->trigger();
        QVERIFY(m_folder->dialogs.messages().isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EnvFont WHERE EnvID = 999999")), 0);
    }

    void shortcutOnTheDesktop()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // HOME points at a temporary folder so the launcher is written below it; the old value is
        // put back before the checks.
        qputenv("HOME", home.path().toUtf8());
        m_form->ActionCreateShortcut->trigger();
        m_form->ActionCreateShortcut->trigger(); // an existing one is replaced
        qputenv("HOME", oldHome);
        QFile launcher(home.filePath(QStringLiteral("Desktop/Lumetta.desktop")));
        QVERIFY(launcher.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(launcher.readAll());
        QVERIFY(text.contains(QStringLiteral("Name=Lumetta")));
        QVERIFY(text.contains(QStringLiteral("Exec=")));
        QVERIFY(m_folder->dialogs.messages().isEmpty());
    }

    // The maintenance view edits the rows of the list in place and deletes one after a question;
    // the dataset is closed again afterwards.
    void maintenanceViewEditsTheList()
    {
        const int styles = count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle"));
        QVERIFY(styles >= 2);
        TMaintenanceListForm form(m_atena->EnvelopeStyleQ, QStringLiteral("書式一覧メンテナンス"));
        bool edited = false;
        // ShowMaintenance does not return until the form is closed, so the script is queued on a
        // zero-delay timer to run inside it: edit row 0, select row 1, decline and then accept the
        // delete, then close.
        QTimer::singleShot(0, &form, [&] {
            TableModel *model = form.model();
            edited = model->setData(
                model->index(0, model->columnOf(QStringLiteral("EnvelopeName"))), QStringLiteral("保守で変更"));
            form.DBGrid1->setCurrentIndex(model->index(1, 0));
            m_folder->dialogs.answers.enqueue(MsgButton::No);
            form.ActionDelete->trigger();
            m_folder->dialogs.answers.enqueue(MsgButton::Yes);
            form.ActionDelete->trigger();
            form.ActionClose->trigger();
        });
        form.ShowMaintenance();
        QVERIFY(edited);
        // One question per delete trigger gives two messages.
        QCOMPARE(m_folder->dialogs.messages().size(), 2);
        QVERIFY(!m_atena->EnvelopeStyleQ->isActive());
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle WHERE EnvelopeName = '保守で変更'")), 1);
        // Only the delete answered with Yes removed a row.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EnvelopeStyle")), styles - 1);
    }
};

QTEST_MAIN(TestMaintenanceCommandsUi)
#include "tst_maintenance_commands_ui.moc"
