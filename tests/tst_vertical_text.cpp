/*
 * Tests VerticalTextLayout, which sets text top to bottom in columns that grow leftward from a
 * top-right point. The checks cover which characters stay upright, take a vertical form or are
 * turned, how runs map back to the source, cell sizes and positions, column breaks, and where ink
 * lands when drawn. Runs are checked by their text and rotation, and geometry by comparing run
 * cells with the dark pixels of a rendered image, using one font with vertical presentation forms
 * and one without. VerticalTextLength and a reused VerticalTextFont are compared with fresh
 * layouts, and a 1200 dpi PDF is rasterised by pdftoppm to check real placement.
 */
#include "print/vertical_text.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// IPAex fonts carry the vertical presentation forms (︑︒︱︵﹁ …); IPAMincho does not, so it
// exercises the turned and shifted fallbacks.
const QString WithForms = QStringLiteral("IPAexMincho");
const QString WithoutForms = QStringLiteral("IPAMincho");

// Sizes are in pixels, so on an image the layout's em is 48.
QFont fontOf(const QString &family, int pixelSize = 48)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

QImage blankImage(int width, int height)
{
    // The image is white RGB32, so any pixel darker than mid grey is ink.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage rendered(const VerticalTextLayout &layout, const QPointF &topRight, const QSize &size)
{
    QImage image = blankImage(size.width(), size.height());
    QPainter painter(&image);
    painter.setPen(Qt::black);
    // topRight is the right edge of the first column at the top of the text; run cells are
    // relative to it, so their x values are negative.
    layout.draw(painter, topRight);
    return image;
}

// Bounding box of the dark pixels inside area (empty when there are none).
QRect inkIn(const QImage &image, const QRect &area)
{
    QRect ink;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // A qGray under 128 counts as ink, which takes in antialiased edge pixels only where
            // they are at least half dark.
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// Moves a cell from layout coordinates into the image and rounds outward to whole pixels.
QRect pixelsOf(const QRectF &cell, const QPointF &topRight)
{
    return cell.translated(topRight).toAlignedRect();
}

// The runs as text, turned ones marked, e.g. {"東", "↻ABC", "京"}.
QStringList described(const VerticalTextLayout &layout)
{
    QStringList out;
    for (const VerticalGlyphRun &run : layout.runs())
        out << (run.rotated ? QStringLiteral("↻") : QString()) + run.text;
    return out;
}

} // namespace

class TestVerticalText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QFont silently substitutes a missing family, so the resolved family is compared to catch
        // that.
        for (const QString &family : {WithForms, WithoutForms})
            QVERIFY2(
                QFontInfo(QFont(family)).family() == family, qPrintable(family + QStringLiteral(" is not installed")));
    }

    // What each character becomes: upright, its vertical form, or turned (alone or in a run).
    void runs_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("kanji upright, Latin run turned as one piece")
            << WithForms << QStringLiteral("東ABC京")
            << QStringList {QStringLiteral("東"), QStringLiteral("↻ABC"), QStringLiteral("京")};
        QTest::newRow("blanks and digits join the run") << WithForms << QStringLiteral("山田 Co. 2様")
                                                        << QStringList {QStringLiteral("山"), QStringLiteral("田"),
                                                               QStringLiteral("↻ Co. 2"), QStringLiteral("様")};
        QTest::newRow("half-width katakana turned")
            << WithForms << QStringLiteral("ｱｲｳ") << QStringList {QStringLiteral("↻ｱｲｳ")};
        QTest::newRow("full-width digits and letters upright")
            << WithForms << QStringLiteral("１Ａ") << QStringList {QStringLiteral("１"), QStringLiteral("Ａ")};
        // A base kana and its combining voiced mark form one run of two source characters.
        QTest::newRow("decomposed voiced kana is one cell")
            << WithForms << QStringLiteral("か\u3099き")
            << QStringList {QStringLiteral("か\u3099"), QStringLiteral("き")};
        QTest::newRow("accented Latin stays in its run")
            << WithForms << QStringLiteral("Cafe\u0301") << QStringList {QStringLiteral("↻Cafe\u0301")};
        QTest::newRow("long vowel and dashes turned")
            << WithForms << QStringLiteral("コーヒ－～〜‐")
            << QStringList {QStringLiteral("コ"), QStringLiteral("↻ー"), QStringLiteral("ヒ"), QStringLiteral("↻－"),
                   QStringLiteral("↻～"), QStringLiteral("↻〜"), QStringLiteral("↻‐")};
        QTest::newRow("hyphen between upright characters stands alone")
            << WithForms << QStringLiteral("一-三A-1")
            << QStringList {QStringLiteral("一"), QStringLiteral("↻-"), QStringLiteral("三"), QStringLiteral("↻A-1")};
        // Exactly two full-width digits become one cell with the half-width text "12", while three
        // in a row stay one per cell; the run text can differ from the source while sourceLength
        // still counts source characters.
        QTest::newRow("two full-width digits share a cell, longer numbers do not")
            << WithForms << QStringLiteral("１２号１２３")
            << QStringList {QStringLiteral("12"), QStringLiteral("号"), QStringLiteral("１"), QStringLiteral("２"),
                   QStringLiteral("３")};
        // Each bracket, dash and ellipsis is replaced by its vertical presentation form, in order.
        QTest::newRow("vertical forms where the font has them")
            << WithForms << QStringLiteral("「（【〈《―…』）】〉》")
            << QStringList {QStringLiteral("\uFE41"), QStringLiteral("\uFE35"), QStringLiteral("\uFE3B"),
                   QStringLiteral("\uFE3F"), QStringLiteral("\uFE3D"), QStringLiteral("\uFE31"),
                   QStringLiteral("\uFE19"), QStringLiteral("\uFE44"), QStringLiteral("\uFE36"),
                   QStringLiteral("\uFE3C"), QStringLiteral("\uFE40"), QStringLiteral("\uFE3E")};
        QTest::newRow("brackets and dashes turned where it has not")
            << WithoutForms << QStringLiteral("「（―…』")
            << QStringList {QStringLiteral("↻「"), QStringLiteral("↻（"), QStringLiteral("↻―"), QStringLiteral("↻…"),
                   QStringLiteral("↻』")};
        QTest::newRow("、。 vertical forms")
            << WithForms << QStringLiteral("、。") << QStringList {QStringLiteral("\uFE11"), QStringLiteral("\uFE12")};
        QTest::newRow("、。 kept and shifted")
            << WithoutForms << QStringLiteral("、。") << QStringList {QStringLiteral("、"), QStringLiteral("。")};
        // A leading @ on the family is accepted and gives the same vertical forms.
        QTest::newRow("vertical font name")
            << QStringLiteral("@IPAexMincho") << QStringLiteral("「") << QStringList {QStringLiteral("\uFE41")};
        // Empty text gives no runs.
        QTest::newRow("empty") << WithForms << QString() << QStringList {};
    }
    void runs()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const VerticalTextLayout layout(text, fontOf(family));
        QCOMPARE(described(layout), expected);
        // Every character of the text is covered once, in order.
        int next = 0;
        for (const VerticalGlyphRun &run : layout.runs()) {
            QCOMPARE(run.sourceStart, next);
            next += run.sourceLength;
        }
        QCOMPARE(next, text.size());
    }

    void fonts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow(qPrintable(WithForms)) << WithForms;
        QTest::newRow(qPrintable(WithoutForms)) << WithoutForms;
    }

    void advancesOneEmDownTheColumn_data() { fonts_data(); }
    void advancesOneEmDownTheColumn()
    {
        QFETCH(QString, family);
        QImage image = blankImage(120, 480);
        const QString text = QStringLiteral("東京都千代田区");
        // Passing the image as the paint device gives metrics at its resolution, the same device
        // that is drawn on below.
        const VerticalTextLayout layout(text, fontOf(family), 0, &image);
        // With a 48 pixel font one em is 48; each of the seven characters takes one cell, and the
        // text fits one column one em wide, so the length is 7 × 48 = 336.
        QCOMPARE(layout.em(), 48.0);
        QCOMPARE(layout.runs().size(), text.size());
        QCOMPARE(layout.length(), 7 * layout.em());
        QCOMPARE(layout.width(), layout.em());
        QCOMPARE(layout.columnCount(), 1);
        const QPointF topRight(100, 20);
        image = rendered(layout, topRight, image.size());
        for (int i = 0; i < layout.runs().size(); ++i) {
            const VerticalGlyphRun &run = layout.runs().at(i);
            QVERIFY(!run.rotated);
            QCOMPARE(run.column, 0);
            QCOMPARE(run.cell.top(), i * layout.em());
            if (i > 0)
                QCOMPARE(run.origin.y() - layout.runs().at(i - 1).origin.y(), layout.em());
            // Each character's ink stands centred in its own cell, filling much of it.
            const QRect cell = pixelsOf(run.cell, topRight);
            // The search reaches 4 pixels beyond each side of the cell, so ink spilling out is
            // seen by the next check.
            const QRect ink = inkIn(image, cell.adjusted(-4, 0, 4, 0));
            const QString where = QStringLiteral("%1: ink %2,%3 %4×%5 in cell %6,%7")
                                      .arg(text.at(i))
                                      .arg(ink.x())
                                      .arg(ink.y())
                                      .arg(ink.width())
                                      .arg(ink.height())
                                      .arg(cell.x())
                                      .arg(cell.y());
            QVERIFY2(ink.left() >= cell.left() && ink.right() <= cell.right(), qPrintable(where));
            // The ink must be centred within em/8, here 6 pixels, of the cell's middle, and cover
            // over half the cell, 24 pixels, each way.
            QVERIFY2(qAbs(QRectF(ink).center().y() - QRectF(cell).center().y()) < layout.em() / 8, qPrintable(where));
            QVERIFY2(ink.height() > layout.em() / 2 && ink.width() > layout.em() / 2, qPrintable(where));
        }
        const QRect all = inkIn(image, image.rect());
        // The whole column's ink is more than five times taller than wide.
        QVERIFY(all.height() > 5 * all.width());
    }

    // "ABC" turned clockwise: its ink is taller than wide and stays inside the column.
    void latinRunIsTurned_data() { fonts_data(); }
    void latinRunIsTurned()
    {
        QFETCH(QString, family);
        QImage image = blankImage(200, 400);
        const QFont font = fontOf(family);
        const VerticalTextLayout layout(QStringLiteral("東ABC京"), font, 0, &image);
        QCOMPARE(layout.runs().size(), 3);
        const VerticalGlyphRun &latin = layout.runs().at(1);
        QVERIFY(latin.rotated);
        QCOMPARE(latin.cell.top(), layout.em());
        // A turned run takes as much column height as its horizontal advance, and the next cell
        // starts where it ends.
        QCOMPARE(latin.cell.height(), QFontMetricsF(font, &image).horizontalAdvance(QStringLiteral("ABC")));
        QCOMPARE(layout.runs().at(2).cell.top(), latin.cell.bottom());
        QCOMPARE(layout.length(), 2 * layout.em() + latin.cell.height());

        const QPointF topRight(150, 20);
        image = rendered(layout, topRight, image.size());
        const QRect cell = pixelsOf(latin.cell, topRight);
        const QRect ink = inkIn(image, cell.adjusted(-4, 0, 4, 0));
        // Two pixels of vertical slack allow for antialiasing at the cell ends.
        QVERIFY(cell.adjusted(0, -2, 0, 2).contains(ink));
        QVERIFY2(
            ink.height() > 1.5 * ink.width(), qPrintable(QStringLiteral("%1×%2").arg(ink.width()).arg(ink.height())));
    }

    // ー and 「 take their vertical shapes with or without the font's vertical forms.
    void signsTakeVerticalShape_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tall");
        for (const QString &family : {WithForms, WithoutForms}) {
            QTest::addRow("ー %s", qPrintable(family)) << family << QStringLiteral("ー") << true;
            QTest::addRow("― %s", qPrintable(family)) << family << QStringLiteral("―") << true;
            QTest::addRow("～ %s", qPrintable(family)) << family << QStringLiteral("～") << true;
            QTest::addRow("「 %s", qPrintable(family)) << family << QStringLiteral("「") << false;
            QTest::addRow("（ %s", qPrintable(family)) << family << QStringLiteral("（") << false;
        }
    }
    void signsTakeVerticalShape()
    {
        QFETCH(QString, family);
        QFETCH(QString, text);
        QFETCH(bool, tall);
        QImage image = blankImage(100, 100);
        const VerticalTextLayout layout(text, fontOf(family), 0, &image);
        QCOMPARE(layout.runs().size(), 1);
        // With a 48 pixel cell this spans 26 to 74 on both axes, centred in the 100 pixel image,
        // so any stray ink nearby is still seen.
        const QPointF topRight(74, 26);
        image = rendered(layout, topRight, image.size());
        const QRect cell = pixelsOf(layout.runs().first().cell, topRight);
        const QRect ink = inkIn(image, image.rect());
        QVERIFY(!ink.isEmpty());
        QVERIFY(cell.adjusted(-2, -2, 2, 2).contains(ink));
        const QString size = QStringLiteral("%1×%2").arg(ink.width()).arg(ink.height());
        // Dashes must come out over twice as tall as wide, and brackets, turned or in vertical
        // form, wider than tall.
        if (tall)
            QVERIFY2(ink.height() > 2 * ink.width(), qPrintable(size));
        else
            QVERIFY2(ink.width() > ink.height(), qPrintable(size));
    }

    // 、。 sit in the upper-right quadrant of their cell; small kana move up and to the right.
    void punctuationAndSmallKana_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("ch");
        QTest::addColumn<bool>("quadrant");
        for (const QString &family : {WithForms, WithoutForms}) {
            QTest::addRow("、 %s", qPrintable(family)) << family << QStringLiteral("、") << true;
            QTest::addRow("。 %s", qPrintable(family)) << family << QStringLiteral("。") << true;
            QTest::addRow("っ %s", qPrintable(family)) << family << QStringLiteral("っ") << false;
            QTest::addRow("ャ %s", qPrintable(family)) << family << QStringLiteral("ャ") << false;
        }
    }
    void punctuationAndSmallKana()
    {
        QFETCH(QString, family);
        QFETCH(QString, ch);
        QFETCH(bool, quadrant);
        QImage image = blankImage(100, 180);
        const QFont font = fontOf(family);
        // The character sits between two あ, so its cell is the second of three.
        const VerticalTextLayout layout(QStringLiteral("あ") + ch + QStringLiteral("あ"), font, 0, &image);
        QCOMPARE(layout.runs().size(), 3);
        const QPointF topRight(74, 20);
        image = rendered(layout, topRight, image.size());
        const QRectF cell = layout.runs().at(1).cell.translated(topRight);
        const QRect ink = inkIn(image, cell.toAlignedRect());
        QVERIFY(!ink.isEmpty());
        const QPointF inkCentre = QRectF(ink).center();
        const QString where = QStringLiteral("ink %1,%2 %3×%4 in cell %5,%6")
                                  .arg(ink.x())
                                  .arg(ink.y())
                                  .arg(ink.width())
                                  .arg(ink.height())
                                  .arg(cell.x())
                                  .arg(cell.y());
        if (quadrant) {
            // One pixel of slack is allowed on the cell's centre lines.
            QVERIFY2(ink.left() >= cell.center().x() - 1 && ink.bottom() <= cell.center().y() + 1, qPrintable(where));
        } else {
            // Set horizontally, a small kana sits low in its cell; vertically it rises above the middle.
            const QRectF flat = QFontMetricsF(font, &image).tightBoundingRect(ch);
            // Taking the baseline as 0.88 em below the cell top, this confirms the font sets the
            // small kana below the middle when horizontal, so the next checks show a real move
            // upward.
            QVERIFY(0.88 * layout.em() + flat.center().y() > layout.em() / 2);
            QVERIFY2(inkCentre.y() < cell.center().y(), qPrintable(where));
            QVERIFY2(inkCentre.x() >= cell.center().x() - 1, qPrintable(where));
        }
    }

    void wrapsIntoColumnsToTheLeft_data() { fonts_data(); }
    void wrapsIntoColumnsToTheLeft()
    {
        QFETCH(QString, family);
        QImage image = blankImage(240, 360);
        // Thirteen cells with a limit of 6 em fill columns of 6, 6 and 1.
        const QString text = QStringLiteral("東京都千代田区霞が関一丁目"); // 13 cells
        const QFont font = fontOf(family);
        // The probe has no limit and only supplies the em.
        const VerticalTextLayout probe(text, font, 0, &image);
        const qreal em = probe.em();
        const VerticalTextLayout layout(text, font, 6 * em, &image);
        QCOMPARE(layout.columnCount(), 3);
        // The length is the longest column, 6 em, and the width covers the first column plus two
        // column pitches.
        QCOMPARE(layout.length(), 6 * em);
        QCOMPARE(layout.width(), em + 2 * layout.columnPitch());
        QVERIFY(layout.columnPitch() >= em);
        for (int i = 0; i < layout.runs().size(); ++i) {
            const VerticalGlyphRun &run = layout.runs().at(i);
            QCOMPARE(run.column, i / 6);
            QCOMPARE(run.cell.top(), (i % 6) * em);
            // Run i lands in column i / 6 at row i % 6, and each column's right edge lies one
            // pitch left of the one before.
            QCOMPARE(run.cell.right(), -run.column * layout.columnPitch());
        }
        const QPointF topRight(220, 10);
        image = rendered(layout, topRight, image.size());
        const QRect first = inkIn(image, pixelsOf(QRectF(-em, 0, em, 6 * em), topRight));
        const QRect second = inkIn(image, pixelsOf(QRectF(-em - layout.columnPitch(), 0, em, 6 * em), topRight));
        // The third column holds a single character, so only one cell is searched there.
        const QRect third = inkIn(image, pixelsOf(QRectF(-em - 2 * layout.columnPitch(), 0, em, em), topRight));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
        // Columns go right to left without their ink touching.
        QVERIFY(second.right() < first.left());
        QVERIFY(third.right() < second.left());
        QVERIFY(second.height() > 4 * em);
        // No ink falls below the 6 em limit, allowing 2 pixels for antialiasing, and the bounding
        // rect holds all the ink.
        QVERIFY(inkIn(image, image.rect()).bottom() < topRight.y() + 6 * em + 2);
        QVERIFY(layout.boundingRect().translated(topRight).toAlignedRect().contains(inkIn(image, image.rect())));
    }

    // Where a column breaks: a line break in the text, and the line-start and line-end rules.
    void columnBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("maxEms");
        QTest::addColumn<QStringList>("columns");
        // A maxEms of 0 sets no limit, so only the line break starts a new column.
        QTest::newRow("line break") << QStringLiteral("東京\n大阪") << 0.0
                                    << QStringList {QStringLiteral("東京"), QStringLiteral("大阪")};
        QTest::newRow("fits exactly") << QStringLiteral("あいうえ") << 4.0 << QStringList {QStringLiteral("あいうえ")};
        // え moves down with 、 so that the comma does not open the second column.
        QTest::newRow("、 never starts a column") << QStringLiteral("あいうえ、お") << 4.0
                                                  << QStringList {QStringLiteral("あいう"), QStringLiteral("え、お")};
        QTest::newRow("small kana never starts a column") << QStringLiteral(
            "あいうきょう") << 4.0 << QStringList {QStringLiteral("あいう"), QStringLiteral("きょう")};
        QTest::newRow("「 never ends a column") << QStringLiteral("あいう「え」") << 4.0
                                                << QStringList {QStringLiteral("あいう"), QStringLiteral("「え」")};
        // With one cell per column nothing can move back, so 、 starts the second column.
        QTest::newRow("column too short to give way")
            << QStringLiteral("あ、") << 1.0 << QStringList {QStringLiteral("あ"), QStringLiteral("、")};
        // An empty expected list selects the general checks in the else branch.
        QTest::newRow("turned run split at a grapheme")
            << QStringLiteral("あABCDEFGHIJKLMNOP") << 3.0 << QStringList {};
    }
    void columnBreaks()
    {
        QFETCH(QString, text);
        QFETCH(qreal, maxEms);
        QFETCH(QStringList, columns);
        QImage image = blankImage(10, 10);
        const QFont font = fontOf(WithoutForms);
        // The em is measured from a single あ in the same font used below.
        const qreal em = VerticalTextLayout(QStringLiteral("あ"), font, 0, &image).em();
        const VerticalTextLayout layout(text, font, maxEms * em, &image);
        QStringList got;
        for (const VerticalGlyphRun &run : layout.runs()) {
            if (got.size() <= run.column)
                got.resize(run.column + 1);
            // Each column's text is rebuilt from the source slices of its runs, so vertical-form
            // substitutions do not affect the comparison.
            got[run.column] += text.mid(run.sourceStart, run.sourceLength);
        }
        if (!columns.isEmpty()) {
            QCOMPARE(got, columns);
        } else {
            // A long turned run fills each column up to the limit and carries on in the next.
            QVERIFY(layout.columnCount() > 2);
            QCOMPARE(got.join(QString()), text);
            // Each column is filled to within one em of the limit without passing it.
            QVERIFY(layout.length() <= maxEms * em);
            QVERIFY(layout.length() > (maxEms - 1) * em);
        }
    }

    // The measure the report's wrapping rule uses agrees with the layout.
    void measuresTheColumn()
    {
        QImage image = blankImage(10, 10);
        const QFont font = fontOf(WithForms);
        const qreal em = VerticalTextLayout(QStringLiteral("東"), font, 0, &image).em();
        const qreal latin = QFontMetricsF(font, &image).horizontalAdvance(QStringLiteral("ABC"));
        // 東, 京, 「, 都 and 」 take one em each and ABC takes its horizontal advance, giving 5 em plus
        // that advance.
        QCOMPARE(VerticalTextLength(QStringLiteral("東京ABC「都」"), font, &image), 5 * em + latin);
        QCOMPARE(VerticalTextLength(QStringLiteral("東京ABC「都」"), font, &image),
            VerticalTextLayout(QStringLiteral("東京ABC「都」"), font, 0, &image).length());
        // Empty text measures zero, even with no paint device.
        QCOMPARE(VerticalTextLength(QString(), font), 0.0);
    }

    // A font kept from line to line sets every line as a fresh layout does, whatever lines came
    // before it (the same characters in other runs, more characters than it keeps).
    void keptFontSetsLinesAsFreshLayouts_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow(qPrintable(WithForms)) << WithForms;
        QTest::newRow(qPrintable(WithoutForms)) << WithoutForms;
        QTest::newRow("vertical font name") << QStringLiteral("@IPAexMincho");
    }
    void keptFontSetsLinesAsFreshLayouts()
    {
        QFETCH(QString, family);
        QImage device = blankImage(1, 1);
        device.setDotsPerMeterX(47244); // 1200 dpi
        device.setDotsPerMeterY(47244);
        QFont font(family);
        // At this resolution 11 points come to 11 × 1200 / 72 ≈ 183 device units.
        font.setPointSizeF(11);
        QString many;
        // A line of 5000 consecutive different characters; the lines after it show that passing
        // that many changes nothing.
        for (char16_t ch = 0x4E00; ch < 0x4E00 + 5000; ++ch)
            many += QChar(ch);
        const QStringList lines = {QStringLiteral("東京都千代田区一－三ABC"), QStringLiteral("ABCD-1ッャ、。"),
            QStringLiteral("AB東京１２号「（ー）」"), many, QStringLiteral("ッャ、。ABC一－三"),
            QStringLiteral("A東B京ABC")};
        // One VerticalTextFont serves every line in turn, while each want layout is built fresh
        // from the QFont and the device.
        VerticalTextFont kept(font, &device);
        for (const QString &line : lines) {
            const VerticalTextLayout got(line, kept);
            const VerticalTextLayout want(line, font, 0, &device);
            QCOMPARE(got.runs().size(), want.runs().size());
            // Every run must match in text, origin, cell, rotation and stretch, not only in count.
            for (qsizetype i = 0; i < want.runs().size(); ++i) {
                const VerticalGlyphRun &a = got.runs().at(i);
                const VerticalGlyphRun &b = want.runs().at(i);
                QCOMPARE(a.text, b.text);
                QCOMPARE(a.origin, b.origin);
                QCOMPARE(a.cell, b.cell);
                QCOMPARE(a.rotated, b.rotated);
                QCOMPARE(a.stretch, b.stretch);
            }
            QCOMPARE(got.length(), want.length());
            QCOMPARE(got.width(), want.width());
            QCOMPARE(got.font(), want.font());
        }
    }

    // On a 1200 dpi PDF the column is sized in the writer's units and lands where it was put.
    void pdfPlacement()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        // pdftoppm is an external tool, and without it the test is skipped rather than failed.
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdfPath = dir.filePath(QStringLiteral("column.pdf"));
        QFont font(WithForms);
        font.setPointSizeF(14);
        const qreal unitsPerMm = 1200 / 25.4;
        VerticalTextLayout layout;
        {
            QPdfWriter pdf(pdfPath);
            pdf.setResolution(1200);
            pdf.setPageSize(QPageSize(QSizeF(40, 80), QPageSize::Millimeter));
            // With zero margins, writer coordinates start at the page's corner, so the 30 mm and
            // 10 mm below mean the same spot on the page.
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            layout.layout(QStringLiteral("東京都「ABC」ー"), font, 0, &pdf);
            // 14 points at 1200 dpi is 14 × 1200 / 72 ≈ 233.3 units; an em within one unit of that
            // shows the layout measured in the writer's units.
            QVERIFY(qAbs(layout.em() - 14 * 1200 / 72.0) <= 1);
            QPainter painter(&pdf);
            // The top right is placed 30 mm across and 10 mm down, at 1200 / 25.4 ≈ 47.2 units per
            // mm.
            layout.draw(painter, QPointF(30 * unitsPerMm, 10 * unitsPerMm));
        }
        QProcess ppm;
        ppm.start(pdftoppm,
            {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                pdfPath, dir.filePath(QStringLiteral("page"))});
        // Up to 60 seconds is allowed for rasterising, and -singlefile writes page.png without a
        // page number suffix.
        QVERIFY(ppm.waitForFinished(60000));
        QCOMPARE(ppm.exitCode(), 0);
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        QVERIFY(!page.isNull());
        // 10 pixels per millimetre: the ink stays in the column from x = 30 − em to 30 mm, from 10 mm down.
        const qreal emMm = layout.em() / unitsPerMm;
        const QRect ink = inkIn(page, page.rect());
        QVERIFY(ink.left() >= (30 - emMm) * 10 - 2 && ink.right() <= 30 * 10 + 2);
        QVERIFY(ink.top() >= 10 * 10 - 2);
        QVERIFY(ink.bottom() <= (10 + layout.length() / unitsPerMm) * 10 + 2);
        // Ink covering over 80 % of the column's length shows the whole text was drawn, not just
        // its start.
        QVERIFY(ink.height() > 0.8 * layout.length() / unitsPerMm * 10);
    }
};

// Drawing text needs the GUI application's font database, so this test runs QTEST_MAIN.
QTEST_MAIN(TestVerticalText)
#include "tst_vertical_text.moc"
