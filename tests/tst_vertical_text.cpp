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

QFont fontOf(const QString &family, int pixelSize = 48)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

QImage blankImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage rendered(const VerticalTextLayout &layout, const QPointF &topRight, const QSize &size)
{
    QImage image = blankImage(size.width(), size.height());
    QPainter painter(&image);
    painter.setPen(Qt::black);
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
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

QRect pixelsOf(const QRectF &cell, const QPointF &topRight)
{
    return cell.translated(topRight).toAlignedRect();
}

// The runs as text, turned ones marked, e.g. {"東", "↻ABC", "京"}.
QStringList described(const VerticalTextLayout &layout)
{
    QStringList out;
    for (const VerticalGlyphRun &run : layout.runs())
        out << (run.rotated ? u"↻"_qs : QString()) + run.text;
    return out;
}

} // namespace

class TestVerticalText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const QString &family : {WithForms, WithoutForms})
            QVERIFY2(QFontInfo(QFont(family)).family() == family, qPrintable(family + u" is not installed"_qs));
    }

    // What each character becomes: upright, its vertical form, or turned (alone or in a run).
    void runs_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("kanji upright, Latin run turned as one piece")
            << WithForms << u"東ABC京"_qs << QStringList {u"東"_qs, u"↻ABC"_qs, u"京"_qs};
        QTest::newRow("blanks and digits join the run")
            << WithForms << u"山田 Co. 2様"_qs << QStringList {u"山"_qs, u"田"_qs, u"↻ Co. 2"_qs, u"様"_qs};
        QTest::newRow("half-width katakana turned") << WithForms << u"ｱｲｳ"_qs << QStringList {u"↻ｱｲｳ"_qs};
        QTest::newRow("full-width digits and letters upright")
            << WithForms << u"１Ａ"_qs << QStringList {u"１"_qs, u"Ａ"_qs};
        QTest::newRow("decomposed voiced kana is one cell")
            << WithForms << u"か\u3099き"_qs << QStringList {u"か\u3099"_qs, u"き"_qs};
        QTest::newRow("accented Latin stays in its run")
            << WithForms << u"Cafe\u0301"_qs << QStringList {u"↻Cafe\u0301"_qs};
        QTest::newRow("long vowel and dashes turned")
            << WithForms << u"コーヒ－～〜‐"_qs
            << QStringList {u"コ"_qs, u"↻ー"_qs, u"ヒ"_qs, u"↻－"_qs, u"↻～"_qs, u"↻〜"_qs, u"↻‐"_qs};
        QTest::newRow("vertical forms where the font has them")
            << WithForms << u"「（【〈《―…』）】〉》"_qs
            << QStringList {u"\uFE41"_qs, u"\uFE35"_qs, u"\uFE3B"_qs, u"\uFE3F"_qs, u"\uFE3D"_qs, u"\uFE31"_qs,
                   u"\uFE19"_qs, u"\uFE44"_qs, u"\uFE36"_qs, u"\uFE3C"_qs, u"\uFE40"_qs, u"\uFE3E"_qs};
        QTest::newRow("brackets and dashes turned where it has not")
            << WithoutForms << u"「（―…』"_qs << QStringList {u"↻「"_qs, u"↻（"_qs, u"↻―"_qs, u"↻…"_qs, u"↻』"_qs};
        QTest::newRow("、。 vertical forms") << WithForms << u"、。"_qs << QStringList {u"\uFE11"_qs, u"\uFE12"_qs};
        QTest::newRow("、。 kept and shifted") << WithoutForms << u"、。"_qs << QStringList {u"、"_qs, u"。"_qs};
        QTest::newRow("vertical font name") << u"@IPAexMincho"_qs << u"「"_qs << QStringList {u"\uFE41"_qs};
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
        const QString text = u"東京都千代田区"_qs;
        const VerticalTextLayout layout(text, fontOf(family), 0, &image);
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
            const QRect ink = inkIn(image, cell.adjusted(-4, 0, 4, 0));
            const QString where = u"%1: ink %2,%3 %4×%5 in cell %6,%7"_qs.arg(text.at(i))
                                      .arg(ink.x())
                                      .arg(ink.y())
                                      .arg(ink.width())
                                      .arg(ink.height())
                                      .arg(cell.x())
                                      .arg(cell.y());
            QVERIFY2(ink.left() >= cell.left() && ink.right() <= cell.right(), qPrintable(where));
            QVERIFY2(qAbs(QRectF(ink).center().y() - QRectF(cell).center().y()) < layout.em() / 8, qPrintable(where));
            QVERIFY2(ink.height() > layout.em() / 2 && ink.width() > layout.em() / 2, qPrintable(where));
        }
        const QRect all = inkIn(image, image.rect());
        QVERIFY(all.height() > 5 * all.width());
    }

    // "ABC" turned clockwise: its ink is taller than wide and stays inside the column.
    void latinRunIsTurned_data() { fonts_data(); }
    void latinRunIsTurned()
    {
        QFETCH(QString, family);
        QImage image = blankImage(200, 400);
        const QFont font = fontOf(family);
        const VerticalTextLayout layout(u"東ABC京"_qs, font, 0, &image);
        QCOMPARE(layout.runs().size(), 3);
        const VerticalGlyphRun &latin = layout.runs().at(1);
        QVERIFY(latin.rotated);
        QCOMPARE(latin.cell.top(), layout.em());
        QCOMPARE(latin.cell.height(), QFontMetricsF(font, &image).horizontalAdvance(u"ABC"_qs));
        QCOMPARE(layout.runs().at(2).cell.top(), latin.cell.bottom());
        QCOMPARE(layout.length(), 2 * layout.em() + latin.cell.height());

        const QPointF topRight(150, 20);
        image = rendered(layout, topRight, image.size());
        const QRect cell = pixelsOf(latin.cell, topRight);
        const QRect ink = inkIn(image, cell.adjusted(-4, 0, 4, 0));
        QVERIFY(cell.adjusted(0, -2, 0, 2).contains(ink));
        QVERIFY2(ink.height() > 1.5 * ink.width(), qPrintable(u"%1×%2"_qs.arg(ink.width()).arg(ink.height())));
    }

    // ー and 「 take their vertical shapes with or without the font's vertical forms.
    void signsTakeVerticalShape_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tall");
        for (const QString &family : {WithForms, WithoutForms}) {
            QTest::addRow("ー %s", qPrintable(family)) << family << u"ー"_qs << true;
            QTest::addRow("― %s", qPrintable(family)) << family << u"―"_qs << true;
            QTest::addRow("～ %s", qPrintable(family)) << family << u"～"_qs << true;
            QTest::addRow("「 %s", qPrintable(family)) << family << u"「"_qs << false;
            QTest::addRow("（ %s", qPrintable(family)) << family << u"（"_qs << false;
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
        const QPointF topRight(74, 26);
        image = rendered(layout, topRight, image.size());
        const QRect cell = pixelsOf(layout.runs().first().cell, topRight);
        const QRect ink = inkIn(image, image.rect());
        QVERIFY(!ink.isEmpty());
        QVERIFY(cell.adjusted(-2, -2, 2, 2).contains(ink));
        const QString size = u"%1×%2"_qs.arg(ink.width()).arg(ink.height());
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
            QTest::addRow("、 %s", qPrintable(family)) << family << u"、"_qs << true;
            QTest::addRow("。 %s", qPrintable(family)) << family << u"。"_qs << true;
            QTest::addRow("っ %s", qPrintable(family)) << family << u"っ"_qs << false;
            QTest::addRow("ャ %s", qPrintable(family)) << family << u"ャ"_qs << false;
        }
    }
    void punctuationAndSmallKana()
    {
        QFETCH(QString, family);
        QFETCH(QString, ch);
        QFETCH(bool, quadrant);
        QImage image = blankImage(100, 180);
        const QFont font = fontOf(family);
        const VerticalTextLayout layout(u"あ"_qs + ch + u"あ"_qs, font, 0, &image);
        QCOMPARE(layout.runs().size(), 3);
        const QPointF topRight(74, 20);
        image = rendered(layout, topRight, image.size());
        const QRectF cell = layout.runs().at(1).cell.translated(topRight);
        const QRect ink = inkIn(image, cell.toAlignedRect());
        QVERIFY(!ink.isEmpty());
        const QPointF inkCentre = QRectF(ink).center();
        const QString where = u"ink %1,%2 %3×%4 in cell %5,%6"_qs.arg(ink.x())
                                  .arg(ink.y())
                                  .arg(ink.width())
                                  .arg(ink.height())
                                  .arg(cell.x())
                                  .arg(cell.y());
        if (quadrant) {
            QVERIFY2(ink.left() >= cell.center().x() - 1 && ink.bottom() <= cell.center().y() + 1, qPrintable(where));
        } else {
            // Set horizontally, a small kana sits low in its cell; vertically it rises above the middle.
            const QRectF flat = QFontMetricsF(font, &image).tightBoundingRect(ch);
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
        const QString text = u"東京都千代田区霞が関一丁目"_qs; // 13 cells
        const QFont font = fontOf(family);
        const VerticalTextLayout probe(text, font, 0, &image);
        const qreal em = probe.em();
        const VerticalTextLayout layout(text, font, 6 * em, &image);
        QCOMPARE(layout.columnCount(), 3);
        QCOMPARE(layout.length(), 6 * em);
        QCOMPARE(layout.width(), em + 2 * layout.columnPitch());
        QVERIFY(layout.columnPitch() >= em);
        for (int i = 0; i < layout.runs().size(); ++i) {
            const VerticalGlyphRun &run = layout.runs().at(i);
            QCOMPARE(run.column, i / 6);
            QCOMPARE(run.cell.top(), (i % 6) * em);
            QCOMPARE(run.cell.right(), -run.column * layout.columnPitch());
        }
        const QPointF topRight(220, 10);
        image = rendered(layout, topRight, image.size());
        const QRect first = inkIn(image, pixelsOf(QRectF(-em, 0, em, 6 * em), topRight));
        const QRect second = inkIn(image, pixelsOf(QRectF(-em - layout.columnPitch(), 0, em, 6 * em), topRight));
        const QRect third = inkIn(image, pixelsOf(QRectF(-em - 2 * layout.columnPitch(), 0, em, em), topRight));
        QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
        QVERIFY(second.right() < first.left());
        QVERIFY(third.right() < second.left());
        QVERIFY(second.height() > 4 * em);
        QVERIFY(inkIn(image, image.rect()).bottom() < topRight.y() + 6 * em + 2);
        QVERIFY(layout.boundingRect().translated(topRight).toAlignedRect().contains(inkIn(image, image.rect())));
    }

    // Where a column breaks: a line break in the text, and the line-start and line-end rules.
    void columnBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("maxEms");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("line break") << u"東京\n大阪"_qs << 0.0 << QStringList {u"東京"_qs, u"大阪"_qs};
        QTest::newRow("fits exactly") << u"あいうえ"_qs << 4.0 << QStringList {u"あいうえ"_qs};
        QTest::newRow("、 never starts a column")
            << u"あいうえ、お"_qs << 4.0 << QStringList {u"あいう"_qs, u"え、お"_qs};
        QTest::newRow("small kana never starts a column")
            << u"あいうきょう"_qs << 4.0 << QStringList {u"あいう"_qs, u"きょう"_qs};
        QTest::newRow("「 never ends a column")
            << u"あいう「え」"_qs << 4.0 << QStringList {u"あいう"_qs, u"「え」"_qs};
        QTest::newRow("column too short to give way") << u"あ、"_qs << 1.0 << QStringList {u"あ"_qs, u"、"_qs};
        QTest::newRow("turned run split at a grapheme") << u"あABCDEFGHIJKLMNOP"_qs << 3.0 << QStringList {};
    }
    void columnBreaks()
    {
        QFETCH(QString, text);
        QFETCH(qreal, maxEms);
        QFETCH(QStringList, columns);
        QImage image = blankImage(10, 10);
        const QFont font = fontOf(WithoutForms);
        const qreal em = VerticalTextLayout(u"あ"_qs, font, 0, &image).em();
        const VerticalTextLayout layout(text, font, maxEms * em, &image);
        QStringList got;
        for (const VerticalGlyphRun &run : layout.runs()) {
            if (got.size() <= run.column)
                got.resize(run.column + 1);
            got[run.column] += text.mid(run.sourceStart, run.sourceLength);
        }
        if (!columns.isEmpty()) {
            QCOMPARE(got, columns);
        } else {
            // A long turned run fills each column up to the limit and carries on in the next.
            QVERIFY(layout.columnCount() > 2);
            QCOMPARE(got.join(QString()), text);
            QVERIFY(layout.length() <= maxEms * em);
            QVERIFY(layout.length() > (maxEms - 1) * em);
        }
    }

    // The measure the report's wrapping rule uses agrees with the layout.
    void measuresTheColumn()
    {
        QImage image = blankImage(10, 10);
        const QFont font = fontOf(WithForms);
        const qreal em = VerticalTextLayout(u"東"_qs, font, 0, &image).em();
        const qreal latin = QFontMetricsF(font, &image).horizontalAdvance(u"ABC"_qs);
        QCOMPARE(VerticalTextLength(u"東京ABC「都」"_qs, font, &image), 5 * em + latin);
        QCOMPARE(VerticalTextLength(u"東京ABC「都」"_qs, font, &image),
            VerticalTextLayout(u"東京ABC「都」"_qs, font, 0, &image).length());
        QCOMPARE(VerticalTextLength(QString(), font), 0.0);
    }

    // On a 1200 dpi PDF the column is sized in the writer's units and lands where it was put.
    void pdfPlacement()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_qs);
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString pdfPath = dir.filePath(u"column.pdf"_qs);
        QFont font(WithForms);
        font.setPointSizeF(14);
        const qreal unitsPerMm = 1200 / 25.4;
        VerticalTextLayout layout;
        {
            QPdfWriter pdf(pdfPath);
            pdf.setResolution(1200);
            pdf.setPageSize(QPageSize(QSizeF(40, 80), QPageSize::Millimeter));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            layout.layout(u"東京都「ABC」ー"_qs, font, 0, &pdf);
            QVERIFY(qAbs(layout.em() - 14 * 1200 / 72.0) <= 1);
            QPainter painter(&pdf);
            layout.draw(painter, QPointF(30 * unitsPerMm, 10 * unitsPerMm));
        }
        QProcess ppm;
        ppm.start(pdftoppm, {u"-r"_qs, u"254"_qs, u"-png"_qs, u"-singlefile"_qs, pdfPath, dir.filePath(u"page"_qs)});
        QVERIFY(ppm.waitForFinished(60000));
        QCOMPARE(ppm.exitCode(), 0);
        const QImage page(dir.filePath(u"page.png"_qs));
        QVERIFY(!page.isNull());
        // 10 pixels per millimetre: the ink stays in the column from x = 30 − em to 30 mm, from 10 mm down.
        const qreal emMm = layout.em() / unitsPerMm;
        const QRect ink = inkIn(page, page.rect());
        QVERIFY(ink.left() >= (30 - emMm) * 10 - 2 && ink.right() <= 30 * 10 + 2);
        QVERIFY(ink.top() >= 10 * 10 - 2);
        QVERIFY(ink.bottom() <= (10 + layout.length() / unitsPerMm) * 10 + 2);
        QVERIFY(ink.height() > 0.8 * layout.length() / unitsPerMm * 10);
    }
};

// Drawing text needs the GUI application's font database, so this test runs QTEST_MAIN.
QTEST_MAIN(TestVerticalText)
#include "tst_vertical_text.moc"
