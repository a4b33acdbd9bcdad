// The catalog of A4 label sheets: every sheet fits its paper, and a style made from one has the
// sheet's labels and a barcode that Japan Post's placement rules accept.
#include "style/label_sheet_catalog.h"

#include "common/font_substitution.h"
#include "print/print_check.h"
#include "style/style_geometry.h"
#include "style/style_record.h"

#include "printed_layout.h"
#include "report_test_fonts.h"

#include <QTest>

#include <cmath>

class TestLabelSheetCatalog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InstallFontSubstitutions();
        SetScreenScale(PrintImageScale(96));
    }

    void everySheetFitsA4_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < LabelSheetCatalog().size(); ++i)
            QTest::newRow(qPrintable(LabelSheetCatalog().at(i).name())) << i;
    }

    void everySheetFitsA4()
    {
        QFETCH(int, index);
        const LabelSheet &sheet = LabelSheetCatalog().at(index);
        QCOMPARE(sheet.paperWidth, 210.0);
        QCOMPARE(sheet.paperHeight, 297.0);
        QVERIFY(sheet.topMargin >= 0 && sheet.leftMargin >= 0 && sheet.columnGap >= 0);
        QVERIFY2(sheet.rightMargin() >= 0, qPrintable(QString::number(sheet.rightMargin())));
        QVERIFY2(sheet.bottomMargin() >= 0, qPrintable(QString::number(sheet.bottomMargin())));

        // The style made from it lays out the sheet's labels, the last one ending at the margins.
        EnvelopeStyleRecord style;
        style.EnvelopeName = sheet.name();
        ApplyLabelSheet(style, sheet);
        QVERIFY(IsLabel(style));
        QCOMPARE(NumOfCut(style), sheet.labels());
        QVERIFY(std::abs(LabelWidth(style) - sheet.labelWidth) < 0.006);
        QVERIFY(std::abs(LabelHeight(style) - sheet.labelHeight) < 0.006);
        const QRectF last = LabelRectMm(style, sheet.columns - 1, sheet.rows - 1);
        QVERIFY(std::abs(last.right() - (210 - sheet.rightMargin())) < 0.01);
        QVERIFY(std::abs(last.bottom() - (297 - sheet.bottomMargin())) < 0.01);
        QVERIFY(last.right() <= 210 + 1e-9 && last.bottom() <= 297 + 1e-9);
    }

    // A new style of each sheet, arranged as "デフォルトセット" arranges it with the barcode
    // option on, prints a long row with no barcode finding of the check and nothing within the
    // barcode's clear zone; a sheet too small for the smallest barcode says so and prints
    // without one.
    void newStyleBarcodePassesTheCheck_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("takesBarcode");
        for (int i = 0; i < LabelSheetCatalog().size(); ++i) {
            const LabelSheet &sheet = LabelSheetCatalog().at(i);
            // Japan Post's smallest symbol (8 pt) is 63.84 mm long, 68.3 mm with its clear zone.
            QTest::newRow(qPrintable(sheet.name())) << i << (sheet.labelWidth >= 68.3 + 1);
        }
    }
    void newStyleBarcodePassesTheCheck()
    {
        QFETCH(int, index);
        QFETCH(bool, takesBarcode);
        const LabelSheet &sheet = LabelSheetCatalog().at(index);
        EnvelopeStyleRecord style;
        style.EnvelopeName = sheet.name();
        ApplyLabelSheet(style, sheet);
        const std::optional<double> pointSize = sheet.barcodePointSize();
        QCOMPARE(pointSize.has_value(), takesBarcode);

        ReportSetup setup;
        setup.style = style;
        setup.fonts = ReportTestFonts(style);
        setup.options.CheckBoxPrintBarCode = true;
        setup.options.CustCodePrintCheckBox = true;
        const AddressRecord row = LongAddressRow();
        ItemSizesMm sizes;
        {
            ReportRenderer report;
            QVERIFY(report.setUp(setup, {row}));
            sizes = PrintedItemSizes(report, row);
        }
        setup.style = WithColumns(style, LabelArrangeValues(style, sizes, true));
        if (pointSize) {
            QCOMPARE(setup.style.PostBarCodeSize, *pointSize);
            QVERIFY(*pointSize >= 8 && *pointSize <= 10);
        } else {
            QVERIFY(LabelTooSmallForBarcodeMessage(sheet).contains(sheet.name()));
            setup.options.CheckBoxPrintBarCode = false;
        }

        const PrintCheckResult checked = RunPrintErrorCheck(setup, {row}, {});
        QStringList barcodeFindings;
        for (const PrintFinding &finding : checked.findings) {
            if (finding.field == QStringLiteral("バーコード"))
                barcodeFindings << finding.Notes;
        }
        QVERIFY2(barcodeFindings.isEmpty(), qPrintable(barcodeFindings.join(u'\n')));
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {row}));
        const QList<PrintedItemRect> printed = PrintedItemRects(report, row);
        QCOMPARE(printed.last().name == QStringLiteral("バーコード"), takesBarcode);
        // The narrowest labels set the customer code beside the zip line: not the barcode's concern.
        QCOMPARE(FirstOverlap(printed, QStringLiteral("バーコード")), QString());
    }

    // The common sheets: 10 to 44 labels, and both 12-label sheets of 42.3 mm.
    void theCommonSheetsAreOffered()
    {
        QList<int> counts;
        QStringList twelves;
        for (const LabelSheet &sheet : LabelSheetCatalog()) {
            counts << sheet.labels();
            if (sheet.labels() == 12)
                twelves << sheet.name();
        }
        QCOMPARE(counts, (QList<int> {10, 12, 12, 18, 21, 24, 27, 40, 44}));
        QCOMPARE(twelves, (QStringList {QStringLiteral("A4 12面 86.4×42.3"), QStringLiteral("A4 12面 83.8×42.3")}));
    }

    // What the chooser shows: margins to the hundredth as the sheets are given, the space between
    // columns when there is one.
    void descriptions_data()
    {
        QTest::addColumn<int>("labels");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("margins and a column space")
            << 12 << 83.8
            << QStringLiteral("A4 12面 83.8×42.3 mm（2列×6段、余白 上21.6・下21.6・"
                              "左19.3・右19.3 mm、列間 3.8 mm）");
        QTest::newRow("no margins") << 40 << 52.5 << QStringLiteral("A4 40面 52.5×29.7 mm（4列×10段、余白なし）");
    }

    void descriptions()
    {
        QFETCH(int, labels);
        QFETCH(double, width);
        QFETCH(QString, text);
        for (const LabelSheet &sheet : LabelSheetCatalog()) {
            if (sheet.labels() == labels && sheet.labelWidth == width) {
                QCOMPARE(sheet.description(), text);
                return;
            }
        }
        QFAIL("no such sheet");
    }
};

QTEST_MAIN(TestLabelSheetCatalog)
#include "tst_label_sheet_catalog.moc"
