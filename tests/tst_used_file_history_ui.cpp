/*
 * Drives the main window's file menu and the full history window through a shared UsedFileHistory,
 * and checks what the user sees and which signals fire. Each test gets a fresh program folder,
 * data module and main window from init. The history reads time from the test's own clock, which
 * recordFiles moves forward a minute per file, so entries are ordered by age. Dialog answers are
 * queued on the folder's dialogs before the action that asks, and the shown messages are read back
 * afterwards.
 */
#include "app/main_window.h"
#include "app/used_file_history.h"
#include "app/used_file_history_form.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "print/print_job.h"

#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Creates the parent folders first, so a path under a new folder can be written. Returns true only
// when the file opened and every byte of content was written; the default content is a one-line
// CSV header ending in CRLF.
bool writeFile(const QString &path, const QByteArray &content = "ID,名前\r\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The file menu as the user sees it: captions of the visible items, "|" for a separator.
QStringList visibleItems(QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions()) {
        if (action->isVisible())
            items << (action->isSeparator() ? QStringLiteral("|") : action->text());
    }
    return items;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &pos)
{
    // Mirrors a real click: a move carries no button, a press has the left button down in both
    // fields, and a release names the left button as the one changed while no button stays held.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    // sendEvent delivers at once, so the caller can check the widget's state right after each call
    // without spinning the event loop.
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestUsedFileHistoryUi : public QObject
{
    Q_OBJECT
private:
    // Program folder with its own path and a dialogs object: its queued answers reply to
    // questions, and its messages list records what was shown.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<TMainForm> m_form;
    // Time handed to the history through setClock; starting a day in the past and moving by whole
    // minutes keeps the recorded times distinct and in order.
    QDateTime m_clock;

    UsedFileHistory *history() const { return m_form->usedFileHistory(); }

    // Records files one minute apart, oldest first.
    QStringList recordFiles(int count, const QString &pattern = QStringLiteral("file%1.csv"))
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The index is padded to two digits, so the default pattern gives file00.csv,
            // file01.csv and so on, and a&b%1.csv gives a&b00.csv.
            paths << m_folder->path() + QStringLiteral("/addresses/") + pattern.arg(i, 2, 10, QChar(u'0'));
            writeFile(paths.last());
            // The clock steps before each recording, so the file recorded last has the newest
            // time.
            m_clock = m_clock.addSecs(60);
            history()->UsedFileListEntry(paths.last());
        }
        return paths;
    }

private slots:
    void init()
    {
        // The data module is started before the form is given it, and the clock is installed last,
        // so no test records with the wall clock.
        m_folder
            = std::make_unique<TestProgramFolder>(PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("tanaka"),
                QStringLiteral("010.000.000.002"), QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("1280×1024")});
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_form = std::make_unique<TMainForm>();
        m_form->setDataModule(m_atena.get());
        m_clock = QDateTime::currentDateTime().addDays(-1);
        history()->setClock([this] { return m_clock; });
    }
    void cleanup()
    {
        // The form is released before the data module it was handed, the reverse of init; m_folder
        // is only replaced by the next init.
        m_form.reset();
        m_atena.reset();
    }

    void menuShowsTenEntriesWithoutStraySeparators()
    {
        // The menu with no history: the entry slots and the items that follow them are hidden,
        // leaving only these captions and separators.
        const QStringList empty = {QStringLiteral("宛名を開く(&Z)"), QStringLiteral("|"),
            QStringLiteral("テストデータ(&W)"), QStringLiteral("|"), QStringLiteral("エクスポート(&P)"),
            QStringLiteral("|"), QStringLiteral("デスクトップにショートカットを作成(&Y)"), QStringLiteral("|"),
            QStringLiteral("終了(&X)"), QStringLiteral("|"), QStringLiteral("ユーザー使用履歴を初期化して終了(&V)")};
        m_form->ActionFileListMenuSet();
        QCOMPARE(visibleItems(m_form->fileMenu()), empty);

        QStringList paths = recordFiles(10);
        // Eleven files in all, one more than the menu shows, and the last name carries an
        // ampersand.
        paths << recordFiles(1, QStringLiteral("a&b%1.csv"));
        // Recording refreshes the menu on its own.
        QStringList items = visibleItems(m_form->fileMenu());
        // Ten history captions plus four items after them: the full-history item, a separator, the
        // delete item and another separator.
        QCOMPARE(items.size(), empty.size() + 10 + 4);
        // Slot 0 holds the newest file, a&b00.csv; its ampersand is doubled so Qt shows it instead
        // of taking it as a mnemonic marker.
        QCOMPARE(items.at(2),
            QStringLiteral("0 ") + DisplayAbbreviationOf(paths.at(10)).replace(u'&', QStringLiteral("&&")));
        // Slot 9 holds the tenth newest file, paths.at(1); the oldest, paths.at(0), stays in the
        // history but gets no menu slot.
        QCOMPARE(items.at(11), QStringLiteral("9 ") + DisplayAbbreviationOf(paths.at(1)));
        QCOMPARE(items.mid(12, 4),
            QStringList({QStringLiteral("全ての履歴(&R)"), QStringLiteral("|"), QStringLiteral("使用履歴削除(&Q)"),
                QStringLiteral("|")}));

        // Choosing an entry asks for that file.
        QSignalSpy opened(m_form.get(), &TMainForm::openHistoryEntry);
        // Slot k shows paths.at(10 - k), so slot 3 asks for paths.at(7).
        m_form->ActionUsedFileList[3]->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), paths.at(7));

        // Two files moved away: nine entries remain.
        QVERIFY(QFile::remove(paths.at(10)));
        QVERIFY(QFile::remove(paths.at(5)));
        // The refresh drops entries whose files are gone from a readable folder: 11 entries less 2
        // leave 9, filling slots 0 to 8.
        m_form->ActionFileListMenuSet();
        QVERIFY(m_form->ActionUsedFileList[8]->isVisible());
        QVERIFY(!m_form->ActionUsedFileList[9]->isVisible());
        QCOMPARE(history()->entryCount(), 9);

        // Emptying asks first.
        m_folder->dialogs.answers.enqueue(MsgButton::No);
        m_form->ActionDeleteUsedHistory->trigger();
        QCOMPARE(history()->entryCount(), 9);
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        m_form->ActionDeleteUsedHistory->trigger();
        // Both triggers asked the same question, so two identical messages are recorded.
        QCOMPARE(
            m_folder->dialogs.messages(), QStringList(2, QStringLiteral("ファイル使用履歴を削除していいですか？")));
        QCOMPARE(history()->entryCount(), 0);
        QCOMPARE(visibleItems(m_form->fileMenu()), empty);
    }

    // A share that is not mounted looks like a folder that is gone, or an empty mount point:
    // its files keep their entries, snapshots and print options. A file missing from a folder
    // that can be read is gone for good.
    void filesOfAnUnreachableFolderKeepTheirEntries()
    {
        // share plays an unmounted share, and the local folder plays an ordinary one.
        const QString share = m_folder->path() + QStringLiteral("/share");
        const QString deep = share + QStringLiteral("/dept/list.csv");
        const QString top = share + QStringLiteral("/top.csv");
        const QString local = m_folder->path() + QStringLiteral("/local/gone.csv");
        // This sibling keeps the local folder readable and non-empty after gone.csv is removed, so
        // that absence counts as a real deletion.
        QVERIFY(writeFile(m_folder->path() + QStringLiteral("/local/other.csv")));
        // Each file gets a history entry, a snapshot and a print-option row, so the checks below
        // can see all three kept or dropped together.
        for (const QString &path : {deep, top, local}) {
            QVERIFY(writeFile(path));
            m_clock = m_clock.addSecs(60);
            QVERIFY(history()->UsedFileListEntry(path));
            QVERIFY(history()->RecordSnapshot(path));
            QVERIFY(m_atena->PrintOptionMemT->appendRecord({{QStringLiteral("OriginalFileFull"), path}}));
        }
        // Unmounted: the mount point stays, empty.
        QVERIFY(QDir(share).removeRecursively());
        QVERIFY(QDir().mkpath(share));
        // Only the local file is deleted outright.
        QVERIFY(QFile::remove(local));

        // Only the local file loses its entry, snapshot and print-option row, so 3 rows become 2.
        // The deep file's folder no longer exists and the top file's folder is empty, and both
        // files keep everything.
        m_form->ActionFileListMenuSet();
        QCOMPARE(history()->entryCount(), 2);
        QVERIFY(history()->findEntry(deep) >= 0);
        QVERIFY(history()->findEntry(top) >= 0);
        QVERIFY(QFileInfo::exists(SnapshotPath(deep)));
        QVERIFY(QFileInfo::exists(SnapshotPath(top)));
        QVERIFY(!QFileInfo::exists(SnapshotPath(local)));
        QCOMPARE(m_atena->PrintOptionMemT->rowCount(), 2);

        // Chosen while the share is away: the user is told, the entry stays.
        m_form->OpenAddressFile(deep, 1);
        QCOMPARE(m_folder->dialogs.messages().size(), 1);
        QVERIFY(m_folder->dialogs.messages().last().contains(deep));
        QVERIFY(history()->findEntry(deep) >= 0);
        QVERIFY(QFileInfo::exists(SnapshotPath(deep)));
    }

    // The print-run file holds the copies and the filler rows of the last print: it is no
    // address list of the user's and stays out of the history, also when an older run put it in.
    void lastPrintFileStaysOutOfTheHistory()
    {
        // The print-run file sits in the per-user Json folder; it is written with an empty JSON
        // object so that it exists.
        const QString lastPrint = UserJsonPath(LastPrintFileName);
        QVERIFY(writeFile(lastPrint, "{}"));
        const QStringList paths = recordFiles(1);
        m_clock = m_clock.addSecs(60);
        // The call still reports success yet adds no entry: the count stays 1 and the address file
        // remains current.
        QVERIFY(history()->UsedFileListEntry(lastPrint));
        QCOMPARE(history()->entryCount(), 1);
        QCOMPARE(history()->entryPath(0), paths.first());
        QCOMPARE(m_form->currentHistoryFile(), paths.first());

        // An entry an older run left: gone at the next menu refresh, the address file stays.
        m_clock = m_clock.addSecs(60);
        // Writing the row straight into the table bypasses the filter in UsedFileListEntry; the
        // count of 2 shows that entryCount reads this table.
        QVERIFY(m_atena->UsedFileListMemT->appendRecord(
            {{QStringLiteral("OriginalFileFull"), lastPrint}, {QStringLiteral("OriginalWriteTime"), m_clock}}));
        QCOMPARE(history()->entryCount(), 2);
        // The refresh removes that entry but not the file itself, and the address file is left
        // alone in slot 0.
        m_form->ActionFileListMenuSet();
        QCOMPARE(history()->entryCount(), 1);
        QCOMPARE(history()->entryPath(0), paths.first());
        QVERIFY(m_form->ActionUsedFileList[0]->isVisible());
        QVERIFY(!m_form->ActionUsedFileList[1]->isVisible());
        QVERIFY(QFileInfo::exists(lastPrint));
    }

    void testDataEntriesComeFromTemp()
    {
        // The files are written out of order and one is a .txt: the menu lists them by name
        // (a.csv, b.txt, c.csv, d.csv) and takes any extension.
        for (const QString &name :
            {QStringLiteral("c.csv"), QStringLiteral("a.csv"), QStringLiteral("b.txt"), QStringLiteral("d.csv")})
            QVERIFY(writeFile(AppDir + QStringLiteral("Temp/") + name));
        m_form->ActionFileListMenuSet();
        // Captions are the slot number and the bare file name, without the folder.
        QCOMPARE(m_form->ActionTestData0->text(), QStringLiteral("0 a.csv"));
        QCOMPARE(m_form->ActionTestData2->text(), QStringLiteral("2 c.csv"));
        QVERIFY(m_form->ActionTestData2->isVisible());
        QSignalSpy opened(m_form.get(), &TMainForm::openTestData);
        // Slot 1 is b.txt, and the signal carries it with its full Temp path.
        m_form->ActionTestData1->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), AppDir + QStringLiteral("Temp/b.txt"));
    }

    void fullHistoryWindowOpensThePointedEntry()
    {
        const QStringList paths = recordFiles(3);
        QSignalSpy opened(m_form.get(), &TMainForm::openHistoryEntry);
        bool driven = false;
        // Once triggered, the full history window runs its own event loop, so the checks are
        // queued to run inside it; a zero-delay timer fires on that loop's first pass.
        QTimer::singleShot(0, this, [&] {
            TUsedFileHistoryForm *window = m_form->usedFileHistoryForm();
            // If the window is not up, driven stays false and the QVERIFY after the trigger fails;
            // a failing check inside the lambda likewise returns before setting it.
            if (!window || !window->isVisible())
                return;
            QCOMPARE(window->windowTitle(), QStringLiteral("履歴"));
            QCOMPARE(window->DBGrid1->model()->rowCount(), 3);
            QCOMPARE(window->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("FileName"));
            QCOMPARE(
                window->DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Date and Time"));
            QWidget *viewport = window->DBGrid1->viewport();
            // The centre of column 1 in row 1, the second entry.
            const QPoint second = window->DBGrid1->visualRect(window->DBGrid1->model()->index(1, 1)).center();
            // Moving over a row makes it current without a press, and the release alone then opens
            // it.
            sendMouse(viewport, QEvent::MouseMove, second);
            QCOMPARE(window->currentFile(), paths.at(1));
            sendMouse(viewport, QEvent::MouseButtonRelease, second);
            driven = true;
        });
        m_form->ActionFileHistoryAll->trigger();
        QVERIFY(driven);
        // Exactly one request, for the entry under the pointer.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toString(), paths.at(1));
    }

    void fullHistoryWindowKeys()
    {
        const QStringList paths = recordFiles(3);
        // The window is built straight on the history, without the main window or its menu.
        TUsedFileHistoryForm window(history());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.currentFile(), paths.at(2)); // the newest entry

        // Delete removes the current entry after a question.
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        // The queued Yes answers the question, and the current row then moves to the next older
        // entry, paths.at(1).
        QTest::keyClick(window.DBGrid1, Qt::Key_Delete);
        QCOMPARE(history()->entryCount(), 2);
        QCOMPARE(window.currentFile(), paths.at(1));

        // Escape acts on key release: a release alone closes the window as rejected.
        QTest::keyRelease(window.DBGrid1, Qt::Key_Escape);
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.isVisible());
    }

    void fullHistoryWindowPlacement_data()
    {
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QRect>("expected");
        // In every row the window sits 200 to the right of the cursor and is 900 wide. Its height
        // follows the entry count, 300 for 3, 340 for 10 and 700 for 40, so it is held between 300
        // and 700.
        QTest::newRow("few entries: 300 high") << QPoint(50, 100) << 3 << QRect(250, 100, 900, 300);
        QTest::newRow("fitted") << QPoint(50, 100) << 10 << QRect(250, 100, 900, 340);
        QTest::newRow("many entries: 700 high") << QPoint(50, 100) << 40 << QRect(250, 100, 900, 700);
        // With the cursor at 600 the window is moved up to a top of 100, while at 528 it keeps the
        // cursor's height.
        QTest::newRow("too low on the screen") << QPoint(50, 600) << 10 << QRect(250, 100, 900, 340);
        QTest::newRow("just fits") << QPoint(50, 528) << 10 << QRect(250, 528, 900, 340);
    }
    void fullHistoryWindowPlacement()
    {
        QFETCH(QPoint, cursor);
        QFETCH(int, entries);
        QFETCH(QRect, expected);
        // Placement is static and takes plain numbers, so it is checked without showing any
        // window.
        QCOMPARE(TUsedFileHistoryForm::Placement(cursor, entries, 24, 768, 900), expected);
    }

    void lastFileComesBackAtStart()
    {
        const QString path = m_folder->path() + QStringLiteral("/addresses/list.csv");
        QVERIFY(writeFile(path));
        MemTable *list = m_atena->CustDataMT;
        list->open();
        // One customer row stands for the file's content, and the snapshot taken next holds it.
        QVERIFY(list->appendRecord({{QStringLiteral("LineNo"), 1}, {QStringLiteral("Name1"), QStringLiteral("山田")}}));
        QVERIFY(history()->UsedFileListEntry(path));
        QVERIFY(history()->RecordSnapshot(path));
        // The table is emptied so that the row seen after show can only come from the snapshot.
        list->emptyTable();
        // The test clock is replaced by an empty function before the window starts.
        history()->setClock({});

        // Showing the window brings back the last recorded file: its path in status panel 2, its
        // row restored, the CSV title reset item shown and one menu slot filled.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_form->statusPanel(2)->text(), path);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("山田"));
        QVERIFY(m_form->ActionCSVTitleReset->isVisible());
        QVERIFY(m_form->ActionUsedFileList[0]->isVisible());
        QVERIFY(!m_form->ActionUsedFileList[1]->isVisible());
    }
};

QTEST_MAIN(TestUsedFileHistoryUi)
#include "tst_used_file_history_ui.moc"
