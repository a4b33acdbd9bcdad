// The ink of a page as the check against a printer's unprintable margins sees it.
#include "print/printable_area_check.h"

#include "barcode/customer_barcode_symbol.h"
#include "common/font_substitution.h"
#include "common/screen_scale.h"
#include "common/text_functions.h"
#include "print/printer_setup.h"
#include "report_test_fonts.h"
#include "style/style_fonts.h"

#include <QGuiApplication>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

EnvelopeStyleRecord labelSheet(int columns, int rows)
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("A4 %1面").arg(columns * rows);
    style.EnveloWidth = 210;
    style.EnveloHeight = 297;
    style.ColCount = columns;
    style.RowCount = rows;
    style.Add1Top = 10;
    style.Add1Left = 8;
    style.Name1Top = 24;
    style.Name1Left = 10;
    style.PostBarCodeTop = 40;
    style.PostBarCodeLeft = 10;
    return style;
}

ReportSetup setupFor(const EnvelopeStyleRecord &style)
{
    ReportSetup setup;
    setup.style = style;
    setup.fonts = ReportTestFonts(style);
    setup.options.CheckBoxPrintBarCode = true;
    setup.reportPixelsPerMm = ReportPixelsPerMm(96);
    return setup;
}

AddressRecord address(int n)
{
    AddressRecord row;
    row.LineNo = n;
    row.PostCode = QStringLiteral("100-0013");
    row.Add1 = QStringLiteral("東京都千代田区霞が関1-3-2");
    row.Add1Kanji = DigitsToKanji(row.Add1);
    row.Name1 = QStringLiteral("宛名%1").arg(n);
    row.PostBarCode3 = QStringLiteral("10000131-3-2");
    return row;
}

// An envelope 120 mm wide whose items all start 20 mm from its left edge.
EnvelopeStyleRecord envelope()
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("長形3号");
    style.EnveloWidth = 120;
    style.EnveloHeight = 235;
    style.PostTop = 12;
    style.PostLeft = 20;
    style.Add1Top = 30;
    style.Add1Left = 20;
    style.Name1Top = 60;
    style.Name1Left = 20;
    style.PostBarCodeTop = 45;
    style.PostBarCodeLeft = 20;
    return style;
}

} // namespace

class TestPrintableAreaCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    // A sheet of one column holds all its rows on a page: the check sees every one of them.
    void oneColumnSheetsShowEveryLabel()
    {
        QList<AddressRecord> rows;
        for (int n = 1; n <= 5; ++n)
            rows << address(n);
        EnvelopeStyleRecord style = labelSheet(1, 4); // labels 74.25 mm high
        style.PostBarCodeTop = 70;
        ReportRenderer report;
        QVERIFY(report.setUp(setupFor(style), rows));
        QSet<int> first;
        for (const PageInk &ink : InkOfPage(report, 0))
            first << ink.row;
        QCOMPARE(first, (QSet<int> {0, 1, 2, 3}));
        QSet<int> second;
        for (const PageInk &ink : InkOfPage(report, 1))
            second << ink.row;
        QCOMPARE(second, QSet<int> {0});

        // The last label's barcode ends 0.65 mm above the paper's bottom: a 5 mm margin cuts it.
        const PrintableAreaCheck check = CheckPrintableArea(report, QMarginsF(5, 5, 5, 5));
        QVERIFY(std::any_of(check.cuts.cbegin(), check.cuts.cend(), [](const MarginCut &cut) {
            return cut.edge == Qt::BottomEdge && cut.row == 3 && cut.item == QStringLiteral("バーコード");
        }));
    }

    // The barcode's ink is as large as the style prints it.
    void barcodeInkFollowsItsSize_data()
    {
        QTest::addColumn<double>("points");
        QTest::newRow("8 pt") << 8.0;
        QTest::newRow("10 pt") << 10.0;
        QTest::newRow("11.5 pt") << 11.5;
    }

    void barcodeInkFollowsItsSize()
    {
        QFETCH(double, points);
        EnvelopeStyleRecord style = labelSheet(2, 6);
        style.PostBarCodeSize = points;
        ReportRenderer report;
        QVERIFY(report.setUp(setupFor(style), {address(1)}));
        const BarcodeGeometry geometry = BarcodeGeometryForPointSize(points);
        const double width = geometry.width(CustomerBarcodeBars(QStringLiteral("10000131-3-2")).size());
        int found = 0;
        for (const PageInk &ink : InkOfPage(report, 0)) {
            if (ink.item != QStringLiteral("バーコード"))
                continue;
            ++found;
            QVERIFY2(std::abs(ink.boxMm.width() - width) < 1e-6, qPrintable(QString::number(ink.boxMm.width())));
            QVERIFY(std::abs(ink.boxMm.height() - geometry.height()) < 1e-6);
        }
        QCOMPARE(found, 1);
    }

    // The second address's line runs into the right margin (5 mm) of its own page: the warning
    // finds it on that page, and its correction moves every item of every page inside, or says
    // plainly that the ink is wider than the printable area.
    void correctionOverTextLines_data()
    {
        QTest::addColumn<double>("lineWidthMm");
        QTest::addColumn<bool>("canFit");
        QTest::newRow("ends 2 mm past the printable area") << 97.0 << true;
        QTest::newRow("wider than the printable area") << 114.0 << false;
    }

    void correctionOverTextLines()
    {
        QFETCH(double, lineWidthMm);
        QFETCH(bool, canFit);
        ReportSetup setup = setupFor(envelope());
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {}));
        ReportText one;
        one.enabled = true;
        one.text = QStringLiteral("東");
        const double unitMm = report.printedExtentMm(one, FontItem::Add1).sizeMm.width();
        AddressRecord long2 = address(2);
        long2.Add1 = QString(int(std::lround(lineWidthMm / unitMm)), u'東');
        long2.Add1Kanji = long2.Add1;
        const QList<AddressRecord> rows {address(1), long2};
        QVERIFY(report.setUp(setup, rows));
        QCOMPARE(report.pageCount(), 2);

        const QMarginsF margins(5, 5, 5, 5);
        const PrintableAreaCheck check = CheckPrintableArea(report, margins);
        QVERIFY(std::any_of(check.cuts.cbegin(), check.cuts.cend(),
            [](const MarginCut &cut) { return cut.item == QStringLiteral("住所1") && cut.edge == Qt::RightEdge; }));
        QCOMPARE(check.fixFitsAll, canFit);
        const QString message = UnprintableMarginMessage(QStringLiteral("事務所"), margins, check, false);
        QCOMPARE(message.contains(QStringLiteral("すべてを収められません")), !canFit);

        // Printed with the correction: nothing is cut when it can fit; else the cut is shared
        // between both sides.
        setup.correction = CombinedCorrection(setup.correction, check.fix);
        QVERIFY(report.setUp(setup, rows));
        const PrintableAreaCheck corrected = CheckPrintableArea(report, margins);
        if (canFit) {
            QVERIFY2(corrected.fits(), qPrintable(UnprintableMarginMessage({}, margins, corrected, false)));
        } else {
            QSet<Qt::Edge> edges;
            for (const MarginCut &cut : corrected.cuts)
                edges << cut.edge;
            QCOMPARE(edges, (QSet<Qt::Edge> {Qt::LeftEdge, Qt::RightEdge}));
        }
    }
};

QTEST_MAIN(TestPrintableAreaCheck)
#include "tst_printable_area_check.moc"
