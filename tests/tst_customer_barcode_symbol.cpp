/*
 * Checks the symbol layer. This covers the character sequence a data word becomes (start, 20 data
 * characters, check, stop), the bars of each character against Japan Post's table written out
 * here, the check value, and bar dimensions for a point size. Drawn output is verified by reading
 * pictures back: a PDF rasterised by pdftoppm, QImages drawn at 1200 dpi in several orientations,
 * and the pixel images from CustomerBarcodeImage. measureBars turns runs of dark columns into bars
 * with a vertical extent. verifyMeasuredBars then classifies each bar by whether it reaches the
 * symbol's top and bottom, and compares the result with BarKindsText.
 */
#include "barcode/customer_barcode_symbol.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Japan Post's bar table (zipmanual p11, as the rules reference gives it): L long, U upper
// semi-long, D lower semi-long, T timing.
const QHash<QString, QString> JapanPostBars = {
    {QStringLiteral("1"), QStringLiteral("LLT")},
    {QStringLiteral("2"), QStringLiteral("LDU")},
    {QStringLiteral("3"), QStringLiteral("DLU")},
    {QStringLiteral("4"), QStringLiteral("LUD")},
    {QStringLiteral("5"), QStringLiteral("LTL")},
    {QStringLiteral("6"), QStringLiteral("DUL")},
    {QStringLiteral("7"), QStringLiteral("ULD")},
    {QStringLiteral("8"), QStringLiteral("UDL")},
    {QStringLiteral("9"), QStringLiteral("TLL")},
    {QStringLiteral("0"), QStringLiteral("LTT")},
    {QStringLiteral("-"), QStringLiteral("TLT")},
    {QStringLiteral("CC1"), QStringLiteral("DUT")},
    {QStringLiteral("CC2"), QStringLiteral("DTU")},
    {QStringLiteral("CC3"), QStringLiteral("UDT")},
    {QStringLiteral("CC4"), QStringLiteral("TDU")},
    {QStringLiteral("CC5"), QStringLiteral("UTD")},
    {QStringLiteral("CC6"), QStringLiteral("TUD")},
    {QStringLiteral("CC7"), QStringLiteral("TTL")},
    {QStringLiteral("CC8"), QStringLiteral("LLL")},
    {QStringLiteral("STC"), QStringLiteral("LD")},
    {QStringLiteral("SPC"), QStringLiteral("DL")},
};

// The rules' letters written as the program writes bars (F long, A ascender).
QString programLetters(QString bars)
{
    // L is replaced before U, and D and T already match, so "LDU" becomes "FDA".
    return bars.replace(u'L', u'F').replace(u'U', u'A');
}

// Names of the symbol characters joined by blanks, in the same spelling as the keys of
// JapanPostBars.
QString symbolNames(const QString &code)
{
    QStringList names;
    for (const int value : BarcodeSymbolCharacters(code))
        names.append(BarcodeCharacterName(value));
    return names.join(u' ');
}

// One bar in millimetres; bottom is the edge below the last dark row, so bottom - top is the bar
// height.
struct MeasuredBar
{
    double left; // mm
    double width; // mm
    double top; // mm
    double bottom; // mm
};

// Reads the bars of a picture back: dark columns form bars, each with its vertical extent.
QList<MeasuredBar> measureBars(const QImage &picture, double pixelsPerMm)
{
    // Grayscale8 gives one byte per pixel, so a pixel counts as dark below 128 whatever the source
    // format.
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    auto dark = [&](int x, int y) { return image.constScanLine(y)[x] < 128; };
    QList<MeasuredBar> bars;
    int x = 0;
    // Scans the columns left to right; a run of columns with any dark pixel is one bar. This
    // relies on blank columns between bars, and a gap narrower than one pixel would merge two
    // bars.
    while (x < image.width()) {
        auto columnDark = [&](int cx) {
            for (int y = 0; y < image.height(); ++y)
                if (dark(cx, y))
                    return true;
            return false;
        };
        if (!columnDark(x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < image.width() && columnDark(x))
            ++x;
        // The vertical extent is read on the middle column of the run. That column is known to be
        // dark, so both searches below stop inside the image.
        const int middle = (start + x) / 2;
        int top = 0;
        while (!dark(middle, top))
            ++top;
        int bottom = image.height() - 1;
        while (!dark(middle, bottom))
            --bottom;
        // Pixels become millimetres; for example, 28 columns at 1200/25.4 ≈ 47.24 pixels per mm
        // measure about 0.59 mm.
        bars.append({start / pixelsPerMm, (x - start) / pixelsPerMm, top / pixelsPerMm, (bottom + 1) / pixelsPerMm});
    }
    return bars;
}

// Checks widths, pitch and heights against the geometry, and reads the bar kinds back.
void verifyMeasuredBars(
    const QList<MeasuredBar> &bars, const QString &expectedKinds, const BarcodeGeometry &g, double tolerance)
{
    // The bar count must match first, because the kinds are read by position.
    QCOMPARE(bars.size(), expectedKinds.size());
    // The symbol's top and bottom are the extremes over all bars, and their distance must equal
    // the long-bar height.
    double symbolTop = 1e9;
    double symbolBottom = -1e9;
    for (const MeasuredBar &b : bars) {
        symbolTop = qMin(symbolTop, b.top);
        symbolBottom = qMax(symbolBottom, b.bottom);
    }
    QVERIFY2(qAbs(symbolBottom - symbolTop - g.longBar) <= tolerance,
        qPrintable(QStringLiteral("long bar %1 mm").arg(symbolBottom - symbolTop)));
    QString kinds;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const MeasuredBar &b = bars.at(i);
        QVERIFY2(qAbs(b.width - g.barWidth) <= tolerance,
            qPrintable(QStringLiteral("bar %1 width %2 mm").arg(i).arg(b.width)));
        if (i > 0) {
            const double pitch = b.left - bars.at(i - 1).left;
            QVERIFY2(qAbs(pitch - g.pitch) <= tolerance,
                qPrintable(QStringLiteral("pitch %1 mm at bar %2").arg(pitch).arg(i)));
        }
        const double height = b.bottom - b.top;
        // A bar reaching both edges is long (F), one edge only is semi-long (A or D), neither is
        // timing (T). At 10 pt these heights are 3.6, 2.4 and 1.2 mm.
        const bool up = qAbs(b.top - symbolTop) <= tolerance;
        const bool down = qAbs(b.bottom - symbolBottom) <= tolerance;
        const double expectedHeight = up && down ? g.longBar : up || down ? g.semiLongBar : g.timingBar;
        QVERIFY2(qAbs(height - expectedHeight) <= tolerance,
            qPrintable(QStringLiteral("bar %1 height %2 mm").arg(i).arg(height)));
        kinds += up && down ? u'F' : up ? u'A' : down ? u'D' : u'T';
    }
    QCOMPARE(kinds, expectedKinds);
}

// The bar kinds of a pixel picture drawn upright with the given scale and top-left offsets.
QString readPixelBars(const QImage &image, int left, int top, int scale, int count)
{
    QString kinds;
    for (int i = 0; i < count; ++i) {
        // Each element is scale pixels wide, and a bar plus its gap takes 2 × scale.
        const int x = left + 2 * i * scale;
        auto dark = [&](int y) { return qGray(image.pixel(x, y)) < 128; };
        const bool upper = dark(top);
        // The top and bottom rows of the 6 × scale band; at scale 2 these are top and top + 11,
        // with the middle row at top + 6.
        const bool lower = dark(top + 6 * scale - 1);
        // A bar crosses the middle, is Scale wide and has a gap before it; anything else reads "?".
        const int middle = top + 3 * scale;
        const bool shaped = dark(middle) && qGray(image.pixel(x + scale - 1, middle)) < 128
            && qGray(image.pixel(x - 1, middle)) >= 128 && qGray(image.pixel(x + scale, middle)) >= 128;
        kinds += !shaped ? u'?' : upper && lower ? u'F' : upper ? u'A' : lower ? u'D' : u'T';
    }
    return kinds;
}

} // namespace

class TestCustomerBarcodeSymbol : public QObject
{
    Q_OBJECT

private slots:
    void exampleSymbol()
    {
        const QString code = QStringLiteral("98300452-11-6");
        // Sum of the 20 values: 59 for the data, 7 × 14 for the fillers = 157; 157 + 14 = 171 = 9 × 19.
        QCOMPARE(
            symbolNames(code), QStringLiteral("STC 9 8 3 0 0 4 5 2 - 1 1 - 6 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 SPC"));
        QString expectedBars;
        // Builds the expected bars by looking up each character name in the written-out table.
        for (const QString &name : symbolNames(code).split(u' '))
            expectedBars += programLetters(JapanPostBars.value(name));
        // 67 = 2 start bars + 21 × 3 + 2 stop bars.
        QCOMPARE(expectedBars.size(), 67);
        QCOMPARE(BarKindsText(CustomerBarcodeBars(code)), expectedBars);
    }

    void everyCharacterHasJapanPostsBars()
    {
        // Every value from 0 up to Stop must have an entry in the table, and its one-character
        // bars must match.
        for (int value = 0; value <= BarcodeChar::Stop; ++value) {
            const QString name = BarcodeCharacterName(value);
            QVERIFY(JapanPostBars.contains(name));
            QCOMPARE(BarKindsText(BarcodeBars({value})), programLetters(JapanPostBars.value(name)));
        }
    }

    // zint's bitmaps of the two examples of Japan Post's manual, bar by bar.
    void zintVectors()
    {
        // Each data line is "data<TAB>bars" in the table's letters; comment lines and the "data"
        // header are skipped.
        QFile file(QStringLiteral(LUMETTA_TEST_DATA "/jp-barcode-bars.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        int checked = 0;
        for (const QByteArray &raw : file.readAll().split('\n')) {
            const QStringList cols = QString::fromUtf8(raw).trimmed().split(u'\t');
            if (cols.size() != 2 || cols[0].startsWith(u'#') || cols[0] == u"data")
                continue;
            QCOMPARE(BarKindsText(CustomerBarcodeBars(cols[0])), programLetters(cols[1]));
            ++checked;
        }
        // Exactly two vectors must be read, so a file that yields no data lines fails here instead
        // of passing with nothing checked.
        QCOMPARE(checked, 2);
    }

    void dataCharacters_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // In these rows a letter takes a control code plus a digit: A is CC1 0, U is CC3 0, Z is
        // CC3 5. When only one position is left, A keeps just CC1, and the check character
        // follows.
        QTest::newRow("letter with one position left keeps its control code") << QStringLiteral(
            "1234567890123456789A") << QStringLiteral("STC 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 CC1 CC3 SPC");
        QTest::newRow("letter at 19") << QStringLiteral("123456789012345678A")
                                      << QStringLiteral("STC 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 CC1 0 3 SPC");
        QTest::newRow("U and Z") << QStringLiteral(
            "1234567UZ") << QStringLiteral("STC 1 2 3 4 5 6 7 CC3 0 CC3 5 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 5 SPC");
        // Small letters and other signs take no position: the symbol still has 20 data characters.
        QTest::newRow("dropped characters") << QStringLiteral(
            "1234567a#1-2b3456789") << QStringLiteral("STC 1 2 3 4 5 6 7 1 - 2 3 4 5 6 7 8 9 CC4 CC4 CC4 8 SPC");
        // A blank becomes a CC4 filler and uses up a position.
        QTest::newRow("blank is a filler")
            << QStringLiteral("1234567 1")
            << QStringLiteral("STC 1 2 3 4 5 6 7 CC4 1 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC2 SPC");
        // Twenty CC4 fillers of value 14 sum to 280; a check of 5 makes 285 = 15 × 19.
        QTest::newRow("empty")
            << QString()
            << QStringLiteral(
                   "STC CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 CC4 5 SPC");
    }
    void dataCharacters()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(symbolNames(code), expected);
    }

    void checkCharacter_data()
    {
        QTest::addColumn<QList<int>>("data");
        QTest::addColumn<int>("expected");
        // 霞が関 (zipmanual p17/p21): 1000013 1-3-2-503 and four CC4, sum 105 → 9.
        QTest::newRow("p21") << QList<int> {1, 0, 0, 0, 0, 1, 3, 1, 10, 3, 10, 2, 10, 5, 0, 3, 14, 14, 14, 14} << 9;
        QTest::newRow("multiple of 19") << QList<int> {18, 1} << 0;
        QTest::newRow("hyphen") << QList<int> {9} << 10;
        QTest::newRow("CC8") << QList<int> {1} << 18;
    }
    void checkCharacter()
    {
        QFETCH(QList<int>, data);
        QFETCH(int, expected);
        // The check value brings the sum to a multiple of 19: {18, 1} needs 0, {9} needs 10 (the
        // hyphen's value), {1} needs 18 (the CC8 value).
        QCOMPARE(BarcodeCheckValue(data), expected);
    }

    void geometry_data()
    {
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<double>("bar");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("longBar");
        // In every row the bar width is 0.06 × point size, the pitch is twice the bar and the long
        // bar is six bars: 10 pt gives 0.6, 1.2 and 3.6 mm. Sizes outside 8 to 11.5 pt are clamped
        // to that range.
        QTest::newRow("10 pt") << 10.0 << 0.6 << 1.2 << 3.6;
        QTest::newRow("8 pt") << 8.0 << 0.48 << 0.96 << 2.88;
        QTest::newRow("11.5 pt") << 11.5 << 0.69 << 1.38 << 4.14;
        QTest::newRow("7 pt is 8") << 7.0 << 0.48 << 0.96 << 2.88;
        QTest::newRow("12 pt is 11.5") << 12.0 << 0.69 << 1.38 << 4.14;
    }
    void geometry()
    {
        QFETCH(double, pointSize);
        QFETCH(double, bar);
        QFETCH(double, pitch);
        QFETCH(double, longBar);
        const BarcodeGeometry g = BarcodeGeometryForPointSize(pointSize);
        QVERIFY(qFuzzyCompare(g.barWidth, bar));
        QVERIFY(qFuzzyCompare(g.pitch, pitch));
        QVERIFY(qFuzzyCompare(g.longBar, longBar));
        QVERIFY(qFuzzyCompare(g.semiLongBar, longBar * 4 / 6));
        QVERIFY(qFuzzyCompare(g.timingBar, longBar * 2 / 6));
        // At 10 pt: 133 × 0.6 = 79.8 mm, the box width expected from the PDF drawing.
        QVERIFY(qFuzzyCompare(g.width(67), 133 * bar)); // 67 bars and 66 gaps
    }

    // A PDF with the vector symbol, rasterised at 1200 dpi and measured.
    void pdfMeasuresJapanPostDimensions()
    {
        // The test is skipped, not failed, where the rasteriser is missing.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("barcode.pdf"));
        // The data word holds letters (J, B), so control-code bars are measured too.
        const QString code = QStringLiteral("91000673-80-25J1-2B");
        const BarcodeGeometry g = BarcodeGeometryForPointSize(10);
        {
            QPdfWriter writer(pdf);
            writer.setResolution(1200);
            // A 100 × 20 mm page with no margins, so painter coordinates start at the page corner.
            writer.setPageSize(QPageSize(QSizeF(100, 20), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            // Scales the painter so that one unit is one millimetre: 1200 / 25.4 ≈ 47.24 device
            // units per mm.
            painter.scale(writer.resolution() / 25.4, writer.resolution() / 25.4);
            const QRectF box = DrawCustomerBarcode(painter, QPointF(10, 8), CustomerBarcodeBars(code), g);
            QVERIFY(qFuzzyCompare(box.width(), 79.8));
        }
        QProcess raster;
        // -gray with -singlefile writes "page.pgm" without a page-number suffix, which is the name
        // read below.
        raster.start(pdftoppm,
            {QStringLiteral("-r"), QStringLiteral("1200"), QStringLiteral("-gray"), QStringLiteral("-singlefile"), pdf,
                dir.filePath(QStringLiteral("page"))});
        QVERIFY(raster.waitForFinished(60000));
        QCOMPARE(raster.exitCode(), 0);
        QImage page(dir.filePath(QStringLiteral("page.pgm")));
        QVERIFY(!page.isNull());
        const QList<MeasuredBar> bars = measureBars(page, 1200 / 25.4);
        QVERIFY(!bars.isEmpty());
        // The tolerance of 0.05 mm is about 2.4 pixels at 1200 dpi.
        QVERIFY(qAbs(bars.first().left - 10.0) <= 0.05);
        verifyMeasuredBars(bars, BarKindsText(CustomerBarcodeBars(code)), g, 0.05);
    }

    // The same drawing on an image, upright and turned for vertical writing, at 8 pt too.
    void imageMeasuresDimensions_data()
    {
        QTest::addColumn<double>("pointSize");
        QTest::addColumn<int>("angle");
        QTest::newRow("10 pt") << 10.0 << 0;
        QTest::newRow("10 pt turned") << 10.0 << 90;
        QTest::newRow("8 pt") << 8.0 << 0;
        QTest::newRow("11.5 pt upside down") << 11.5 << 180;
    }
    void imageMeasuresDimensions()
    {
        QFETCH(double, pointSize);
        QFETCH(int, angle);
        const double pxPerMm = 1200 / 25.4;
        const bool turned = angle == 90 || angle == 270;
        // 95 × 8 mm, with the sides swapped for 90 and 270 degrees. The widest case, 11.5 pt, is
        // 133 × 0.69 = 91.77 mm, which fits with the 2 mm offset.
        QImage image(QSize(int(95 * pxPerMm), int(8 * pxPerMm)), QImage::Format_RGB32);
        if (turned)
            image = QImage(QSize(int(8 * pxPerMm), int(95 * pxPerMm)), QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString code = QStringLiteral("064080429-1524-23-2-");
        const BarcodeGeometry g = BarcodeGeometryForPointSize(pointSize);
        {
            QPainter painter(&image);
            painter.scale(pxPerMm, pxPerMm);
            DrawCustomerBarcode(painter, QPointF(2, 2), CustomerBarcodeBars(code), g, angle);
        }
        // Turn the picture back upright to read it.
        const QImage upright = angle == 0 ? image : image.transformed(QTransform().rotate(-angle));
        verifyMeasuredBars(measureBars(upright, pxPerMm), BarKindsText(CustomerBarcodeBars(code)), g, 0.05);
    }

    void pixelPicture_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("angle");
        QTest::newRow("designer, Scale 2") << 2 << 0;
        QTest::newRow("Scale 3") << 3 << 0;
        QTest::newRow("vertical style") << 2 << 90;
        QTest::newRow("270") << 2 << 270;
    }
    void pixelPicture()
    {
        QFETCH(int, scale);
        QFETCH(int, angle);
        BarImageOptions options; // designer margins: 3, 3, 2, 2
        options.Scale = scale;
        options.Match = true;
        options.Angle = angle;
        const QList<BarKind> bars = CustomerBarcodeBars(QStringLiteral("98300452-11-6"));
        const QImage image = CustomerBarcodeImage(bars, options);
        // 67 bars take two elements each, 134 × scale pixels, plus margins of 2 left and right and
        // 3 top and bottom. At scale 2 this gives 272 × 18 pixels.
        const QSize upright(2 + 134 * scale + 2, 3 + 6 * scale + 3);
        QCOMPARE(image.size(), angle == 0 ? upright : upright.transposed());
        const QImage back = angle == 0 ? image : image.transformed(QTransform().rotate(-angle));
        // The first bar stands one element to the right of the left margin.
        QCOMPARE(readPixelBars(back, 2 + scale, 3, scale, 67), BarKindsText(bars));
        // Margins stay blank.
        for (int y = 0; y < back.height(); ++y) {
            // The outermost columns must stay white, so no bar is drawn into the margins.
            QCOMPARE(qGray(back.pixel(0, y)), 255);
            QCOMPARE(qGray(back.pixel(back.width() - 1, y)), 255);
        }
    }

    // Without Match, ControlSize sets the image size and the bars are drawn at scale 2. The first
    // bar still stands one element (2 pixels) in from the zero left margin.
    void pixelPictureWithoutMatch()
    {
        BarImageOptions options; // the report's margins
        options.BarSpaceUp = 0;
        options.BarSpaceDown = 0;
        options.BarSpaceLeft = 0;
        options.BarSpaceRight = 5;
        options.ControlSize = QSize(400, 30);
        options.BackColor = QColor(200, 230, 255);
        const QList<BarKind> bars = CustomerBarcodeBars(QStringLiteral("1234567"));
        const QImage image = CustomerBarcodeImage(bars, options);
        QCOMPARE(image.size(), QSize(400, 30));
        QCOMPARE(readPixelBars(image, 2, 0, 2, 67), BarKindsText(bars));
        // Pixels outside the symbol keep BackColor.
        QCOMPARE(image.pixelColor(399, 29), options.BackColor);
        options.Match = true;
        // With Match the size follows the symbol instead: 134 × 2 plus the right margin of 5 wide,
        // and 6 × 2 high with no top or bottom margin.
        QCOMPARE(CustomerBarcodeImage(bars, options).size(), QSize(134 * 2 + 5, 12));
    }
};

QTEST_GUILESS_MAIN(TestCustomerBarcodeSymbol)
#include "tst_customer_barcode_symbol.moc"
