/*
 * Tests the designer's font window apart from the designer. FakeDesigner supplies the
 * FontWindowHost callbacks: read fonts, write fonts, the horiVerti flag, whether the designer is
 * showing, an edit request, and the style record. It also counts edit requests. The form's
 * chooseFont hook takes the place of the font dialog. Each test triggers an action, an item button
 * or a wheel event, then checks the fonts written back through the host, the sample labels' "name
 * size" texts, and how many edits were requested. Only fixedStyleRefuses opens the style database;
 * it swaps the host's edit callback for EditStyleWhenBrowsing on the real dataset so that refused
 * edits can be observed.
 */
#include "designer/enve_font_select_form.h"

#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/paper_size_choice.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>

#include <memory>

namespace {

// The designer's side of the window: a working copy of the fonts and counters.
struct FakeDesigner
{
    // Working copy that the host's getter returns and its setter overwrites whole, so each change
    // the form makes lands here at once.
    ItemFonts fonts;
    qint32 horiVerti = 0;
    // Reported to the form as whether the designer is visible; tests clear it to check that item
    // buttons do nothing and that the wheel changes only the sample.
    bool showing = true;
    // Returned as the answer to every edit request; editRequests counts the requests whatever the
    // answer.
    bool allowEdit = true;
    int editRequests = 0;
    // Record the host hands to the form; defaultFonts sets its row count, column count and height
    // to drive the default sizes.
    EnvelopeStyleRecord style;

    // Every item starts as LineFontName 14 in dark blue, and PostCode is then set to ZipFontName
    // 13 in black. Later tests compare against a fresh FakeDesigner().fonts to get these values
    // back.
    FakeDesigner()
    {
        for (FontItem item : AllFontItems)
            FontOf(fonts, item) = {LineFontName, 14, {}, QColor(Qt::darkBlue), 0};
        FontOf(fonts, FontItem::PostCode) = {ZipFontName, 13, {}, QColor(Qt::black), 0};
    }
    // Builds the callbacks in the order FontWindowHost takes them. Each lambda captures this, so
    // the FakeDesigner must outlive any form given this host.
    FontWindowHost host()
    {
        return {[this] { return fonts; }, [this](const ItemFonts &changed) { fonts = changed; },
            [this] { return horiVerti; }, [this] { return showing; },
            [this] {
                // The count is taken before answering, so the tests can tell how many commands
                // reached the point of asking for an edit.
                ++editRequests;
                return allowEdit;
            },
            [this] { return style; }};
    }
};

// Sizes only, in item order, so comparisons ignore names, colours and orientation.
QList<qint32> sizesOf(const ItemFonts &fonts)
{
    QList<qint32> sizes;
    for (const ItemFont &font : fonts)
        sizes.append(font.size);
    return sizes;
}

// Sends one wheel event at the widget's centre with a purely vertical angle delta. In the test
// rows 120 steps a size up by one, 240 by two, and 60 not at all.
void turnWheel(QWidget *widget, int angle)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the sample and the host's fonts are already updated
    // when this returns.
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TestEnveFontSelectForm : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private slots:
    // Only fixedStyleRefuses starts the data module.
    void cleanup() { stopStyleDatabase(); }

    // Name1 gets an '@' name, bold, red and orientation 2700. The six sample labels must carry
    // tags 101 to 106 and their object names in FontItem order. A sample's text is the font name,
    // a space, then the size, with the '@' kept in the name. The window must not be modal.
    void samplesShowItemFontsUpright()
    {
        FakeDesigner designer;
        FontOf(designer.fonts, FontItem::Name1)
            = {QStringLiteral("@ＭＳ 明朝"), 20, FontStyle::Bold, QColor(Qt::red), 2700};
        TEnveFontSelectForm form(designer.host());
        const std::array<int, FontItemCount> tags = {101, 102, 103, 104, 105, 106};
        const std::array<QString, FontItemCount> names = {QStringLiteral("LabelPostCodeFont"),
            QStringLiteral("LabelAdd1Font"), QStringLiteral("LabelAdd2Font"), QStringLiteral("LabelName1Font"),
            QStringLiteral("LabelName2Font"), QStringLiteral("LabelCustCodeFont")};
        for (FontItem item : AllFontItems) {
            QCOMPARE(form.sample(item)->tag(), tags[size_t(item)]);
            QCOMPARE(form.sample(item)->objectName(), names[size_t(item)]);
        }
        QCOMPARE(form.sample(FontItem::Name1)->text(), QStringLiteral("@ＭＳ 明朝 20"));
        QCOMPARE(form.sample(FontItem::PostCode)->text(), QStringLiteral("Arial 13"));
        QVERIFY(form.sample(FontItem::Name1)->font().bold());
        QCOMPARE(form.windowTitle(), QStringLiteral("フォントの指定"));
        QVERIFY(!form.isModal());
    }

    // After showing, each of the three size and default actions must have a visible widget lying
    // wholly inside the toolbar's rectangle; the action text is printed on failure.
    void sizeStepsShowInTheToolBar()
    {
        FakeDesigner designer;
        TEnveFontSelectForm form(designer.host());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (QAction *action : {form.ActionSizeUp, form.ActionSizeDown, form.ActionDefaultFonts}) {
            QWidget *button = form.ToolBar->widgetForAction(action);
            QVERIFY2(button && button->isVisible(), qPrintable(action->text()));
            QVERIFY2(form.ToolBar->rect().contains(QRect(button->pos(), button->size())), qPrintable(action->text()));
        }
    }

    // Columns: horiVerti (1 vertical, 0 horizontal), the name chooseFont returns, the name
    // expected on the four address and name lines, and the name expected on Custcode. In vertical
    // mode a plain name gets an '@' on the lines while Custcode keeps it as chosen. A name that
    // already starts with '@' is not given another. Horizontal mode keeps the name as chosen
    // everywhere.
    void oneFontForLines_data()
    {
        QTest::addColumn<qint32>("horiVerti");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("custCode");

        QTest::newRow("vertical") << 1 << QStringLiteral("ＭＳ 明朝") << QStringLiteral("@ＭＳ 明朝")
                                  << QStringLiteral("ＭＳ 明朝");
        QTest::newRow("vertical, chosen with @")
            << 1 << QStringLiteral("@ＭＳ 明朝") << QStringLiteral("@ＭＳ 明朝") << QStringLiteral("@ＭＳ 明朝");
        QTest::newRow("horizontal") << 0 << QStringLiteral("ＭＳ 明朝") << QStringLiteral("ＭＳ 明朝")
                                    << QStringLiteral("ＭＳ 明朝");
    }
    void oneFontForLines()
    {
        QFETCH(qint32, horiVerti);
        QFETCH(QString, chosen);
        QFETCH(QString, lines);
        QFETCH(QString, custCode);
        FakeDesigner designer;
        designer.horiVerti = horiVerti;
        TEnveFontSelectForm form(designer.host());
        QList<ItemFont> offered;
        // Records what the dialog is offered and always answers with size 16 bold in green, so the
        // test can check which fields are taken from the answer and which are kept.
        form.chooseFont = [&](const ItemFont &current) -> std::optional<ItemFont> {
            offered.append(current);
            return ItemFont {chosen, 16, FontStyle::Bold, QColor(Qt::green), 0};
        };

        form.ActionOneFont->trigger();
        // The dialog opens once, seeded with Add1's font. Its answer is applied to Add1, Add2,
        // Name1, Name2 and Custcode, changing name, size and style but keeping each item's colour.
        // PostCode is left as it was, and the whole change costs one edit request.
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first(), FontOf(FakeDesigner().fonts, FontItem::Add1));
        for (FontItem item : {FontItem::Add1, FontItem::Add2, FontItem::Name1, FontItem::Name2}) {
            QCOMPARE(FontOf(designer.fonts, item).name, lines);
            QCOMPARE(form.sample(item)->text(), lines + QStringLiteral(" 16"));
        }
        const ItemFont &cust = FontOf(designer.fonts, FontItem::Custcode);
        QCOMPARE(cust.name, custCode);
        QCOMPARE(cust.size, 16);
        QVERIFY(cust.style == FontStyles(FontStyle::Bold));
        QCOMPARE(cust.color, QColor(Qt::darkBlue)); // colours stay
        QCOMPARE(FontOf(designer.fonts, FontItem::PostCode), FontOf(FakeDesigner().fonts, FontItem::PostCode));
        QCOMPARE(designer.editRequests, 1); // the style is changed: an edit, so "登録" can store it
    }

    // A chooseFont returning an empty optional stands for a cancelled dialog. Neither the one-font
    // action nor an item button may then change any font or ask for an edit.
    void cancelledDialogChangesNothing()
    {
        FakeDesigner designer;
        TEnveFontSelectForm form(designer.host());
        form.chooseFont = [](const ItemFont &) { return std::optional<ItemFont>(); };
        const ItemFonts before = designer.fonts;
        form.ActionOneFont->trigger();
        form.ItemButtons[size_t(FontItem::Name2)]->click();
        QCOMPARE(designer.fonts, before);
        QCOMPARE(designer.editRequests, 0);
    }

    // With showing false, an item button does not even open the dialog. Once the designer shows,
    // Name2 is already vertical, so the chosen plain name is written with an '@' and Name2's own
    // VerticalOrientation is kept over the dialog's 0. Only Name2 changes, with one edit request.
    void oneItemFont()
    {
        FakeDesigner designer;
        designer.horiVerti = 1;
        TEnveFontSelectForm form(designer.host());
        int dialogs = 0;
        form.chooseFont = [&](const ItemFont &) -> std::optional<ItemFont> {
            ++dialogs;
            return ItemFont {QStringLiteral("ＭＳ ゴシック"), 18, FontStyle::Italic, QColor(Qt::red), 0};
        };
        // Only while the designer is showing.
        designer.showing = false;
        form.ItemButtons[size_t(FontItem::Name2)]->click();
        QCOMPARE(dialogs, 0);

        designer.showing = true;
        FontOf(designer.fonts, FontItem::Name2).orientation = VerticalOrientation;
        form.ItemButtons[size_t(FontItem::Name2)]->click();
        const ItemFont expected {
            QStringLiteral("@ＭＳ ゴシック"), 18, FontStyle::Italic, QColor(Qt::red), VerticalOrientation};
        QCOMPARE(FontOf(designer.fonts, FontItem::Name2), expected);
        QCOMPARE(form.sample(FontItem::Name2)->text(), QStringLiteral("@ＭＳ ゴシック 18"));
        QCOMPARE(designer.editRequests, 1);
        QCOMPARE(FontOf(designer.fonts, FontItem::Name1).name, LineFontName);
    }

    // Columns: whether the designer shows, the wheel angle, and the Add2 sample size expected from
    // 14. One notch forward gives 15 and one back gives 13. Two notches (240) give 16, and half a
    // notch (60) leaves 14. With the designer hidden the sample still reads 15.
    void wheelOverSample_data()
    {
        QTest::addColumn<bool>("showing");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("sampleSize");
        QTest::newRow("forward") << true << 120 << 15;
        QTest::newRow("backward") << true << -120 << 13;
        QTest::newRow("two notches") << true << 240 << 16;
        QTest::newRow("half a notch") << true << 60 << 14;
        QTest::newRow("designer hidden: sample only") << false << 120 << 15;
    }
    void wheelOverSample()
    {
        QFETCH(bool, showing);
        QFETCH(int, angle);
        QFETCH(int, sampleSize);
        FakeDesigner designer;
        designer.showing = showing;
        TEnveFontSelectForm form(designer.host());
        const ItemFonts before = designer.fonts;
        turnWheel(form.sample(FontItem::Add2), angle);

        QCOMPARE(form.sample(FontItem::Add2)->text(), LineFontName + u' ' + QString::number(sampleSize));
        ItemFonts expected = before;
        // The host's fonts follow the sample only while the designer shows; a hidden designer
        // keeps its sizes.
        if (showing)
            FontOf(expected, FontItem::Add2).size = sampleSize;
        QCOMPARE(sizesOf(designer.fonts), sizesOf(expected));
        // An edit is asked for only when the designer shows and the size really changed, so the
        // half-notch row expects none.
        QCOMPARE(designer.editRequests, showing && sampleSize != 14 ? 1 : 0);
        // Add1's sample stays at 14: the wheel changes only the item under it.
        QCOMPARE(form.sample(FontItem::Add1)->text(), LineFontName + QStringLiteral(" 14"));
    }

    // Every size starts at 2. Four SizeDown steps give 2 − 4 = −2 on all six items, so sizes pass
    // through zero with no lower stop, and one SizeUp gives −1. Each trigger asks for its own
    // edit: 4 + 1 = 5.
    void sizeStepsHaveNoBounds()
    {
        FakeDesigner designer;
        for (ItemFont &font : designer.fonts)
            font.size = 2;
        TEnveFontSelectForm form(designer.host());
        for (int i = 0; i < 4; ++i)
            form.ActionSizeDown->trigger();
        QCOMPARE(sizesOf(designer.fonts), QList<qint32>(FontItemCount, -2));
        QCOMPARE(form.sample(FontItem::Custcode)->text(), LineFontName + QStringLiteral(" -2"));
        form.ActionSizeUp->trigger();
        QCOMPARE(sizesOf(designer.fonts), QList<qint32>(FontItemCount, -1));
        QCOMPARE(designer.editRequests, 5);
    }

    // Columns: RowCount, EnveloHeight in mm, and the expected sizes in FontItem order, PostCode
    // first. The row names give the height of one label: 296.1 / 7 = 42.3 and 266.7 / 7 = 38.1.
    // The two label sheets expect 12 and 11 on every item; the single envelope expects 14 for
    // PostCode and 12 for the rest.
    void defaultFonts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<qint32>>("sizes");
        QTest::newRow("label 42.3 mm") << 7 << 296.1 << QList<qint32> {12, 12, 12, 12, 12, 12};
        QTest::newRow("label 38.1 mm") << 7 << 266.7 << QList<qint32> {11, 11, 11, 11, 11, 11};
        QTest::newRow("envelope") << 1 << 235.0 << QList<qint32> {14, 12, 12, 12, 12, 12};
    }
    void defaultFonts()
    {
        QFETCH(int, rows);
        QFETCH(double, height);
        FakeDesigner designer;
        designer.style.RowCount = rows;
        // Label rows use two columns; the envelope row is set back to one column, so it is a
        // single piece.
        designer.style.ColCount = 2;
        if (rows == 1)
            designer.style.ColCount = 1;
        designer.style.EnveloHeight = height;
        designer.style.EnveloWidth = 210;
        TEnveFontSelectForm form(designer.host());
        form.ActionDefaultFonts->trigger();
        // The sizes are worked out from the host's style record alone; the PostCode sample must
        // then show ZipFontName with its new size, and the whole change costs one edit request.
        QTEST(sizesOf(designer.fonts), "sizes");
        QCOMPARE(form.sample(FontItem::PostCode)->text(),
            ZipFontName + u' ' + QString::number(FontOf(designer.fonts, FontItem::PostCode).size));
        QCOMPARE(designer.editRequests, 1);
    }

    void fixedStyleRefuses()
    {
        // A Fixed style of another user: the edit is refused with the message and nothing changes.
        QVERIFY(startStyleDatabase());
        // The dataset is given its query text, then the row is inserted and located by
        // lastInsertId, so the cursor stands on the Fixed style owned by another user before the
        // form is built.
        TAtenaDB &atena = *m_atena;
        atena.EnvelopeStyleQ->setSql(EnvelopeStyleQSql);
        const SqlResult added = atena.db().exec(QStringLiteral(
            "INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, Fixed, "
            "UserName) VALUES ('他人の書式', 235, 120, 1, 1, 1, 'hanako')"));
        QVERIFY(added);
        Dataset &styles = *atena.EnvelopeStyleQ;
        QVERIFY(styles.open());
        QVERIFY(styles.locate(QStringLiteral("ID"), added.lastInsertId));

        FakeDesigner designer;
        FontWindowHost host = designer.host();
        // Replaces only the edit callback, so every command asks the real dataset for an edit.
        host.editWhenBrowsing = [&] { return bool(EditStyleWhenBrowsing(styles)); };
        TEnveFontSelectForm form(host);
        form.chooseFont = [](const ItemFont &) {
            return std::optional<ItemFont>(ItemFont {QStringLiteral("ＭＳ 明朝"), 30, {}, QColor(Qt::black), 0});
        };
        const ItemFonts before = designer.fonts;

        // Five commands, each of which asks for an edit and is refused. The wheel is included:
        // unlike a hidden designer, a refused edit leaves even the Name1 sample at 14. Fonts stay
        // unchanged, the dataset stays in Browse, and FixedStyleEditMessage is shown exactly five
        // times.
        form.ActionSizeUp->trigger();
        form.ItemButtons[size_t(FontItem::Add1)]->click();
        turnWheel(form.sample(FontItem::Name1), 120);
        form.ActionOneFont->trigger();
        form.ActionDefaultFonts->trigger();
        QCOMPARE(designer.fonts, before);
        QCOMPARE(form.sample(FontItem::Name1)->text(), LineFontName + QStringLiteral(" 14"));
        QCOMPARE(styles.state(), DatasetState::Browse);
        QCOMPARE(m_folder->dialogs.messages(), QStringList(5, FixedStyleEditMessage));
    }
};

QTEST_MAIN(TestEnveFontSelectForm)
#include "tst_enve_font_select_form_ui.moc"
