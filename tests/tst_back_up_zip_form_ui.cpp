// The backup window driven as a user would, with scripted dialogs answering the file choice.

#include "app/back_up_zip_form.h"
#include "common/app_paths.h"
#include "common/shell.h"
#include "datamodule/atena_db.h"
#include "maintenance/database_maintenance.h"

#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// Returns the name of the lowest-ID envelope style, or an empty string when the table has no rows;
// the tests use it to see whether a restore brought the earlier database content back.
QString firstStyleName(TAtenaDB &atena)
{
    QSqlQuery query = atena.db().select(QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle ORDER BY ID"));
    return query.next() ? query.value(0).toString() : QString();
}

// Keeps only the text of each log line and drops its colour, so a whole run of the log can be
// compared as one string list.
QStringList logTexts(const TBackUpZipForm &form)
{
    QStringList texts;
    for (const TBackUpZipForm::LogLine &line : form.logLines())
        texts << line.text;
    return texts;
}

} // namespace

class TestBackUpZipFormUi : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<TBackUpZipForm> m_form;

private slots:
    // Each test gets a fresh program folder and a started database, and the form is shown and
    // exposed before any action is triggered.
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_form = std::make_unique<TBackUpZipForm>(*m_atena);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    // Resets in reverse order of creation: the form is built on the database, which lives in the
    // folder.
    void cleanup()
    {
        m_form.reset();
        m_atena.reset();
        m_folder.reset();
    }

    void memoNamesTheArchive()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral(" バックアップ  &  データメンテナンス"));
        // Opened with the era-dated time; the label names the archive the backup writes.
        QVERIFY(m_form->FileNameEdit->text().contains(QStringLiteral("令和")));
        QCOMPARE(m_form->FileNameLabel->text(),
            QStringLiteral("AtenaDB_") + m_form->FileNameEdit->text() + QStringLiteral(".Zip"));
        m_form->FileNameEdit->setText(QStringLiteral("テスト"));
        QCOMPARE(m_form->FileNameLabel->text(), QStringLiteral("AtenaDB_テスト.Zip"));
        // The label's name is the archive written, e.g. "テスト" gives "AtenaDB_テスト.Zip".
        m_form->ActionBackUp->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("書庫ファイルの作成に成功しました")});
        QVERIFY(QFile::exists(BackupDir + QStringLiteral("AtenaDB_テスト.Zip")));

        // A memo that names another folder is refused before anything is written.
        m_form->FileNameEdit->setText(QStringLiteral("../外"));
        m_form->ActionBackUp->trigger();
        QCOMPARE(m_folder->dialogs.calls.last().kind, MsgKind::Warning);
        // Only the first archive is in the backup folder, so the refused name wrote nothing.
        QCOMPARE(QDir(BackupDir).entryList(QDir::Files), QStringList {QStringLiteral("AtenaDB_テスト.Zip")});
    }

    // Backup, a changed style, restore chosen in the file dialog: the style is back. A
    // cancelled choice does nothing; a .7z file is refused with the program's words.
    void restoreFromTheChosenArchive()
    {
        const QString original = firstStyleName(*m_atena);
        m_form->FileNameEdit->setText(QStringLiteral("前"));
        m_form->ActionBackUp->trigger();
        // Renames every style, so that a later successful restore shows up in firstStyleName.
        QVERIFY(m_atena->db().exec(QStringLiteral("UPDATE EnvelopeStyle SET EnvelopeName = '変更後'")));
        int replaced = 0;
        // Counts databaseReplaced calls; only the successful restore below should raise it, to
        // exactly 1.
        m_form->databaseReplaced = [&replaced] { ++replaced; };

        // Cleared so that messages() shows only what the following restores report.
        m_folder->dialogs.calls.clear();
        m_folder->dialogs.values.enqueue(QVariant()); // cancelled
        m_form->ActionRestore->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList());
        QCOMPARE(firstStyleName(*m_atena), QStringLiteral("変更後"));

        // The copy has the same bytes as a good archive under another extension, so its refusal
        // rests on the file's name, not its content.
        const QString sevenZip = BackupDir + QStringLiteral("backup.7z");
        QVERIFY(QFile::copy(BackupDir + QStringLiteral("AtenaDB_前.Zip"), sevenZip));
        m_folder->dialogs.values.enqueue(sevenZip);
        m_form->ActionRestore->trigger();
        // The calls were not cleared after the cancelled choice, so this list being the single
        // refusal also confirms that the cancel showed nothing.
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("このファイルは解凍できません！！")});
        QCOMPARE(firstStyleName(*m_atena), QStringLiteral("変更後"));

        m_folder->dialogs.calls.clear();
        m_folder->dialogs.values.enqueue(QString(BackupDir + QStringLiteral("AtenaDB_前.Zip")));
        m_form->ActionRestore->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("書庫ファイルの解凍に成功しました")});
        QCOMPARE(firstStyleName(*m_atena), original);
        QCOMPARE(replaced, 1);
        // A successful restore leaves exactly one safety copy whose name ends in リストア前.ZIP.
        QCOMPARE(QDir(SafetyCopyFolder()).entryList({QStringLiteral("*リストア前.ZIP")}, QDir::Files).size(), 1);
    }

    // Compaction while another copy holds the database warns with the program's words; the
    // batch runs compaction and removal between its markers, the progress lines replaced.
    void compactionAndBatch()
    {
        {
            // The lock is held on the database file only inside this block, so compaction fails
            // here and the later batch can compact.
            SharedFileLock otherCopy;
            QVERIFY(otherCopy.acquire(m_atena->DatabaseFilePath()));
            m_form->ActionCompact->trigger();
            QCOMPARE(m_folder->dialogs.messages(),
                QStringList {QStringLiteral("最適化に失敗しました!\r\n他のパソコンで使用中と考えられます")});
            // A failed compaction leaves the database connected.
            QVERIFY(m_atena->IsConnected());
        }
        QVERIFY(QDir().mkpath(SafetyCopyFolder()));
        // A one-byte file dated seven months back, past the six-month limit, so the batch must
        // remove it.
        const QString old = SafetyCopyFolder() + QStringLiteral("AtenaDB_古いリストア前.ZIP");
        {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("x") == 1 && file.flush());
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addMonths(-7), QFileDevice::FileModificationTime));
        }
        m_folder->dialogs.calls.clear();
        m_form->ActionBatchOptimize->trigger();
        QCOMPARE(m_folder->dialogs.messages(), QStringList());
        QStringList texts = logTexts(*m_form);
        const qsizetype start = texts.indexOf(QStringLiteral("**** 一括最適化 スタート ****"));
        // A blank line comes before the start marker, so start is above 0 and mid(start - 1)
        // begins at that blank line.
        QVERIFY(start > 0);
        QCOMPARE(texts.mid(start - 1),
            (QStringList {QString(), QStringLiteral("**** 一括最適化 スタート ****"), QString(),
                QStringLiteral("データベースを最適化了しました"),
                QStringLiteral("6月以上前のバックアップファイルを 1件 削除しました"),
                QDir::toNativeSeparators(QFileInfo(old).absoluteFilePath()) + QStringLiteral(" を削除しました。"),
                QStringLiteral("**** 一括最適化 終了 ****")}));
        QVERIFY(!QFile::exists(old));
        // Index start + 2 is the compaction line, written in navy (0, 0, 128).
        QCOMPARE(m_form->logLines().at(start + 2).color, QColor(0, 0, 128));
        // The log also reaches the rich edit's plain text, down to the closing marker.
        QVERIFY(m_form->RichEdit1->toPlainText().contains(QStringLiteral("**** 一括最適化 終了 ****")));

        // A run that removes nothing still replaces its progress line, with the count 0.
        m_form->ActionDeleteOldBackUps->trigger();
        // The last log line is the replaced progress line, here with a count of 0.
        QCOMPARE(logTexts(*m_form).last(), QStringLiteral("6月以上前のバックアップファイルを 0件 削除しました"));
    }
};

// Expands to a main() that runs every private slot of the class as a test.
QTEST_MAIN(TestBackUpZipFormUi)
#include "tst_back_up_zip_form_ui.moc"
