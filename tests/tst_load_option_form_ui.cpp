/*
 * Qt Test suite for TLoadOptionForm, the import dialog that reads a delimited text file into a
 * grid, guesses which list field each column feeds, and copies the data into a MemTable when a
 * load action is triggered. Each test gets a fresh program folder, whose dialogs member records
 * every message box and answers from a queue the test fills, plus a one-record list that shows
 * whether an import replaced it. The form reads its file when shown, taking the path from
 * SpecifyOpenFileName. The results are checked through the grid model, the Cells store, the status
 * bar sections, the column boxes and the list. Modal dialogs (sort, join order) are driven from a
 * zero-delay timer queued before the action that opens them, because the trigger blocks until they
 * close.
 */
#include "app/load_option_form.h"

#include "app/join_order_dialog.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "data/mem_table.h"
#include "datamodule/memory_tables.h"
#include "import/address_text.h"
#include "widgets/grid_sort_form.h"

#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Import fixtures under the test data root given by LUMETTA_TEST_DATA; the trailing slash lets
// file names be appended directly.
const QString Fixtures = QStringLiteral(LUMETTA_TEST_DATA "/import/");

// Current texts of the first count column boxes in column order, so a guessed assignment can be
// compared as one list; an empty string is a box left blank.
QStringList boxTexts(const TLoadOptionForm &form, int count = ColumnBoxCount)
{
    QStringList texts;
    for (int k = 0; k < count; ++k)
        texts << form.ComboBoxes[k]->currentText();
    return texts;
}

// Reads through the view's model, where row 0 is the first row shown. Cells is indexed (column,
// row) with column 0 holding row numbers and row 0 the header line, so view cell (1, 1) is Cells
// (2, 2) while the header is recognised.
QString viewCell(const TLoadOptionForm &form, int row, int column)
{
    return form.StringGrid1->model()->index(row, column).data().toString();
}

// The vertical header label; tests check it restarts at 1 after rows are moved, sorted or deleted.
QString rowNumber(const TLoadOptionForm &form, int row)
{
    return form.StringGrid1->model()->headerData(row, Qt::Vertical).toString();
}

} // namespace

// QTest runs each private slot as a test, calling init before it and cleanup after it.
class TestLoadOptionForm : public QObject
{
    Q_OBJECT
private:
    // Built anew in init; its dialogs member is where the tests queue answers and read back the
    // message boxes the form showed.
    std::unique_ptr<TestProgramFolder> m_folder;
    // The list the form imports into, opened with one record so a test can tell a replaced list
    // from an untouched one.
    std::unique_ptr<MemTable> m_list;

    // A form that has read a fixture as the main window makes it: file name set, then shown.
    std::unique_ptr<TLoadOptionForm> openOn(const QString &file)
    {
        auto form = std::make_unique<TLoadOptionForm>(m_list.get());
        // The name must be set before show, because showing reads the file and then clears this
        // field.
        form->SpecifyOpenFileName = file;
        form->show();
        return form;
    }

    void pressCtrl(QWidget *target, Qt::Key key, Qt::KeyboardModifiers extra = Qt::NoModifier)
    {
        // Focus first so the key press reaches the grid's shortcuts; Control is always added, and
        // extra adds e.g. the keypad flag for the keypad minus.
        target->setFocus();
        QTest::keyClick(target, key, Qt::ControlModifier | extra);
    }

private slots:
    void init()
    {
        m_folder
            = std::make_unique<TestProgramFolder>(PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("tanaka"),
                QStringLiteral("010.000.000.002"), QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("1280×1024")});
        // Uses the customer field set so that values can be read back by names such as Name1, Add1
        // and CustCode.
        m_list = std::make_unique<MemTable>(QStringLiteral("CustDataMT"));
        m_list->setFields(CustDataMTFields());
        m_list->open();
        // The marker record a failed or cancelled import must leave in place.
        m_list->appendRecord({{QStringLiteral("Name1"), QStringLiteral("前のリスト")}});
    }
    // Only the list is released here; the next init replaces the folder.
    void cleanup() { m_list.reset(); }

    void showingReadsTheFileAndRecognisesTheHeader()
    {
        auto form = openOn(Fixtures + QStringLiteral("cp932.csv"));
        QCOMPARE(form->windowTitle(), QStringLiteral("データの読込"));
        // Cleared once read, so a later show without a new name keeps the grid (checked below).
        QVERIFY(form->SpecifyOpenFileName.isEmpty());
        QCOMPARE(form->FileNameLabel->text(), Fixtures + QStringLiteral("cp932.csv"));
        // The count covers all four lines read, header included, while the grid shows three data
        // rows; section 0 names the detected encoding.
        QCOMPARE(form->statusText(1), QStringLiteral("読込件数=4件"));
        QCOMPARE(form->statusText(0), QStringLiteral("Shift-JIS"));
        QVERIFY(form->ActionLoadAtena->isEnabled());
        QVERIFY(form->ActionClear->isEnabled());

        // The header row stays above the data, under the column letters.
        QCOMPARE(form->StringGrid1->model()->rowCount(), 3);
        QCOMPARE(form->StringGrid1->model()->columnCount(), 12);
        // Each column label is its letter, a newline and the header text; column L has no header
        // text, so only the letter and the newline remain.
        QCOMPARE(form->StringGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A\n番号"));
        QCOMPARE(form->StringGrid1->model()->headerData(11, Qt::Horizontal).toString(), QStringLiteral("L\n"));
        QCOMPARE(viewCell(*form, 1, 1), QStringLiteral("髙橋花子"));
        QCOMPARE(rowNumber(*form, 0), QStringLiteral("1"));
        QCOMPARE(rowNumber(*form, 2), QStringLiteral("3"));
        QCOMPARE(form->Cells.cell(0, 0), QString());

        // Header names and data shapes pick the fields; the sixth column matches nothing and its
        // box stays blank.
        QCOMPARE(boxTexts(*form, 6),
            (QStringList {QStringLiteral("整理コード"), QStringLiteral("名前 1行目"), QStringLiteral("郵便番号"),
                QStringLiteral("住所 1行目"), QStringLiteral("住所 2行目"), QString()}));
        // Every box offers the same ColumnItemCount entries, item 8 being the ignore choice.
        QCOMPARE(form->ComboBoxes[0]->count(), ColumnItemCount);
        QCOMPARE(form->ComboBoxes[0]->itemText(8), QStringLiteral("(無視)"));

        // Widths follow the widest cell within 40 to 200 pixels, plus 8, but are never narrower than
        // a box showing its longest name; the boxes sit on their columns.
        const QHeaderView *header = form->StringGrid1->horizontalHeader();
        for (int k = 0; k < ColumnBoxCount; ++k) {
            // The bounds come from the rule above: 40 + 8 = 48 at least, and 200 + 8 = 208 at most
            // unless the box's own hint is wider.
            QVERIFY2(header->sectionSize(k) >= 48
                    && header->sectionSize(k) <= std::max(208, form->ComboBoxes[k]->sizeHint().width()),
                qPrintable(QString::number(k)));
            // Each box is exactly as wide as its column.
            QCOMPARE(form->ComboBoxes[k]->width(), header->sectionSize(k));
        }
        const int boxWidth = form->ComboBoxes[11]->sizeHint().width();
        // Column L holds no text, so it gets the box hint or the 48-pixel minimum.
        QCOMPARE(header->sectionSize(11), std::max(48, boxWidth)); // an empty column
        int address = 0;
        // View column D is Cells column 4; its widest text over all rows, header included, sets
        // the width: a 150-pixel address gives 158, a 250-pixel one is capped at 208.
        for (int r = 0; r < form->Cells.rowCount(); ++r)
            address = std::max(address, form->StringGrid1->fontMetrics().horizontalAdvance(form->Cells.cell(4, r)));
        QVERIFY(address > 40);
        QCOMPARE(header->sectionSize(3), std::min(address, 200) + 8);
        // The boxes sit edge to edge, so the gap between two neighbours equals the earlier
        // column's width.
        QCOMPARE(form->ComboBoxes[3]->x() - form->ComboBoxes[2]->x(), header->sectionSize(2));

        QSignalSpy changed(form.get(), &TLoadOptionForm::dataChanged);
        form->ActionLoadAtena->trigger();
        QCOMPARE(form->result(), int(TLoadOptionForm::mrOk));
        QVERIFY(!form->isVisible());
        // One emission, because the list changes to a different file's data.
        QCOMPARE(changed.count(), 1); // another file than the one shown when the dialog opened
        // Post codes come from column index 2 (C), and data starts at Cells row 1 below the
        // header.
        QCOMPARE(form->Assignment.column(ColumnItem::PostCode), 2);
        QCOMPARE(form->DataStartRow, 1);
        // The three data rows replace the one-record list, and the list is left on its first
        // record.
        QCOMPARE(m_list->recordCount(), 3);
        QCOMPARE(
            m_list->valueAt(2, QStringLiteral("Add1")).toString(), QStringLiteral("北海道札幌市中央区北一条西２～３"));
        QCOMPARE(m_list->currentRow(), 0);

        // Shown again without a file: the grid is kept and the same file is no change.
        form->show();
        QCOMPARE(form->StringGrid1->model()->rowCount(), 3);
        form->ActionLoadAndPrint->trigger();
        // Load-and-print closes with mrYes rather than mrOk; the same file again emits no
        // dataChanged.
        QCOMPARE(form->result(), int(TLoadOptionForm::mrYes));
        QCOMPARE(changed.count(), 1);
    }

    void firstRowChoiceFixesOrReleasesTheHeader()
    {
        auto form = openOn(Fixtures + QStringLiteral("utf8.csv"));
        // Current row set before toggling, to see which toggle keeps it and which moves it.
        form->setCurrentGridRow(2);
        form->FirstRowDataRadio->click();
        QCOMPARE(form->DataStartRow, 0);
        QCOMPARE(form->StringGrid1->model()->rowCount(), 4);
        QCOMPARE(form->StringGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("A"));
        QCOMPARE(rowNumber(*form, 0), QStringLiteral("1"));
        QCOMPARE(rowNumber(*form, 3), QStringLiteral("4"));
        QCOMPARE(form->currentGridRow(), 2);

        form->setCurrentGridRow(0);
        form->FirstRowHeaderRadio->click();
        // Turning the header back on moves current row 0 to row 1, the first data row.
        QCOMPARE(form->currentGridRow(), 1); // the header row cannot stay current
        QCOMPARE(form->Cells.cell(0, 0), QString());
        // The corner cell of Cells is empty, and the row-number column holds "1" for the first
        // data row.
        QCOMPARE(form->Cells.cell(0, 1), QStringLiteral("1"));

        form->FirstRowDataRadio->click();
        // With the first line as data, the import takes four records and the former header becomes
        // record 0 with code "番号".
        form->CodeTextRadio->click();
        form->ActionLoadAtena->trigger();
        QCOMPARE(m_list->recordCount(), 4);
        QCOMPARE(m_list->valueAt(0, QStringLiteral("CustCode")).toString(), QStringLiteral("番号"));
        QCOMPARE(m_list->valueAt(1, QStringLiteral("CustCode")).toString(), QStringLiteral("1"));
    }

    void aFileOfOneRecordIsData()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A single line cannot be a header over data, so the form reads it as a record.
        file.write("1,Yamada,100-0001,Tokyo Chiyoda-ku\r\n");
        file.close();
        auto form = openOn(path);
        QVERIFY(form->FirstRowDataRadio->isChecked());
        QCOMPARE(form->StringGrid1->model()->rowCount(), 1);
        // The guess comes from the data alone: "1" as the code and "100-0001" as the post code,
        // with the name column left blank.
        QCOMPARE(
            boxTexts(*form, 3), (QStringList {QStringLiteral("整理コード"), QString(), QStringLiteral("郵便番号")}));
    }

    void columnBoxesShowWholeNames()
    {
        // Columns of one or two characters would make boxes too narrow for "整理コード".
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("narrow.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1,a,b,c\r\n2,d,e,f\r\n");
        file.close();
        auto form = openOn(path);
        // Waiting for exposure lets the layout set the final box widths before they are measured.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (int k = 0; k < 4; ++k) {
            QComboBox *box = form->ComboBoxes[k];
            // The code entry carries the longest names, so it needs the widest box.
            box->setCurrentIndex(int(ColumnItem::CustCode)); // the longest names
            QVERIFY2(box->width() >= box->sizeHint().width(),
                qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(box->sizeHint().width())));
        }
    }

    void checkAsksAndAbortReturnsToTheDialog()
    {
        auto form = openOn(Fixtures + QStringLiteral("ascii.csv"));
        // ID,Name,Zip,Address1,Address2: the code from the header, the zip code from the data.
        QCOMPARE(boxTexts(*form, 5),
            (QStringList {QStringLiteral("整理コード"), QString(), QStringLiteral("郵便番号"), QString(), QString()}));
        // The answer queue is cleared first so that only Abort is given to the warning.
        m_folder->dialogs.answers.clear();
        m_folder->dialogs.answers << MsgButton::Abort;
        form->ActionLoadAtena->trigger();
        QVERIFY(form->isVisible());
        // The warning lists each missing required column on its own CRLF-ended line.
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList {QStringLiteral("列指定を確認してください\r\n名前列の指定なし\r\n住所列の指定なし\r\n")});
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Warning);
        QCOMPARE(m_list->recordCount(), 1); // the previous list is untouched

        // Once a name column is set, only the address column is still missing; Ignore then lets
        // the load go ahead.
        form->ComboBoxes[1]->setCurrentIndex(int(ColumnItem::Name1));
        m_folder->dialogs.answers.clear();
        m_folder->dialogs.answers << MsgButton::Ignore;
        form->ActionLoadAndPrint->trigger();
        QCOMPARE(
            m_folder->dialogs.messages().last(), QStringLiteral("列指定を確認してください\r\n住所列の指定なし\r\n"));
        QCOMPARE(form->result(), int(TLoadOptionForm::mrYes));
        QCOMPARE(m_list->recordCount(), 3);
        QCOMPARE(m_list->valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("Customer 01"));
    }

    void removingColumnsAndRowsAsksFirst()
    {
        auto form = openOn(Fixtures + QStringLiteral("cp932.csv"));
        // Column L is given a field so the test can see its box follow the column after a deletion
        // to its left.
        form->ComboBoxes[11]->setCurrentIndex(int(ColumnItem::Bunrui));
        QItemSelectionModel *selection = form->StringGrid1->selectionModel();
        const QModelIndex columnB = form->StringGrid1->model()->index(0, 1);
        selection->select(columnB, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);

        m_folder->dialogs.answers.clear();
        // Cancel keeps the grid: Cells column 2, view column B, still holds the name.
        m_folder->dialogs.answers << MsgButton::Cancel;
        pressCtrl(form->StringGrid1, Qt::Key_Delete);
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("選択した列を削除してよろしいですか?")});
        QCOMPARE(m_folder->dialogs.calls.last().buttons, MsgButton::Yes | MsgButton::Cancel);
        QCOMPARE(form->Cells.cell(2, 1), QStringLiteral("山田太郎"));

        m_folder->dialogs.answers.clear();
        m_folder->dialogs.answers << MsgButton::Yes;
        // Yes removes column B and the post code slides into Cells column 2.
        pressCtrl(form->StringGrid1, Qt::Key_Delete);
        QCOMPARE(form->Cells.cell(2, 1), QStringLiteral("100-0001"));
        // The column count stays 13: the 分類 box moves to K with its column, and an empty column L
        // appears with a blank box at its minimum width.
        QCOMPARE(form->Cells.colCount(), 13);
        QCOMPARE(boxTexts(*form, 4),
            (QStringList {QStringLiteral("整理コード"), QStringLiteral("郵便番号"), QStringLiteral("住所 1行目"),
                QStringLiteral("住所 2行目")}));
        QCOMPARE(form->ComboBoxes[10]->currentText(), QStringLiteral("分類"));
        QCOMPARE(form->ComboBoxes[11]->currentText(), QString());
        QCOMPARE(form->StringGrid1->horizontalHeader()->sectionSize(11),
            std::max(48, form->ComboBoxes[11]->sizeHint().width()));

        // Whole rows with Ctrl + the keypad minus; the rows are numbered again.
        selection->select(
            form->StringGrid1->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_folder->dialogs.answers.clear();
        m_folder->dialogs.answers << MsgButton::Yes;
        // Ctrl with the keypad minus removes selected rows; two remain, numbered again from 1.
        pressCtrl(form->StringGrid1, Qt::Key_Minus, Qt::KeypadModifier);
        QCOMPARE(form->StringGrid1->model()->rowCount(), 2);
        QCOMPARE(viewCell(*form, 0, 0), QStringLiteral("2"));
        QCOMPARE(rowNumber(*form, 0), QStringLiteral("1"));
        QCOMPARE(form->Cells.cell(1, 0), QStringLiteral("番号")); // the header row stays

        // Without whole rows or columns selected nothing is asked.
        selection->select(form->StringGrid1->model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
        const qsizetype asked = m_folder->dialogs.calls.size();
        pressCtrl(form->StringGrid1, Qt::Key_Delete);
        QCOMPARE(m_folder->dialogs.calls.size(), asked);
    }

    void draggingAColumnTakesItsBoxAlong()
    {
        auto form = openOn(Fixtures + QStringLiteral("cp932.csv"));
        QHeaderView *header = form->StringGrid1->horizontalHeader();
        const int zipWidth = header->sectionSize(2);
        // Dragging the zip column to the front moves the cells themselves; the view's visual order
        // is reset to match.
        header->moveSection(2, 0); // the zip column to the front
        QCOMPARE(header->visualIndex(0), 0); // the view keeps its order; the cells moved
        // Zip is now Cells column 1 and the code column 2; the boxes and the zip width travel with
        // them.
        QCOMPARE(form->Cells.cell(1, 1), QStringLiteral("100-0001"));
        QCOMPARE(form->Cells.cell(2, 1), QStringLiteral("1"));
        QCOMPARE(boxTexts(*form, 3),
            (QStringList {QStringLiteral("郵便番号"), QStringLiteral("整理コード"), QStringLiteral("名前 1行目")}));
        QCOMPARE(header->sectionSize(0), zipWidth);

        // The third data row is moved to the top; its code "3" now sits in column B, and the rows
        // are numbered again.
        form->StringGrid1->verticalHeader()->moveSection(2, 0);
        QCOMPARE(viewCell(*form, 0, 1), QStringLiteral("3")); // the code is in column B now
        QCOMPARE(rowNumber(*form, 0), QStringLiteral("1"));
    }

    void sortDialogSortsTheDataRows()
    {
        auto form = openOn(Fixtures + QStringLiteral("cp932.csv"));
        bool sorted = false;
        // Queued before the trigger, because ActionSort runs the sort dialog modally and this
        // lambda runs inside its event loop.
        QTimer::singleShot(0, form.get(), [&] {
            TGridSortForm *sort = form->gridSortForm();
            QVERIFY(sort && sort->isVisible());
            // The header row names the columns.
            QCOMPARE(sort->ComboBoxSortCol[0]->itemText(0), QStringLiteral("番号"));
            sort->ComboBoxSortCol[0]->setCurrentIndex(0);
            sort->ComboBoxSortOrder[0]->setCurrentIndex(1); // 降順
            sort->ActionSort2->trigger();
            sorted = true;
            // Closing ends the modal loop so the trigger returns.
            sort->ActionClose->trigger();
        });
        form->ActionSort->trigger();
        QVERIFY(sorted);
        // The header stays in Cells row 0 while the data rows come out in descending code order, 3
        // to 1.
        QCOMPARE(form->Cells.cell(1, 0), QStringLiteral("番号"));
        QCOMPARE(viewCell(*form, 0, 0), QStringLiteral("3"));
        QCOMPARE(viewCell(*form, 2, 0), QStringLiteral("1"));
        QCOMPARE(rowNumber(*form, 0), QStringLiteral("1"));
    }

    void reShowKeepsTheBoxesUntilTheDialogCloses()
    {
        auto form = openOn(Fixtures + QStringLiteral("cp932.csv"));
        form->ComboBoxes[4]->setCurrentIndex(int(ColumnItem::Ignore));
        // Closing returns mrCancel and leaves the list as it was.
        form->ActionClose->trigger();
        QCOMPARE(form->result(), int(TLoadOptionForm::mrCancel));
        QCOMPARE(m_list->recordCount(), 1);

        // With ReShow set, showing on another file keeps the boxes of the earlier showing,
        // including the ignore choice on column E.
        form->ReShow = true;
        form->SpecifyOpenFileName = Fixtures + QStringLiteral("ascii.csv");
        form->show();
        QCOMPARE(form->ComboBoxes[1]->currentText(), QStringLiteral("名前 1行目"));
        QCOMPARE(form->ComboBoxes[4]->currentText(), QStringLiteral("(無視)"));
        form->ActionCancel->trigger();
        // Cancel ends the re-show state.
        QVERIFY(!form->ReShow);

        QSignalSpy terminate(form.get(), &TLoadOptionForm::terminateRequested);
        form->show();
        form->ActionTerminate->trigger();
        // Terminate emits terminateRequested once and hides the form.
        QCOMPARE(terminate.count(), 1);
        QVERIFY(!form->isVisible());

        form->show();
        // Clear empties the grid and disables both loading and clearing.
        form->ActionClear->trigger();
        QCOMPARE(form->StringGrid1->model()->rowCount(), 0);
        QVERIFY(!form->ActionLoadAtena->isEnabled());
        QVERIFY(!form->ActionClear->isEnabled());
    }

    void badInputLeavesAnEmptyGridAndTheListAlone_data()
    {
        // An empty message means no message box is expected; an empty count means status section 1
        // stays blank.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("count");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/なし.csv")
                                 << QStringLiteral("ファイルが見つかりません。") << QString();
        QTest::newRow("folder") << QStringLiteral(LUMETTA_TEST_DATA)
                                << QStringLiteral("ファイルではなくフォルダーです。") << QString();
        // A path that exists but fails when read.
        QTest::newRow("unreadable") << QStringLiteral("/proc/self/mem") << QStringLiteral("ファイルを読み込めません。")
                                    << QString();
        QTest::newRow("binary") << Fixtures + QStringLiteral("binary.csv") << QString()
                                << QStringLiteral("読込件数=0件");
        QTest::newRow("random bytes") << Fixtures + QStringLiteral("noise.csv")
                                      << QStringLiteral("ファイルの大部分が文字として読めません") << QString();
    }
    void badInputLeavesAnEmptyGridAndTheListAlone()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, count);
        // A good file is loaded first so each case shows that a failed read empties a filled grid.
        auto form = openOn(Fixtures + QStringLiteral("cp932.csv"));
        form->SpecifyOpenFileName = file;
        // Hiding and showing again makes the form read the new name.
        form->hide();
        form->show();
        if (message.isEmpty()) {
            QVERIFY(m_folder->dialogs.calls.isEmpty());
        } else {
            // Exactly one error box, whose text starts with the expected sentence.
            QCOMPARE(m_folder->dialogs.calls.size(), 1);
            QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Error);
            QVERIFY2(m_folder->dialogs.messages().first().startsWith(message),
                qPrintable(m_folder->dialogs.messages().first()));
        }
        QCOMPARE(form->statusText(1), count);
        QCOMPARE(form->Cells.rowCount(), 0);
        QCOMPARE(form->StringGrid1->model()->rowCount(), 0);
        QVERIFY(!form->ActionLoadAtena->isEnabled());
        QVERIFY(!form->ActionLoadAndPrint->isEnabled());
        // Whatever the failure, the list keeps its one earlier record.
        QCOMPARE(m_list->recordCount(), 1);
        QCOMPARE(m_list->valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("前のリスト"));
    }

    // A quote left open to the end of the file swallows every later line: the window says
    // where it opened and how many lines it joined. Quoted line breaks are only counted.
    void joinedLinesAreReported()
    {
        auto form = openOn(Fixtures + QStringLiteral("unbalanced_quote.csv"));
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Warning);
        QVERIFY2(m_folder->dialogs.messages().first().startsWith(QStringLiteral(
                     "2行目で開いた引用符がファイルの終わりまで閉じていません（30行を1件にまとめました）。")),
            qPrintable(m_folder->dialogs.messages().first()));
        QCOMPARE(form->statusText(2), QStringLiteral("複数行の宛名=1件"));
        QCOMPARE(form->statusText(1), QStringLiteral("読込件数=2件"));

        // Reading a clean file afterwards shows no warning and clears section 2.
        m_folder->dialogs.calls.clear();
        form->SpecifyOpenFileName = Fixtures + QStringLiteral("cp932.csv");
        form->hide();
        form->show();
        QVERIFY(m_folder->dialogs.calls.isEmpty());
        QCOMPARE(form->statusText(2), QString());
    }

    // A list split as offices keep it: the joins and the columns that feed nothing are shown
    // under the boxes, the join order is changed in its dialog, and the import follows it.
    void joinedColumnsAreShownAndOrdered()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("office.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Nine columns whose names make three joins (name, address, organisation) and leave column
        // E unused.
        file.write("会社名,部署,姓,名,セイ,郵便番号,都道府県,市区町村,町域\r\n"
                   "株式会社ルメッタ,営業部,山田,太郎,ヤマダ,100-0001,東京都,千代田区,千代田1-1\r\n");
        file.close();
        auto form = openOn(path);
        // Each join lists its target and the column letters joined with " + "; unused columns
        // follow on a second line.
        QCOMPARE(form->ColumnNotesLabel->text(),
            QStringLiteral("結合: 名前 1行目 = C + D、住所 1行目 = G + H + I、会社名・部署 = A + B\n"
                           "列 E「セイ」は使われません"));
        QVERIFY(form->ActionJoinOrder->isEnabled());

        bool ordered = false;
        // Queued before the trigger, because ActionJoinOrder runs the join order dialog modally.
        QTimer::singleShot(0, form.get(), [&] {
            auto *dialog = form->findChild<TJoinOrderDialog *>();
            QVERIFY(dialog);
            QCOMPARE(
                dialog->Fields, (QList<ColumnItem> {ColumnItem::Name1, ColumnItem::Add1, ColumnItem::Organisation}));
            QListWidget *names = dialog->Lists.first();
            names->setCurrentRow(1);
            // Moving "D  名" up once puts it first; a second move at the top changes nothing.
            dialog->moveCurrent(names, -1);
            dialog->moveCurrent(names, -1); // already first: stays
            QCOMPARE(names->item(0)->text(), QStringLiteral("D  名"));
            ordered = true;
            dialog->accept();
        });
        form->ActionJoinOrder->trigger();
        QVERIFY(ordered);
        QVERIFY(form->ColumnNotesLabel->text().startsWith(QStringLiteral("結合: 名前 1行目 = D + C、")));

        // A box set to "(無視)" names its column at once.
        form->ComboBoxes[1]->setCurrentIndex(int(ColumnItem::Ignore));
        QVERIFY(form->ColumnNotesLabel->text().contains(QStringLiteral("列 B「部署」は使われません")));
        form->ComboBoxes[1]->setCurrentIndex(int(ColumnItem::Organisation));

        form->ActionLoadAtena->trigger();
        QCOMPARE(form->result(), int(TLoadOptionForm::mrOk));
        QCOMPARE(m_list->recordCount(), 1);
        // The organisation join goes to Name1 and the name join, in the chosen D-then-C order, to
        // Name2; joined parts are separated by single spaces.
        QCOMPARE(m_list->valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("株式会社ルメッタ 営業部"));
        QCOMPARE(m_list->valueAt(0, QStringLiteral("Name2")).toString(), QStringLiteral("太郎 山田"));
        QCOMPARE(m_list->valueAt(0, QStringLiteral("Add1")).toString(), QStringLiteral("東京都 千代田区 千代田1-1"));

        // The same file read again comes back with the order the user chose.
        auto again = openOn(path);
        QVERIFY(again->statusText(2).contains(RememberedColumnsNote));
        QVERIFY2(again->ColumnNotesLabel->text().startsWith(QStringLiteral("結合: 名前 1行目 = D + C、")),
            qPrintable(again->ColumnNotesLabel->text()));
    }

    void unreadableCharactersAreCountedInTheStatusBar()
    {
        const QString path = Fixtures + QStringLiteral("cp932_invalid.csv");
        // Reading the file directly gives the expected count of characters that failed to decode.
        const AddressText read = LoadTextWithEncoding(path);
        QVERIFY(read.badChars > 0);
        auto form = openOn(path);
        QCOMPARE(form->statusText(2), QStringLiteral("読めない文字=%1文字").arg(read.badChars));
        // A clean file afterwards clears section 2.
        form->SpecifyOpenFileName = Fixtures + QStringLiteral("cp932.csv");
        form->hide();
        form->show();
        QCOMPARE(form->statusText(2), QString());
    }

    void geometryIsRememberedUnlessTheUserFolderWasCleared()
    {
        {
            // With no saved geometry the form opens at its designed size at (120, 120); destroying
            // it after the resize writes Width, Height, Left and Top under LoadOption.
            TLoadOptionForm form(m_list.get());
            QCOMPARE(form.size(), QSize(TLoadOptionForm::DesignedWidth, TLoadOptionForm::DesignedHeight));
            QCOMPARE(form.pos(), QPoint(120, 120));
            form.resize(700, 450);
        }
        IniFile ini(IniFilePath());
        QCOMPARE(ini.readInteger(QStringLiteral("LoadOption"), QStringLiteral("Width"), 0), 700);
        QCOMPARE(ini.readInteger(QStringLiteral("LoadOption"), QStringLiteral("Height"), 0), 450);
        QVERIFY(ini.hasKey(QStringLiteral("LoadOption"), QStringLiteral("Left")));
        QVERIFY(ini.hasKey(QStringLiteral("LoadOption"), QStringLiteral("Top")));
        {
            // The saved size is restored on the next construction.
            TLoadOptionForm form(m_list.get());
            QCOMPARE(form.size(), QSize(700, 450));
            // When the user folder reports itself cleared, destroying the form saves nothing, so
            // Width stays 700.
            form.UserFolderCleared = [] { return true; };
            form.resize(650, 400);
        }
        // Reloaded so the check sees the file as written, not the values read before.
        ini.reload();
        QCOMPARE(ini.readInteger(QStringLiteral("LoadOption"), QStringLiteral("Width"), 0), 700);
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestLoadOptionForm)
#include "tst_load_option_form_ui.moc"
