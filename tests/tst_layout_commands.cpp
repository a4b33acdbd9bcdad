#include "style/layout_commands.h"

#include "common/font_substitution.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "printed_layout.h"
#include "style/style_geometry.h"
#include "style/style_lifecycle.h"
#include "style/style_rules.h"
#include "style_test_support.h"
#include "zip_written_forms.h"

#include <QTest>

#include <memory>

namespace {

// 4 pixels per millimetre: easy to count in.
constexpr ScreenScale TestScale {10.0, 40};

// The seven items at the same top and left, for a start.
QVariantMap layoutColumns(double top, double left)
{
    QVariantMap columns;
    for (StyleItem item : AllStyleItems) {
        columns.insert(ItemTopColumn(item), top);
        columns.insert(ItemLeftColumn(item), left);
    }
    return columns;
}

QVariantMap merged(QVariantMap base, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

class TestLayoutCommands : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    Dataset &styles() { return *m_atena->EnvelopeStyleQ; }
    double value(const QString &column) { return styles().value(column).toDouble(); }

    // Stores a style owned by the test user and makes it current.
    bool openStyle(const QVariantMap &columns)
    {
        QVariantMap all = merged(
            {{QStringLiteral("EnvelopeName"), QStringLiteral("test")}, {QStringLiteral("ColCount"), 1},
                {QStringLiteral("RowCount"), 1}, {QStringLiteral("TopMargin"), 0}, {QStringLiteral("BottomMargin"), 0},
                {QStringLiteral("LeftMargin"), 0}, {QStringLiteral("RightMargin"), 0},
                {QStringLiteral("ColumnSpace"), 0}, {QStringLiteral("Fixed"), false}, {QStringLiteral("Hagaki"), false},
                {QStringLiteral("UserName"), QStringLiteral("tanaka")}},
            columns);
        QStringList names, params;
        QVariantMap values;
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            names << it.key();
            params << u":p" + QString::number(values.size());
            values.insert(QStringLiteral("p%1").arg(values.size()), it.value());
        }
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (%1) VALUES (%2)").arg(names.join(u", "), params.join(u", ")),
            values);
        if (!r)
            return false;
        if (!styles().isActive() && !styles().open())
            return false;
        styles().close();
        return styles().open().ok() && styles().locate(QStringLiteral("ID"), r.lastInsertId);
    }

    // A whole-layout or item press on the label panel of the current style.
    LayoutDragPress backgroundPress(QPoint point)
    {
        const EnvelopeStyleRecord style = m_rules->CurrentStyle();
        LayoutDragPress press;
        press.pointPx = point;
        press.envPanelSizePx = PaperImageLayout(style).envPanel.size();
        return press;
    }

private slots:
    void init()
    {
        QVERIFY(startStyleDatabase());
        styles().setSql(EnvelopeStyleQSql);
        SetScreenScale(TestScale);
    }
    void cleanup() { stopStyleDatabase(); }

    void moveButtons_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("othersAfter"); // the other six of the same kind, from 10.3

        const auto up = int(MoveDirection::Up), down = int(MoveDirection::Down);
        const auto left = int(MoveDirection::Left), right = int(MoveDirection::Right);
        QTest::newRow("up at 1.5 still moves") << up << "Name2Top" << 1.5 << 1.0 << 9.8;
        QTest::newRow("up at 1.4 refused") << up << "Name2Top" << 1.4 << 1.4 << 10.3;
        QTest::newRow("down with 6 left moves") << down << "PostBarCodeTop" << 44.0 << 44.5 << 10.8;
        QTest::newRow("down with 5.5 left refused") << down << "PostBarCodeTop" << 44.5 << 44.5 << 10.3;
        QTest::newRow("left at 1.5 still moves") << left << "PostLeft" << 1.5 << 1.0 << 9.8;
        QTest::newRow("left at 1.4 refused") << left << "PostLeft" << 1.4 << 1.4 << 10.3;
        QTest::newRow("right never refused") << right << "CustCodeLeft" << 90.2 << 90.7 << 10.8;
    }
    void moveButtons()
    {
        QFETCH(int, direction);
        QFETCH(QString, column);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(double, othersAfter);
        // A piece 50 mm high: LabelHeight 50.
        QVERIFY(openStyle(merged(layoutColumns(10.3, 10.3),
            {{QStringLiteral("EnveloHeight"), 50}, {QStringLiteral("EnveloWidth"), 100}, {column, before}})));
        LayoutCommands commands(styles(), *m_rules);
        const DataResult result = commands.ActionMoveLayout(MoveDirection(direction));
        QCOMPARE(value(column), after);
        const bool moved = after != before;
        QCOMPARE(result.ok(), moved);
        // A refused button leaves the style browsing and says nothing.
        QCOMPARE(styles().state(), moved ? DatasetState::Edit : DatasetState::Browse);
        QVERIFY(m_folder->dialogs.messages().isEmpty());
        const bool tops = column.endsWith(u"Top");
        for (StyleItem item : AllStyleItems) {
            const QString other = tops ? ItemTopColumn(item) : ItemLeftColumn(item);
            if (other != column)
                QCOMPARE(value(other), othersAfter);
        }
    }

    void labelArrangementOnASmallLabel()
    {
        // 3 × 8 on A4: labels 70 × 37.125 mm, with an 8 pt barcode (63.84 mm).
        QVERIFY(openStyle(merged(layoutColumns(10, 10),
            {{QStringLiteral("EnveloHeight"), 297}, {QStringLiteral("EnveloWidth"), 210},
                {QStringLiteral("ColCount"), 3}, {QStringLiteral("RowCount"), 8},
                {QStringLiteral("PostBarCodeSize"), 8}})));
        ItemSizesMm sizes;
        for (StyleItem item : AllStyleItems)
            sizes.of(item) = QSizeF(20, 5);
        // g = (37.125 − 6 × 5 − 3) ÷ 11 = 0.375: below 1. The lines and the barcode with its
        // clear zones leave 37.125 − 2.88 − 4 − 2.5 − 25 = 2.745 mm for the top margin and the
        // five gaps: the gaps shrink to (2.745 − 1) ÷ 5.8 and the zip line goes up to 1 mm.
        const double g = (2.745 - 1) / 5.8;
        LayoutCommands commands(styles(), *m_rules);
        QVERIFY(commands.ActionLabelAlign(sizes, true));
        QCOMPARE(value(QStringLiteral("CustCodeTop")), 1.0);
        QCOMPARE(value(QStringLiteral("PostTop")), 1.0);
        QCOMPARE(value(QStringLiteral("Add1Top")), 1 + 5 + 1.8 * g);
        QCOMPARE(value(QStringLiteral("Name2Top")), 1 + 5 + 1.8 * g + 5 + g + 5 + 2 * g + 5 + g);
        // At R(37.125 − 2.88 − 3.4) = 31, 2 mm below the second name line printed at 23.
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 31.0);
        QCOMPARE(value(QStringLiteral("CustCodeLeft")), 45.0); // trunc(70 − 20 − 5)
        QCOMPARE(value(QStringLiteral("Name2Left")), 3.0);
        // Centred: R((70 − 63.84) ÷ 2 − 0.48) = 3.
        QCOMPARE(value(QStringLiteral("PostBarCodeLeft")), 3.0);

        // Without the barcode, or with one too long for the label (10 pt): nine gaps and the
        // barcode at the bottom edge, left 0.
        for (const bool option : {false, true}) {
            QVERIFY(styles().setValue(QStringLiteral("PostBarCodeSize"), option ? 10 : 8));
            QVERIFY(commands.ActionLabelArrange(sizes, option));
            QCOMPARE(value(QStringLiteral("CustCodeTop")), (37.125 - 25) / 9);
            QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 37.125 - 5);
            QCOMPARE(value(QStringLiteral("PostBarCodeLeft")), 0.0);
        }
    }

    void alignSinglePieces()
    {
        ItemSizesMm sizes;
        for (StyleItem item : AllStyleItems)
            sizes.of(item) = QSizeF(7.9, 6.6);
        LayoutCommands commands(styles(), *m_rules);

        // A 100 × 148 piece is the paper "はがき": the postcard preset.
        QVERIFY(openStyle(merged(
            layoutColumns(30, 30), {{QStringLiteral("EnveloHeight"), 148}, {QStringLiteral("EnveloWidth"), 100}})));
        QVERIFY(commands.ActionLabelAlign(sizes, true));
        QCOMPARE(value(QStringLiteral("PostTop")), 14.0);
        QCOMPARE(value(QStringLiteral("PostLeft")), 45.0);
        QCOMPARE(value(QStringLiteral("Add1Top")), 45.0);
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 100.0);
        QCOMPARE(value(QStringLiteral("CustCodeLeft")), 30.0);
        QVERIFY(styles().post());

        // Another envelope, horizontal: stacked from 20 mm in steps of trunc(6.6) + 5.
        QVERIFY(openStyle(merged(
            layoutColumns(30, 30), {{QStringLiteral("EnveloHeight"), 235}, {QStringLiteral("EnveloWidth"), 120}})));
        QVERIFY(commands.ActionLabelAlign(sizes, true));
        QCOMPARE(value(QStringLiteral("PostTop")), 20.0);
        QCOMPARE(value(QStringLiteral("Add1Top")), 31.0);
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 20.0 + 6 * 11);
        QCOMPARE(value(QStringLiteral("PostLeft")), 20.0);
        QVERIFY(styles().post());

        // Vertical, as the starter vertical postcard scaled to 120 × 235: the barcode upright
        // 10 mm from the right edge (120 − 10 − 3.6), level with the first address column at
        // R(235 × 30 ÷ 148); the columns leftwards by their widths; the names in the middle.
        QVERIFY(openStyle(merged(layoutColumns(30, 30),
            {{QStringLiteral("EnveloHeight"), 235}, {QStringLiteral("EnveloWidth"), 120},
                {QStringLiteral("HoriVerti"), 1}})));
        QVERIFY(commands.ActionLabelAlign(sizes, true));
        QCOMPARE(value(QStringLiteral("PostBarCodeLeft")), 106.0);
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 48.0);
        QCOMPARE(value(QStringLiteral("Add1Top")), 48.0);
        QCOMPARE(value(QStringLiteral("Add1Left")), 95.0); // 106 − 3 − 7.9
        QCOMPARE(value(QStringLiteral("Add2Left")), 84.0);
        QCOMPARE(value(QStringLiteral("Name1Left")), 60.0);
        QCOMPARE(value(QStringLiteral("Name2Left")), 50.0);
    }

    // A new vertical piece, and "整列" on it, print a row with long lines without two items
    // touching (the barcode with its 2 mm clear zone, the postcard's zip boxes included) and
    // without a barcode finding of the check, the 10 mm from the piece's edges included. The
    // postcard is made as the designer makes it: "新規ハガキ", then "縦書き", which arranges.
    void verticalPiecesKeepTheirItemsApart_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("newHagaki");
        QTest::newRow("新規ハガキ") << 148.0 << 100.0 << true;
        QTest::newRow("長形3号") << 235.0 << 120.0 << false;
        QTest::newRow("長形4号") << 205.0 << 90.0 << false;
        QTest::newRow("洋形2号") << 162.0 << 114.0 << false;
        QTest::newRow("角形2号") << 332.0 << 240.0 << false;
    }
    void verticalPiecesKeepTheirItemsApart()
    {
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(bool, newHagaki);
        InstallFontSubstitutions();
        if (newHagaki) {
            QVERIFY(styles().open());
            StyleLifecycle lifecycle(*m_atena, *m_rules, m_folder->dialogs);
            QVERIFY(lifecycle.ActionNewHagaki());
            QVERIFY(styles().setValue(QStringLiteral("Hagaki"), true));
            QVERIFY(styles().setValue(QStringLiteral("HoriVerti"), 1));
        } else {
            QVERIFY(openStyle(merged(layoutColumns(30, 30),
                {{QStringLiteral("EnveloHeight"), height}, {QStringLiteral("EnveloWidth"), width},
                    {QStringLiteral("HoriVerti"), 1}})));
        }
        const EnvelopeStyleRecord before = m_rules->CurrentStyle();
        QCOMPARE(before.EnveloHeight, height);

        // The designer's fonts: the defaults, the lines turned upright, the zip line not.
        ReportSetup setup;
        setup.fonts = LoadItemFonts(std::nullopt, 0, {}).fonts;
        ApplyDefaultFonts(setup.fonts, before);
        ApplyWritingDirection(setup.fonts, 1);
        setup.options.CustCodePrintCheckBox = true;
        const AddressRecord row = LongAddressRow();
        setup.style = before;
        ItemSizesMm sizes;
        {
            ReportRenderer report;
            QVERIFY(report.setUp(setup, {row}));
            sizes = PrintedItemSizes(report, row);
        }
        LayoutCommands commands(styles(), *m_rules);
        QVERIFY(commands.ActionLabelAlign(sizes, true));
        setup.style = m_rules->CurrentStyle();
        QCOMPARE(setup.style.Hagaki, newHagaki);

        ReportRenderer report;
        QVERIFY(report.setUp(setup, {row}));
        const QList<PrintedItemRect> printed = PrintedItemRects(report, row);
        QCOMPARE(printed.last().name, QStringLiteral("バーコード"));
        QCOMPARE(FirstOverlap(printed), QString());
        const QRectF paper(QPointF(0, 0), QSizeF(width, height));
        for (const PrintedItemRect &item : printed) {
            // The long address may run past the bottom (the check says so); nothing leaves the sides.
            QVERIFY2(item.rect.left() >= 0 && item.rect.right() <= width, qPrintable(item.name));
        }
        QVERIFY(paper.adjusted(10, 10, -10, -10).contains(printed.last().rect));
        for (const PrintFinding &finding : RunPrintErrorCheck(setup, {row}, {}).findings)
            QVERIFY2(finding.field != QStringLiteral("バーコード"), qPrintable(finding.Notes));
    }

    void wholeLayoutDragOfAPostcardKeepsTheZipLine()
    {
        // The zip line at 2 mm would forbid a drag 5 mm up; with Hagaki it neither bounds nor moves.
        QVariantMap columns = layoutColumns(40, 20);
        columns.insert(QStringLiteral("Add1Top"), 30);
        columns.insert(QStringLiteral("PostBarCodeTop"), 100);
        columns.insert(QStringLiteral("PostTop"), 2);
        columns.insert(QStringLiteral("PostLeft"), 45);
        columns.insert(QStringLiteral("Hagaki"), true);
        columns.insert(QStringLiteral("EnveloHeight"), 148);
        columns.insert(QStringLiteral("EnveloWidth"), 100);
        QVERIFY(openStyle(columns));

        LayoutDrag drag(styles(), *m_rules);
        const QPoint start(200, 200); // 50 mm down: between the zip line and the barcode
        QCOMPARE(drag.press(backgroundPress(start)), LayoutDrag::Kind::WholeLayout);
        const LayoutDragStep step = drag.move(start + QPoint(-18, -20)); // R(−4.5) = −4, −5 mm
        QVERIFY(step.written);
        drag.release();
        QCOMPARE(value(QStringLiteral("Add1Top")), 25.0);
        QCOMPARE(value(QStringLiteral("Add1Left")), 16.0);
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 95.0);
        QCOMPARE(value(QStringLiteral("PostTop")), 2.0);
        QCOMPARE(value(QStringLiteral("PostLeft")), 45.0);

        // The same drag without zip boxes is outside the bounds (2 − 5 < 0): ignored.
        QVERIFY(styles().post());
        QVERIFY(styles().edit());
        QVERIFY(styles().setValue(QStringLiteral("Hagaki"), false));
        QVERIFY(styles().post());
        QCOMPARE(drag.press(backgroundPress(start)), LayoutDrag::Kind::WholeLayout);
        QVERIFY(!drag.move(start + QPoint(-18, -20)).written);
        QCOMPARE(value(QStringLiteral("Add1Top")), 25.0);
    }

    void pressesThatStartNoDrag_data()
    {
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("onItem");
        QTest::addColumn<int>("expected");
        // A 100 × 148 piece at 4 px/mm: the label panel is 400 × 592, its corner from (370, 562);
        // the item tops run from 40 mm (160 px) to 145 mm (580 px).
        const QPoint corner(390, 585), band(100, 200), above(100, 100);
        QTest::newRow("corner of a piece") << false << 1 << corner << false << int(LayoutDrag::Kind::PaperCorner);
        QTest::newRow("corner of a Fixed piece") << true << 1 << corner << false << int(LayoutDrag::Kind::None);
        QTest::newRow("item of a Fixed style") << true << 1 << band << true << int(LayoutDrag::Kind::None);
        QTest::newRow("band of a Fixed style") << true << 1 << band << false << int(LayoutDrag::Kind::None);
        QTest::newRow("item") << false << 1 << above << true << int(LayoutDrag::Kind::Item);
        QTest::newRow("band") << false << 1 << band << false << int(LayoutDrag::Kind::WholeLayout);
        QTest::newRow("above the items") << false << 1 << above << false << int(LayoutDrag::Kind::None);
        QTest::newRow("on the highest top") << false << 1 << QPoint(100, 160) << false << int(LayoutDrag::Kind::None);
        // On a 2 × 1 sheet (labels 50 × 148 mm, 200 px wide) the corner resizes nothing: the
        // press falls through to the whole layout.
        QTest::newRow("label sheet corner")
            << false << 2 << QPoint(195, 570) << false << int(LayoutDrag::Kind::WholeLayout);
    }
    void pressesThatStartNoDrag()
    {
        QFETCH(bool, fixed);
        QFETCH(int, columns);
        QFETCH(QPoint, point);
        QFETCH(bool, onItem);
        QFETCH(int, expected);
        QVariantMap style = layoutColumns(60, 20);
        style.insert(QStringLiteral("PostTop"), 40);
        style.insert(QStringLiteral("PostBarCodeTop"), 145);
        style.insert(QStringLiteral("Fixed"), fixed);
        style.insert(QStringLiteral("ColCount"), columns);
        style.insert(QStringLiteral("EnveloHeight"), 148);
        style.insert(QStringLiteral("EnveloWidth"), 100);
        QVERIFY(openStyle(style));

        LayoutDrag drag(styles(), *m_rules);
        LayoutDragPress press = backgroundPress(point);
        if (onItem) {
            press.item = StyleItem::Name1;
            press.pointInItemPx = QPoint(3, 3);
            press.itemSizePx = QSize(80, 20);
        }
        QCOMPARE(int(drag.press(press)), expected);
        // 10 mm up and left; a press that started nothing leaves the move without effect.
        const LayoutDragStep step = drag.move(point - QPoint(40, 40));
        QCOMPARE(step.written, expected != int(LayoutDrag::Kind::None));
        QCOMPARE(step.refused, false);
        QCOMPARE(styles().state(), expected == int(LayoutDrag::Kind::None) ? DatasetState::Browse : DatasetState::Edit);
        switch (LayoutDrag::Kind(expected)) {
        case LayoutDrag::Kind::None:
            QCOMPARE(value(QStringLiteral("EnveloWidth")), 100.0);
            QCOMPARE(value(QStringLiteral("Name1Top")), 60.0);
            break;
        case LayoutDrag::Kind::PaperCorner:
            QCOMPARE(value(QStringLiteral("EnveloWidth")), 90.0);
            QCOMPARE(value(QStringLiteral("EnveloHeight")), 138.0);
            break;
        case LayoutDrag::Kind::Item:
            // The image's top-left follows the mouse less the pressed point: 57 px → R(14.25) = 14.
            QCOMPARE(value(QStringLiteral("Name1Top")), 14.0);
            QCOMPARE(value(QStringLiteral("Name1Left")), 14.0);
            QCOMPARE(value(QStringLiteral("Add1Top")), 60.0);
            break;
        case LayoutDrag::Kind::WholeLayout:
            QCOMPARE(value(QStringLiteral("Name1Top")), 50.0);
            QCOMPARE(value(QStringLiteral("PostTop")), 30.0);
            QCOMPARE(value(QStringLiteral("Name1Left")), 10.0);
            QCOMPARE(value(QStringLiteral("EnveloWidth")), 100.0);
            break;
        }
    }

    void itemDragStaysInsideTheLabel()
    {
        QVERIFY(openStyle(merged(
            layoutColumns(20, 20), {{QStringLiteral("EnveloHeight"), 50}, {QStringLiteral("EnveloWidth"), 100}})));
        LayoutDrag drag(styles(), *m_rules);
        LayoutDragPress press = backgroundPress(QPoint(85, 85));
        press.item = StyleItem::Add2;
        press.pointInItemPx = QPoint(5, 5);
        press.itemSizePx = QSize(100, 20);
        QCOMPARE(drag.press(press), LayoutDrag::Kind::Item);
        // Far below and left of the panel: the image stops at the left edge and at the bottom.
        const LayoutDragStep step = drag.move(QPoint(-50, 900));
        QCOMPARE(step.itemImagePx, std::optional<QPoint>(QPoint(0, 200 - 20)));
        QCOMPARE(value(QStringLiteral("Add2Top")), 45.0);
        QCOMPARE(value(QStringLiteral("Add2Left")), 0.0);
    }

    void wholeLayoutDragRestartsAfterARefusedValue()
    {
        // A 3 × 8 sheet: labels 37.125 mm high, so tops above R(37.125) = 37 are refused while
        // the drag bounds (the sheet's height) still allow them.
        QVariantMap columns = layoutColumns(0, 10);
        const QList<std::pair<StyleItem, double>> tops
            = {{StyleItem::PostCode, 5}, {StyleItem::Add1, 10}, {StyleItem::Add2, 15}, {StyleItem::Name1, 20},
                {StyleItem::Name2, 25}, {StyleItem::CustCode, 2}, {StyleItem::PostBarCode, 30}};
        for (const auto &[item, top] : tops)
            columns.insert(ItemTopColumn(item), top);
        columns.insert(QStringLiteral("EnveloHeight"), 297);
        columns.insert(QStringLiteral("EnveloWidth"), 210);
        columns.insert(QStringLiteral("ColCount"), 3);
        columns.insert(QStringLiteral("RowCount"), 8);
        QVERIFY(openStyle(columns));

        LayoutDrag drag(styles(), *m_rules);
        const QPoint start(40, 60); // 15 mm
        QCOMPARE(drag.press(backgroundPress(start)), LayoutDrag::Kind::WholeLayout);
        const QPoint down = start + QPoint(0, 40); // 10 mm: the barcode would reach 40
        const LayoutDragStep refused = drag.move(down);
        QVERIFY(refused.refused);
        QCOMPARE(drag.orgpoint(), down);
        QCOMPARE(m_folder->dialogs.messages().size(), 1);
        QCOMPARE(value(QStringLiteral("Name2Top")), 35.0);
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 30.0);

        // The drag goes on from there: 2 mm up moves the positions as they now stand.
        const LayoutDragStep next = drag.move(down + QPoint(0, -8));
        QVERIFY(next.written && !next.refused);
        QCOMPARE(value(QStringLiteral("PostTop")), 13.0);
        QCOMPARE(value(QStringLiteral("Name2Top")), 33.0);
        QCOMPARE(value(QStringLiteral("PostBarCodeTop")), 28.0);
        QCOMPARE(value(QStringLiteral("Add1Left")), 10.0);
        drag.release();
        QVERIFY(!drag.isDrawing());
    }

    void sampleTexts_data()
    {
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<bool>("nameOneLine");
        QTest::addColumn<QString>("shown1");
        QTest::addColumn<QString>("shown2");
        QTest::newRow("name 2 empty") << QStringLiteral("山田 太郎") << QStringLiteral("") << false
                                      << QStringLiteral("山田 太郎  御中") << QStringLiteral("");
        QTest::newRow("name 2 blank") << QStringLiteral("山田 太郎") << QStringLiteral("　 ") << false
                                      << QStringLiteral("山田 太郎  御中") << QStringLiteral("　 ");
        QTest::newRow("both names") << QStringLiteral("株式会社ルメッタ") << QStringLiteral("鈴木 花子") << false
                                    << QStringLiteral("株式会社ルメッタ") << QStringLiteral("鈴木 花子  御中");
        QTest::newRow("only name 2") << QStringLiteral("") << QStringLiteral("鈴木 花子") << false << QStringLiteral("")
                                     << QStringLiteral("鈴木 花子  御中");
        QTest::newRow("no names") << QStringLiteral("") << QStringLiteral("") << false << QStringLiteral("")
                                  << QStringLiteral("");
        QTest::newRow("one line") << QStringLiteral("ルメッタ") << QStringLiteral("鈴木") << true
                                  << QStringLiteral("ルメッタ 鈴木  御中") << QStringLiteral("");
        // Joined on one line without blanks at either end: no blank before the honorific's two.
        QTest::newRow("one line, name 2 empty") << QStringLiteral("ルメッタ") << QStringLiteral("") << true
                                                << QStringLiteral("ルメッタ  御中") << QStringLiteral("");
        QTest::newRow("one line, blanks at the ends")
            << QStringLiteral(" \tルメッタ") << QStringLiteral("鈴木 \r\n") << true
            << QStringLiteral("ルメッタ 鈴木  御中") << QStringLiteral("");
        QTest::newRow("one line, name 1 empty") << QStringLiteral("") << QStringLiteral("鈴木") << true
                                                << QStringLiteral("鈴木  御中") << QStringLiteral("");
        // The sample shows what the print shows: no second honorific after one already there.
        QTest::newRow("name ends in an honorific") << QStringLiteral("経理課 御中") << QStringLiteral("") << false
                                                   << QStringLiteral("経理課 御中") << QStringLiteral("");
    }
    void sampleTexts()
    {
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(bool, nameOneLine);
        AddressRecord row;
        row.Name1 = name1;
        row.Name2 = name2;
        PrintOptions options;
        options.SamaComboBox = QStringLiteral("御中");
        options.NameOneLineCheckBox = nameOneLine;
        const SampleTexts texts = SampleTextsFor(row, options, 0);
        QTEST(texts.name1, "shown1");
        QTEST(texts.name2, "shown2");
    }

    void sampleTextsOfAddressAndZip()
    {
        AddressRecord row;
        row.PostCode = QStringLiteral("100-0001");
        row.Add1 = QStringLiteral("千代田1-1");
        row.Add2 = QStringLiteral("2F");
        row.Add1Kanji = QStringLiteral("千代田一-一");
        row.Add2Kanji = QStringLiteral("二F");
        row.CustCode = QStringLiteral("K001");
        row.PostBarCode3 = QStringLiteral("10000011-1");
        PrintOptions options;
        options.AddOneLineCheckBox = true;

        const SampleTexts horizontal = SampleTextsFor(row, options, 0);
        QCOMPARE(horizontal.post, QStringLiteral("１００－０００１"));
        QCOMPARE(horizontal.add1, QStringLiteral("千代田1-1 2F"));
        QCOMPARE(horizontal.add2, QString());
        QCOMPARE(horizontal.zipCells[0], QStringLiteral("1"));
        QCOMPARE(horizontal.zipCells[6], QStringLiteral("1"));
        QCOMPARE(horizontal.barcodeAngle, 0);
        QCOMPARE(horizontal.barcode, row.PostBarCode3);

        // Nothing in Add2: the joined line ends with the address, not with the joining blank.
        row.Add2.clear();
        QCOMPARE(SampleTextsFor(row, options, 0).add1, QStringLiteral("千代田1-1"));
        row.Add2 = QStringLiteral("2F");

        options.AddOneLineCheckBox = false;
        const SampleTexts vertical = SampleTextsFor(row, options, 1);
        QCOMPARE(vertical.add1, row.Add1Kanji);
        QCOMPARE(vertical.add2, row.Add2Kanji);
        QCOMPARE(vertical.barcodeAngle, 90);

        // A zip code that is not seven digits leaves every cell empty.
        for (const QString &zip :
            {QStringLiteral("100-001"), QStringLiteral(""), QStringLiteral("10000012"), QStringLiteral("100-00A1")}) {
            row.PostCode = zip;
            const SampleTexts texts = SampleTextsFor(row, options, 0);
            for (const QString &cell : texts.zipCells)
                QVERIFY2(cell.isEmpty(), qPrintable(zip));
        }
    }

    // The designer's sample shows the zip code as the report prints it, from any written form.
    void sampleZipOfWrittenForms_data() { AddWrittenZipRows(QStringLiteral("1000001")); }
    void sampleZipOfWrittenForms()
    {
        QFETCH(QString, written);
        QFETCH(QString, digits);
        AddressRecord row;
        row.PostCode = written;
        const SampleTexts texts = SampleTextsFor(row, PrintOptions(), 0);
        QCOMPARE(texts.post, digits.isEmpty() ? QString() : QStringLiteral("１００－０００１"));
        QString cells;
        for (const QString &cell : texts.zipCells)
            cells += cell;
        QCOMPARE(cells, digits);
    }

    void visibility_data()
    {
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("hagaki");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("custOption");
        QTest::addColumn<QString>("shown"); // P zip line, Z zip boxes, A addresses, N names, C customer code, B barcode
        QTest::newRow("address only") << 0 << false << QStringLiteral("1000001") << false << QStringLiteral("PANB");
        QTest::newRow("with customer code")
            << 1 << false << QStringLiteral("1000001") << true << QStringLiteral("PANCB");
        QTest::newRow("zip boxes") << 0 << true << QStringLiteral("1000001") << false << QStringLiteral("ZANB");
        QTest::newRow("barcode error") << 0 << false << QStringLiteral("住所なしエラー") << false
                                       << QStringLiteral("PAN");
        QTest::newRow("no barcode code") << 0 << false << QStringLiteral("") << false << QStringLiteral("PAN");
        QTest::newRow("sender only") << 2 << true << QStringLiteral("1000001") << true << QStringLiteral("");
    }
    void visibility()
    {
        QFETCH(int, content);
        QFETCH(bool, hagaki);
        QFETCH(QString, code);
        QFETCH(bool, custOption);
        QFETCH(QString, shown);
        PrintOptions options;
        options.SignPrintRadioGroup = content;
        options.CustCodePrintCheckBox = custOption;
        const ItemVisibility v = ItemVisibilityFor(options, hagaki, code);
        QString actual;
        if (v.post)
            actual += u'P';
        if (v.zipBox)
            actual += u'Z';
        if (v.add1 && v.add2)
            actual += u'A';
        if (v.name1 && v.name2)
            actual += u'N';
        if (v.custCode)
            actual += u'C';
        if (v.barcode)
            actual += u'B';
        QCOMPARE(actual, shown);
    }
};

// The vertical pieces are measured in their fonts: the GUI application's font database.
QTEST_MAIN(TestLayoutCommands)
#include "tst_layout_commands.moc"
