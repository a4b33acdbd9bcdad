// "宛名リスト" as a user works in it: a cell edited and undone, prefectures removed and put
// back, the print data saved as CSV, the window closed and opened again where it was.

#include "widgets/print_cust_grid_form.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "data/mem_table.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "print/print_check.h"
#include "print/print_data.h"
#include "style/style_fonts.h"
#include "test_support.h"
#include "widgets/db_edit_widget.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <cstdlib>

namespace {

// Builds a sheet setup for the tests to hand to the form's reportSetup hook: 2 columns by 6 rows
// on 210 by 297, with positions for the address, name and barcode lines, and barcode printing off.
ReportSetup labelSetup()
{
    ReportSetup setup;
    EnvelopeStyleRecord &style = setup.style;
    style.EnvelopeName = QStringLiteral("A4 ラベル 12面");
    style.EnveloWidth = 210;
    style.EnveloHeight = 297;
    style.ColCount = 2;
    style.RowCount = 6;
    style.Add1Top = 11;
    style.Add1Left = 5;
    style.Add2Top = 17;
    style.Add2Left = 5;
    style.Name1Top = 26;
    style.Name1Left = 5;
    style.Name2Top = 32;
    style.Name2Left = 5;
    style.PostBarCodeTop = 42;
    style.PostBarCodeLeft = 16;
    // Fonts are loaded for the style's HoriVerti orientation and then passed through
    // ApplyDefaultFonts for this style, so each item has a font before the paper image or the
    // check uses the setup.
    setup.fonts = LoadItemFonts(std::nullopt, style.HoriVerti, {}).fonts;
    ApplyDefaultFonts(setup.fonts, style);
    setup.options.CheckBoxPrintBarCode = false;
    return setup;
}

// Print rows with these zip codes, Name1 "宛名" and a short address, the first one current.
void fillPrintRows(TAtenaDB &atena, const QStringList &zips)
{
    // Appends one row per zip code with LineNo counted from 1, so three zips give LineNo 1, 2 and
    // 3 at row indexes 0, 1 and 2.
    MemTable &print = *atena.CustDataPT;
    print.open();
    int lineNo = 0;
    for (const QString &zip : zips) {
        QVERIFY(
            print.appendRecord({{QStringLiteral("LineNo"), ++lineNo}, {QStringLiteral("Name1"), QStringLiteral("宛名")},
                {QStringLiteral("PostCode"), zip}, {QStringLiteral("Add1"), QStringLiteral("千代田区丸の内2-7-2")}}));
    }
    // Emptying the history and setting the record flag lets each test start with nothing to undo
    // while its own edits are recorded; the tests expect ActionUnDo disabled right after the form
    // is shown.
    atena.CustDataPEditHistoryT->emptyTable();
    atena.CustDataPTEditHistryRecord = true;
    print.first();
}

} // namespace

// Each slot builds its own TestProgramFolder and TAtenaDB, so no print rows, history or ini values
// carry over from one test to the next.
class TestPrintCustGridFormUi : public QObject
{
    Q_OBJECT
private slots:
    void editUndoPrefecturesCsvAndReopen()
    {
        // The folder's dialogs object answers the form's message boxes and file dialogs from the
        // queued answers and values set below.
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        MemTable &print = *atena.CustDataPT;
        print.open();
        // The second row pairs a zip code the check does not accept with an address long enough to
        // be flagged; the first and third have zip codes the prefecture removal knows.
        const QList<std::pair<QString, QString>> rows
            = {{QStringLiteral("100-6523"), QStringLiteral("東京都千代田区丸の内2-7-2")},
                {QStringLiteral("999-9999"),
                    QStringLiteral("東京都千代田区霞が関一丁目三番二号中央合同庁舎第六号館Ａ棟十二階会議室")},
                {QStringLiteral("066-0021"), QStringLiteral("北海道千歳市東郊1-2")}};
        int lineNo = 0;
        for (const auto &[zip, add1] : rows) {
            QVERIFY(print.appendRecord(
                {{QStringLiteral("LineNo"), ++lineNo}, {QStringLiteral("Name1"), QStringLiteral("宛名")},
                    {QStringLiteral("PostCode"), zip}, {QStringLiteral("Add1"), add1}}));
        }
        atena.CustDataPEditHistoryT->emptyTable();
        atena.CustDataPTEditHistryRecord = true;
        print.first();

        // Both are set inside the block and read after it, once the first form has been destroyed.
        QString remembered;
        QRect where;
        {
            TPrintCustGridForm form(atena);
            // Every check and paper image in this form works against the 12-label sheet from
            // labelSetup.
            form.reportSetup = [] { return labelSetup(); };
            form.rememberFile = [&](const QString &path) { remembered = path; };
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // Nothing is undoable yet because the history was emptied before the form opened.
            QVERIFY(!form.ActionUnDo->isEnabled());

            // The check: the row with the unknown zip code and the long address is pink, the
            // findings listed, the summary pink.
            form.ActionErrorCheck->trigger();
            // The first finding points at LineNo 2, and the check also moves the print data onto
            // that row.
            QVERIFY(atena.PrintErrorT->rowCount() >= 2);
            QCOMPARE(atena.PrintErrorT->valueAt(0, QStringLiteral("LineNo")).toInt(), 2);
            QCOMPARE(print.value(QStringLiteral("LineNo")).toInt(), 2);
            // Row index 1 holds LineNo 2, so its cells take ErrorRowColour while row 0 has no
            // background role at all.
            QCOMPARE(form.DBGrid1->model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(), ErrorRowColour);
            QVERIFY(!form.DBGrid1->model()->index(0, 2).data(Qt::BackgroundRole).isValid());
            QVERIFY(
                form.HintMemo->toPlainText().startsWith(QStringLiteral("住所、氏名の印刷エラーが 1 件発生します。")));
            QCOMPARE(form.HintMemo->palette().color(QPalette::Base), HintFindingsColour);

            // Edit a cell in the bound edit and undo it.
            print.first();
            form.Name1DBLabeledEdit->setFocus();
            form.Name1DBLabeledEdit->setText(QStringLiteral("山田"));
            // Return commits the text into the row and adds one history step; one undo reverts it
            // and leaves nothing more to undo.
            QTest::keyClick(form.Name1DBLabeledEdit, Qt::Key_Return);
            QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("山田"));
            QVERIFY(form.ActionUnDo->isEnabled());
            form.ActionUnDo->trigger();
            QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("宛名"));
            QVERIFY(!form.ActionUnDo->isEnabled());

            // Alt+Enter moves the rest of the name to Name2.
            print.first();
            form.Name1DBLabeledEdit->setFocus();
            // With the cursor after the first character of 宛名, Alt+Return leaves 宛 in Name1 and
            // moves 名 into Name2; the undo brings back 宛名.
            form.Name1DBLabeledEdit->setCursorPosition(1);
            QTest::keyClick(form.Name1DBLabeledEdit, Qt::Key_Return, Qt::AltModifier);
            QCOMPARE(print.valueAt(0, QStringLiteral("Name2")).toString(), QStringLiteral("名"));
            form.ActionUnDo->trigger();
            QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("宛名"));

            // Prefectures removed where the zip table knows the code, then undone.
            folder.dialogs.answers << MsgButton::Ok << MsgButton::Ok;
            form.ActionRemovalPrefecture->trigger();
            // 東京都千代田区丸の内2-7-2 becomes 千代田区丸の内2-7-2 and 北海道千歳市東郊1-2 becomes 千歳市東郊1-2, while the row
            // with the unknown zip keeps its address unchanged.
            QCOMPARE(print.valueAt(0, QStringLiteral("Add1")).toString(), QStringLiteral("千代田区丸の内2-7-2"));
            QCOMPARE(print.valueAt(2, QStringLiteral("Add1")).toString(), QStringLiteral("千歳市東郊1-2"));
            QCOMPARE(print.valueAt(1, QStringLiteral("Add1")).toString(), rows[1].second);
            QVERIFY(form.ActionUnDo->isEnabled());
            // A single undo restores both rows, so the removal over the whole table is one history
            // step.
            form.ActionUnDo->trigger();
            QCOMPARE(print.valueAt(0, QStringLiteral("Add1")).toString(), rows[0].second);
            QCOMPARE(print.valueAt(2, QStringLiteral("Add1")).toString(), rows[2].second);

            // Saved as CSV and entered into the history.
            folder.dialogs.values << QVariant(folder.path() + QStringLiteral("/宛名.csv"));
            form.ActionSaveCSVAction->trigger();
            QCOMPARE(remembered, folder.path() + QStringLiteral("/宛名.csv"));
            // Moving and resizing before the block closes gives the form a known place to store
            // and the reopened form a known size to compare against.
            form.move(120, 90);
            form.resize(900, 500);
            where = QRect(form.pos(), form.size());
        }
        QFile csv(remembered);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The file starts with the UTF-8 byte order mark.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes);
        // Each line ends in CRLF, and there are four of them for the three print rows.
        QCOMPARE(text.count(QStringLiteral("\r\n")), 4);
        // Name2 is empty here because the Alt+Return split was undone, and Add1 is the full
        // address again because the removal was undone.
        QVERIFY(text.contains(QStringLiteral("\"宛名\",\"\",\"100-6523\",\"東京都千代田区丸の内2-7-2\"")));

        // Opened again: where it was left, the findings still colouring nothing until checked.
        const IniFile ini(IniFilePath());
        // The width stored under the PrintCustGridForm section equals the width the first form had
        // when it was closed.
        QCOMPARE(ini.readInteger(QStringLiteral("PrintCustGridForm"), QStringLiteral("Width"), 0), where.width());
        // The new form is sized from the ini before it is shown, which is why its size already
        // matches.
        TPrintCustGridForm again(atena);
        QCOMPARE(again.size(), where.size());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.DBGrid1->model()->rowCount(), 3);
        QCOMPARE(again.PageControl->tabText(0), QStringLiteral("リスト"));
        QCOMPARE(again.PageControl->tabText(1), QStringLiteral("ヒント"));
    }

    // Up, down and page keys in the findings move the print data to the finding's row.
    void findingKeysMoveToTheirRow()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        fillPrintRows(atena, {QStringLiteral("100-6523"), QStringLiteral("999-9999"), QStringLiteral("999-9998")});
        TPrintCustGridForm form(atena);
        form.reportSetup = [] { return labelSetup(); };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.ActionErrorCheck->trigger();
        MemTable &errors = *atena.PrintErrorT;
        QCOMPARE(errors.rowCount(), 2);
        QCOMPARE(errors.valueAt(1, QStringLiteral("LineNo")).toInt(), 3);

        MemTable &print = *atena.CustDataPT;
        form.DBGrid2->setFocus();
        // The findings grid starts on its first row while the print data is put on LineNo 1, so
        // the moves below come only from the keys.
        form.DBGrid2->setCurrentIndex(form.DBGrid2->model()->index(0, 1));
        print.first();
        // Down goes to the second finding, LineNo 3, which is row index 2 of the print grid;
        // PageUp then goes back to the first finding, LineNo 2.
        QTest::keyClick(form.DBGrid2, Qt::Key_Down);
        QCOMPARE(form.DBGrid2->currentIndex().row(), 1);
        QCOMPARE(print.value(QStringLiteral("LineNo")).toInt(), 3);
        QCOMPARE(form.DBGrid1->currentIndex().row(), 2);
        QTest::keyClick(form.DBGrid2, Qt::Key_PageUp);
        QCOMPARE(print.value(QStringLiteral("LineNo")).toInt(), 2);
    }

    // What is typed reaches the paper image at each key, the blank just typed stays in the
    // edit, and leaving the field keeps one step to undo.
    void typingReachesThePaperImageAsTyped()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        fillPrintRows(atena, {QStringLiteral("100-6523"), QStringLiteral("100-6523")});
        TPrintCustGridForm form(atena);
        form.reportSetup = [] { return labelSetup(); };
        MemTable &print = *atena.CustDataPT;
        QStringList shown;
        // Records Name1 of the current print row each time the form sets the label caption, giving
        // the text the paper image received after every key.
        form.labelCaptionSet = [&] { shown << PrintRowAt(print, print.currentRow()).Name1; };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();

        TDBEdit *name1 = form.Name1DBLabeledEdit;
        name1->setFocus();
        // Puts the cursor after the existing 宛名 without selecting, so typed keys append to it.
        name1->end(false);
        QTest::keyClicks(name1, QStringLiteral("Co"));
        QCOMPARE(shown.last(), QStringLiteral("宛名Co"));
        QTest::keyClick(name1, Qt::Key_Space);
        // The edit keeps the trailing blank just typed, while the last paper image text is still
        // 宛名Co.
        QCOMPARE(name1->text(), QStringLiteral("宛名Co "));
        QCOMPARE(shown.last(), QStringLiteral("宛名Co"));
        QTest::keyClicks(name1, QStringLiteral("Ltd"));
        QCOMPARE(shown.last(), QStringLiteral("宛名Co Ltd"));
        // Only the current row takes the typed text; row 1 still holds 宛名.
        QCOMPARE(print.valueAt(1, QStringLiteral("Name1")).toString(), QStringLiteral("宛名"));

        QTest::keyClick(name1, Qt::Key_Return);
        QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("宛名Co Ltd"));
        // The whole run of keys typed before Return counts as one history row.
        QCOMPARE(atena.CustDataPEditHistoryT->rowCount(), 1);
        form.ActionUnDo->trigger();
        QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("宛名"));

        // Typed back to what it was: the row holds its value again.
        name1->setFocus();
        name1->end(false);
        QTest::keyClicks(name1, QStringLiteral("X"));
        // Typing alone already writes into the row, and the backspace returns it to exactly 宛名.
        QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("宛名X"));
        QTest::keyClick(name1, Qt::Key_Backspace);
        QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("宛名"));
    }

    // The six edits are as wide as the panel less their margin on both sides, at any width.
    void editWidthsFollowThePanel()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        fillPrintRows(atena, {QStringLiteral("100-6523")});
        TPrintCustGridForm form(atena);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The edit panel sits in a splitter, whose sizes set the panel width directly.
        auto *split = qobject_cast<QSplitter *>(form.EditPanel->parentWidget());
        QVERIFY(split);
        for (const int panel : {240, 420}) {
            // Two panel widths, 240 and 420, show that the edits follow the panel at any width.
            split->setSizes({form.width() - panel, panel});
            QApplication::processEvents();
            // Up to 2 pixels of difference is allowed between the size asked of the splitter and
            // the panel's actual width.
            QVERIFY(std::abs(form.EditPanel->width() - panel) <= 2);
            for (TDBEdit *edit : {form.CustCodeDBLabeledEdit, form.Name1DBLabeledEdit, form.Name2DBLabeledEdit,
                     form.PostCodeDBLabeledEdit, form.Add1DBLabeledEdit, form.Add2DBLabeledEdit})
                QCOMPARE(edit->width(), form.EditPanel->width() - 2 * edit->x());
        }
    }
};

// QTEST_MAIN starts a full QApplication, which these tests need because they show windows and send
// key events.
QTEST_MAIN(TestPrintCustGridFormUi)
#include "tst_print_cust_grid_form_ui.moc"
