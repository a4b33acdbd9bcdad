/*
 * Checks the paper preview widget against an envelope style row that each test inserts into a test
 * database, at a screen scale of 4 pixels per millimetre. openPostcard inserts the style and
 * leaves the EnvelopeStyleQ dataset on that row. makeWidget then builds the widget from that row
 * with sample texts, fonts and visibility. The tests cover panel and item sizes, the barcode's
 * printed size at several scales, and dragging single items or the whole layout. Drags store
 * rounded millimetres and leave the dataset in Edit. They also cover fixed styles, line wrapping
 * and the paper colour setting.
 */
#include "designer/paper_image_widget.h"

#include "common/color_settings.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestPaperImageWidget : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // The dataset the widget reads and writes. value() reads a column of its current row as a
    // number.
    Dataset &styles() { return *m_atena->EnvelopeStyleQ; }
    double value(const char *column) { return styles().value(QString::fromLatin1(column)).toDouble(); }

    // A 100 × 148 piece with the items stacked 10 mm apart from 20 mm, all at left 20 mm.
    bool openPostcard(bool fixed = false)
    {
        // Items from Post to PostBarCode sit at tops 20, 30, …, 80 mm, all at left 20 mm. Only
        // Fixed comes from a bound parameter.
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
                           "TopMargin, BottomMargin, LeftMargin, RightMargin, ColumnSpace, Fixed, Hagaki, UserName, "
                           "PostTop, PostLeft, Add1Top, Add1Left, Add2Top, Add2Left, Name1Top, Name1Left, "
                           "Name2Top, Name2Left, CustCodeTop, CustCodeLeft, PostBarCodeTop, PostBarCodeLeft) "
                           "VALUES ('card', 148, 100, 1, 1, 0, 0, 0, 0, 0, :fixed, 0, 'tanaka', "
                           "20, 20, 30, 20, 40, 20, 50, 20, 60, 20, 70, 20, 80, 20)"),
            {{QStringLiteral("fixed"), fixed}});
        // Resetting the SQL and reopening makes the new row visible. locate then puts the cursor
        // on it by its insert id. Any failing step makes the result false.
        styles().setSql(EnvelopeStyleQSql);
        return r && styles().open() && styles().locate(QStringLiteral("ID"), r.lastInsertId);
    }

    std::unique_ptr<TPaperImageWidget> makeWidget()
    {
        auto widget = std::make_unique<TPaperImageWidget>(*m_atena, *m_rules);
        widget->resize(600, 700);
        widget->setFonts(LoadItemFonts(std::nullopt, 0, {}).fonts);
        AddressRecord row;
        row.PostCode = QStringLiteral("1000001");
        row.Name1 = QStringLiteral("山田 太郎");
        row.Add1 = QStringLiteral("東京都千代田区千代田1-1");
        row.PostBarCode3 = QStringLiteral("10000011-1");
        // The last argument 0 gives horizontal writing; the tests pass 1 for vertical.
        widget->setSampleTexts(SampleTextsFor(row, PrintOptions(), 0));
        widget->setVisibility(ItemVisibilityFor(PrintOptions(), false, row.PostBarCode3));
        // Lays out the panels and item images from the current style row.
        widget->ActionChangeEnvSize();
        widget->show();
        return widget;
    }

private slots:
    void init()
    {
        QVERIFY(startStyleDatabase());
        // The second value is the pixel count for the first, in millimetres, as the barcode test
        // builds it from 10 × pixels per mm.
        SetScreenScale({10.0, 40}); // 4 pixels per millimetre
    }
    void cleanup() { stopStyleDatabase(); }

    void showsTheStyleAtTheScreenScale()
    {
        QVERIFY(openPostcard());
        auto widget = makeWidget();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        QCOMPARE(widget->paperPanel()->objectName(), QStringLiteral("PaperPanel"));
        QCOMPARE(widget->envPanel()->objectName(), QStringLiteral("EnvPanel"));
        // The envelope is 100 × 148 mm × 4 = 400 × 592. The paper panel is 3 pixels larger each
        // way.
        QCOMPARE(widget->paperPanel()->size(), QSize(403, 595));
        QCOMPARE(widget->envPanel()->size(), QSize(400, 592));
        // Name1 at left 20 mm, top 50 mm becomes (80, 200) pixels.
        QCOMPARE(widget->itemRect(StyleItem::Name1).topLeft(), QPoint(80, 200));
        QCOMPARE(widget->itemImage(StyleItem::Name1)->property("tag").toInt(), 40);
        QCOMPARE(widget->itemImage(StyleItem::Name1)->text(), QStringLiteral("山田 太郎  様"));
        QCOMPARE(widget->itemImage(StyleItem::Add1)->toolTip(), ItemImageHint);
        // The barcode picture spans what prints from the item's corner: one element (0.6 mm) and
        // the 79.8 mm symbol, 3.6 mm high at 10 pt; the customer code is hidden without its option.
        QCOMPARE(widget->itemRect(StyleItem::PostBarCode).size(), QSize(322, 14)); // 80.4 mm × 4, 3.6 mm × 4
        QVERIFY(!widget->itemImage(StyleItem::CustCode)->isVisibleTo(widget.get()));
        // Sizes for the arrangement are the images' own, in millimetres.
        const ItemSizesMm sizes = widget->itemSizesMm();
        // Item widths in millimetres are the pixel widths divided by the scale of 4.
        QCOMPARE(sizes.of(StyleItem::Name1).width(), widget->itemRect(StyleItem::Name1).width() / 4.0);
        QVERIFY(sizes.of(StyleItem::Name1).width() > sizes.of(StyleItem::Name2).width());

        // In vertical writing the barcode stands upright, as long as it prints.
        AddressRecord row;
        row.PostBarCode3 = QStringLiteral("10000011-1");
        widget->setSampleTexts(SampleTextsFor(row, PrintOptions(), 1));
        // Vertical writing swaps the picture's width and height.
        QCOMPARE(widget->itemRect(StyleItem::PostBarCode).size(), QSize(14, 322));
    }

    // The barcode picture has the printed size at the style's point size, at every screen scale.
    void barcodeImageHasThePrintedSize_data()
    {
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<double>("pixelsPerMm");
        QTest::addColumn<QSize>("expected");
        // From the item's corner: 133 bar widths and the one-element lead, 6 bar widths high.
        QTest::newRow("10 pt at 4 px/mm") << 10.0 << 4.0 << QSize(322, 14); // 80.4 × 3.6 mm
        // Pixel sizes round to nearest: 80.4 × 2.5 = 201 and 3.6 × 2.5 = 9.
        QTest::newRow("10 pt at 2.5 px/mm") << 10.0 << 2.5 << QSize(201, 9);
        QTest::newRow("8 pt at 4 px/mm") << 8.0 << 4.0 << QSize(257, 12); // 64.32 × 2.88 mm
        // 64.32 × 2.5 = 160.8 rounds to 161, and 2.88 × 2.5 = 7.2 rounds to 7.
        QTest::newRow("8 pt at 2.5 px/mm") << 8.0 << 2.5 << QSize(161, 7);
        QTest::newRow("11.5 pt at 4 px/mm") << 11.5 << 4.0 << QSize(370, 17); // 92.46 × 4.14 mm
    }

    void barcodeImageHasThePrintedSize()
    {
        QFETCH(double, pointSize);
        QFETCH(double, pixelsPerMm);
        QFETCH(QSize, expected);
        QVERIFY(openPostcard());
        QVERIFY(styles().edit());
        // The size is set on the style before the widget reads it.
        QVERIFY(styles().setValue(QStringLiteral("PostBarCodeSize"), pointSize));
        SetScreenScale({10.0, qint32(10 * pixelsPerMm)});
        auto widget = makeWidget();
        QCOMPARE(widget->itemImage(StyleItem::PostBarCode)->barcodePointSize(), pointSize);
        QCOMPARE(widget->itemRect(StyleItem::PostBarCode).size(), expected);
    }

    void draggingAnItemStoresWholeMillimetres()
    {
        QVERIFY(openPostcard());
        auto widget = makeWidget();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        QSignalSpy moved(widget.get(), &TPaperImageWidget::positionsChanged);
        QWidget *name1 = widget->itemImage(StyleItem::Name1);
        QWidget *env = widget->envPanel();

        // Pressing inside an item starts its drag and paints only that item in the drag colour.
        QTest::mousePress(name1, Qt::LeftButton, {}, QPoint(4, 4));
        QVERIFY(widget->drag().isDrawing());
        QCOMPARE(widget->itemImage(StyleItem::Name1)->colour(), QColor::fromRgb(ItemDragColour));
        QCOMPARE(widget->itemImage(StyleItem::Add1)->colour(), QColor::fromRgb(ItemImageColour));
        // 41 px right (10.25 mm) and 22 px down (5.5 mm) of the press.
        QTest::mouseMove(env, QPoint(80 + 4 + 41, 200 + 4 + 22));
        QTest::mouseRelease(env, Qt::LeftButton, {}, QPoint(80 + 4 + 41, 200 + 4 + 22));
        QVERIFY(!widget->drag().isDrawing());

        // 20 mm + 10.25 = 30.25 rounds to 30. Add1 is untouched.
        QCOMPARE(value("Name1Left"), 30.0); // R(30.25)
        QCOMPARE(value("Name1Top"), 56.0); // R(55.5): halves to even
        QCOMPARE(value("Add1Top"), 30.0);
        // The image stays where it was dropped, at 80+41 and 200+22, not at the stored 120, 224.
        QCOMPARE(widget->itemRect(StyleItem::Name1).topLeft(), QPoint(121, 222));
        QVERIFY(moved.count() >= 1);
        // The change is left unposted in the dataset.
        QCOMPARE(styles().state(), DatasetState::Edit);
    }

    void draggingTheBackgroundMovesTheWholeLayout()
    {
        QVERIFY(openPostcard());
        auto widget = makeWidget();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        QWidget *env = widget->envPanel();
        // Between the highest (80 px) and the lowest (320 px) item, away from the images.
        const QPoint start(390, 250);
        QTest::mousePress(env, Qt::LeftButton, {}, start);
        // A press on bare envelope area between the items starts a whole-layout drag.
        QCOMPARE(widget->drag().kind(), LayoutDrag::Kind::WholeLayout);
        // Five moves of 4 px left and 8 px down total 20 × 40 px, which is 5 mm left and 10 mm
        // down.
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(env, start + QPoint(-step * 4, step * 8));
        for (StyleItem item : AllStyleItems)
            QCOMPARE(widget->itemImage(item)->colour(), QColor::fromRgb(ItemDragColour));
        QTest::mouseRelease(env, Qt::LeftButton, {}, start + QPoint(-20, 40));
        QCOMPARE(widget->itemImage(StyleItem::Add1)->colour(), QColor::fromRgb(ItemImageColour));

        // Each item shifts by the same amount: Post 20+10 = 30 top, 20−5 = 15 left; the barcode
        // 80+10 = 90.
        QCOMPARE(value("PostTop"), 30.0);
        QCOMPARE(value("PostLeft"), 15.0);
        QCOMPARE(value("PostBarCodeTop"), 90.0);
        QCOMPARE(value("Name2Left"), 15.0);
        // The images follow the stored places.
        QCOMPARE(widget->itemRect(StyleItem::PostBarCode).topLeft(), QPoint(60, 360));
    }

    void aFixedStyleIgnoresTheMouse()
    {
        QVERIFY(openPostcard(true));
        auto widget = makeWidget();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        QWidget *env = widget->envPanel();
        QTest::mousePress(widget->itemImage(StyleItem::Name1), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(env, QPoint(200, 300));
        QTest::mouseRelease(env, Qt::LeftButton, {}, QPoint(200, 300));
        QTest::mousePress(env, Qt::LeftButton, {}, QPoint(395, 588)); // the paper corner
        QTest::mouseMove(env, QPoint(300, 300));
        QTest::mouseRelease(env, Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(value("Name1Top"), 50.0);
        QCOMPARE(value("EnveloWidth"), 100.0);
        // A fixed style never enters Edit, so neither the item drag nor the corner drag changed
        // anything.
        QCOMPARE(styles().state(), DatasetState::Browse);
        QCOMPARE(widget->itemRect(StyleItem::Name1).topLeft(), QPoint(80, 200));
    }
    void wrappedLinesBreakBeforeTheLabelEdge()
    {
        QVERIFY(openPostcard());
        auto widget = makeWidget();
        AddressRecord row;
        row.Add1 = QStringLiteral("東京都千代田区千代田一丁目一番一号 霞が関コモンゲート西館二十階");
        widget->setSampleTexts(SampleTextsFor(row, PrintOptions(), 0));
        const QRect oneLine = widget->itemRect(StyleItem::Add1);
        // Unwrapped, the long address runs past the envelope's right edge.
        QVERIFY(oneLine.right() > widget->envPanel()->width());

        // Only the first flag is set, which wraps Add1 and leaves Add2 with wrap width 0.
        widget->setWordWrap({true, false, false, false});
        const QRect wrapped = widget->itemRect(StyleItem::Add1);
        // right() is the last pixel column, so width − 3 leaves 2 free pixels.
        QCOMPARE(wrapped.right(), widget->envPanel()->width() - 3); // 2 pixels before the edge
        QVERIFY(wrapped.height() >= 2 * oneLine.height());
        QCOMPARE(widget->itemImage(StyleItem::Add2)->wrapWidth(), 0);

        // Vertical writing never wraps.
        QVERIFY(styles().edit());
        QVERIFY(styles().setValue(QStringLiteral("HoriVerti"), 1));
        // Re-lays the items after the writing direction was switched to vertical.
        widget->ActionChangePrintIchi();
        QCOMPARE(widget->itemImage(StyleItem::Add1)->wrapWidth(), 0);
    }

    void draggingAWrappedLineRefreshesItsWrapWidth()
    {
        QVERIFY(openPostcard());
        auto widget = makeWidget();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        AddressRecord row;
        row.Add1 = QStringLiteral("東京都千代田区千代田一丁目一番一号 霞が関コモンゲート西館二十階");
        widget->setSampleTexts(SampleTextsFor(row, PrintOptions(), 0));
        widget->setWordWrap({true, false, false, false});
        TItemImage *add1 = widget->itemImage(StyleItem::Add1);
        // The wrap width is the panel width minus the item's left of 80 px minus 2.
        QCOMPARE(add1->wrapWidth(), widget->envPanel()->width() - 80 - 2);

        // Add1 stands at (80, 120); dragged 40 px to the right.
        QWidget *env = widget->envPanel();
        QTest::mousePress(add1, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::mouseMove(env, QPoint(80 + 4 + 40, 120 + 4));
        // The wrap width follows the item while the mouse moves, not only on release.
        QCOMPARE(add1->x(), 120);
        QCOMPARE(add1->wrapWidth(), widget->envPanel()->width() - 120 - 2);
        QTest::mouseRelease(env, Qt::LeftButton, {}, QPoint(80 + 4 + 40, 120 + 4));
        QCOMPARE(widget->itemRect(StyleItem::Add1).right(), widget->envPanel()->width() - 3);
    }

    void thePaperColourSettingShowsAtOnce()
    {
        QVERIFY(openPostcard());
        auto widget = makeWidget();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        // The paper shows in the strip right of the label (the label is 400 of its 403 pixels).
        const auto paperPixel = [&] { return widget->paperPanel()->grab().toImage().pixelColor(401, 300); };
        const ColorSettings before = AppColors::instance().current();
        QCOMPARE(paperPixel(), before.PaperColor);

        ColorSettings chosen = before;
        chosen.PaperColor = QColor(200, 40, 60);
        AppColors::instance().setCurrent(chosen);
        // The widget repaints on apply. The old colours are restored afterwards so later tests
        // start from them.
        AppColors::instance().apply();
        QCOMPARE(paperPixel(), QColor(200, 40, 60));
        AppColors::instance().setCurrent(before);
        AppColors::instance().apply();
    }
};

QTEST_MAIN(TestPaperImageWidget)
#include "tst_paper_image_widget_ui.moc"
