/*
 * Drives the envelope, postcard and label style designer TEnvelopeStyleSetForm end to end against
 * a started data module. Before each test init inserts three styles: a 2 × 5 A4 sheet, a single
 * postcard, and another user's private style. It then attaches the style rules and builds print
 * data from three address rows. Most tests call PrepareShow, pick a style by selecting its grid
 * row, act on widgets, and check the EnvelopeStyleQ dataset, the database tables, the ini file,
 * the paper image, or the ReportSetup handed to the showPreview hook, which stands in for the real
 * preview. Message boxes go through m_folder->dialogs: its answers queue feeds replies and its
 * calls list records each message with its kind and buttons. Hooks such as currentAddressFile,
 * endProgram, chooseLabelSheet and takeDataChanged are filled in by the tests.
 */
#include "designer/envelope_style_set_form.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/screen_scale.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "designer/enve_font_select_form.h"
#include "designer/kihon_style_panel_widget.h"
#include "designer/paper_image_widget.h"
#include "print/print_data.h"
#include "print/printer_setup.h"
#include "style/style_fonts.h"
#include "style/style_rules.h"
#include "style_test_support.h"
#include "widgets/db_edit_widget.h"
#include "widgets/print_cust_grid_form.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <utility>

class TestEnvelopeStyleSetForm : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // Inserts one style with zero margins and column space that is not Fixed. It returns the new
    // ID, or 0 when the insert fails, which is why callers check > 0. Rows default to public and
    // to owner "tanaka", the user the listing test counts as the current one.
    int addStyle(const QString &name, double height, double width, int cols, int rows, bool isPrivate = false,
        const QString &user = QStringLiteral("tanaka"))
    {
        const SqlResult result = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
                           "TopMargin, BottomMargin, LeftMargin, RightMargin, ColumnSpace, Fixed, Private, UserName) "
                           "VALUES (:name, :h, :w, :cols, :rows, 0, 0, 0, 0, 0, 0, :private, :user)"),
            {{QStringLiteral("name"), name}, {QStringLiteral("h"), height}, {QStringLiteral("w"), width},
                {QStringLiteral("cols"), cols}, {QStringLiteral("rows"), rows}, {QStringLiteral("private"), isPrivate},
                {QStringLiteral("user"), user}});
        return result.ok ? result.lastInsertId.toInt() : 0;
    }

    // The sheet the paper image shows, back in whole millimetres (its border is 3 pixels).
    static QSizeF shownPaperMm(const TEnvelopeStyleSetForm &form)
    {
        // PixelsToMm converts at the screen scale. Rounding to whole millimetres absorbs pixel
        // error, so the result can be compared with stored sizes such as 100 × 148.
        const QSize px = form.PaperImage->paperPanel()->size();
        return {double(qRound(PixelsToMm(px.width() - 3))), double(qRound(PixelsToMm(px.height() - 3)))};
    }

    // First column of the first row as an int, or -1 when there is no row. It serves both for
    // COUNT(*) and for reading one stored value such as Add1_Size.
    int count(const QString &sql)
    {
        auto query = m_atena->db().select(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }

    // Names from column 0 in grid order. Tests find a style's row with indexOf, which gives -1 for
    // a name the grid does not list.
    QStringList listedNames(const TEnvelopeStyleSetForm &form)
    {
        QStringList names;
        const QAbstractItemModel *model = form.EnvStyleDBGrid->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        return names;
    }

    // Empties CustDataMT and appends three rows with LineNo 1 to 3, then builds the print data
    // from them with ActionPrintDataSet given no argument. A QVERIFY that fails here returns from
    // this helper only, but the failure is still recorded against the test.
    void fillPrintData()
    {
        MemTable &list = *m_atena->CustDataMT;
        list.open();
        list.emptyTable();
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(list.appendRecord(
                {{QStringLiteral("LineNo"), i}, {QStringLiteral("Name1"), QStringLiteral("宛名%1").arg(i)},
                    {QStringLiteral("PostCode"), QStringLiteral("1000001")},
                    {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田%1-1").arg(i)}}));
        }
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
    }

private slots:
    // The private style owned by "someone" is there to show that another user's private rows stay
    // out of the list.
    void init()
    {
        QVERIFY(startDataModule());
        QVERIFY(addStyle(QStringLiteral("A4 10面"), 297, 210, 2, 5) > 0);
        QVERIFY(addStyle(QStringLiteral("はがき単票"), 148, 100, 1, 1) > 0);
        QVERIFY(addStyle(QStringLiteral("他人の非公開"), 235, 120, 1, 1, true, QStringLiteral("someone")) > 0);
        attachStyleRules();
        fillPrintData();
    }
    void cleanup() { stopStyleDatabase(); }

    // The window title and the two tab captions are checked once the window is exposed.
    void opensWithTheStylesListedAndFollowsTheChosenRow()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("封筒・はがき・ラベルの書式設定"));
        QCOMPARE(form.PageControl->tabText(0), QStringLiteral("用紙・宛名"));
        QCOMPARE(form.PageControl->tabText(1), QStringLiteral("署名"));

        // Everything this user may use, and nobody else's private style.
        const QStringList names = listedNames(form);
        QVERIFY(names.contains(QStringLiteral("A4 10面")));
        QVERIFY(names.contains(QStringLiteral("はがき単票")));
        QVERIFY(!names.contains(QStringLiteral("他人の非公開")));
        // The grid is counted against the same rule in SQL: rows owned by tanaka, rows with no
        // owner, and rows that are not private.
        QCOMPARE(names.size(),
            count(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE UserName = 'tanaka' "
                                 "OR UserName IS NULL OR Private = 0")));

        const int hagaki = int(names.indexOf(QStringLiteral("はがき単票")));
        const int a4 = int(names.indexOf(QStringLiteral("A4 10面")));
        // Selecting a row moves EnvelopeStyleQ and resizes the paper image: the postcard shows 100
        // wide by 148 high, the A4 sheet 210 by 297. PrintPos allows up to ColCount × RowCount
        // starting places: 2 × 5 = 10 on the sheet, 1 × 1 = 1 on the postcard. grab only checks
        // that the paper image can paint itself.
        form.EnvStyleDBGrid->selectRow(hagaki);
        QCOMPARE(
            m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("はがき単票"));
        QCOMPARE(shownPaperMm(form), QSizeF(100, 148));
        form.EnvStyleDBGrid->selectRow(a4);
        QCOMPARE(shownPaperMm(form), QSizeF(210, 297));
        // The label sheet allows a start position up to its ten labels; a single piece only 1.
        QCOMPARE(form.PrintPos->maximum(), 10);
        const QImage image = form.PaperImage->grab().toImage();
        QVERIFY(!image.isNull());
        form.EnvStyleDBGrid->selectRow(hagaki);
        QCOMPARE(form.PrintPos->maximum(), 1);
    }

    // The chosen 御中 and one-line address option are read back through options() and through
    // currentSetup(). Closing stores them under the file name currentAddressFile returns. A second
    // window whose hook gives the same name gets them back in PrepareShow.
    void optionsChangeReachesThePaperImageAndIsStoredPerFile()
    {
        const QString file = m_folder->path() + QStringLiteral("/住所録.csv");
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        form.currentAddressFile = [file] { return file; };
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.SamaComboBox->setCurrentText(QStringLiteral("御中"));
        form.AddOneLineCheckBox->setChecked(true);
        QCOMPARE(form.options().SamaComboBox, QStringLiteral("御中"));
        QVERIFY(form.options().AddOneLineCheckBox);
        QCOMPARE(form.currentSetup().options.SamaComboBox, QStringLiteral("御中"));
        form.CloseButton->click();
        QVERIFY(!form.isVisible());

        // A new window for the same file gets them back.
        TEnvelopeStyleSetForm again(*m_atena, *m_rules);
        again.currentAddressFile = [file] { return file; };
        QVERIFY(again.PrepareShow(false));
        QCOMPARE(again.SamaComboBox->currentText(), QStringLiteral("御中"));
        QVERIFY(again.AddOneLineCheckBox->isChecked());
    }

    // After closing on はがき単票, the A4 row is selected on the closed window. The new window still
    // opens on はがき単票, so only the style current at close is remembered. The dataset, the grid's
    // current row and the paper image must all agree.
    void reopensOnTheLastStyleUsed()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("はがき単票"))));
        form.CloseButton->click();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));

        TEnvelopeStyleSetForm again(*m_atena, *m_rules);
        QVERIFY(again.PrepareShow(false));
        QCOMPARE(
            m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("はがき単票"));
        QCOMPARE(again.EnvStyleDBGrid->currentIndex().data().toString(), QStringLiteral("はがき単票"));
        QCOMPARE(shownPaperMm(again), QSizeF(100, 148));
    }

    // The A4 sheet is printed with NumberOfCcuts 2 starting at place 3. The preview rows begin
    // with one FillerLineNo for each skipped place (3 − 1 = 2), then each address twice: F, F, 1,
    // 1, 2, 2, 3, 3. showPreview returns false, and afterwards the outcome is NotPrinted.
    // CustDataPT is back to its three rows in LineNo order, no PrintUserStyle row has been added,
    // and no style has a LastUseDateTime.
    void printWithAClosedPreviewRestoresThePrintDataAndRecordsNothing()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        form.NumberOfCcuts->setValue(2);
        form.PrintPos->setValue(3);

        QList<int> seen;
        QString styleSeen;
        form.showPreview = [&](const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *) {
            styleSeen = setup.style.EnvelopeName;
            for (const AddressRecord &row : rows)
                seen.append(row.LineNo);
            return false;
        };
        const int printsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PrintUserStyle"));
        form.PrintButton->click();

        QCOMPARE(styleSeen, QStringLiteral("A4 10面"));
        QCOMPARE(seen, (QList<int> {FillerLineNo, FillerLineNo, 1, 1, 2, 2, 3, 3}));
        QCOMPARE(form.lastPrint().outcome, PrintJobResult::Outcome::NotPrinted);
        const MemTable &data = *m_atena->CustDataPT;
        QCOMPARE(data.rowCount(), 3);
        for (int pos = 0; pos < 3; ++pos)
            QCOMPARE(data.valueAt(pos, QStringLiteral("LineNo")).toInt(), pos + 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PrintUserStyle")), printsBefore);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE LastUseDateTime IS NOT NULL")), 0);
    }
    // A stored width of 0 means no label can be laid out. The print shows only the error "設定が不適当です
    // ！！" with the Abort button and never calls showPreview, and CustDataPT keeps its three rows.
    // The test print stops the same way. The A4 style then reaches its preview with no such
    // message. The calls list is cleared before each print so only that print's messages are
    // checked.
    void aStyleThatCannotBeLaidOutStopsBeforeThePreview()
    {
        // A stored sheet without width: nothing of it could print.
        QVERIFY(addStyle(QStringLiteral("幅なし"), 297, 0, 2, 5) > 0);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("幅なし"))));
        QCOMPARE(m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("幅なし"));
        bool previewed = false;
        form.showPreview = [&](const ReportSetup &, const QList<AddressRecord> &, QWidget *) {
            previewed = true;
            return true;
        };
        m_folder->dialogs.calls.clear();
        form.PrintButton->click();
        QVERIFY(!previewed);
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("設定が不適当です ！！")});
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Error);
        QCOMPARE(m_folder->dialogs.calls.first().buttons, MsgButtons(MsgButton::Abort));
        QCOMPARE(form.lastPrint().outcome, PrintJobResult::Outcome::NotPrinted);
        QCOMPARE(m_atena->CustDataPT->rowCount(), 3);

        // The test print stops the same way; a sound style goes on to its preview.
        form.ActionTestPrint->trigger();
        QVERIFY(!previewed);
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        m_folder->dialogs.calls.clear();
        form.PrintButton->click();
        QVERIFY(previewed);
        QVERIFY(!m_folder->dialogs.messages().contains(QStringLiteral("設定が不適当です ！！")));
    }

    // Finds the QMenu among the objects attached to ActionPrintMenu and takes the mnemonic, the
    // '&' letter, of each item that has one. No two items may share a key, and exactly two items
    // have a key at all.
    void printMenuCommandsHaveTheirOwnAccelerators()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QMenu *menu = nullptr;
        for (QObject *object : form.ActionPrintMenu->associatedObjects()) {
            if (auto *m = qobject_cast<QMenu *>(object))
                menu = m;
        }
        QVERIFY(menu);
        QStringList keys;
        for (const QAction *action : menu->actions()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
            if (mnemonic.isEmpty())
                continue;
            QVERIFY2(!keys.contains(mnemonic.toString()), qPrintable(action->text()));
            keys.append(mnemonic.toString());
        }
        QCOMPARE(keys.size(), 2);
    }

    // The action is found by its text on DeveloperToolBar, and the window is never shown, so the
    // action must work from a toolbar that is not on screen. Answering Cancel to the confirmation
    // leaves every owner in place. Answering Ok clears UserName on every style, so the count of
    // owned rows falls from at least the three init rows to 0.
    void creatorClearingOnTheHiddenToolBar()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        QAction *clearer = nullptr;
        for (QAction *action : form.DeveloperToolBar->actions()) {
            if (action->text() == QStringLiteral("作成者情報クリアー(&Z)"))
                clearer = action;
        }
        QVERIFY(clearer);
        QVERIFY(clearer->isEnabled());
        const QString owned = QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE UserName IS NOT NULL");
        const int styles = count(owned);
        QVERIFY(styles >= 3);
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        clearer->trigger();
        QCOMPARE(m_folder->dialogs.calls.constLast().text, QStringLiteral("印刷書式と署名の作成者情報を削除します"));
        QCOMPARE(count(owned), styles);
        m_folder->dialogs.answers.enqueue(MsgButton::Ok);
        clearer->trigger();
        QCOMPARE(count(owned), 0);
    }

    // An EnvFont row is added for the new style with Add1_Color 'clMauve' beside a 'clBlack'
    // PostCode colour. EnvFontQ is closed if it is already active before the window is built.
    void aFontColourThatCannotBeReadIsReported()
    {
        const int id = addStyle(QStringLiteral("色違い"), 297, 210, 2, 5);
        QVERIFY(id > 0);
        QVERIFY(m_atena->db().exec(QStringLiteral("INSERT INTO EnvFont (EnvID, PostCode_Name, PostCode_Size, "
                                                  "PostCode_Color, Add1_Name, Add1_Size, Add1_Color) "
                                                  "VALUES (:id, 'Arial', 13, 'clBlack', 'IPAMincho', 12, 'clMauve')"),
            {{QStringLiteral("id"), id}}));
        if (m_atena->EnvFontQ->isActive())
            m_atena->EnvFontQ->close();
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        m_folder->dialogs.calls.clear();
        // Selecting the style shows exactly one message, of kind Error. It names the style and
        // quotes the value that could not be read. Selecting the A4 style afterwards shows
        // nothing.
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("色違い"))));
        const QStringList messages = m_folder->dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("書式「色違い」のフォントの色を読み取れません")),
            qPrintable(messages.first()));
        QVERIFY2(messages.first().contains(QStringLiteral("'clMauve'")), qPrintable(messages.first()));
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Error);

        // A style whose colours read says nothing.
        m_folder->dialogs.calls.clear();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        QVERIFY(m_folder->dialogs.messages().isEmpty());
    }

    // Each of the eight named move and shift buttons must be at least MoveButtonSizePx in both
    // directions and must not be auto-raised. Its tooltip must mention 移動 or 印刷位置; the name and
    // tooltip are printed on failure.
    void moveButtonsHaveASizeAndAJapaneseTooltip()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        const QStringList names = {QStringLiteral("MoveUpButton"), QStringLiteral("MoveDownButton"),
            QStringLiteral("MoveLeftButton"), QStringLiteral("MoveRightButton"), QStringLiteral("PageUpShift"),
            QStringLiteral("PageDownShift"), QStringLiteral("PageLeftShift"), QStringLiteral("PageRightShift")};
        for (const QString &name : names) {
            const auto *button = form.findChild<QToolButton *>(name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(button->width() >= MoveButtonSizePx && button->height() >= MoveButtonSizePx, qPrintable(name));
            QVERIFY2(!button->autoRaise(), qPrintable(name));
            QVERIFY2(button->toolTip().contains(QStringLiteral("移動"))
                    || button->toolTip().contains(QStringLiteral("印刷位置")),
                qPrintable(name + button->toolTip()));
        }
    }

    // On a 1600 × 1000 screen (less a task bar and the window frame) the print options and the
    // print buttons show without scrolling.
    void printOptionsShowWithoutScrollingOn1600x1000()
    {
        // 1000 − 40 − 30 = 930 pixels high: the screen height less 40 for a task bar and 30 for
        // the window frame.
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.resize(1600, 1000 - 40 - 30);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *scroll = form.findChild<QScrollArea *>(QStringLiteral("OperationScroll"));
        QVERIFY(scroll);
        const QWidget *viewport = scroll->viewport();
        // Each widget's rectangle, mapped into the scroll area's viewport, must lie wholly inside
        // it; the message gives its position and size beside the viewport's size.
        for (QWidget *shown :
            {form.findChild<QWidget *>(QStringLiteral("PrintOptionPanel")), static_cast<QWidget *>(form.PrintButton)}) {
            QVERIFY(shown);
            const QRect inViewport(shown->mapTo(viewport, QPoint(0, 0)), shown->size());
            QVERIFY2(viewport->rect().contains(inViewport),
                qPrintable(QStringLiteral("%1: %2,%3 %4x%5 in %6x%7")
                               .arg(shown->objectName())
                               .arg(inViewport.x())
                               .arg(inViewport.y())
                               .arg(inViewport.width())
                               .arg(inViewport.height())
                               .arg(viewport->width())
                               .arg(viewport->height())));
        }
        QVERIFY(!scroll->verticalScrollBar()->isVisible());
    }

    // Id 0 (縦) is checked at first. Clicking id 1 (横) must reach the report's options as
    // LabelOrder::Across, and a new window for the same file comes back with id 1.
    void labelOrderReachesTheReportAndIsRememberedPerFile()
    {
        const QString file = m_folder->path() + QStringLiteral("/順番.csv");
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        form.currentAddressFile = [file] { return file; };
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        // 縦 is the default.
        QCOMPARE(form.LabelOrderRadioGroup->checkedId(), 0);
        QCOMPARE(form.LabelOrderRadioGroup->checkedButton()->text(), QStringLiteral("縦"));
        form.LabelOrderRadioGroup->button(1)->click();
        QCOMPARE(form.LabelOrderRadioGroup->button(1)->text(), QStringLiteral("横"));
        int orderSeen = -1;
        form.showPreview = [&](const ReportSetup &setup, const QList<AddressRecord> &, QWidget *) {
            orderSeen = setup.options.LabelOrderRadioGroup;
            return false;
        };
        form.PrintButton->click();
        QCOMPARE(orderSeen, int(LabelOrder::Across));
        form.CloseButton->click();

        TEnvelopeStyleSetForm again(*m_atena, *m_rules);
        again.currentAddressFile = [file] { return file; };
        QVERIFY(again.PrepareShow(false));
        QCOMPARE(again.LabelOrderRadioGroup->checkedId(), 1);
    }

    // On the postcard the two vertical-text combos start on kanji numerals and the long dash.
    // Combo indexes equal the enum values, so setting Arabic and No by index must reach the
    // preview's options as those values. The same indexes come back for the same file.
    void verticalNumberFormsReachTheReportAndAreRememberedPerFile()
    {
        const QString file = m_folder->path() + QStringLiteral("/縦書き.csv");
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        form.currentAddressFile = [file] { return file; };
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("はがき単票"))));
        QCOMPARE(form.VerticalNumbersComboBox->currentText(), QStringLiteral("漢数字（一二三）"));
        QCOMPARE(form.VerticalHyphenComboBox->currentText(), QStringLiteral("縦線（－）"));
        form.VerticalNumbersComboBox->setCurrentIndex(int(VerticalNumbers::Arabic));
        form.VerticalHyphenComboBox->setCurrentIndex(int(VerticalHyphen::No));
        PrintOptions seen;
        form.showPreview = [&](const ReportSetup &setup, const QList<AddressRecord> &, QWidget *) {
            seen = setup.options;
            return false;
        };
        form.PrintButton->click();
        QCOMPARE(seen.verticalNumbers(), VerticalNumbers::Arabic);
        QCOMPARE(seen.verticalHyphen(), VerticalHyphen::No);
        form.CloseButton->click();

        TEnvelopeStyleSetForm again(*m_atena, *m_rules);
        again.currentAddressFile = [file] { return file; };
        QVERIFY(again.PrepareShow(false));
        QCOMPARE(again.VerticalNumbersComboBox->currentIndex(), int(VerticalNumbers::Arabic));
        QCOMPARE(again.VerticalHyphenComboBox->currentIndex(), int(VerticalHyphen::No));
    }

    // "はみ出す行を縮小": off at first, then used by the print and by the check of 宛名リスト, and
    // remembered with the address file.
    void condensingReachesPrintAndCheckAndIsRememberedPerFile()
    {
        // Off at first; one click turns it on before the print.
        const QString file = m_folder->path() + QStringLiteral("/縮小.csv");
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        form.currentAddressFile = [file] { return file; };
        QVERIFY(form.PrepareShow(false));
        form.show();
        QCOMPARE(form.CondenseOverflowCheckBox->text(), QStringLiteral("はみ出す行を縮小"));
        QVERIFY(!form.CondenseOverflowCheckBox->isChecked());
        form.CondenseOverflowCheckBox->click();
        bool condensed = false;
        form.showPreview = [&](const ReportSetup &setup, const QList<AddressRecord> &, QWidget *) {
            condensed = setup.options.CondenseOverflowCheckBox;
            return false;
        };
        form.PrintButton->click();
        QVERIFY(condensed);
        // Right after the print, the address list's own ReportSetup also has condensing on, which
        // is what lets its check use the option.
        QVERIFY(form.PrintCustGridForm()->reportSetup().options.CondenseOverflowCheckBox);
        form.CloseButton->click();

        TEnvelopeStyleSetForm again(*m_atena, *m_rules);
        again.currentAddressFile = [file] { return file; };
        QVERIFY(again.PrepareShow(false));
        QVERIFY(again.CondenseOverflowCheckBox->isChecked());
        QVERIFY(again.options().CondenseOverflowCheckBox);
    }

    // 宛名リスト opened from the menu closes with the designer and is gone with it, also while
    // a line is being typed in it.
    void printDataWindowClosesAndGoesWithTheDesigner()
    {
        // QPointer becomes null when the object it watches is deleted. Checking it after the
        // window's scope ends shows that the address list is destroyed with the designer.
        QPointer<TPrintCustGridForm> grid;
        {
            TEnvelopeStyleSetForm form(*m_atena, *m_rules);
            QVERIFY(form.PrepareShow(false));
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QVERIFY(form.ActionPrintCustGrid->isEnabled());
            form.ActionPrintCustGrid->trigger();
            grid = form.PrintCustGridForm();
            QVERIFY(grid->isVisible());
            // Closing the designer hides the list too. Reopening through ActionPrintErrorCheck
            // shows the same object again rather than a new one. Typing "Co" into Name1 leaves the
            // list in the middle of an edit when the designer is destroyed.
            form.CloseButton->click();
            QVERIFY(!form.isVisible());
            QVERIFY(!grid->isVisible());

            QVERIFY(form.PrepareShow(false));
            form.show();
            form.ActionPrintErrorCheck->trigger();
            QVERIFY(grid->isVisible());
            QCOMPARE(form.PrintCustGridForm(), grid.data());
            grid->activateWindow();
            grid->Name1DBLabeledEdit->setFocus();
            QTest::keyClicks(grid->Name1DBLabeledEdit, QStringLiteral("Co"));
        }
        QVERIFY(grid.isNull());
    }

    // Columns: the answer given to StyleEditPendingQuestion, whether the window should close, and
    // the name the table then holds. Yes stores the rename, No drops it, and Cancel keeps the
    // window open with the edit still pending, so the table keeps the old name.
    void closingWhileAStyleIsChangedFollowsTheAnswer_data()
    {
        QTest::addColumn<MsgButton>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("storedName");
        QTest::newRow("yes keeps the change") << MsgButton::Yes << true << QStringLiteral("変更後");
        QTest::newRow("no discards it") << MsgButton::No << true << QStringLiteral("はがき単票");
        QTest::newRow("cancel stays open") << MsgButton::Cancel << false << QStringLiteral("はがき単票");
    }
    void closingWhileAStyleIsChangedFollowsTheAnswer()
    {
        QFETCH(MsgButton, answer);
        QFETCH(bool, closed);
        QFETCH(QString, storedName);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("はがき単票"))));
        Dataset &styles = *m_atena->EnvelopeStyleQ;
        // The edit is made on the dataset directly rather than through a widget, so closing meets
        // an edit pending in the dataset itself.
        QVERIFY(styles.edit());
        QVERIFY(styles.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("変更後")));
        m_folder->dialogs.answers.enqueue(answer);
        form.CloseButton->click();

        QCOMPARE(m_folder->dialogs.calls.constLast().text, StyleEditPendingQuestion);
        QCOMPARE(form.isVisible(), !closed);
        // The dataset is still editing only when the answer kept the window open.
        QCOMPARE(styles.isEditing(), !closed);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE EnvelopeName = '%1'").arg(storedName)), 1);
    }

    // endProgram only records the call, so the forced end cannot stop the test run.
    // ActionForcedTermination must ask nothing, leaving the call count unchanged. It must hide the
    // window, store the pending Add1Top of 33, and write "A4 10面" under LastUseSection and
    // LastStyleKey in the ini file.
    void forcedEndKeepsThePendingChangeWithoutAsking()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        bool ended = false;
        form.endProgram = [&ended] { ended = true; };
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        QVERIFY(m_atena->EnvelopeStyleQ->edit());
        QVERIFY(m_atena->EnvelopeStyleQ->setValue(QStringLiteral("Add1Top"), 33));
        const qsizetype asked = m_folder->dialogs.calls.size();
        form.ActionForcedTermination();
        QVERIFY(ended);
        QVERIFY(!form.isVisible());
        QCOMPARE(m_folder->dialogs.calls.size(), asked);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EnvelopeStyle WHERE Add1Top = 33")), 1);
        const IniFile ini(IniFilePath());
        QCOMPARE(ini.readString(LastUseSection, LastStyleKey), QStringLiteral("A4 10面"));
    }

    // Both ways of leaving with a pending font change must store it: closing and answering Yes, or
    // a forced end.
    void fontsChangedInTheDesignerAreKeptWithTheStyle_data()
    {
        QTest::addColumn<bool>("forcedEnd");
        QTest::newRow("close, answer yes") << false;
        QTest::newRow("forced end") << true;
    }
    void fontsChangedInTheDesignerAreKeptWithTheStyle()
    {
        QFETCH(bool, forcedEnd);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        // An empty endProgram, so the forced-end row does not end the test run.
        form.endProgram = [] {};
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        const int styleId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        const int shown = FontOf(form.itemFonts(), FontItem::Add1).size;
        // FontSizeUp on the basic panel raises Add1 by one and puts the style into edit. After
        // either exit, EnvFont holds the new Add1_Size, and there is exactly one EnvFont row for
        // the style, so storing did not add a second row.
        form.KihonStylePanel->FontSizeUp->click();
        QCOMPARE(FontOf(form.itemFonts(), FontItem::Add1).size, shown + 1);
        QVERIFY(m_atena->EnvelopeStyleQ->isEditing());
        if (forcedEnd) {
            form.ActionForcedTermination();
        } else {
            m_folder->dialogs.answers.enqueue(MsgButton::Yes);
            form.CloseButton->click();
        }
        QVERIFY(!form.isVisible());
        QCOMPARE(count(QStringLiteral("SELECT Add1_Size FROM EnvFont WHERE EnvID = %1").arg(styleId)), shown + 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EnvFont WHERE EnvID = %1").arg(styleId)), 1);
    }

    // One row per font-window command that changes Add1's size: the one-font command and the label
    // defaults.
    void fontWindowCommandsOpenAnEditSoTheChangeCanBeRegistered_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("one font for addresses and names") << QStringLiteral("ActionOneFont");
        QTest::newRow("label default fonts") << QStringLiteral("ActionDefaultFonts");
    }
    void fontWindowCommandsOpenAnEditSoTheChangeCanBeRegistered()
    {
        QFETCH(QString, command);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        const int styleId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        // 登録 (PostButton) starts disabled, since nothing is pending. FontButton opens the font
        // window, reached through fontWindow(). Its chooseFont keeps the offered font but sets ＭＳ
        // 明朝 20, so either command changes Add1's size.
        QVERIFY(!form.KihonStylePanel->PostButton->isEnabled());
        form.KihonStylePanel->FontButton->click();
        TEnveFontSelectForm *fonts = form.fontWindow();
        QVERIFY(fonts);
        fonts->chooseFont = [](const ItemFont &current) {
            ItemFont chosen = current;
            chosen.name = QStringLiteral("ＭＳ 明朝");
            chosen.size = 20;
            return std::optional<ItemFont>(chosen);
        };
        const int add1Before = FontOf(form.itemFonts(), FontItem::Add1).size;
        (command == QStringLiteral("ActionOneFont") ? fonts->ActionOneFont : fonts->ActionDefaultFonts)->trigger();
        const int add1 = FontOf(form.itemFonts(), FontItem::Add1).size;
        QVERIFY(add1 != add1Before);

        // The change is an edit of the style: "登録" is enabled and stores the fonts.
        QVERIFY(m_atena->EnvelopeStyleQ->isEditing());
        QVERIFY(form.KihonStylePanel->PostButton->isEnabled());
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        form.KihonStylePanel->PostButton->click();
        QVERIFY(!m_atena->EnvelopeStyleQ->isEditing());
        QCOMPARE(count(QStringLiteral("SELECT Add1_Size FROM EnvFont WHERE EnvID = %1").arg(styleId)), add1);
    }

    // The barcode's size beside its position: 8 to 11.5 pt in half points, shown on the paper
    // image at once and stored with the style.
    void barcodeSizeIsSetBesideItsPosition()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        const int styleId = m_atena->EnvelopeStyleQ->value(QStringLiteral("ID")).toInt();
        // Spin box range and step: 8 to 11.5 in steps of 0.5, starting at 10 for this style.
        QDoubleSpinBox *size = form.KihonStylePanel->BarcodeSizeSpinBox;
        QCOMPARE(size->minimum(), 8.0);
        QCOMPARE(size->maximum(), 11.5);
        QCOMPARE(size->singleStep(), 0.5);
        QCOMPARE(size->value(), 10.0);
        TItemImage *barcode = form.PaperImage->itemImage(StyleItem::PostBarCode);
        // The longer side is used so the check holds whether the barcode image lies across or
        // upright.
        const int length = std::max(barcode->width(), barcode->height());
        // Setting 8 shows at once on the paper image, which shrinks, and opens an edit. Posting
        // with Yes stores 8 in PostBarCodeSize.
        size->setValue(8.0);
        QCOMPARE(barcode->barcodePointSize(), 8.0);
        QVERIFY(std::max(barcode->width(), barcode->height()) < length);
        QVERIFY(m_atena->EnvelopeStyleQ->isEditing());
        QVERIFY(form.KihonStylePanel->PostButton->isEnabled());
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        form.KihonStylePanel->PostButton->click();
        QVERIFY(!m_atena->EnvelopeStyleQ->isEditing());
        QSqlQuery stored
            = m_atena->db().select(QStringLiteral("SELECT PostBarCodeSize FROM EnvelopeStyle WHERE ID = :ID"),
                {{QStringLiteral("ID"), styleId}});
        QVERIFY(stored.next());
        QCOMPARE(stored.value(0).toDouble(), 8.0);
    }

    // Columns: the field, the text typed, and the value expected afterwards. Out-of-range input
    // (0, -3, 101) keeps the style's previous value, 2 columns or 5 rows, and shows a message. 100
    // and 1 are in range and are taken.
    void labelCountsStayWithinOneToHundred_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        QTest::newRow("columns 0") << QStringLiteral("ColCount") << QStringLiteral("0") << 2;
        QTest::newRow("rows negative") << QStringLiteral("RowCount") << QStringLiteral("-3") << 5;
        QTest::newRow("columns 101") << QStringLiteral("ColCount") << QStringLiteral("101") << 2;
        QTest::newRow("rows 100") << QStringLiteral("RowCount") << QStringLiteral("100") << 100;
        QTest::newRow("columns 1") << QStringLiteral("ColCount") << QStringLiteral("1") << 1;
    }
    void labelCountsStayWithinOneToHundred()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, kept);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        form.EnvStyleDBGrid->selectRow(int(listedNames(form).indexOf(QStringLiteral("A4 10面"))));
        TKihonStylePanel &panel = *form.KihonStylePanel;
        TDBEdit *edit = field == QStringLiteral("ColCount") ? panel.ColCountEdit : panel.RowCountEdit;
        edit->setText(typed);
        // editingFinished is emitted by hand so the value is checked as if the user had left the
        // field.
        emit edit->editingFinished();
        QCOMPARE(m_atena->EnvelopeStyleQ->value(field).toInt(), kept);
        QCOMPARE(edit->text(), QString::number(kept));
        // Only a rejected entry must have produced a message; the list is not cleared, so this
        // checks that it is not empty.
        if (kept != typed.toInt())
            QVERIFY(!m_folder->dialogs.calls.isEmpty());

        // The step buttons stop at the limits without a word.
        QToolButton *down = field == QStringLiteral("ColCount") ? panel.ColCountDown : panel.RowCountDown;
        // Six down clicks stop at 1: 2 − 6 gives 1, while 100 − 6 gives 94. Typing 99 and clicking
        // up twice stops at 100. None of the steps may add a message.
        QToolButton *up = field == QStringLiteral("ColCount") ? panel.ColCountUp : panel.RowCountUp;
        const qsizetype asked = m_folder->dialogs.calls.size();
        for (int i = 0; i < 6; ++i)
            down->click();
        QCOMPARE(m_atena->EnvelopeStyleQ->value(field).toInt(), std::max(1, kept - 6));
        edit->setText(QStringLiteral("99"));
        emit edit->editingFinished();
        up->click();
        up->click();
        QCOMPARE(m_atena->EnvelopeStyleQ->value(field).toInt(), 100);
        QCOMPARE(m_folder->dialogs.calls.size(), asked);
        // Drops the edit these changes opened.
        m_atena->EnvelopeStyleQ->cancel();
    }

    // Starts from the postcard, where the postcard standard button and check box are enabled.
    // chooseLabelSheet returns catalog entry 1 without showing the sheet chooser. ActionNewLabel
    // must put the dataset into Insert and disable both postcard controls and PostPrintPosButton,
    // while PrintPos allows up to 12.
    void aNewLabelSheetOffersNoSinglePieceCommands()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        // From a postcard, where both are offered.
        QVERIFY(form.SelectStyle(QStringLiteral("はがき単票")));
        QVERIFY(form.KihonStylePanel->HagakiStandardButton->isEnabled());
        QVERIFY(form.KihonStylePanel->HagakiDBCheckBox->isEnabled());
        form.chooseLabelSheet = [](QWidget *) { return LabelSheetCatalog().at(1); }; // 12 labels
        form.ActionNewLabel->trigger();
        QCOMPARE(m_atena->EnvelopeStyleQ->state(), DatasetState::Insert);
        QVERIFY(!form.KihonStylePanel->HagakiStandardButton->isEnabled());
        QVERIFY(!form.KihonStylePanel->HagakiDBCheckBox->isEnabled());
        QVERIFY(!form.KihonStylePanel->PostPrintPosButton->isEnabled());
        QVERIFY(form.PrintPos->maximum() == 12);
    }

    void windowMemoryAndDisplayModeComeBack()
    {
        {
            TEnvelopeStyleSetForm form(*m_atena, *m_rules);
            // A window built without PrepareShow starts in print-image mode. It is given a
            // geometry and switched to actual size inside the scope.
            QVERIFY(form.printImageMode());
            QVERIFY(form.ActionPrintImage->isChecked());
            form.setGeometry(30, 40, 1000, 700);
            form.ActionActualSize->trigger();
            QVERIFY(!form.printImageMode());
        }
        // Once that window is gone, the ini file holds width 1000, left 30, 画面サイズ false and a
        // positive operation panel width.
        const IniFile ini(IniFilePath());
        QCOMPARE(ini.readInteger(StyleSetFormSection, QStringLiteral("Width"), 0), 1000);
        QCOMPARE(ini.readInteger(StyleSetFormSection, QStringLiteral("Left"), 0), 30);
        QVERIFY(!ini.readBool(StyleSetFormSection, QStringLiteral("画面サイズ"), true));
        QVERIFY(ini.readInteger(StyleSetFormSection, QStringLiteral("OperationPanel.Width"), 0) > 0);

        // A new window is 1000 wide with actual size checked; ActionFormSizeReset then moves it to
        // (2, 2).
        TEnvelopeStyleSetForm again(*m_atena, *m_rules);
        QCOMPARE(again.width(), 1000);
        QVERIFY(again.ActionActualSize->isChecked());
        again.ActionFormSizeReset->trigger();
        QCOMPARE(again.pos(), QPoint(2, 2));
    }

    // Two PageDownShift clicks give 1.00 down and one PageLeftShift gives −0.50 right, so each
    // click is half a millimetre. The labels show two decimals, and currentSetup() carries the
    // same numbers. PageMarginReset returns both to zero.
    void correctionButtonsMoveThePrintInHalfMillimetres()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.findChild<QToolButton *>(QStringLiteral("PageDownShift"))->click();
        form.findChild<QToolButton *>(QStringLiteral("PageDownShift"))->click();
        form.findChild<QToolButton *>(QStringLiteral("PageLeftShift"))->click();
        QCOMPARE(form.PageTopMarginLabel->text(), QStringLiteral("1.00"));
        QCOMPARE(form.PageLeftMarginLabel->text(), QStringLiteral("-0.50"));
        QCOMPARE(form.currentSetup().correction.down, 1.0);
        QCOMPARE(form.currentSetup().correction.right, -0.5);
        form.findChild<QPushButton *>(QStringLiteral("PageMarginReset"))->click();
        QCOMPARE(form.PageTopMarginLabel->text(), QStringLiteral("0.00"));
        QCOMPARE(form.currentSetup().correction.down, 0.0);
    }

    // Beside the buttons: the printer this kind of piece was last printed on, with the correction
    // it keeps; a label style shows its own printer (none yet).
    void printerCorrectionShownBesideTheButtons()
    {
        {
            // The IniFile is scoped, so it is gone before the window reads the same file. A
            // postcard printer "Office" is stored with a correction of 1.5 and −0.5.
            IniFile ini(IniFilePath());
            QVERIFY(RememberPrinter(ini, PieceKind::Postcard, QStringLiteral("Office")));
            QVERIFY(RememberCorrection(ini, QStringLiteral("Office"), {1.5, -0.5}));
        }
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        QVERIFY(form.SelectStyle(QStringLiteral("はがき 縦書き")));
        // The correction comes out in the label as 縦 1.50 横 -0.50; the label style has no
        // remembered printer, so its label is empty.
        QCOMPARE(form.PrinterCorrectionLabel->text(), QStringLiteral("「Office」の補正 縦 1.50 横 -0.50"));
        QVERIFY(form.SelectStyle(QStringLiteral("A4 ラベル 12面")));
        QVERIFY(form.PrinterCorrectionLabel->text().isEmpty());
    }

    void anotherAddressFileResetsTheOptionsButTheLineOptions()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        bool dataChanged = false;
        // Reports the flag and clears it in one step, as std::exchange returns the old value.
        form.takeDataChanged = [&dataChanged] { return std::exchange(dataChanged, false); };
        QVERIFY(form.PrepareShow(false));
        form.SamaComboBox->setCurrentText(QStringLiteral("御中"));
        form.CheckBoxPrintBarCode->setChecked(false);
        form.NameOneLineCheckBox->setChecked(true);
        form.CloseButton->click();

        // While the data is unchanged, a reopen keeps 御中. Once the flag is set, PrepareShow takes
        // it, resets the honorific to 様 and the barcode option to on, and keeps
        // NameOneLineCheckBox as it was. The flag is false afterwards, showing that it was
        // consumed.
        QVERIFY(form.PrepareShow(false));
        QCOMPARE(form.options().SamaComboBox, QStringLiteral("御中"));
        form.CloseButton->click();
        dataChanged = true;
        QVERIFY(form.PrepareShow(false));
        QCOMPARE(form.options().SamaComboBox, QStringLiteral("様"));
        QVERIFY(form.options().CheckBoxPrintBarCode);
        QVERIFY(form.options().NameOneLineCheckBox);
        QVERIFY(!dataChanged);
    }
    void statusBarAndDisplaySizeExplanation()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        // RecordPanel shows the current print row over the total and follows CustDataPT->last() to
        // 3/3. SizePanel shows the window size after a resize in the form "1200× 800". The help
        // action shows DisplaySizeExplanation, which starts with its heading and a CRLF.
        QCOMPARE(form.RecordPanel->text(), QStringLiteral("1/3"));
        m_atena->CustDataPT->last();
        QCOMPARE(form.RecordPanel->text(), QStringLiteral("3/3"));
        form.resize(1200, 800);
        QCOMPARE(form.SizePanel->text(), QStringLiteral("1200× 800"));
        form.ActionDisplaySizeHelp->trigger();
        QCOMPARE(m_folder->dialogs.calls.constLast().text, DisplaySizeExplanation);
        QVERIFY(DisplaySizeExplanation.startsWith(QStringLiteral("印字位置画面について\r\n")));
    }
    void titleClicksResortTheStyleGrid()
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        QAbstractItemModel *model = form.EnvStyleDBGrid->model();
        // The column is found by its header text 縦 rather than by position.
        int heightColumn = -1;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("縦"))
                heightColumn = column;
        }
        QVERIFY(heightColumn >= 0);
        const auto heights = [&] {
            QList<double> values;
            for (int row = 0; row < model->rowCount(); ++row)
                values.append(model->index(row, heightColumn).data(Qt::EditRole).toDouble());
            return values;
        };
        // The first header click sorts ascending and marks the header 縦↓; the second sorts
        // descending and marks it 縦↑. The two lists must differ, which needs at least two
        // different heights, such as the listed 297 and 148.
        emit form.EnvStyleDBGrid->horizontalHeader()->sectionClicked(heightColumn);
        QCOMPARE(model->headerData(heightColumn, Qt::Horizontal).toString(), QStringLiteral("縦↓"));
        const QList<double> ascending = heights();
        QVERIFY(std::is_sorted(ascending.cbegin(), ascending.cend()));
        emit form.EnvStyleDBGrid->horizontalHeader()->sectionClicked(heightColumn);
        QCOMPARE(model->headerData(heightColumn, Qt::Horizontal).toString(), QStringLiteral("縦↑"));
        const QList<double> descending = heights();
        QVERIFY(std::is_sorted(descending.crbegin(), descending.crend()));
        QVERIFY(ascending != descending);
    }
};

QTEST_MAIN(TestEnvelopeStyleSetForm)
#include "tst_envelope_style_set_form_ui.moc"
