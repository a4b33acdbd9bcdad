/*
 * Drives the envelope style designer's signature tab with real mouse, key and input-method events
 * against the test database that StyleTestDatabase provides, then checks the stored Signature rows
 * and a page rendered from them. Before each test, init opens the data module, inserts a postcard
 * style with one label, attaches the style rules, fills the print list with one address and sets
 * the screen scale from PrintImageScale(96). Dialog answers and font and colour picks are queued
 * on m_folder->dialogs before the action that asks for them is triggered, so no dialog waits for a
 * user. firstDark measures where a drawn line landed on the rendered page.
 */
#include "designer/sender_tab_widget.h"

#include "common/font_substitution.h"
#include "common/screen_scale.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "designer/envelope_style_set_form.h"
#include "designer/paper_image_widget.h"
#include "designer/sender_panel_widget.h"
#include "designer/signature_ichiran_form.h"
#include "print/print_data.h"
#include "print/report_renderer.h"
#include "signature/signature_list_model.h"
#include "signature/signature_rules.h"
#include "style_test_support.h"
#include "widgets/db_edit_widget.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <optional>

namespace {

// The first dark column (or row) of a line crossing `from`, searched along one direction, in
// millimetres on an image of pixelsPerMm.
std::optional<double> firstDark(const QImage &image, QPoint from, QPoint step, int limit, double pixelsPerMm)
{
    // Walks from `from` one `step` at a time for at most `limit` pixels, and gives up at the image
    // edge. A grey level below 128 counts as dark.
    QPoint p = from;
    for (int i = 0; i < limit; ++i, p += step) {
        if (!image.rect().contains(p))
            break;
        // On the first dark pixel, the run of dark pixels along the same step is counted. The
        // centre is then p plus step times (run-1)/2, plus half a pixel to reach the pixel centre.
        // For example, a run of 3 starting at x=100 gives 101.5, which is 5.075 mm at 20 pixels
        // per millimetre.
        if (qGray(image.pixel(p)) < 128) {
            // The middle of the dark run is where the line was drawn.
            int run = 0;
            QPoint q = p;
            while (image.rect().contains(q) && qGray(image.pixel(q)) < 128) {
                ++run;
                q += step;
            }
            const QPointF centre = QPointF(p) + QPointF(step) * (run - 1) / 2.0 + QPointF(0.5, 0.5);
            // Only the coordinate along the search axis is returned: x for a horizontal step, y
            // for a vertical one.
            return (step.x() != 0 ? centre.x() : centre.y()) / pixelsPerMm;
        }
    }
    // Reached when no dark pixel lies within the limit, or when the walk leaves the image first.
    return std::nullopt;
}

} // namespace

// m_atena, m_rules and m_folder come from StyleTestDatabase; m_folder's dialog queues stand in for
// user answers.
class TestSenderTab : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // Returns the first column of the first row, or -1 when the query yields no row. A broken
    // query therefore shows up as -1 rather than as a count of 0.
    int count(const QString &sql)
    {
        auto query = m_atena->db().select(sql);
        return query.next() ? query.value(0).toInt() : -1;
    }
    // Reads a column of SignatureQ's current row as a double. This includes a row still being
    // inserted, so the tests can check positions before anything is saved.
    double stored(const QString &column) { return m_atena->SignatureQ->value(column).toDouble(); }
    // Inserts a 148 by 100 style with one column, one row and zero margins, named as SelectStyle
    // later looks it up. Returns the new id, or 0 when the insert fails, so init's check catches
    // the failure.
    int addPostcard()
    {
        const SqlResult result = m_atena->db().exec(QStringLiteral(
            "INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
            "TopMargin, BottomMargin, LeftMargin, RightMargin, ColumnSpace, HoriVerti, Fixed, Private, "
            "UserName, Add1Top, Add1Left, Name1Top, Name1Left) "
            "VALUES ('差出人テスト', 148, 100, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 'tanaka', 30, 80, 30, 50)"));
        return result.ok ? result.lastInsertId.toInt() : 0;
    }
    void fillPrintData()
    {
        // Empties the CustDataMT memory table and appends one address row, then builds the print
        // data from it. A QVERIFY failing here only leaves this helper, although Qt still records
        // the failure.
        MemTable &list = *m_atena->CustDataMT;
        list.open();
        list.emptyTable();
        QVERIFY(
            list.appendRecord({{QStringLiteral("LineNo"), 1}, {QStringLiteral("Name1"), QStringLiteral("宛名 一郎")},
                {QStringLiteral("PostCode"), QStringLiteral("1000001")},
                {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田1-1")}}));
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
    }
    // Clears the queue first, so an answer left over from an earlier prompt cannot answer the next
    // one.
    void answer(const QList<MsgButton> &buttons)
    {
        m_folder->dialogs.answers.clear();
        for (MsgButton button : buttons)
            m_folder->dialogs.answers.enqueue(button);
    }

private slots:
    void initTestCase() { InstallFontSubstitutions(); }
    // Runs before every test, so each test starts from a fresh database holding the postcard style
    // and one print row; cleanup stops that database afterwards.
    void init()
    {
        QVERIFY(startDataModule());
        QVERIFY(addPostcard() > 0);
        attachStyleRules();
        fillPrintData();
        SetScreenScale(PrintImageScale(96));
    }
    void cleanup() { stopStyleDatabase(); }

    // New block, typed and formatted text, drag, corner resize, store, copy, delete; then the
    // print holds the block where the designer put it.
    void designAndPrintABlock()
    {
        // showPreview is replaced by a lambda that keeps the ReportSetup and returns false.
        // Printing therefore hands the setup back to the test instead of opening a preview.
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        std::optional<ReportSetup> printed;
        form.showPreview = [&printed](const ReportSetup &setup, const QList<AddressRecord> &, QWidget *) {
            printed = setup;
            return false;
        };
        // PrepareShow must run before SelectStyle, which picks the postcard inserted in init by
        // its name.
        QVERIFY(form.PrepareShow(false));
        QVERIFY(form.SelectStyle(QStringLiteral("差出人テスト")));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *tab = form.findChild<TSenderTabWidget *>();
        QVERIFY(tab);
        QCOMPARE(form.PageControl->tabText(1), QStringLiteral("署名"));
        TSenderPanel *panel = tab->PanelSign;
        Dataset &rows = *m_atena->SignatureQ;

        // The sample block is listed; choosing it switches "印刷内容" to "宛名＋署名".
        QCOMPARE(tab->SignDBGrid->model()->index(0, 0).data().toString(), QStringLiteral("見本_差出人"));
        // The panel stays hidden until a block is chosen. Clicking the first grid row sets
        // SignPrintRadioGroup to 1 and shows the panel.
        QVERIFY(!panel->isVisible());
        const QRect firstRow = tab->SignDBGrid->visualRect(tab->SignDBGrid->model()->index(0, 0));
        QTest::mouseClick(tab->SignDBGrid->viewport(), Qt::LeftButton, {}, firstRow.center());
        QCOMPARE(form.options().SignPrintRadioGroup, 1);
        QVERIFY(panel->isVisible());

        // New block: on the postcard 70 mm wide, 40 mm high, 48 mm from the top.
        tab->ActionNewSignAppend->trigger();
        // While the new row is in Insert state, the grid is disabled so the current row cannot
        // change under the edit. Store is enabled and delete is not.
        QCOMPARE(rows.state(), DatasetState::Insert);
        QCOMPARE(form.PageControl->currentIndex(), 1);
        QCOMPARE(rows.value(QStringLiteral("Title")).toString(), QStringLiteral("New(1)_タイトルを入力"));
        QVERIFY(!tab->SignDBGrid->isEnabled());
        QVERIFY(tab->ActionSignPost->isEnabled() && !tab->ActionSignDelete->isEnabled());
        // The panel size and place are MmToPixels of the new block's millimetres, measured from
        // envPanel's position, which is the label's origin.
        QCOMPARE(panel->size(), QSize(int(MmToPixels(70)), int(MmToPixels(40))));
        const QPoint label = form.PaperImage->envPanel()->pos();
        QCOMPARE(panel->pos(), label + QPoint(int(MmToPixels(20)), int(MmToPixels(48))));
        QVERIFY(panel->SignatureMemo->toPlainText().contains(QStringLiteral("差出人の氏名")));

        // Type the text and set the selection in 20 pt bold blue.
        QTextEdit *memo = panel->SignatureMemo;
        // Selecting everything makes the committed string replace the default text.
        memo->selectAll();
        // Japanese comes in through the input method.
        QInputMethodEvent typing;
        typing.setCommitString(QStringLiteral("差出 太郎"));
        QApplication::sendEvent(memo, &typing);
        memo->selectAll();
        // ActionSignFontSet2 takes the font first and then the colour, so they are queued in that
        // order. The result is stored in SignatureImage as HTML, which is parsed back to read the
        // first fragment's format.
        QFont chosen(QStringLiteral("ＭＳ 明朝"));
        chosen.setPointSizeF(20);
        chosen.setBold(true);
        m_folder->dialogs.values.enqueue(QVariant::fromValue(chosen));
        m_folder->dialogs.values.enqueue(QVariant::fromValue(QColor(Qt::blue)));
        tab->ActionSignFontSet2->trigger();
        QTextDocument typed;
        typed.setHtml(QString::fromUtf8(rows.value(QStringLiteral("SignatureImage")).toByteArray()));
        QCOMPARE(typed.toPlainText(), QStringLiteral("差出 太郎"));
        const QTextCharFormat format = typed.begin().begin().fragment().charFormat();
        QCOMPARE(format.fontPointSize(), 20.0);
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(format.foreground().color(), QColor(Qt::blue));

        // Drag the frame by its edge 19 pixels left and down: its place in the label, in mm.
        const QPoint before = panel->pos() - label;
        // Grabbing at (3,3) takes the frame by its edge, so the press drags the panel instead of
        // placing the text cursor. The stored FLeft and FTop are the exact PixelsToMm of the new
        // offset.
        const QPoint grab(3, 3);
        QTest::mousePress(panel, Qt::LeftButton, {}, grab);
        QTest::mouseMove(panel, grab + QPoint(-19, 19));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, grab + QPoint(-19, 19));
        QCOMPARE(panel->pos() - label, before + QPoint(-19, 19));
        QCOMPARE(stored(QStringLiteral("FLeft")), PixelsToMm(before.x() - 19));
        QCOMPARE(stored(QStringLiteral("FTop")), PixelsToMm(before.y() + 19));

        // Resize by the corner: 19 and 38 pixels are 5 and 10 whole millimetres.
        QWidget *envPanel = form.PaperImage->envPanel();
        // The corner grip is taken on envPanel, 5 pixels past the panel's bottom-right corner in
        // envPanel's coordinates, and a press there starts resizing.
        const QRect inLabel = panel->geometry().translated(-envPanel->pos());
        const QPoint corner = QPoint(inLabel.x() + inLabel.width(), inLabel.y() + inLabel.height()) + QPoint(5, 5);
        QTest::mousePress(envPanel, Qt::LeftButton, {}, corner);
        QVERIFY(panel->resizing());
        QTest::mouseMove(envPanel, corner + QPoint(19, 38));
        QTest::mouseRelease(envPanel, Qt::LeftButton, {}, corner + QPoint(19, 38));
        QVERIFY(!panel->resizing());
        QCOMPARE(stored(QStringLiteral("FWidth")), 75.0);
        QCOMPARE(stored(QStringLiteral("FHeight")), 50.0);
        // The stored sizes are whole millimetres, and the panel is resized back to MmToPixels of
        // those values.
        QCOMPARE(panel->size(), QSize(int(MmToPixels(75)), int(MmToPixels(50))));

        // Store.
        answer({MsgButton::Yes});
        tab->ActionSignPost->trigger();
        QCOMPARE(m_folder->dialogs.messages().last(), QStringLiteral("署名 New(1)_タイトルを入力 を保存します"));
        QCOMPARE(rows.state(), DatasetState::Browse);
        QVERIFY(tab->SignDBGrid->isEnabled());
        const int blocks = count(QStringLiteral("SELECT count(*) FROM Signature"));
        QCOMPARE(blocks, 2);
        // These positions are read after storing, so the print check compares against the saved
        // values.
        const double left = stored(QStringLiteral("FLeft"));
        const double top = stored(QStringLiteral("FTop"));

        // Copy, then delete the copy.
        tab->ActionSignCopyAppend->trigger();
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Signature")), 3);
        QCOMPARE(rows.value(QStringLiteral("Title")).toString(), QStringLiteral("New(2)_タイトルを入力"));
        answer({MsgButton::Yes});
        tab->ActionSignDelete->trigger();
        QCOMPARE(
            m_folder->dialogs.messages().last(), QStringLiteral("New(2)_タイトルを入力 を削除してよろしいですか？"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM Signature")), 2);
        QVERIFY(rows.locate(QStringLiteral("Title"), QStringLiteral("New(1)_タイトルを入力")));

        // Print: the report holds the block at its place.
        form.ActionPrintExecute();
        QVERIFY(printed && printed->sender);
        QCOMPARE(printed->sender->FLeft, left);
        QCOMPARE(printed->sender->FTop, top);
        // Page 0 is painted into a 100 by 148 mm image at k pixels per millimetre. The dots per
        // metre are set to match k, so millimetres map to k pixels on the page.
        ReportRenderer report;
        QVERIFY(report.setUp(*printed, PrintRowsOf(*m_atena->CustDataPT)));
        constexpr double k = 20; // pixels per millimetre
        QImage page(int(100 * k), int(148 * k), QImage::Format_RGB32);
        page.setDotsPerMeterX(int(k * 1000));
        page.setDotsPerMeterY(int(k * 1000));
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            report.paintPage(painter, 0);
        }
        // labelOriginMm gives the label's top-left corner. The scan starts 3 mm left of the
        // expected left edge, at the block's mid-height (top plus 50/2), and runs 6 mm to the
        // right. The 0.2 mm tolerance is 4 pixels at k = 20.
        const QPointF origin = report.labelOriginMm(0);
        const double middleY = (origin.y() + top + 50.0 / 2) * k;
        const std::optional<double> leftEdge
            = firstDark(page, QPoint(int((origin.x() + left - 3) * k), int(middleY)), QPoint(1, 0), int(6 * k), k);
        QVERIFY(leftEdge);
        QVERIFY2(std::abs(*leftEdge - (origin.x() + left)) <= 0.2, qPrintable(QString::number(*leftEdge)));
        // The same check for the top edge, scanning downward at mid-width (left plus 75/2).
        const double middleX = (origin.x() + left + 75.0 / 2) * k;
        const std::optional<double> topEdge
            = firstDark(page, QPoint(int(middleX), int((origin.y() + top - 3) * k)), QPoint(0, 1), int(6 * k), k);
        QVERIFY(topEdge);
        QVERIFY2(std::abs(*topEdge - (origin.y() + top)) <= 0.2, qPrintable(QString::number(*topEdge)));
    }

    // Somebody else's Fixed block: no drag, no corner, and the controls are locked.
    void fixedBlockIsLocked()
    {
        // The sample row is marked Fixed and given another UserName. Choosing the block through
        // radio button 1 shows it locked: the memo is read-only and the style, delete and fixed
        // controls are disabled.
        QVERIFY(m_atena->db()
                    .exec(QStringLiteral("UPDATE Signature SET UserName = 'someone', Fixed = 1 "
                                         "WHERE Title = '見本_差出人'"))
                    .ok);
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *tab = form.findChild<TSenderTabWidget *>();
        form.SignPrintRadioGroup->button(1)->click();
        TSenderPanel *panel = tab->PanelSign;
        QVERIFY(panel->isVisible());
        QVERIFY(panel->SignatureMemo->isReadOnly());
        QVERIFY(!tab->SignStylePanel->isEnabled());
        QVERIFY(!tab->ActionSignDelete->isEnabled());
        QVERIFY(!tab->SignStyleFixedDBCheckBox->isEnabled());
        // After the drag, the position is unchanged and the dataset is still in Browse state, so
        // no edit was started.
        const QPoint before = panel->pos();
        QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseMove(panel, QPoint(30, 30));
        QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(panel->pos(), before);
        QCOMPARE(m_atena->SignatureQ->state(), DatasetState::Browse);
    }

    // The list window: the preview follows the row; title clicks sort up, down and back.
    void listWindowSortsAndPreviews()
    {
        // Three rows are inserted with registration dates out of title order. By default the list
        // shows the newest first, c, a, b, with the sample row last.
        for (const auto &[title, date] : {std::pair {"b", "2026-03-01"}, {"c", "2026-03-03"}, {"a", "2026-03-02"}}) {
            QVERIFY(
                m_atena->db()
                    .exec(QStringLiteral("INSERT INTO Signature (Title, SignatureImage, FTop, FLeft, FWidth, "
                                         "FHeight, TTop, TLeft, FPrint, FPenWidth, RegisteredDate) "
                                         "VALUES (:t, :img, 10, 10, 50, 20, 2, 3, 1, 1, :d)"),
                        {{QStringLiteral("t"), QString::fromUtf8(title)},
                            {QStringLiteral("img"), QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(title))},
                            {QStringLiteral("d"), QString(QString::fromUtf8(date) + QStringLiteral(" 00:00:00.000"))}})
                    .ok);
        }
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QVERIFY(form.PrepareShow(false));
        auto *tab = form.findChild<TSenderTabWidget *>();
        // The list window is built on the tab's lifecycle() together with the same data module.
        TSignatureIchiranForm list(*m_atena, tab->lifecycle(), false);
        QCOMPARE(list.windowTitle(), QStringLiteral("署名一覧"));
        // The Title column index is looked up by name on every call, so the lambda keeps working
        // after a sort.
        auto titles = [&list] {
            QStringList shown;
            const int column = list.model()->columnOf(QStringLiteral("Title"));
            for (int row = 0; row < list.model()->rowCount(); ++row)
                shown << list.model()->index(row, column).data().toString();
            return shown;
        };
        const QStringList newest
            = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("見本_差出人")};
        QCOMPARE(titles(), newest);
        // Selecting row 1 (a) shows that row's text in PreviewPanel, sized from its FWidth 50 and
        // FHeight 20.
        list.DBGrid1->selectRow(1);
        QCOMPARE(list.PreviewPanel->SignatureMemo->toPlainText(), QStringLiteral("a"));
        QCOMPARE(list.PreviewPanel->size(), QSize(int(MmToPixels(50)), int(MmToPixels(20))));

        const int column = list.model()->columnOf(QStringLiteral("Title"));
        // Each title click moves through ascending, descending and then back to the default
        // registration-date order. Ascending adds ↓ to the header and moves SignatureQ to the
        // first row, a. After the third click, Memo1 ends with the SQL order clause.
        list.DBGrid1TitleClick(column);
        QCOMPARE(titles(),
            (QStringList {
                QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("見本_差出人")}));
        QVERIFY(list.model()->headerData(column, Qt::Horizontal).toString().endsWith(u'↓'));
        QCOMPARE(m_atena->SignatureQ->value(QStringLiteral("Title")).toString(), QStringLiteral("a"));
        list.DBGrid1TitleClick(column);
        QCOMPARE(titles().first(), QStringLiteral("見本_差出人"));
        QVERIFY(list.model()->headerData(column, Qt::Horizontal).toString().endsWith(u'↑'));
        list.DBGrid1TitleClick(column);
        QCOMPARE(titles(), newest);
        QVERIFY(list.Memo1->toPlainText().endsWith(QStringLiteral("order by  registereddate desc")));
    }
};

QTEST_MAIN(TestSenderTab)
#include "tst_sender_tab_ui.moc"
