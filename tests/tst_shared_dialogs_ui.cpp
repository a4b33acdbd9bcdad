/*
 * Checks behaviour that many windows share: Enter moving between fields on TMasterFM0Form, F1
 * writing and opening a help page, the processing progress window, the caution notice, the idle
 * watch, the date picker and the grid sort dialog. initTestCase points LUMETTA_APPDIR at a
 * temporary directory so help files are written there. It also sends file URLs to OpenedFiles, so
 * an opened file is recorded instead of starting a viewer. The processing tests drive the global
 * ShowProcessing, StepProcessing and CloseProcessing functions and the ProcessingAborted flag, and
 * observe the results on the TProcessingForm each test creates. Most tests activate their window
 * and wait for it before sending keys, because focus only moves in an active window.
 */
#include "app/main_window.h"
#include "widgets/caution_form.h"
#include "widgets/get_date_time_form.h"
#include "widgets/grid_sort_form.h"
#include "widgets/master_fm0_form.h"
#include "widgets/processing_form.h"

#include "common/processing.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

// Stands in for the desktop when a file is to be opened, so no viewer starts during tests.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    // The URLs received, in order; f1OpensTheWindowHelp clears the list before using it.
    QList<QUrl> urls;
public slots:
    // setUrlHandler calls this by the method name "open", so it must stay a slot taking a QUrl.
    void open(const QUrl &url) { urls << url; }
};

namespace {

// A dialog on the common base with one control of every kind whose Enter behaviour differs.
struct KeyDialog
{
    // form is declared before the widgets, so it exists when they are created with it as parent.
    // Every widget below is owned by form and deleted with it.
    TMasterFM0Form form;
    QLineEdit *first = new QLineEdit(&form);
    QLineEdit *second = new QLineEdit(&form);
    QComboBox *combo = new QComboBox(&form);
    QCheckBox *check = new QCheckBox(QStringLiteral("check"), &form);
    QPlainTextEdit *memo = new QPlainTextEdit(&form);
    QTextEdit *rich = new QTextEdit(&form);
    QTableWidget *grid = new QTableWidget(2, 2, &form);
    QTabWidget *pages = new QTabWidget(&form);
    QPushButton *button = new QPushButton(QStringLiteral("button"), &form);
    QPushButton *okButton = new QPushButton(QStringLiteral("OK"), &form);
    // Qt's default tab order follows the order in which widgets are created, so this field is last
    // and Enter here wraps to first.
    QLineEdit *last = new QLineEdit(&form); // last in the tab order
    int buttonClicks = 0;
    int okClicks = 0;

    KeyDialog()
    {
        // The layout adds the widgets in the same order; all of them must be visible to take
        // focus.
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : std::initializer_list<QWidget *> {
                 first, second, combo, check, memo, rich, grid, pages, button, okButton, last})
            layout->addWidget(w);
        combo->addItems({QStringLiteral("x"), QStringLiteral("y")});
        pages->addTab(new QWidget, QStringLiteral("1"));
        pages->addTab(new QWidget, QStringLiteral("2"));
        // As the default button, okButton would be clicked by any Enter the focused control leaves
        // unused. okClicks shows whether that happened.
        okButton->setDefault(true);
        // The lambdas capture this, so a KeyDialog must stay where it was built for as long as its
        // buttons can be clicked.
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        QObject::connect(okButton, &QPushButton::clicked, [this] { ++okClicks; });
    }
};

QWidget *focused()
{
    return QApplication::focusWidget();
}

} // namespace

class TestSharedDialogs : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_appDir;
    OpenedFiles m_opened;

private slots:
    void initTestCase()
    {
        // The temporary directory lives for the whole test case. The variable is set before any
        // form can read it, so every help file lands inside that directory.
        m_appDir = std::make_unique<QTemporaryDir>();
        qputenv("LUMETTA_APPDIR", m_appDir->path().toUtf8());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
    }
    // Removes the handler so file URLs go back to the desktop once the tests finish.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void enterMovesToTheNextField_data()
    {
        // expected names the widget that should hold the focus after Enter. "same" means the focus
        // stays where it started, and shift sends Shift+Enter.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("expected"); // "same" keeps the focus
        QTest::newRow("line edit") << "first" << false << "second";
        QTest::newRow("shift goes back") << "second" << true << "first";
        QTest::newRow("combo box") << "combo" << false << "check";
        QTest::newRow("check box") << "check" << false << "memo";
        QTest::newRow("memo keeps Enter") << "memo" << false << "same";
        QTest::newRow("rich text keeps Enter") << "rich" << false << "same";
        QTest::newRow("grid keeps Enter") << "grid" << false << "same";
        QTest::newRow("page control keeps Enter") << "pages" << false << "same";
        QTest::newRow("button is pressed") << "button" << false << "same";
        QTest::newRow("last field wraps to the first") << "last" << false << "first";
    }
    void enterMovesToTheNextField()
    {
        QFETCH(QString, start);
        QFETCH(bool, shift);
        QFETCH(QString, expected);
        KeyDialog d;
        const QMap<QString, QWidget *> byName {{QStringLiteral("first"), d.first}, {QStringLiteral("second"), d.second},
            {QStringLiteral("combo"), d.combo}, {QStringLiteral("check"), d.check}, {QStringLiteral("memo"), d.memo},
            {QStringLiteral("rich"), d.rich}, {QStringLiteral("grid"), d.grid}, {QStringLiteral("pages"), d.pages},
            {QStringLiteral("button"), d.button}, {QStringLiteral("last"), d.last}};
        d.form.show();
        QApplication::setActiveWindow(&d.form);
        QVERIFY(QTest::qWaitForWindowActive(&d.form));
        // from may not be the widget that ends up focused, so the check also accepts one of its
        // children.
        QWidget *from = byName[start];
        // The tab widget takes the focus on its tab bar.
        from->setFocus(Qt::OtherFocusReason);
        QWidget *fromFocus = focused();
        QVERIFY(fromFocus == from || from->isAncestorOf(fromFocus));

        // The key goes to the widget that really has the focus, which for pages is its tab bar.
        QTest::keyClick(fromFocus, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
        // For "same" rows the focus is compared with fromFocus, so the pages row expects its tab
        // bar.
        QCOMPARE(focused(), expected == QStringLiteral("same") ? fromFocus : byName[expected]);
        // Enter must not close the dialog.
        QVERIFY(d.form.isVisible());
        // Where Enter moves on, it never falls through to the default button.
        if (expected != QStringLiteral("same"))
            QCOMPARE(d.okClicks, 0);
        // Only the button row expects a click, one press per Enter.
        QCOMPARE(d.buttonClicks, start == QStringLiteral("button") ? 1 : 0);
        // The memo and rich text rows show that Enter was kept and inserted a line break.
        if (start == QStringLiteral("memo"))
            QCOMPARE(d.memo->toPlainText(), QStringLiteral("\n"));
        if (start == QStringLiteral("rich"))
            QCOMPARE(d.rich->toPlainText(), QStringLiteral("\n"));
    }

    // A new QTableWidget has no items. The comma expression creates one with setItem when cell
    // (0,0) is empty, so editItem always gets an item.
    void enterInAGridCellEditorStaysInTheGrid()
    {
        KeyDialog d;
        d.form.show();
        QApplication::setActiveWindow(&d.form);
        QVERIFY(QTest::qWaitForWindowActive(&d.form));
        d.grid->setFocus();
        d.grid->setCurrentCell(0, 0);
        d.grid->editItem(d.grid->item(0, 0) ? d.grid->item(0, 0)
                                            : (d.grid->setItem(0, 0, new QTableWidgetItem), d.grid->item(0, 0)));
        // Editing opens a QLineEdit inside the grid, and that editor takes the focus.
        auto *editor = qobject_cast<QLineEdit *>(focused());
        QVERIFY(editor);
        QVERIFY(d.grid->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("yamada"));
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_COMPARE waits for the text to be committed. Enter in the editor commits it, and the
        // focus stays in the grid instead of moving to the next field.
        QTRY_COMPARE(d.grid->item(0, 0)->text(), QStringLiteral("yamada"));
        QVERIFY(focused() == d.grid || d.grid->isAncestorOf(focused()));
    }

    void f1OpensTheWindowHelp()
    {
        m_opened.urls.clear();
        KeyDialog d;
        d.form.show();
        QApplication::setActiveWindow(&d.form);
        QVERIFY(QTest::qWaitForWindowActive(&d.form));
        d.memo->setFocus();
        // The help file does not exist before the first F1. Pressing F1 writes it, opens it
        // through the URL handler, and leaves the memo's text unchanged.
        const QString helpFile = m_appDir->path() + QStringLiteral("/Help/MasterFM0Form_Help.html");
        QVERIFY(!QFileInfo::exists(helpFile));
        QTest::keyClick(d.memo, Qt::Key_F1);
        QVERIFY(QFileInfo(helpFile).size() > 0); // written from the template the first time
        QCOMPARE(m_opened.urls, QList<QUrl> {QUrl::fromLocalFile(helpFile)});
        QVERIFY(d.memo->toPlainText().isEmpty());

        // A window built on the base gets its own document, named after its component name.
        StringGrid grid(2, 2);
        // Building a TGridSortForm is enough to read helpName; it is never shown.
        TGridSortForm sortForm(grid, {});
        QCOMPARE(sortForm.helpName(), QStringLiteral("GridSortForm"));

        // The main window keeps the same rules.
        TMainForm mainForm;
        // The main window is activated too, so F1 reaches it, and it writes and opens
        // MainForm_Help.html in the same folder.
        mainForm.show();
        QApplication::setActiveWindow(&mainForm);
        QVERIFY(QTest::qWaitForWindowActive(&mainForm));
        QTest::keyClick(&mainForm, Qt::Key_F1);
        const QString mainHelp = m_appDir->path() + QStringLiteral("/Help/MainForm_Help.html");
        QVERIFY(QFileInfo::exists(mainHelp));
        QCOMPARE(m_opened.urls.last(), QUrl::fromLocalFile(mainHelp));
        // The idle watch is stopped before mainForm goes out of scope.
        mainForm.idleWatch().stop();
    }

    void processingDialogHeightsAndPlacement()
    {
        TProcessingForm form;
        // Window colour, opacity of 200/255 and frameless flags; without the stays-on-top flag,
        // the form covers only its own window.
        QCOMPARE(form.palette().color(QPalette::Window), QColor(251, 249, 162));
        QVERIFY(qAbs(form.windowOpacity() - 200.0 / 255.0) < 0.01);
        // Above its own window only: a dialog opened later is not covered.
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form.MessageLabel->font().pixelSize(), 19);

        // With a total of 0 and no abort button, the window is 40 pixels high with neither the bar
        // nor the button, and 30 pixels wider than the label.
        form.showProgress(QStringLiteral("印刷中"), 0, false);
        QVERIFY(form.isVisible());
        QCOMPARE(form.height(), 40);
        QVERIFY(!form.ProgressBar1->isVisible());
        QVERIFY(!form.AbortBitBtn->isVisible());
        QCOMPARE(form.width(), form.MessageLabel->width() + 30);
        form.closeProgress();
        QVERIFY(!form.isVisible());

        // Each of the eight showings is 90 pixels high. The bar is inset 15 pixels from each side
        // of the label, and the button sits 10 pixels from the right edge.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QSet<QPoint> places;
        for (int i = 0; i < 8; ++i) {
            form.showProgress(QStringLiteral("エラーチェック中"), 120, true);
            QCOMPARE(form.height(), 90);
            QVERIFY(form.ProgressBar1->isVisible());
            QVERIFY(form.AbortBitBtn->isVisible());
            QCOMPARE(form.width(), form.MessageLabel->width() + 30);
            QCOMPARE(form.ProgressBar1->x(), form.MessageLabel->x() + 15);
            QCOMPARE(form.ProgressBar1->width(), form.MessageLabel->width() - 30);
            QCOMPARE(form.AbortBitBtn->x(), form.width() - form.AbortBitBtn->width() - 10);
            // The button keeps clear of the message and of the progress bar.
            QVERIFY(!form.AbortBitBtn->geometry().intersects(form.ProgressBar1->geometry()));
            // fm is the pixel width of the message, which must end before the button starts.
            const int fm = QFontMetrics(form.MessageLabel->font()).horizontalAdvance(form.MessageLabel->text());
            QVERIFY(form.MessageLabel->x() + fm < form.AbortBitBtn->x());
            // The position stays within 100 pixels of the screen's horizontal centre and its
            // vertical middle. Since places must hold more than one point, at least two of the
            // eight showings land in different places.
            const int centredLeft = (screen.width() - form.width()) / 2;
            QVERIFY(form.x() >= centredLeft - 100 && form.x() <= centredLeft + 99);
            QVERIFY(form.y() >= screen.height() / 2 - 100 && form.y() <= screen.height() / 2 + 99);
            places.insert(form.pos());
            form.closeProgress();
        }
        QVERIFY(places.size() > 1);
    }

    // A message box shown while the processing window is up is not covered: the window steps
    // aside until the box closes, and comes back while its loop still runs.
    void processingWindowStepsAsideForADialog()
    {
        TProcessingForm form;
        // 300 steps is enough to show the window. Opening the box hides it, and a step taken while
        // the box is open does not bring it back.
        ShowProcessing(QStringLiteral("300件の印刷レイアウトを作成中！！"), 300, false);
        QVERIFY(form.isVisible());
        QMessageBox box(QMessageBox::Warning, QStringLiteral("確認"), QStringLiteral("このまま印刷しますか？"),
            QMessageBox::Yes | QMessageBox::No);
        box.open();
        QVERIFY(box.isVisible());
        QVERIFY(!form.isVisible());
        StepProcessing(); // the loop goes on under the question
        QVERIFY(!form.isVisible());
        box.done(QMessageBox::Yes);
        // The window returns only after the box is done, which may take event processing, hence
        // QTRY. The position is 1 after the single step.
        QTRY_VERIFY(form.isVisible());
        QCOMPARE(ProcessingPosition(), 1);

        // Closed while a dialog is up, it stays closed after.
        box.open();
        // CloseProcessing while the box is open keeps the window closed once the box is done. The
        // 20 ms wait gives a delayed reshow time to happen.
        QVERIFY(!form.isVisible());
        CloseProcessing();
        box.done(QMessageBox::No);
        QTest::qWait(20);
        QVERIFY(!form.isVisible());
    }

    void abortButtonStopsALoop()
    {
        TProcessingForm form;
        ShowProcessing(QStringLiteral("短い処理"), 50, true);
        // A total of 50 steps or fewer does not show the window.
        QVERIFY(!form.isVisible()); // 50 steps or fewer show nothing

        // ShowProcessing clears ProcessingAborted even when it was already set, so an old abort
        // does not end the new loop.
        ProcessingAborted = true;
        ShowProcessing(QStringLiteral("エラーチェック中"), 1000, true);
        QVERIFY(form.isVisible());
        QVERIFY(!ProcessingAborted);
        // The user presses the button while the loop lets messages run.
        int steps = 0;
        // The zero-delay timer fires while StepProcessing runs pending events, clicking the button
        // from inside the loop. The loop ends early, and the bar value equals the steps done.
        QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.AbortBitBtn, Qt::LeftButton); });
        while (steps < 1000 && !ProcessingAborted) {
            ++steps;
            StepProcessing();
        }
        CloseProcessing();
        QVERIFY(ProcessingAborted);
        QVERIFY(steps < 1000);
        QCOMPARE(form.ProgressBar1->value(), steps);
        QVERIFY(!form.isVisible());
    }

    void abortButtonWorksAboveAModalDialog()
    {
        // The error check runs from the modal designer; its abort button must still take clicks.
        TProcessingForm form;
        // With a modal dialog open, Qt blocks input to other windows. The processing form must
        // still take the click.
        QDialog modal;
        modal.setModal(true);
        modal.show();
        QVERIFY(QTest::qWaitForWindowExposed(&modal));
        QCOMPARE(QApplication::activeModalWidget(), &modal);
        ShowProcessing(QStringLiteral("エラーチェック中"), 100, true);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Clicked through the window system, where a modal window blocks the input of others.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, form.AbortBitBtn->geometry().center());
        QTRY_VERIFY(ProcessingAborted);
        CloseProcessing();
    }

    void noticesDoNotTakeTheFocus()
    {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();

        // Caution colours and opacity. After both notices appear and 50 ms pass, the original
        // window is still active and the line edit still has the focus, so typed text goes there.
        TCautionForm caution(&window);
        QCOMPARE(caution.palette().color(QPalette::Window), QColor(255, 185, 185));
        QVERIFY(qAbs(caution.windowOpacity() - 200.0 / 255.0) < 0.01);
        caution.showMessage(QStringLiteral("長時間アイドル状態のため、5分後に強制終了します"));
        TProcessingForm processing;
        processing.showProgress(QString(), 100, true);
        QVERIFY(caution.isVisible());
        QVERIFY(processing.isVisible());
        QCOMPARE(caution.CancelBitBtn->x(), caution.width() - caution.CancelBitBtn->width() - 10);
        QCOMPARE(caution.width(), caution.MessageLabel->width() + 30);
        QTest::qWait(50);
        QCOMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(focused(), edit);
        QTest::keyClicks(focused(), QStringLiteral("abc"));
        QCOMPARE(edit->text(), QStringLiteral("abc"));

        // One click on cancel emits cancelled exactly once.
        QSignalSpy cancelled(&caution, &TCautionForm::cancelled);
        QTest::mouseClick(caution.CancelBitBtn, Qt::LeftButton);
        QCOMPARE(cancelled.count(), 1);
    }

    void idleWatchShowsAndClosesTheCaution()
    {
        TMainForm mainForm;
        QDateTime now = QDateTime::currentDateTime();
        // The idle watch reads the injected clock, so moving now forward fakes elapsed time
        // without waiting. One tick 25 minutes after start shows the caution.
        mainForm.idleWatch().setClock([&now] { return now; });
        mainForm.idleWatch().start();
        now = now.addSecs(25 * 60);
        mainForm.idleWatch().tick();
        QVERIFY(mainForm.cautionForm());
        QVERIFY(mainForm.cautionForm()->isVisible());
        QCOMPARE(mainForm.cautionForm()->MessageLabel->text(),
            QStringLiteral("長時間アイドル状態のため、5分後に強制終了します"));

        // The click on cancel counts as activity; its release closes the warning.
        now = now.addSecs(60);
        QTest::mouseClick(mainForm.cautionForm()->CancelBitBtn, Qt::LeftButton);
        QCOMPARE(mainForm.idleWatch().lastActivityTime(), now);
        QVERIFY(!mainForm.cautionForm()->isVisible());
        mainForm.idleWatch().stop();
    }

    void datePickerCommands()
    {
        TGetDateTimeForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("日時指定"));
        // GetDateTime starts at the current time. A value set before show is copied into the
        // calendar, the time picker and the label when the form is shown.
        QVERIFY(qAbs(form.GetDateTime.secsTo(QDateTime::currentDateTime())) < 5);
        form.GetDateTime = QDateTime(QDate(2024, 1, 31), QTime(10, 20, 30));
        form.show();
        QCOMPARE(form.MonthCalendar1->selectedDate(), QDate(2024, 1, 31));
        QCOMPARE(form.TimePicker1->time(), QTime(10, 20, 30));
        QCOMPARE(form.LabelDateTime->text(), QStringLiteral("2024/01/31 10:20:30"));

        struct Step
        {
            QAction *action;
            QDate date;
        };
        // Steps clamp the day to the length of the month and do not restore it later. 2024/01/31
        // plus one month gives 02/29 (a leap year), plus one year gives 2025/02/28, minus one year
        // gives 2024/02/28, and minus one month gives 01/28. The time stays 10:20:30 throughout.
        for (const Step &step :
            {Step {form.ActionMonthAfter, QDate(2024, 2, 29)}, Step {form.ActionYearAfter, QDate(2025, 2, 28)},
                Step {form.ActionYearBefore, QDate(2024, 2, 28)}, Step {form.ActionMonthBefore, QDate(2024, 1, 28)}}) {
            step.action->trigger();
            QCOMPARE(form.GetDateTime, QDateTime(step.date, QTime(10, 20, 30)));
            QCOMPARE(form.MonthCalendar1->selectedDate(), step.date);
            QCOMPARE(form.LabelDateTime->text(),
                step.date.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 10:20:30"));
        }
        QCOMPARE(form.ActionYearBefore->text(), QStringLiteral("1年前(&1)"));
        QCOMPARE(form.ActionYearAfter->text(), QStringLiteral("1年後(&Z)"));
        QCOMPARE(form.ActionMonthBefore->text(), QStringLiteral("1月前(&Y)"));
        QCOMPARE(form.ActionMonthAfter->text(), QStringLiteral("1月後(&X)"));

        // A date chosen in the calendar keeps the time of day; a new time keeps the date.
        const QDate yesterday = QDate::currentDate().addDays(-1);
        form.MonthCalendar1->setSelectedDate(yesterday);
        QCOMPARE(form.GetDateTime, QDateTime(yesterday, QTime(10, 20, 30)));
        QCOMPARE(form.LabelDaysBetween->text(), QStringLiteral("0 日"));
        form.TimePicker1->setTime(QTime(0, 0, 0));
        QCOMPARE(form.GetDateTime, QDateTime(yesterday, QTime(0, 0)));
        QCOMPARE(form.LabelDaysBetween->text(), QStringLiteral("-1 日"));
    }

    void pickDateTimeConfirmOrCancel()
    {
        const QDateTime start(QDate(2023, 1, 31), QTime(8, 0, 0));
        // The zero-delay timer is queued before PickDateTime, so it runs inside the picker's modal
        // loop. It finds the form as the active modal widget, can step one month, and clicks OK
        // (BitBtn1) or cancel (BitBtn2).
        auto answer = [](bool ok, bool stepMonth) {
            QTimer::singleShot(0, [ok, stepMonth] {
                auto *form = qobject_cast<TGetDateTimeForm *>(QApplication::activeModalWidget());
                QVERIFY(form);
                if (stepMonth)
                    form->ActionMonthAfter->trigger();
                QTest::mouseClick(ok ? form->BitBtn1 : form->BitBtn2, Qt::LeftButton);
            });
        };
        QDateTime value = start;
        answer(false, true);
        // Cancel returns false and leaves value unchanged, even after the month step. OK returns
        // true with 2023/01/31 stepped to 02/28.
        QVERIFY(!PickDateTime(value));
        QCOMPARE(value, start);
        answer(true, true);
        QVERIFY(PickDateTime(value));
        QCOMPARE(value, QDateTime(QDate(2023, 2, 28), QTime(8, 0, 0)));
    }

    void sortDialog()
    {
        // StringGrid's setCell and cell take the column first. Row 0 holds the titles, and the
        // third title is blank.
        StringGrid grid(6, 3);
        const QList<QStringList> rows {{QStringLiteral("No"), QStringLiteral("名前"), QString()},
            {QStringLiteral("1"), QStringLiteral("b"), QStringLiteral("10")},
            {QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("9")},
            {QStringLiteral("3"), QStringLiteral("B"), QString()},
            {QStringLiteral("4"), QStringLiteral("a"), QStringLiteral("2")},
            {QStringLiteral("5"), QStringLiteral("c"), QStringLiteral("1")}};
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                grid.setCell(c, r, rows[r][c]);
        const StringGrid original = grid;
        int refreshes = 0;
        int renumbered = 0;
        // The refresh callback counts undo repaints, and the row-numbering callback rewrites
        // column 0 as 1..n after each sort.
        TGridSortForm form(grid, [&refreshes] { ++refreshes; });
        form.setRowNumbering([&grid, &renumbered] {
            ++renumbered;
            for (int r = 1; r < grid.rowCount(); ++r)
                grid.setCell(0, r, QString::number(r));
        });
        QCOMPARE(form.windowTitle(), QStringLiteral("並べ替え"));
        QCOMPARE(form.priorityLabels.first()->text(), QStringLiteral("最優先"));
        QCOMPARE(form.priorityLabels.last()->text(), QStringLiteral("優先順８"));
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.SaveGridText, GridToQuotedTabText(original));
        // Each priority lists columns 1 and 2 but not the No column. The blank title is shown as
        // the column letter, nothing is chosen, and the order is ascending; both options start
        // checked.
        for (int p = 0; p < TGridSortForm::PriorityCount; ++p) {
            QCOMPARE(form.ComboBoxSortCol[p]->count(), 2);
            QCOMPARE(form.ComboBoxSortCol[p]->itemText(1), QStringLiteral("B")); // blank title: the letter
            QCOMPARE(form.ComboBoxSortCol[p]->currentIndex(), -1);
            QCOMPARE(form.ComboBoxSortOrder[p]->currentText(), QStringLiteral("昇順"));
        }
        QVERIFY(form.CheckBoxCaseSensitive->isChecked());
        QVERIFY(form.CheckBoxNumerical->isChecked());

        // No column chosen: nothing moves, the rows are renumbered all the same.
        form.ActionSort2->trigger();
        QCOMPARE(grid, original);
        QCOMPARE(renumbered, 1);

        // Name ascending first, then the numbers descending.
        form.ComboBoxSortCol[0]->setCurrentIndex(0);
        form.ComboBoxSortCol[1]->setCurrentIndex(1);
        form.ComboBoxSortOrder[1]->setCurrentIndex(1);
        form.ActionSort2->trigger();
        QStringList names, numbers, rowNumbers;
        for (int r = 1; r < grid.rowCount(); ++r) {
            rowNumbers << grid.cell(0, r);
            names << grid.cell(1, r);
            numbers << grid.cell(2, r);
        }
        QCOMPARE(names,
            (QStringList {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B"),
                QStringLiteral("c")}));
        QCOMPARE(numbers,
            (QStringList {
                QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("10"), QString(), QStringLiteral("1")}));
        QCOMPARE(rowNumbers,
            (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                QStringLiteral("5")}));
        QCOMPARE(renumbered, 2);

        // Letter case counts when the option is off; a second sort, then undo to the start.
        form.CheckBoxCaseSensitive->setChecked(false);
        form.ComboBoxSortCol[1]->setCurrentIndex(-1);
        form.ActionSort2->trigger();
        QCOMPARE(grid.cell(1, 1), QStringLiteral("B"));
        const int before = refreshes;
        QTest::keyClick(&form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(grid, original);
        QCOMPARE(refreshes, before + 1);

        // Escape pressed in a combo box closes the dialog.
        QTest::keyClick(form.ComboBoxSortCol[0], Qt::Key_Escape);
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestSharedDialogs)
#include "tst_shared_dialogs_ui.moc"
