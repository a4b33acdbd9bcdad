/*
 * Tests ReportRenderer, which turns a ReportSetup (style, item fonts, print options, sender block,
 * position correction) and address rows into labels, page placements, cut marks and painted pages.
 * Text rules are read from the ReportLabel that labelFor returns. Positions and sizes are checked
 * on paper: the report is rendered through RenderToPdf, then words are read back with poppler
 * (PdfPages), or a page is rasterised and its dark pixels measured with inkIn and DarkRuns. setUp
 * comes before every query or paint, and a renderer may be set up again. initTestCase fixes the 96
 * dpi screen scale the pixel measures use.
 */
#include "print/report_renderer.h"

#include "common/font_substitution.h"
#include "common/processing.h"
#include "common/screen_scale.h"
#include "common/text_functions.h"
#include "common/zip_code.h"
#include "print/report_pdf_progress.h"
#include "print/vertical_text.h"
#include "style/paper_rules.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"

#include "pdf_raster.h"
#include "pdf_words.h"
#include "report_test_fonts.h"
#include "zip_written_forms.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>
// Lets ReportPlacement travel as a QTest data column, which labelOrder_data uses.
Q_DECLARE_METATYPE(ReportPlacement)

namespace {

// The tests' screen resolution. setupFor derives reportPixelsPerMm from it, and the font metrics
// of the wrapping test are taken at it.
constexpr double Dpi = 96.0;
constexpr double PdfDpi = 1200.0; // QPdfWriter's resolution
// Converts millimetres to PDF points: 210 × 72 / 25.4 ≈ 595.3 pt, the A4 width checked on the
// pages.
constexpr double PointsPerMm = 72.0 / 25.4;

// The default sheet is A4 in 2 × 6 labels of 105 × 49.5 mm. Items print at the whole millimetre
// noted beside each value: halves go to the even neighbour (5.5 → 6, 10.5 → 10, 8.5 → 8), other
// fractions to the nearest.
EnvelopeStyleRecord labelSheet(int columns = 2, int rows = 6)
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("A4 %1面").arg(columns * rows);
    style.EnveloWidth = 210;
    style.EnveloHeight = 297;
    style.ColCount = columns;
    style.RowCount = rows;
    // Values with halves and fractions, so the whole-millimetre rounding shows.
    style.PostTop = 3.4; // 3
    style.PostLeft = 5.5; // 6
    style.Add1Top = 10.5; // 10
    style.Add1Left = 8.5; // 8
    style.Add2Top = 16.5; // 16
    style.Add2Left = 12.2; // 12
    style.Name1Top = 24.4; // 24
    style.Name1Left = 10.0;
    style.Name2Top = 31.0;
    style.Name2Left = 20.5; // 20
    style.CustCodeTop = 3.0;
    style.CustCodeLeft = 80.6; // 81
    style.PostBarCodeTop = 40.0;
    style.PostBarCodeLeft = 10.0;
    return style;
}

// A vertical postcard (HoriVerti 1, Hagaki) of 100 × 148 mm. Its zip frame copies
// OfficialPostcardZipFrame field by field.
EnvelopeStyleRecord verticalPostcard()
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("はがき縦");
    style.EnveloWidth = 100;
    style.EnveloHeight = 148;
    style.HoriVerti = 1;
    style.Hagaki = true;
    const ZipFrameMm frame = OfficialPostcardZipFrame;
    style.PostFrameTop = frame.top;
    style.PostFrameLeft = frame.left;
    style.PostFrameWidthA = frame.widthA;
    style.PostFrameWidthB = frame.widthB;
    style.PostFrameWidthC = frame.widthC;
    style.Add1Top = 30.5; // 30
    style.Add1Left = 80.0;
    style.Add2Top = 40.0;
    style.Add2Left = 70.4; // 70
    style.Name1Top = 35.0;
    style.Name1Left = 45.5; // 46
    style.Name2Top = 35.0;
    style.Name2Left = 36.0;
    style.PostBarCodeTop = 30.0;
    style.PostBarCodeLeft = 6.0;
    return style;
}

ItemFonts fontsFor(const EnvelopeStyleRecord &style)
{
    return ReportTestFonts(style);
}

// A setup with the given style, its test fonts and the 96 dpi pixel scale. Print options, sender
// and correction stay at their defaults, which tests change afterwards.
ReportSetup setupFor(const EnvelopeStyleRecord &style)
{
    ReportSetup setup;
    setup.style = style;
    setup.fonts = fontsFor(style);
    setup.reportPixelsPerMm = ReportPixelsPerMm(Dpi);
    return setup;
}

// An address row numbered 1 with zip code 100-0013, the kanji forms of both address lines from
// DigitsToKanji, customer code A-001 and a barcode text the renderer prints. Tests override single
// fields.
AddressRecord address(const QString &name1, const QString &name2 = {},
    const QString &add1 = QStringLiteral("東京都千代田区霞が関1-3-2"), const QString &add2 = {})
{
    AddressRecord row;
    row.LineNo = 1;
    row.PostCode = QStringLiteral("100-0013");
    row.Add1 = add1;
    row.Add2 = add2;
    row.Add1Kanji = DigitsToKanji(add1);
    row.Add2Kanji = DigitsToKanji(add2);
    row.Name1 = name1;
    row.Name2 = name2;
    row.CustCode = QStringLiteral("A-001");
    row.PostBarCode3 = QStringLiteral("10000131-3-2");
    return row;
}

// A row whose LineNo is FillerLineNo takes a label position and prints nothing. Its barcode text
// is an error word, so no barcode either.
AddressRecord filler()
{
    AddressRecord row;
    row.LineNo = FillerLineNo;
    row.PostBarCode3 = QStringLiteral("桁エラー");
    return row;
}

// A fresh renderer set up with this one row. The status of setUp is not checked here, so a failing
// setup shows only in the label returned.
ReportLabel labelFor(const ReportSetup &setup, const AddressRecord &row)
{
    ReportRenderer report;
    report.setUp(setup, {row});
    return report.labelOf(row);
}

// --- Reading a PDF back through poppler ---

QList<PdfWord> wordsNamed(const PdfPage &page, const QString &text)
{
    QList<PdfWord> found;
    for (const PdfWord &word : page.words) {
        if (word.text == text)
            found.append(word);
    }
    return found;
}

// Words containing text anywhere, in the page's word order.
QList<PdfWord> wordsContaining(const PdfPage &page, const QString &text)
{
    QList<PdfWord> found;
    for (const PdfWord &word : page.words) {
        if (word.text.contains(text))
            found.append(word);
    }
    return found;
}

// Qt's ascent of the font at the PDF writer's 1200 dpi, in millimetres. The 1 × 1 image only sets
// the resolution: 1200 / 0.0254 ≈ 47244 dots per metre.
double ascentMm(const QFont &font)
{
    QImage device(1, 1, QImage::Format_ARGB32);
    device.setDotsPerMeterX(int(std::lround(PdfDpi / 0.0254)));
    device.setDotsPerMeterY(int(std::lround(PdfDpi / 0.0254)));
    return QFontMetricsF(font, &device).ascent() / (PdfDpi / 25.4);
}

// Poppler boxes a word by the ascents its faces declare, which differ from face to face and
// from the font's own metrics. So each text is first set by Qt alone at a known baseline; the
// distance from the top of its first word there down to the baseline reads the items back.
QList<double> popplerAscents(const QList<QPair<QFont, QString>> &texts, const QString &pdf)
{
    // Twenty texts per page. Baselines start 15 mm down and step 13 mm, so slot 19 sits at 262 mm
    // and text 20 starts a new page at 15 mm.
    constexpr int PerPage = 20;
    auto baselineOf = [](qsizetype n) { return 15.0 + 13.0 * double(n % PerPage); };
    {
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        // Device units per millimetre, from the writer's own resolution.
        const double k = writer.logicalDpiY() / 25.4;
        for (qsizetype n = 0; n < texts.size(); ++n) {
            if (n > 0 && n % PerPage == 0)
                writer.newPage();
            painter.setFont(texts.at(n).first);
            painter.drawText(QPointF(10 * k, baselineOf(n) * k), texts.at(n).second);
        }
    }
    const QList<PdfPage> pages = PdfPages(pdf);
    QList<double> ascents;
    for (qsizetype n = 0; n < texts.size(); ++n) {
        // Poppler breaks words at blanks, so only the first word of each text is looked up.
        const QString first = texts.at(n).second.split(u' ', Qt::SkipEmptyParts).value(0);
        // Stays NaN when the word is not found, so any later comparison with it fails.
        double ascent = std::nan("");
        for (const PdfWord &word : pages.value(n / PerPage).words) {
            // Only a word whose top lies within the 10 mm above this slot's baseline is taken, so
            // the same word in another slot is ignored.
            if (word.text == first && word.boxMm.top() < baselineOf(n) && word.boxMm.top() > baselineOf(n) - 10)
                ascent = baselineOf(n) - word.boxMm.top();
        }
        ascents.append(ascent);
    }
    return ascents;
}

// The top of a horizontal text item: its baseline less the font's ascent.
double itemTopMm(const PdfWord &word, double popplerAscent, const QFont &font)
{
    // Poppler's box top plus poppler's ascent gives the baseline. Taking Qt's ascent off that
    // gives the top Qt placed the item at; for example, a box top of 20.0 with ascents of 3.1 and
    // 3.3 gives 19.8 mm.
    return word.boxMm.top() + popplerAscent - ascentMm(font);
}

// Bounding box of the dark pixels inside area, in pixels.
QRect inkIn(const QImage &image, const QRect &area)
{
    // Each pixel is read as one byte and counts as dark below 128. The area is clipped to the
    // image first, and an area without a dark pixel gives an empty rectangle.
    QRect ink;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (line[x] < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

// Every slot writes its PDFs and rasters into m_dir, under names of its own. The folder lasts for
// the whole run.
class TestReportRenderer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // Substitutions are installed once, for every test that lays out text.
        InstallFontSubstitutions();
        // The designer's print-image scale at 96 dpi: the pixel grid the report measures lines on.
        SetScreenScale(PrintImageScale(Dpi));
        QVERIFY(m_dir.isValid());
        // Without pdftotext the whole test case fails here, since most slots read their PDFs back.
        QVERIFY2(
            !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "poppler-utils is not installed");
    }

    // The honorific follows two blanks after the last name line that is not blank. Lines of only
    // blanks or control characters never get one, and the one-line option first joins the names
    // with one blank.
    void honorific_data()
    {
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QString>("honorific");
        QTest::addColumn<bool>("oneLine");
        QTest::addColumn<QString>("printed1");
        QTest::addColumn<QString>("printed2");

        QTest::newRow("name 1 only") << QStringLiteral("山田 太郎") << QString() << QStringLiteral("様") << false
                                     << QStringLiteral("山田 太郎  様") << QString();
        QTest::newRow("both lines: only line 2")
            << QStringLiteral("株式会社ルメッタ") << QStringLiteral("総務部") << QStringLiteral("御中") << false
            << QStringLiteral("株式会社ルメッタ") << QStringLiteral("総務部  御中");
        QTest::newRow("both blank") << QString() << QString() << QStringLiteral("様") << false << QString()
                                    << QString();
        QTest::newRow("blanks and control characters count as blank")
            << QStringLiteral(" \t") << QStringLiteral("  ") << QStringLiteral("様") << false << QStringLiteral(" \t")
            << QStringLiteral("  ");
        QTest::newRow("line 2 only") << QString() << QStringLiteral("佐藤 花子") << QStringLiteral("様") << false
                                     << QString() << QStringLiteral("佐藤 花子  様");
        QTest::newRow("line 1 with a blank line 2")
            << QStringLiteral("山田") << QStringLiteral(" ") << QStringLiteral("殿") << false
            << QStringLiteral("山田  殿") << QStringLiteral(" ");
        QTest::newRow("one-line names") << QStringLiteral("株式会社ルメッタ") << QStringLiteral("総務部")
                                        << QStringLiteral("御中") << true
                                        << QStringLiteral("株式会社ルメッタ 総務部  御中") << QString();
        // Joined as the designer's sample joins them: no blank of an empty line 2 before the two.
        QTest::newRow("one-line names, line 2 empty")
            << QStringLiteral("山田 太郎") << QString() << QStringLiteral("様") << true
            << QStringLiteral("山田 太郎  様") << QString();
    }
    void honorific()
    {
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(QString, honorific);
        QFETCH(bool, oneLine);
        QFETCH(QString, printed1);
        QFETCH(QString, printed2);

        ReportSetup setup = setupFor(labelSheet());
        setup.options.SamaComboBox = honorific;
        setup.options.NameOneLineCheckBox = oneLine;
        const ReportLabel label = labelFor(setup, address(name1, name2));
        QCOMPARE(label.Name1.text, printed1);
        QCOMPARE(label.Name2.text, printed2);
        // Whatever the lines, the honorific is printed at most once.
        QVERIFY(label.Name1.text.count(honorific) + label.Name2.text.count(honorific) <= 1);
    }

    // The row's own honorific (an organisation's 御中) wins over the style's.
    void rowHonorific()
    {
        ReportSetup setup = setupFor(labelSheet());
        setup.options.SamaComboBox = QStringLiteral("様");
        AddressRecord row = address(QStringLiteral("株式会社ルメッタ 経理課"));
        // The row's own honorific replaces the style's 様.
        row.Keisho = QStringLiteral("御中");
        QCOMPARE(labelFor(setup, row).Name1.text, QStringLiteral("株式会社ルメッタ 経理課  御中"));
    }

    void addressLines()
    {
        ReportSetup setup = setupFor(labelSheet());
        // The option joins Add2 onto Add1 after one blank and leaves Add2 empty.
        setup.options.AddOneLineCheckBox = true;
        ReportLabel label = labelFor(setup, address(QStringLiteral("山田"), {}, QStringLiteral("東京都千代田区"), {}));
        QCOMPARE(label.Add1.text, QStringLiteral("東京都千代田区 ")); // one blank, not trimmed
        QCOMPARE(label.Add2.text, QString());

        label = labelFor(setup,
            address(
                QStringLiteral("山田"), {}, QStringLiteral("東京都千代田区霞が関1-3-2"), QStringLiteral("霞ビル 2F")));
        // Add2 moves whole onto Add1, after one blank.
        QCOMPARE(label.Add1.text, QStringLiteral("東京都千代田区霞が関1-3-2 霞ビル 2F"));
        QVERIFY(label.Add2.text.isEmpty());

        // Vertical styles print the kanji-numeral lines.
        setup = setupFor(verticalPostcard());
        label = labelFor(setup,
            address(
                QStringLiteral("山田"), {}, QStringLiteral("東京都千代田区霞が関1-3-2"), QStringLiteral("霞ビル2F")));
        // In the vertical style the label shows the kanji lines made by DigitsToKanji in
        // address(): digits become kanji numerals, Latin letters full width.
        QCOMPARE(label.Add1.text, QStringLiteral("東京都千代田区霞が関一-三-二"));
        QCOMPARE(label.Add2.text, QStringLiteral("霞ビル二Ｆ"));
        QVERIFY(label.Add1.vertical && label.Name1.vertical);
    }

    // The numbers of a vertical address in each form the print options offer.
    void verticalNumbers_data()
    {
        QTest::addColumn<QString>("add1");
        QTest::addColumn<int>("numbers");
        QTest::addColumn<int>("hyphen");
        QTest::addColumn<QString>("printed");
        // Option values go into the combo-box fields as ints.
        const int kanji = int(VerticalNumbers::Kanji);
        const int ten = int(VerticalNumbers::KanjiWithTen);
        const int arabic = int(VerticalNumbers::Arabic);
        const int line = int(VerticalHyphen::Line);
        const int no = int(VerticalHyphen::No);
        QTest::newRow("kanji digit by digit")
            << QStringLiteral("霞が関1-3-20") << kanji << line << QStringLiteral("霞が関一-三-二〇");
        // With ten, numbers of up to four digits are read as numbers (10 → 十, 23 → 二十三, 105 → 百五,
        // 2024 → 二千二十四), and a blank becomes full width.
        QTest::newRow("kanji with ten") << QStringLiteral("1-10-23 105号") << ten << line
                                        << QStringLiteral("一-十-二十三　百五号");
        QTest::newRow("thousands") << QStringLiteral("2024番地1000") << ten << line
                                   << QStringLiteral("二千二十四番地千");
        // A leading zero or five digits are read digit by digit even with the ten option.
        QTest::newRow("leading zero and five digits read digit by digit")
            << QStringLiteral("05-12345") << ten << line << QStringLiteral("〇五-一二三四五");
        QTest::newRow("arabic stays full-width")
            << QStringLiteral("4-18 12F") << arabic << line << QStringLiteral("４-１８　１２Ｆ");
        // With VerticalHyphen::No a dash between two numbers turns into の, whichever dash
        // character it is. A dash next to a letter stays, and so does a wave.
        QTest::newRow("の between numbers") << QStringLiteral("1-3-2") << kanji << no << QStringLiteral("一の三の二");
        QTest::newRow("dashes between numbers are hyphens")
            << QStringLiteral("１ー２－３‐4") << ten << no << QStringLiteral("一の二の三の四");
        QTest::newRow("a hyphen not between numbers stays")
            << QStringLiteral("A-1 1～3") << kanji << no << QStringLiteral("Ａ-一　一～三");
    }
    void verticalNumbers()
    {
        QFETCH(QString, add1);
        QFETCH(int, numbers);
        QFETCH(int, hyphen);
        QFETCH(QString, printed);
        ReportSetup setup = setupFor(verticalPostcard());
        setup.options.VerticalNumbersComboBox = numbers;
        setup.options.VerticalHyphenComboBox = hyphen;
        // The stored kanji line holds something else: only the default options print it.
        AddressRecord row = address(QStringLiteral("山田"), {}, add1, add1);
        row.Add1Kanji = QStringLiteral("記憶された行");
        const ReportLabel label = labelFor(setup, row);
        // Only the default pair of options prints the stored Add1Kanji line as it is. Any other
        // pair converts Add1 afresh, so the planted text must not show.
        const bool defaults = numbers == int(VerticalNumbers::Kanji) && hyphen == int(VerticalHyphen::Line);
        QCOMPARE(label.Add1.text, defaults ? row.Add1Kanji : printed);
        // Add2's stored kanji line comes from DigitsToKanji, so in the default row it matches the
        // expected text as well.
        QCOMPARE(label.Add2.text, printed);
        // Horizontal styles print the line as it is stored.
        setup.style.HoriVerti = 0;
        // A horizontal style prints Add2 unchanged, whatever the number options.
        QCOMPARE(labelFor(setup, row).Add2.text, add1);
    }

    // Characters with a vertical form, printed in a vertical line to PDF and read back at 20
    // pixels per millimetre: the ink of the character against the cell the layout gives it.
    void verticalFormsOnThePaper_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("add1");
        QTest::addColumn<int>("numbers");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<int>("at"); // the character in printed
        QTest::addColumn<QString>("shape");
        const int kanji = int(VerticalNumbers::Kanji);
        const int ten = int(VerticalNumbers::KanjiWithTen);
        const int arabic = int(VerticalNumbers::Arabic);
        // IPAexMincho has the vertical presentation forms (︑︒︵﹁ …), IPAMincho has not.
        for (const QString &family : {QStringLiteral("IPAexMincho"), QStringLiteral("IPAMincho")}) {
            const QByteArray f = family.toUtf8();
            // Adds one row per character and family, named after both. Each row carries the index
            // of the character in printed and the shape its ink must take.
            const auto row = [&](const char *name, const QString &add1, int numbers, const QString &printed, int at,
                                 const char *shape) {
                QTest::addRow("%s %s", name, f.constData())
                    << family << add1 << numbers << printed << at << QString::fromLatin1(shape);
            };
            // Small kana, the comma and the stop sit in the upper right of their cell.
            row("small ぁ", QStringLiteral("東ぁ東"), kanji, QStringLiteral("東ぁ東"), 1, "upper right");
            row("small ッ", QStringLiteral("東ッ東"), kanji, QStringLiteral("東ッ東"), 1, "upper right");
            row("small ょ", QStringLiteral("東ょ東"), kanji, QStringLiteral("東ょ東"), 1, "upper right");
            row("、", QStringLiteral("東、東"), kanji, QStringLiteral("東、東"), 1, "upper right");
            row("。", QStringLiteral("東。東"), kanji, QStringLiteral("東。東"), 1, "upper right");
            // The long vowel mark, the wave and the ellipsis turn to run along the column.
            row("ー", QStringLiteral("コーヒ"), kanji, QStringLiteral("コーヒ"), 1, "tall");
            row("～", QStringLiteral("東～東"), kanji, QStringLiteral("東～東"), 1, "tall");
            row("…", QStringLiteral("東…東"), kanji, QStringLiteral("東…東"), 1, "tall");
            // Every hyphen form prints as a line down the column; the full-width one is printed as
            // ASCII.
            row("ASCII hyphen", QStringLiteral("1-3"), kanji, QStringLiteral("一-三"), 1, "line");
            row("full-width hyphen", QStringLiteral("東－京"), kanji, QStringLiteral("東-京"), 1, "line");
            row("U+2010 hyphen", QStringLiteral("東‐京"), kanji, QStringLiteral("東‐京"), 1, "line");
            row("minus sign", QStringLiteral("東−京"), kanji, QStringLiteral("東−京"), 1, "line");
            // Brackets are turned, so their ink is wider than tall.
            row("「", QStringLiteral("「東」"), kanji, QStringLiteral("「東」"), 0, "wide");
            row("」", QStringLiteral("「東」"), kanji, QStringLiteral("「東」"), 2, "wide");
            row("（", QStringLiteral("(東)"), kanji, QStringLiteral("（東）"), 0, "wide");
            row("【", QStringLiteral("【東】"), kanji, QStringLiteral("【東】"), 0, "wide");
            // Kanji digits stand upright, and so does a kanji number with ten; the hyphen after it
            // becomes a line.
            row("kanji digit", QStringLiteral("23-5"), kanji, QStringLiteral("二三-五"), 1, "upright");
            row("kanji with ten", QStringLiteral("23-5"), ten, QStringLiteral("二十三-五"), 1, "upright");
            row("hyphen after kanji with ten", QStringLiteral("23-5"), ten, QStringLiteral("二十三-五"), 3, "line");
            // With Arabic numbers two digits share one cell side by side. A lone digit, and each
            // of three digits, stands upright in a cell of its own.
            row("two digits in one cell", QStringLiteral("23-5"), arabic, QStringLiteral("２３-５"), 0, "pair");
            row("hyphen after digits", QStringLiteral("23-5"), arabic, QStringLiteral("２３-５"), 2, "line");
            row("one digit upright", QStringLiteral("23-5"), arabic, QStringLiteral("２３-５"), 3, "upright digit");
            row("three digits one per cell", QStringLiteral("123"), arabic, QStringLiteral("１２３"), 1,
                "upright digit");
        }
    }
    void verticalFormsOnThePaper()
    {
        QFETCH(QString, family);
        QFETCH(QString, add1);
        QFETCH(int, numbers);
        QFETCH(QString, printed);
        QFETCH(int, at);
        QFETCH(QString, shape);
        ReportSetup setup = setupFor(verticalPostcard());
        // 28 pt, about 9.88 mm or 198 pixels at 20 px/mm, so each shape is large enough to
        // measure.
        ItemFont &font = FontOf(setup.fonts, FontItem::Add1);
        font.name = family;
        font.size = 28;
        setup.options.VerticalNumbersComboBox = numbers;
        const AddressRecord row = address(QStringLiteral("山田"), {}, add1);
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {row}));
        const ReportText line = report.labelOf(row).Add1;
        QCOMPARE(line.text, printed);
        QVERIFY(line.vertical);

        // The cell, laid out as the page lays it out (at the layout resolution).
        QImage device(1, 1, QImage::Format_ARGB32);
        // The cell comes from VerticalTextLayout on an image at ReportLayoutDpi, the resolution
        // the page lays text out at.
        device.setDotsPerMeterX(int(std::lround(ReportLayoutDpi / 0.0254)));
        device.setDotsPerMeterY(int(std::lround(ReportLayoutDpi / 0.0254)));
        QFont qfont = ToQFont(font);
        qfont.setPointSizeF(qfont.pointSizeF() * ReportLayoutDpi / device.logicalDpiY());
        const VerticalTextLayout layout(line.text, qfont, 0, &device);
        const double unitsPerMm = ReportLayoutDpi / 25.4;
        const double em = layout.em() / unitsPerMm;
        // One em of 28 pt is 28 × 25.4 / 72 ≈ 9.88 mm.
        QVERIFY(std::abs(em - 28 * 25.4 / 72) < 0.05);
        std::optional<VerticalGlyphRun> run;
        // The run whose source range covers the character at at. If several match, the last one
        // wins.
        for (const VerticalGlyphRun &r : layout.runs()) {
            if (at >= r.sourceStart && at < r.sourceStart + r.sourceLength)
                run = r;
        }
        QVERIFY(run.has_value());
        // Runs are placed from the column's top-right corner: the label origin plus the item's top
        // left, moved right by the layout's width.
        const QPointF topRight = report.labelOriginMm(0) + line.topLeftMm + QPointF(layout.width() / unitsPerMm, 0);
        const QRectF cellMm(topRight + run->cell.topLeft() / unitsPerMm, run->cell.size() / unitsPerMm);
        // Every one of these characters takes one cell, one em long.
        QVERIFY2(std::abs(cellMm.height() - em) < 0.01, qPrintable(QString::number(cellMm.height())));

        const QString pdf = m_dir.filePath(QStringLiteral("vertical-forms.pdf"));
        QVERIFY(RenderToPdf(pdf, setup, {row}).ok);
        const double k = 20; // pixels per mm
        const QImage image = RasterisedPdfPage(pdf, 1, k, m_dir.filePath(QStringLiteral("vertical-forms")));
        QVERIFY(!image.isNull());
        // The same cell in pixels of the rasterised page.
        const QRectF cell(cellMm.topLeft() * k, cellMm.size() * k);
        const double emPx = em * k;
        // A pixel across for the rasteriser's rounding; along the column the cell less a pixel
        // or two at each end keeps out the ink of a hyphen line next to it, which may reach
        // a pixel into this cell. The hyphen line itself is measured in the whole cell.
        const double along = shape == u"line" ? 0 : 2;
        // The cell is widened by a pixel on each side across the column and narrowed by along at
        // each end.
        const QRect ink = inkIn(image, cell.adjusted(-1, along, 1, -along).toAlignedRect());
        QVERIFY(!ink.isEmpty());
        const QRectF inkF(ink);
        // Failure message giving the ink box and the cell box.
        const QString where = QStringLiteral("%1: ink %2,%3 %4×%5 px in cell %6,%7 %8×%9 px")
                                  .arg(printed.at(at))
                                  .arg(ink.x())
                                  .arg(ink.y())
                                  .arg(ink.width())
                                  .arg(ink.height())
                                  .arg(cell.x(), 0, 'f', 1)
                                  .arg(cell.y(), 0, 'f', 1)
                                  .arg(cell.width(), 0, 'f', 1)
                                  .arg(cell.height(), 0, 'f', 1);
        if (shape == u"upper right") {
            // The ink's centre in the upper-right quadrant, clear of the middle lines.
            QVERIFY2(inkF.center().x() >= cell.center().x() + 0.05 * emPx, qPrintable(where));
            // At 28 pt and 20 px/mm, 0.05 em is 0.05 × 197.6 ≈ 9.9 px from the middle.
            QVERIFY2(inkF.center().y() <= cell.center().y() - 0.05 * emPx, qPrintable(where));
        } else if (shape == u"line") {
            // A thin line down the middle, from the cell's top to its bottom.
            QVERIFY2(std::abs(inkF.top() - cell.top()) <= 0.03 * emPx, qPrintable(where));
            QVERIFY2(std::abs(inkF.bottom() - cell.bottom()) <= 0.03 * emPx, qPrintable(where));
            // The line is at most 0.1 em (about 20 px) wide and centred within 0.05 em.
            QVERIFY2(inkF.width() <= 0.1 * emPx, qPrintable(where));
            QVERIFY2(std::abs(inkF.center().x() - cell.center().x()) <= 0.05 * emPx, qPrintable(where));
        } else if (shape == u"tall") {
            // Tall means more than twice as high as wide, centred across within 0.15 em.
            QVERIFY2(inkF.height() > 2 * inkF.width(), qPrintable(where));
            QVERIFY2(std::abs(inkF.center().x() - cell.center().x()) <= 0.15 * emPx, qPrintable(where));
        } else if (shape == u"wide") {
            QVERIFY2(inkF.width() > inkF.height(), qPrintable(where));
        } else if (shape == u"pair") {
            // Both digits side by side within the column.
            QVERIFY2(inkF.width() > inkF.height(), qPrintable(where));
            // The pair may reach a pixel past the cell's sides. It stays centred within 0.1 em and
            // is over half an em high.
            QVERIFY2(inkF.left() >= cell.left() - 1 && inkF.right() <= cell.right() + 1, qPrintable(where));
            QVERIFY2(std::abs(inkF.center().x() - cell.center().x()) <= 0.1 * emPx, qPrintable(where));
            QVERIFY2(inkF.height() > 0.5 * emPx, qPrintable(where));
        } else {
            // Standing in the middle of its cell; a digit standing is taller than wide.
            QVERIFY(shape == u"upright" || shape == u"upright digit");
            QVERIFY2(std::abs(inkF.center().x() - cell.center().x()) <= 0.15 * emPx, qPrintable(where));
            QVERIFY2(std::abs(inkF.center().y() - cell.center().y()) <= 0.15 * emPx, qPrintable(where));
            // Both upright shapes are over 0.3 em high; only a digit must also be taller than
            // wide.
            QVERIFY2(inkF.height() > 0.3 * emPx, qPrintable(where));
            if (shape == u"upright digit")
                QVERIFY2(inkF.height() > inkF.width(), qPrintable(where));
        }
    }

    // The zip line prints NNN-NNNN in full width and the postcard's boxes one digit each, from
    // any written form; a code that cannot be read leaves the line and the boxes empty.
    void zipCode_data() { AddWrittenZipRows(QStringLiteral("1234567")); }
    void zipCode()
    {
        QFETCH(QString, written);
        QFETCH(QString, digits);
        // The label line shows NNN-NNNN in full-width characters, or nothing.
        const QString zip = digits.isEmpty() ? QString() : QStringLiteral("１２３－４５６７");

        AddressRecord row = address(QStringLiteral("山田"));
        row.PostCode = written;
        const ReportLabel line = labelFor(setupFor(labelSheet()), row);
        QCOMPARE(line.Zip.text, zip);
        // Label sheets print the line, enabled even when it is empty, and none of the digit boxes.
        QVERIFY(line.Zip.enabled);
        for (const ReportText &box : line.Z)
            QVERIFY(!box.enabled);

        EnvelopeStyleRecord postcard = verticalPostcard();
        // The postcard prints boxes instead. Each enabled box holds one digit, so their texts
        // joined give the digits.
        const ReportLabel boxes = labelFor(setupFor(postcard), row);
        QVERIFY(!boxes.Zip.enabled);
        QString shown;
        for (const ReportText &box : boxes.Z) {
            QVERIFY(box.enabled);
            shown += box.text;
        }
        QCOMPARE(shown, digits);
    }

    void barcode_data()
    {
        QTest::addColumn<bool>("option");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("printed");

        // A barcode prints only with the option on and a usable code. An error word or blanks
        // print none.
        QTest::newRow("usable") << true << QStringLiteral("10000131-3-2") << true;
        QTest::newRow("option off") << false << QStringLiteral("10000131-3-2") << false;
        QTest::newRow("error word") << true << QStringLiteral("住所なしエラー") << false;
        QTest::newRow("blank") << true << QStringLiteral("  ") << false;
    }
    void barcode()
    {
        QFETCH(bool, option);
        QFETCH(QString, code);
        QFETCH(bool, printed);

        for (const EnvelopeStyleRecord &style : {labelSheet(), verticalPostcard()}) {
            ReportSetup setup = setupFor(style);
            setup.options.CheckBoxPrintBarCode = option;
            AddressRecord row = address(QStringLiteral("山田"));
            row.PostBarCode3 = code;
            const ReportLabel label = labelFor(setup, row);
            QCOMPARE(label.barcode, printed);
            // Vertical styles turn the barcode by 90 degrees.
            QCOMPARE(label.barcodeAngle, style.HoriVerti == 1 ? 90 : 0);
        }
    }

    void customerCodeAndSender()
    {
        ReportSetup setup = setupFor(labelSheet());
        // The customer code stays off until its option is set.
        QVERIFY(!labelFor(setup, address(QStringLiteral("山田"))).CustCode.enabled);
        setup.options.CustCodePrintCheckBox = true;
        const ReportLabel label = labelFor(setup, address(QStringLiteral("山田")));
        QVERIFY(label.CustCode.enabled);
        QCOMPARE(label.CustCode.text, QStringLiteral("A-001"));

        SenderBlock block;
        block.FPrint = false;
        // A sender block alone prints nothing. The print content option decides whether its text
        // appears, and FPrint whether its frame does.
        setup.sender = block;
        QVERIFY(!labelFor(setup, address(QStringLiteral("山田"))).senderText); // "宛名だけ"
        setup.options.SignPrintRadioGroup = int(PrintContent::AddressAndSender);
        ReportLabel withSender = labelFor(setup, address(QStringLiteral("山田")));
        QVERIFY(withSender.senderText);
        QVERIFY(!withSender.senderFrame);
        setup.sender->FPrint = true;
        QVERIFY(labelFor(setup, address(QStringLiteral("山田"))).senderFrame);

        // A filler row prints nothing at all.
        const ReportLabel empty = labelFor(setup, filler());
        // Nothing prints on a filler, even with the sender and barcode options on.
        QVERIFY(!empty.senderText && !empty.senderFrame && !empty.barcode);
        for (const ReportText *text :
            {&empty.Zip, &empty.Add1, &empty.Add2, &empty.Name1, &empty.Name2, &empty.CustCode})
            QVERIFY(text->text.trimmed().isEmpty());
    }

    // A line's width grows with its length however long it is (Qt's own sum wraps around).
    void longLinesMeasureInProportion_data()
    {
        QTest::addColumn<int>("length");
        // Lengths from 20 thousand to 2 million copies of 東.
        for (int length : {20000, 200000, 2000000})
            QTest::addRow("%d characters", length) << length;
    }
    void longLinesMeasureInProportion()
    {
        QFETCH(int, length);
        ReportRenderer report;
        QVERIFY(report.setUp(setupFor(labelSheet()), {}));
        // Both measures are taken less WrapAllowancePx, the part of the measure that does not grow
        // with the text. The long line must then come to length × one character to within 0.1 %.
        const double em = report.lineMeasurePx(QStringLiteral("東"), FontItem::Add1) - WrapAllowancePx;
        const double measure = report.lineMeasurePx(QString(length, u'東'), FontItem::Add1) - WrapAllowancePx;
        QVERIFY2(std::abs(measure / (length * em) - 1) < 0.001, qPrintable(QString::number(measure / em)));
        ReportText line;
        line.enabled = true;
        line.text = QStringLiteral("東");
        // The printed extent in millimetres must keep the same proportion.
        const double emMm = report.printedExtentMm(line, FontItem::Add1).sizeMm.width();
        line.text = QString(length, u'東');
        const double widthMm = report.printedExtentMm(line, FontItem::Add1).sizeMm.width();
        QVERIFY2(std::abs(widthMm / (length * emMm) - 1) < 0.001, qPrintable(QString::number(widthMm / emMm)));
    }

    void wrapping()
    {
        ReportSetup setup = setupFor(labelSheet());
        setup.options.CheckBoxAdd1WordWrap = true;
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {}));

        // LimitAdd1W: the label width less the left and 2 mm, in pixels of the screen scale.
        const qint64 limit = report.lineLimitPx(StyleItem::Add1);
        // The 105 mm label width less the unrounded Add1Left of 8.5 and 2 mm, which is 94.5 mm,
        // converted by MmToPixels.
        QCOMPARE(limit, MmToPixels(105.0 - 8.5 - 2));
        const double em = report.lineMeasurePx(QStringLiteral("東"), FontItem::Add1) - WrapAllowancePx;
        QVERIFY(em > 10);
        // Enough characters for about 2.3 limits: count = round((2.3 × limit − allowance) / em).
        // The measure then falls between 2 and 3 limits, so the line must wrap into 3 lines.
        const int count = int(std::lround((2.3 * limit - WrapAllowancePx) / em));
        const QString longLine = QString(count, u'東');
        const double measure = report.lineMeasurePx(longLine, FontItem::Add1);
        QVERIFY2(measure > 2 * limit && measure < 3 * limit, qPrintable(QString::number(measure / limit)));

        ReportLabel label = report.labelOf(address(QStringLiteral("山田"), {}, longLine));
        QVERIFY(label.Add1.wrapped);
        QCOMPARE(label.Add1.lineCount, 3);
        // The wrap box is exactly as wide as the limit, in report millimetres.
        QCOMPARE(label.Add1.wrapBoxMm.width(), limit / report.reportPixelsPerMm());
        QFont font = ToQFont(FontOf(setup.fonts, FontItem::Add1));
        QImage screen(1, 1, QImage::Format_ARGB32);
        screen.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
        screen.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
        // One line's height from Qt's metrics at 96 dpi, in report millimetres.
        const double lineHeightMm = QFontMetricsF(font, &screen).height() / report.reportPixelsPerMm();
        QVERIFY(std::abs(label.Add1.wrapBoxMm.height() - 3 * lineHeightMm) < 0.05);

        // Printed: three lines at the limit width, one line height apart.
        const QString pdf = m_dir.filePath(QStringLiteral("wrapped.pdf"));
        QVERIFY(RenderToPdf(pdf, setup, {address(QStringLiteral("山田"), {}, longLine)}).ok);
        // Each printed line is one word run of 東, so three pieces mean three lines.
        const QList<PdfWord> pieces = wordsContaining(PdfPages(pdf).value(0), QStringLiteral("東東"));
        QCOMPARE(pieces.size(), 3);
        // Every line starts at Add1's place on the page, within 0.2 mm, and ends inside the wrap
        // box.
        const double left = PrintedItemOnPageMm(setup.style, StyleItem::Add1, 0, 0).x();
        for (const PdfWord &piece : pieces) {
            QVERIFY(std::abs(piece.boxMm.left() - left) <= 0.2);
            QVERIFY(piece.boxMm.right() <= left + label.Add1.wrapBoxMm.width() + 0.2);
        }
        // The third line sits two line heights below the first, within 0.3 mm.
        QVERIFY(std::abs(pieces.at(2).boxMm.top() - pieces.at(0).boxMm.top() - 2 * lineHeightMm) <= 0.3);

        // A line within its limit, a line whose option is off, and vertical styles stay unwrapped.
        QVERIFY(!report.labelOf(address(QStringLiteral("山田"), {}, QStringLiteral("東京都"))).Add1.wrapped);
        AddressRecord longAdd2 = address(QStringLiteral("山田"), {}, QStringLiteral("東京都"), longLine);
        // Add2 stays on one line, since only Add1's option is on.
        QVERIFY(!report.labelOf(longAdd2).Add2.wrapped);
        ReportSetup vertical = setupFor(verticalPostcard());
        vertical.options.CheckBoxAdd1WordWrap = true;
        // Vertical styles never wrap, even at twice the length.
        QVERIFY(!labelFor(vertical, address(QStringLiteral("山田"), {}, longLine + longLine)).Add1.wrapped);
    }

    // The items' fonts are made once per set-up: a renderer set up again with other fonts, or for
    // another style, measures, wraps and extends its lines as one set up with those alone does.
    void fontsOfEachSetUp()
    {
        ReportSetup small = setupFor(labelSheet());
        small.options.CheckBoxAdd1WordWrap = true;
        // Every item at 10 pt here, and at 20 pt in large.
        for (ItemFont &font : small.fonts)
            font.size = 10;
        ReportSetup large = small;
        for (ItemFont &font : large.fonts)
            font.size = 20;
        const AddressRecord row
            = address(QStringLiteral("山田"), {}, QStringLiteral("東京都千代田区霞が関一丁目三番二号"));

        ReportRenderer reused;
        QVERIFY(reused.setUp(small, {row}));
        const double smallMeasure = reused.lineMeasurePx(row.Add1, FontItem::Add1);
        const ReportLabel smallLabel = reused.labelOf(row);
        const QSizeF smallName = reused.printedExtentMm(smallLabel.Name1, FontItem::Name1).sizeMm;
        // At 10 pt the address fits its limit; at 20 pt it must wrap.
        QVERIFY(!smallLabel.Add1.wrapped);

        // Setting up again must drop the 10 pt fonts. fresh has the same setup on a new renderer
        // and gives the values to match.
        QVERIFY(reused.setUp(large, {row}));
        ReportRenderer fresh;
        QVERIFY(fresh.setUp(large, {row}));
        const double measure = reused.lineMeasurePx(row.Add1, FontItem::Add1);
        QCOMPARE(measure, fresh.lineMeasurePx(row.Add1, FontItem::Add1));
        // Doubling the size about doubles the measure; 1.8 leaves room for the fixed allowance.
        QVERIFY(measure > 1.8 * smallMeasure);
        const ReportLabel label = reused.labelOf(row);
        const ReportLabel want = fresh.labelOf(row);
        QVERIFY(label.Add1.wrapped);
        QCOMPARE(label.Add1.lineCount, want.Add1.lineCount);
        QCOMPARE(label.Add1.wrapBoxMm, want.Add1.wrapBoxMm);
        const QSizeF name = reused.printedExtentMm(label.Name1, FontItem::Name1).sizeMm;
        QCOMPARE(name, fresh.printedExtentMm(want.Name1, FontItem::Name1).sizeMm);
        QVERIFY(name.width() > 1.8 * smallName.width());
        QCOMPARE(reused.printedExtentMm(label.Add1, FontItem::Add1).sizeMm,
            fresh.printedExtentMm(want.Add1, FontItem::Add1).sizeMm);

        // Then a vertical postcard: its lines run down, in its own fonts.
        const ReportSetup postcard = setupFor(verticalPostcard());
        // A third setup on the same renderer, vertical this time.
        QVERIFY(reused.setUp(postcard, {row}));
        ReportRenderer freshPostcard;
        QVERIFY(freshPostcard.setUp(postcard, {row}));
        const ReportLabel vertical = reused.labelOf(row);
        QVERIFY(vertical.Add1.vertical);
        const QSizeF down = reused.printedExtentMm(vertical.Add1, FontItem::Add1).sizeMm;
        QCOMPARE(down, freshPostcard.printedExtentMm(freshPostcard.labelOf(row).Add1, FontItem::Add1).sizeMm);
        // A vertical line is taller than it is wide.
        QVERIFY(down.height() > down.width());
    }

    // Items print in their own fonts when neighbouring items share one and others do not.
    void itemFontsOnThePage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        ReportSetup setup = setupFor(labelSheet());
        // Neighbouring items alternate between 10 and 20 pt, so an item drawn in its neighbour's
        // font shows at half or double height.
        const std::pair<FontItem, int> sizes[] = {{FontItem::PostCode, 10}, {FontItem::Add1, 10}, {FontItem::Add2, 20},
            {FontItem::Name1, 10}, {FontItem::Name2, 20}, {FontItem::Custcode, 10}};
        for (const auto &[item, size] : sizes)
            FontOf(setup.fonts, item).size = size;
        // The customer code must be printed for A-001 to appear.
        setup.options.CustCodePrintCheckBox = true;
        const QString pdf = m_dir.filePath(QStringLiteral("item-fonts.pdf"));
        QVERIFY(RenderToPdf(pdf, setup,
            {address(
                QStringLiteral("山田"), QStringLiteral("太郎"), QStringLiteral("東京都"), QStringLiteral("霞が関"))})
                    .ok);
        const PdfPage page = PdfPages(pdf).value(0);
        // NaN unless exactly one word has the text, so a missing or repeated word fails the ratio
        // checks.
        auto height = [&](const QString &text) {
            const QList<PdfWord> words = wordsNamed(page, text);
            return words.size() == 1 ? words.first().boxMm.height() : std::nan("");
        };
        const double base = height(QStringLiteral("東京都"));
        // 東京都 at 10 pt is the base. Items at 20 pt must be twice as high and items at 10 pt as
        // high, within 10 %.
        QVERIFY(base > 2);
        QVERIFY(std::abs(height(QStringLiteral("霞が関")) / base - 2) < 0.1);
        QVERIFY(std::abs(height(QStringLiteral("山田")) / base - 1) < 0.1);
        QVERIFY(std::abs(height(QStringLiteral("太郎")) / base - 2) < 0.1);
        QVERIFY(std::abs(height(QStringLiteral("A-001")) / base - 1) < 0.1);
    }

    void cutMarks_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("leftMargin");
        QTest::addColumn<double>("topMargin");
        QTest::addColumn<bool>("option");
        QTest::addColumn<int>("marks");

        // The expected counts fit 2(R−1) marks on the sheet's side edges, (C−1)(R−1) across the
        // inner crossings and (C−1)(R+1) along the column lines. That gives 10 + 5 + 7 = 22 for 2
        // × 6, 14 + 14 + 18 = 46 for 3 × 8, and 8 + 0 + 0 for 1 × 5.
        QTest::newRow("2 x 6") << 2 << 6 << 0.0 << 0.0 << true << 22;
        QTest::newRow("3 x 8") << 3 << 8 << 0.5 << 1.0 << true << 46;
        QTest::newRow("1 x 5") << 1 << 5 << 0.0 << 0.0 << true << 8;
        // A margin of 1.5 mm on either side leaves no marks, while margins of 0.5 and 1.0 keep
        // them.
        QTest::newRow("left margin 1.5") << 2 << 6 << 1.5 << 0.0 << true << 0;
        QTest::newRow("top margin 1.5") << 2 << 6 << 0.0 << 1.5 << true << 0;
        QTest::newRow("option off") << 2 << 6 << 0.0 << 0.0 << false << 0;
        // A single piece has no line between labels to mark.
        QTest::newRow("single piece") << 1 << 1 << 0.0 << 0.0 << true << 0;
    }
    void cutMarks()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, leftMargin);
        QFETCH(double, topMargin);
        QFETCH(bool, option);
        QFETCH(int, marks);

        EnvelopeStyleRecord style = labelSheet(columns, rows);
        style.LeftMargin = leftMargin;
        style.TopMargin = topMargin;
        ReportSetup setup = setupFor(style);
        setup.options.CutMarkCheckBox = option;
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {}));
        const QList<QRectF> found = report.cutMarksMm();
        QCOMPARE(found.size(), marks);
        for (const QRectF &mark : found) {
            // Each mark lies on the A4 sheet and is CutMarkLengthMm long in its long direction.
            QVERIFY(QRectF(0, 0, 210, 297).contains(mark));
            QVERIFY(std::max(mark.width(), mark.height()) == CutMarkLengthMm);
        }
    }

    void cutMarkPositions()
    {
        ReportSetup setup = setupFor(labelSheet());
        setup.options.CutMarkCheckBox = true;
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {}));
        const QList<QRectF> marks = report.cutMarksMm();
        QCOMPARE(marks.size(), 22);
        // Marks are one report pixel thick: 1 / reportPixelsPerMm mm.
        const double pixel = 1 / report.reportPixelsPerMm();
        // Edges of the sheet, then the inner crossing, then the vertical marks of the inner column line.
        QCOMPARE(marks.at(0), QRectF(5, 49.5, 4, pixel));
        QCOMPARE(marks.at(5), QRectF(201, 49.5, 4, pixel));
        QCOMPARE(marks.at(10), QRectF(103.5, 49.5, 4, pixel));
        // Vertical marks at x 106: one from 5 mm down, one centred on the row line (47.5 to 51.5),
        // and one ending 5 mm above the bottom (288 + 4 = 292).
        QCOMPARE(marks.at(15), QRectF(106, 5, pixel, 4));
        QCOMPARE(marks.at(16), QRectF(106, 47.5, pixel, 4));
        QCOMPARE(marks.at(21), QRectF(106, 288, pixel, 4));
    }

    void pageOrder()
    {
        QList<AddressRecord> rows;
        for (int i = 0; i < 25; ++i)
            rows.append(address(QStringLiteral("宛名%1").arg(i)));

        ReportRenderer sheet;
        QVERIFY(sheet.setUp(setupFor(labelSheet()), rows));
        // 12 labels per sheet, so 25 rows need 3 sheets.
        QCOMPARE(sheet.pageCount(), 3);
        // A placement is the sheet, the column and the row.
        QCOMPARE(sheet.placementOf(0), (ReportPlacement {0, 0, 0}));
        QCOMPARE(sheet.placementOf(5), (ReportPlacement {0, 0, 5})); // down the first column
        QCOMPARE(sheet.placementOf(6), (ReportPlacement {0, 1, 0})); // then the next column
        QCOMPARE(sheet.placementOf(12), (ReportPlacement {1, 0, 0})); // then a new sheet
        QCOMPARE(sheet.placementOf(24), (ReportPlacement {2, 0, 0}));

        // A sheet of one column flows down its rows: 1 × 10, two fillers and 30 addresses make
        // four sheets, the first starting at its third label, none of them blank.
        QList<AddressRecord> columnRows {filler(), filler()};
        for (int i = 0; i < 30; ++i)
            columnRows.append(address(QStringLiteral("宛名%1").arg(i)));
        ReportRenderer column;
        QVERIFY(column.setUp(setupFor(labelSheet(1, 10)), columnRows));
        QCOMPARE(column.pageCount(), 4);
        QCOMPARE(column.placementOf(2), (ReportPlacement {0, 0, 2}));
        QCOMPARE(column.placementOf(9), (ReportPlacement {0, 0, 9}));
        QCOMPARE(column.placementOf(10), (ReportPlacement {1, 0, 0}));
        // Index 31 is the second label of the fourth sheet: 31 = 3 × 10 + 1.
        QCOMPARE(column.placementOf(31), (ReportPlacement {3, 0, 1}));
        const QString pdf = m_dir.filePath(QStringLiteral("one-column.pdf"));
        const ReportStatus written = RenderToPdf(pdf, setupFor(labelSheet(1, 10)), columnRows);
        // The status tests true on success; its reason explains a failure.
        QVERIFY2(written, qPrintable(written.reason));
        QCOMPARE(written.pages, 4);

        // An envelope or postcard still takes a page per address.
        EnvelopeStyleRecord envelope = labelSheet(1, 1);
        envelope.EnveloHeight = 235;
        envelope.EnveloWidth = 120;
        ReportRenderer single;
        QVERIFY(single.setUp(setupFor(envelope), rows.mid(0, 3)));
        QCOMPARE(single.pageCount(), 3);
        // Row 2 lands on sheet 2.
        QCOMPARE(single.placementOf(2), (ReportPlacement {2, 0, 0}));

        // An empty run still prints its sheet.
        ReportRenderer empty;
        QVERIFY(empty.setUp(setupFor(labelSheet()), {}));
        QCOMPARE(empty.pageCount(), 1);
    }

    // The rows are read as their page is drawn, each once: none before its page, so a long list
    // is never held whole. The processing dialog follows the pages.
    void rowsAreReadPageByPage()
    {
        // Records what the processing dialog is told: each message, every position, and whether it
        // was closed.
        struct View : ProcessingView
        {
            QStringList messages;
            QList<int> positions;
            bool closed = false;
            void showProgress(const QString &message, int, bool) override { messages << message; }
            void setPosition(int position) override { positions << position; }
            void closeProgress() override { closed = true; }
        } view;
        // Installed for the run and removed straight after it, before any check can end the test
        // early.
        SetProcessingView(&view);
        qint64 furthest = -1;
        int reads = 0;
        // 725 rows, read only through the callback, which notes the furthest index asked for and
        // counts the reads.
        const PrintRows rows(12 * 60 + 5, [&](qint64 index) {
            furthest = std::max(furthest, index);
            ++reads;
            return address(QStringLiteral("宛名%1").arg(index));
        });
        QList<qint64> furthestAtPage;
        // The processing dialog's page progress, fed by the callback below.
        const ReportPageProgress dialog = ProcessingPageProgress(PdfPagesText);
        const QString pdf = m_dir.filePath(QStringLiteral("streamed.pdf"));
        const ReportStatus written
            = RenderToPdfWithProgress(pdf, setupFor(labelSheet()), rows, [&](int done, int pages) {
                  // Called as each page finishes; records how far the rows had been read by then.
                  furthestAtPage << furthest;
                  dialog(done, pages);
              });
        SetProcessingView(nullptr);
        QVERIFY2(written, qPrintable(written.reason));
        // 725 rows at 12 per sheet: 60 full sheets and one with 5 labels.
        QCOMPARE(written.pages, 61);
        // Each row is read exactly once.
        QCOMPARE(reads, 12 * 60 + 5);
        QCOMPARE(furthestAtPage.size(), 61);
        for (int page = 0; page < 61; ++page)
            QCOMPARE(furthestAtPage.at(page), std::min<qint64>(12 * (page + 1), 12 * 60 + 5) - 1);
        // One message, with the page count 61 in front of PdfPagesText.
        QCOMPARE(view.messages, QStringList {QStringLiteral("61") + PdfPagesText});
        QCOMPARE(view.positions.size(), 61);
        // One position per page, ending at 61.
        QCOMPARE(view.positions.last(), 61);
        QVERIFY(view.closed);
    }

    // The label order: start 5 on a 3 × 8 sheet (four fillers before it) lands at row 2,
    // column 2 across the rows and at row 5, column 1 down the columns.
    void labelOrder_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<int>("index");
        QTest::addColumn<ReportPlacement>("placement");
        const int down = int(LabelOrder::Down);
        const int across = int(LabelOrder::Across);
        QTest::newRow("down, start 5") << down << 4 << ReportPlacement {0, 0, 4};
        // Across, index i sits at column i % 3, row (i / 3) % 8 and sheet i / 24. So 4 → column 1,
        // row 1; 23 → column 2, row 7; 25 → sheet 1, column 1, row 0. Down, index 8 is the first
        // label of the second column.
        QTest::newRow("across, start 5") << across << 4 << ReportPlacement {0, 1, 1};
        QTest::newRow("down, 9th") << down << 8 << ReportPlacement {0, 1, 0};
        QTest::newRow("across, 3rd") << across << 2 << ReportPlacement {0, 2, 0};
        QTest::newRow("across, 4th") << across << 3 << ReportPlacement {0, 0, 1};
        QTest::newRow("across, last of sheet") << across << 23 << ReportPlacement {0, 2, 7};
        QTest::newRow("across, next sheet") << across << 25 << ReportPlacement {1, 1, 0};
    }

    void labelOrder()
    {
        QFETCH(int, order);
        QFETCH(int, index);
        QFETCH(ReportPlacement, placement);
        // Four fillers come first, so index 4 is the first address, at start position 5.
        QList<AddressRecord> rows {filler(), filler(), filler(), filler()};
        for (int i = 0; i < 30; ++i)
            rows.append(address(QStringLiteral("宛名%1").arg(i)));
        ReportSetup setup = setupFor(labelSheet(3, 8));
        setup.options.LabelOrderRadioGroup = order;
        ReportRenderer report;
        QVERIFY(report.setUp(setup, rows));
        QCOMPARE(report.placementOf(index), placement);
        // The label's origin must be where the style places that cell, with the setup's correction
        // applied.
        QCOMPARE(report.labelOriginMm(index),
            PrintedLabelOriginMm(setup.style, placement.column, placement.row, setup.correction));
    }

    void pageAndMargins()
    {
        EnvelopeStyleRecord style = labelSheet();
        style.EnveloWidth = 210.5; // R = 210
        style.EnveloHeight = 296.6;
        style.TopMargin = 8;
        style.BottomMargin = 9;
        style.LeftMargin = 4;
        style.RightMargin = 5;
        ReportSetup setup = setupFor(style);
        setup.correction = {1.5, -0.5};
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {}));
        // 210.5 and 296.6 mm print on a 210 × 297 mm page.
        QCOMPARE(report.pageSizeMm(), QSizeF(210, 297));
        // The margins move with the correction: top 8 + 1.5 = 9.5, left 4 − 0.5 = 3.5, right 5 +
        // 0.5 = 5.5.
        QCOMPARE(report.marginsMm(), QMarginsF(3.5, 9.5, 5.5, 7.0));
        // The print area is the page less its margins: 210 − 5.5 = 204.5 and 297 − 7 = 290.
        QCOMPARE(report.printAreaMm(), QRectF(QPointF(3.5, 9.5), QPointF(204.5, 290)));
    }

    void setUpFailure_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("rightMargin");

        // Each row breaks the style in a different way: no columns, 0.3 mm of paper, margins wider
        // than the paper, or a width that is not a number.
        QTest::newRow("no columns") << 0 << 210.0 << 0.0;
        QTest::newRow("no paper") << 2 << 0.3 << 0.0;
        QTest::newRow("margins wider than the paper") << 2 << 210.0 << 220.0;
        QTest::newRow("not a number") << 2 << std::nan("") << 0.0;
    }
    void setUpFailure()
    {
        QFETCH(int, columns);
        QFETCH(double, width);
        QFETCH(double, rightMargin);

        EnvelopeStyleRecord style = labelSheet();
        style.ColCount = columns;
        style.EnveloWidth = width;
        style.RightMargin = rightMargin;
        ReportRenderer report;
        const ReportStatus status = report.setUp(setupFor(style), {address(QStringLiteral("山田"))});
        // A failure brings the fixed message and a non-empty reason.
        QVERIFY(!status.ok);
        QCOMPARE(status.message, QStringLiteral("設定が不適当です ！！"));
        QVERIFY(!status.reason.isEmpty());

        // The print command goes on after the message: drawing must not fail.
        QImage image(200, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Paints every page that pageCount reports, whatever it is after a failed setup.
        for (int page = 0; page < report.pageCount(); ++page)
            report.paintPage(painter, page);
        painter.end();

        const QString pdf = m_dir.filePath(QStringLiteral("failed.pdf"));
        const ReportStatus written = RenderToPdf(pdf, setupFor(style), {address(QStringLiteral("山田"))});
        QVERIFY(!written.ok);
        QCOMPARE(written.message, status.message);
        // A failed setup writes no PDF at all.
        QVERIFY(!QFile::exists(pdf));
    }

    // Every item of every label of a sheet stands at its whole-millimetre place, with the
    // print-position correction applied, as read back from the PDF.
    void placementOnSheet()
    {
        const EnvelopeStyleRecord style = labelSheet();
        ReportSetup setup = setupFor(style);
        setup.options.CustCodePrintCheckBox = true;
        setup.options.SamaComboBox = QStringLiteral("御中");
        // The correction {1.0, 0.5} is passed to PrintedItemOnPageMm as well.
        setup.correction = {1.0, 0.5};
        QList<AddressRecord> rows;
        for (int i = 1; i <= 14; ++i) {
            AddressRecord row = address(QStringLiteral("山田%1").arg(i), QStringLiteral("総務部%1").arg(i),
                QStringLiteral("東京都千代田区霞が関%1").arg(i), QStringLiteral("霞ビル%1階").arg(i));
            // Zip codes 1000001 to 1000014 and customer codes C001 to C014. Numbering every text
            // makes each word unique on its page.
            row.PostCode = QStringLiteral("100%1").arg(i, 4, 10, QChar(u'0'));
            row.CustCode = QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0'));
            rows.append(row);
        }
        const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
        const ReportStatus status = RenderToPdf(pdf, setup, rows);
        QVERIFY2(status.ok, qPrintable(status.reason));
        // 14 labels at 12 per sheet take 2 pages.
        QCOMPARE(status.pages, 2);

        const QList<PdfPage> pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 2);
        for (const PdfPage &page : pages) {
            // Each page is A4 within half a point.
            QVERIFY(std::abs(page.sizePt.width() - 210 * PointsPerMm) <= 0.5);
            QVERIFY(std::abs(page.sizePt.height() - 297 * PointsPerMm) <= 0.5);
        }

        struct Item
        {
            int row;
            StyleItem item;
            QFont font;
            QString text;
        };
        QList<Item> items;
        for (int i = 0; i < rows.size(); ++i) {
            const AddressRecord &row = rows.at(i);
            auto add = [&](StyleItem item, FontItem font, const QString &text) {
                items.append({i, item, ToQFont(FontOf(setup.fonts, font)), text});
            };
            // The zip code as the label prints it, in full width.
            add(StyleItem::PostCode, FontItem::PostCode, ToFullWidth(ZipCode::fromText(row.PostCode).printed()));
            add(StyleItem::Add1, FontItem::Add1, row.Add1);
            add(StyleItem::Add2, FontItem::Add2, row.Add2);
            add(StyleItem::Name1, FontItem::Name1, row.Name1);
            add(StyleItem::Name2, FontItem::Name2, row.Name2);
            add(StyleItem::CustCode, FontItem::Custcode, row.CustCode);
        }
        QList<QPair<QFont, QString>> texts;
        for (const Item &item : items)
            texts.append({item.font, item.text});
        // The calibration sets the same fonts and texts in the same order, so ascents.at(n)
        // belongs to items.at(n).
        const QList<double> ascents = popplerAscents(texts, m_dir.filePath(QStringLiteral("sheet-calibration.pdf")));

        for (qsizetype n = 0; n < items.size(); ++n) {
            const Item &item = items.at(n);
            // Sheet, column and row of the label index.
            const LabelCell cell = LabelCellOfIndex(style, item.row);
            const QList<PdfWord> found = wordsNamed(pages.at(int(cell.sheet)), item.text);
            QVERIFY2(found.size() == 1, qPrintable(item.text));
            const QPointF expected = PrintedItemOnPageMm(style, item.item, cell.column, cell.row, setup.correction);
            // Poppler's top, turned into the top Qt placed the item at.
            const double top = itemTopMm(found.first(), ascents.at(n), item.font);
            const QString where = QStringLiteral("%1 at %2, %3 mm; expected %4, %5")
                                      .arg(item.text)
                                      .arg(found.first().boxMm.left())
                                      .arg(top)
                                      .arg(expected.x())
                                      .arg(expected.y());
            // Left and top each within 0.2 mm.
            QVERIFY2(std::abs(found.first().boxMm.left() - expected.x()) <= 0.2, qPrintable(where));
            QVERIFY2(std::abs(top - expected.y()) <= 0.2, qPrintable(where));
        }

        for (int i = 0; i < rows.size(); ++i) {
            const AddressRecord &row = rows.at(i);
            const PdfPage &page = pages.at(int(LabelCellOfIndex(style, i).sheet));
            // The honorific follows the second name line, after two blanks.
            const PdfWord name2 = wordsNamed(page, row.Name2).first();
            bool honorificFound = false;
            // An 御中 on the same line as Name2, within 0.5 mm of its centre, and to its right.
            for (const PdfWord &word : wordsNamed(page, QStringLiteral("御中")))
                honorificFound |= std::abs(word.boxMm.center().y() - name2.boxMm.center().y()) < 0.5
                    && word.boxMm.left() > name2.boxMm.right();
            QVERIFY(honorificFound);
        }
    }

    // A vertical postcard: columns anchored at their whole-millimetre corner, the seven digits
    // centred in the printed zip boxes, the barcode turned and starting one element down.
    void verticalPostcardPlacement()
    {
        const EnvelopeStyleRecord style = verticalPostcard();
        ReportSetup setup = setupFor(style);
        const QList<AddressRecord> rows = {address(
            QStringLiteral("山田 太郎"), {}, QStringLiteral("東京都千代田区霞が関1-3-2"), QStringLiteral("丸ビル2F"))};
        const QString pdf = m_dir.filePath(QStringLiteral("postcard.pdf"));
        QVERIFY(RenderToPdf(pdf, setup, rows).ok);
        const QList<PdfPage> pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        const PdfPage &page = pages.first();

        const struct
        {
            StyleItem item;
            QString firstCharacter;
        } columns[] = {{StyleItem::Add1, QStringLiteral("東")}, {StyleItem::Add2, QStringLiteral("丸")},
            {StyleItem::Name1, QStringLiteral("山")}};
        for (const auto &column : columns) {
            const QList<PdfWord> found = wordsContaining(page, column.firstCharacter);
            QVERIFY2(!found.isEmpty(), qPrintable(column.firstCharacter));
            const PdfWord &word = found.first();
            // Vertical columns are compared with poppler's box directly, without the ascent step
            // used for horizontal text.
            const QPointF expected = PrintedItemOnPageMm(style, column.item, 0, 0);
            const QString where = QStringLiteral("%1 at %2, %3; expected %4, %5")
                                      .arg(column.firstCharacter)
                                      .arg(word.boxMm.left())
                                      .arg(word.boxMm.top())
                                      .arg(expected.x())
                                      .arg(expected.y());
            QVERIFY2(std::abs(word.boxMm.left() - expected.x()) <= 0.2, qPrintable(where));
            QVERIFY2(std::abs(word.boxMm.top() - expected.y()) <= 0.2, qPrintable(where));
        }

        ReportRenderer report;
        QVERIFY(report.setUp(setup, rows));
        // The seven boxes the renderer places the digits in, and the centres the zip frame gives
        // for them.
        const std::array<QRectF, 7> boxes = report.zipDigitBoxesMm();
        const std::array<QPointF, 7> centres = ZipDigitCentresMm(ZipFrameOf(style));
        const QString digits = QStringLiteral("1000013");
        // The zip digit font at its fixed size, for the calibration below.
        QFont arial(ZipDigitFontFamily);
        arial.setPointSize(ZipDigitPointSize);
        QList<QPair<QFont, QString>> digitTexts;
        for (QChar digit : digits)
            digitTexts.append({arial, QString(digit)});
        const QList<double> digitAscents
            = popplerAscents(digitTexts, m_dir.filePath(QStringLiteral("digit-calibration.pdf")));
        for (int i = 0; i < 7; ++i) {
            // The digits 0 and 1 occur more than once: pick the one in this box.
            std::optional<PdfWord> digit;
            for (const PdfWord &word : page.words) {
                // The word must start with this box's digit, and its left edge must lie within 0.2
                // mm of the box's left edge.
                if (word.text.startsWith(digits.at(i)) && std::abs(word.boxMm.left() - boxes[size_t(i)].left()) <= 0.2)
                    digit = word;
            }
            QVERIFY2(digit.has_value(), qPrintable(QStringLiteral("digit %1").arg(i + 1)));
            // Each digit's top, corrected by its own calibration, must meet its box's top within
            // 0.2 mm.
            const double top = itemTopMm(*digit, digitAscents.at(i), arial);
            QVERIFY2(std::abs(top - boxes[size_t(i)].top()) <= 0.2,
                qPrintable(QStringLiteral("digit %1 top %2, box top %3 (word %4 – %5)")
                               .arg(i + 1)
                               .arg(top)
                               .arg(boxes[size_t(i)].top())
                               .arg(digit->boxMm.top())
                               .arg(digit->boxMm.bottom())));
            // Whole report pixels leave each digit at most one pixel left of its box centre.
            const double centreX = digit->boxMm.center().x();
            // The centre may lie up to 0.1 mm right or 0.35 mm left of the box centre, which
            // leaves room for that pixel.
            QVERIFY2(centreX <= centres[size_t(i)].x() + 0.1 && centreX >= centres[size_t(i)].x() - 0.35,
                qPrintable(QStringLiteral("digit %1 centre %2, box centre %3")
                               .arg(i + 1)
                               .arg(centreX)
                               .arg(centres[size_t(i)].x())));
        }

        // The barcode, turned: bars across the card, the first one 0.6 mm below the item's top.
        const double k = 20; // pixels per mm
        const QImage image = RasterisedPdfPage(pdf, 1, k, m_dir.filePath(QStringLiteral("postcard")));
        QVERIFY(!image.isNull());
        const QPointF corner = PrintedItemOnPageMm(style, StyleItem::PostBarCode, 0, 0);
        // Ink is looked for in 6 × 85 mm from the item's corner, enough room for the turned
        // symbol.
        const QRect ink = inkIn(image, QRectF(corner * k, QSizeF(6 * k, 85 * k)).toRect());
        // Turned, the symbol's 3.6 mm bar height lies across the card, and its 67 bars run down it
        // 1.2 mm apart: 66 × 1.2 + 0.6 = 79.8 mm.
        QVERIFY(std::abs(ink.left() / k - corner.x()) <= 0.1);
        QVERIFY(std::abs(ink.width() / k - 3.6) <= 0.1);
        QVERIFY(std::abs(ink.top() / k - (corner.y() + 0.6)) <= 0.1);
        QVERIFY(std::abs(ink.height() / k - (66 * 1.2 + 0.6)) <= 0.1);
    }

    // A printed glyph and a printed bar, measured on the rasterised page.
    void glyphAndBarSizes()
    {
        EnvelopeStyleRecord style;
        style.EnvelopeName = QStringLiteral("洋形");
        style.EnveloWidth = 235;
        style.EnveloHeight = 120;
        style.Add1Top = 20;
        style.Add1Left = 20;
        style.PostBarCodeTop = 60;
        style.PostBarCodeLeft = 20;
        ReportSetup setup = setupFor(style);
        FontOf(setup.fonts, FontItem::Add1).name = QStringLiteral("ＭＳ 明朝");
        FontOf(setup.fonts, FontItem::Add1).size = 14;
        // Two ideographs nine ems apart: their ink stands 9 × 14 pt = 44.45 mm apart whatever
        // the glyph's side bearings.
        AddressRecord row = address(QStringLiteral("山田"), {}, QStringLiteral("一　　　　　　　　一"));
        row.PostBarCode3 = QStringLiteral("10000131-3-2");
        const QString pdf = m_dir.filePath(QStringLiteral("envelope.pdf"));
        QVERIFY(RenderToPdf(pdf, setup, {row}).ok);

        const QList<PdfPage> pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(std::abs(pages.first().sizePt.width() - 235 * PointsPerMm) <= 0.5); // a wide paper stays wide
        QVERIFY(std::abs(pages.first().sizePt.height() - 120 * PointsPerMm) <= 0.5);

        const double k = 24; // pixels per mm
        const QImage image = RasterisedPdfPage(pdf, 1, k, m_dir.filePath(QStringLiteral("envelope")));
        QVERIFY(!image.isNull());
        // Ink of the Add1 line, looked for over 60 × 8 mm starting at 18, 19 mm, around the item
        // at 20, 20.
        const QRect line = inkIn(image, QRect(int(18 * k), int(19 * k), int(60 * k), int(8 * k)));
        QVERIFY(!line.isEmpty());
        // The row through the middle of the strokes: the one with the most ink.
        int strokeY = line.top();
        qsizetype most = 0;
        for (int y = line.top(); y <= line.bottom(); ++y) {
            qsizetype dark = 0;
            // DarkRuns gives each run as its start and length in pixels; the lengths are summed
            // per row.
            for (const auto &run : DarkRuns(image, y, line.left(), line.right()))
                dark += run.second;
            if (dark > most) {
                most = dark;
                strokeY = y;
            }
        }
        const QList<QPair<int, int>> glyphs = DarkRuns(image, strokeY, line.left(), line.right());
        // On that row only the two horizontal strokes show.
        QCOMPARE(glyphs.size(), 2);
        const double pitch = (glyphs.last().first - glyphs.first().first) / k;
        // 9 × 14 pt = 9 × 14 × 25.4 / 72 = 44.45 mm, within 0.15 mm.
        QVERIFY2(std::abs(pitch - 9 * 14 * 25.4 / 72) <= 0.15, qPrintable(QString::number(pitch)));
        // Both strokes are equally long within a pixel.
        QVERIFY(std::abs(glyphs.first().second - glyphs.last().second) <= 1);
        // The ideograph's stroke itself: most of an em long.
        QVERIFY(glyphs.first().second / k > 0.7 * 14 * 25.4 / 72 && glyphs.first().second / k < 14 * 25.4 / 72);

        // The start code opens with a long bar: 0.6 mm wide and 3.6 mm high, one element in.
        const QRect code = inkIn(image, QRect(int(19 * k), int(59 * k), int(90 * k), int(6 * k)));
        // The first bar starts one element in: 20 + 0.6 mm.
        QVERIFY(std::abs(code.left() / k - 20.6) <= 0.08);
        QVERIFY(std::abs(code.top() / k - 60) <= 0.08);
        QVERIFY(std::abs(code.height() / k - 3.6) <= 0.08);
        // Half way down the 3.6 mm symbol, the band every bar crosses.
        const QList<QPair<int, int>> bars = DarkRuns(image, code.top() + int(1.8 * k), code.left(), code.right());
        QCOMPARE(bars.size(), 67); // every bar crosses the timing band
        QVERIFY(std::abs(bars.first().second / k - 0.6) <= 0.08);
        // Bars are 1.2 mm apart; first to last is 66 × 1.2 = 79.2 mm.
        QVERIFY(std::abs((bars.at(1).first - bars.at(0).first) / k - 1.2) <= 0.08);
        QVERIFY(std::abs((bars.last().first - bars.first().first) / k - 66 * 1.2) <= 0.08);
        // The first bar, measured again over the full height plus 10 pixels each way, is a full
        // 3.6 mm high.
        const QRect firstBar
            = inkIn(image, QRect(bars.first().first, code.top() - 10, bars.first().second, code.height() + 20));
        QVERIFY(std::abs(firstBar.height() / k - 3.6) <= 0.08);
    }

    // The symbol prints at the style's point size: 79.8 mm long and 3.6 mm high at 10 pt, in
    // proportion from 8 to 11.5 pt; an empty size prints at 10 pt, one beyond the range at its end.
    void barcodeSizes_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("printed");
        QTest::newRow("8 pt") << 8.0 << 8.0;
        QTest::newRow("10 pt") << 10.0 << 10.0;
        QTest::newRow("11.5 pt") << 11.5 << 11.5;
        // An empty size prints at 10 pt, and a size above 11.5 prints at 11.5.
        QTest::newRow("empty") << 0.0 << 10.0;
        QTest::newRow("too large") << 14.0 << 11.5;
    }

    void barcodeSizes()
    {
        QFETCH(double, stored);
        QFETCH(double, printed);
        EnvelopeStyleRecord style;
        style.EnvelopeName = QStringLiteral("洋形");
        style.EnveloWidth = 235;
        style.EnveloHeight = 120;
        style.PostBarCodeTop = 60;
        style.PostBarCodeLeft = 20;
        style.PostBarCodeSize = stored;
        QCOMPARE(StyleBarcodePointSize(style), printed);
        AddressRecord row = address(QStringLiteral("山田"), {}, QStringLiteral("東京都"));
        row.PostBarCode3 = QStringLiteral("10000131-3-2");
        const QString pdf = m_dir.filePath(QStringLiteral("sized.pdf"));
        QVERIFY(RenderToPdf(pdf, setupFor(style), {row}).ok);

        const double k = 24; // pixels per mm
        const QImage image = RasterisedPdfPage(pdf, 1, k, m_dir.filePath(QStringLiteral("sized")));
        QVERIFY(!image.isNull());
        // At 10 pt a unit is 0.6 mm. The symbol starts one unit in, is 133 units long (79.8 mm at
        // 10 pt, 63.84 mm at 8 pt) and 6 units high.
        const double unit = 0.06 * printed; // a bar's width
        const QRect code = inkIn(image, QRect(int(19 * k), int(59 * k), int(100 * k), int(8 * k)));
        QVERIFY2(std::abs(code.left() / k - (20 + unit)) <= 0.08, qPrintable(QString::number(code.left() / k)));
        QVERIFY2(std::abs(code.width() / k - 133 * unit) <= 0.1, qPrintable(QString::number(code.width() / k)));
        QVERIFY2(std::abs(code.height() / k - 6 * unit) <= 0.08, qPrintable(QString::number(code.height() / k)));
    }

    // The sender block prints in its frame on every address label, never on a filler label.
    void senderBlockInFrame()
    {
        ReportSetup setup = setupFor(labelSheet());
        setup.options.SignPrintRadioGroup = int(PrintContent::AddressAndSender);
        SenderBlock block;
        block.Title = QStringLiteral("本社");
        block.Html = QStringLiteral("<p style=\"font-family:'ＭＳ 明朝'; font-size:9pt\">差出人株式会社</p>");
        block.FTop = 30;
        block.FLeft = 50;
        block.FWidth = 50;
        block.FHeight = 15;
        block.TTop = 3;
        block.TLeft = 5;
        block.FRoundRect = true;
        setup.sender = block;
        // The filler takes the first label, so the two addresses land on rows 1 and 2 of the first
        // column. Exactly two words means the filler printed none.
        const QList<AddressRecord> rows = {filler(), address(QStringLiteral("山田")), address(QStringLiteral("佐藤"))};
        const QString pdf = m_dir.filePath(QStringLiteral("sender.pdf"));
        QVERIFY(RenderToPdf(pdf, setup, rows).ok);

        const QList<PdfWord> found = wordsNamed(PdfPages(pdf).first(), QStringLiteral("差出人株式会社"));
        QCOMPARE(found.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QPointF label = PrintedLabelOriginMm(setup.style, 0, i + 1);
            // The text starts at the frame's left of 50 plus the text's left of 5, which is 55 mm
            // into the label.
            QVERIFY(std::abs(found.at(i).boxMm.left() - (label.x() + 55)) <= 0.2);
            // Its top is at least 30 + 3 = 33 mm down, and its bottom stays inside the frame's 30
            // + 15 = 45 mm.
            QVERIFY(found.at(i).boxMm.top() >= label.y() + 33 - 0.2);
            QVERIFY(found.at(i).boxMm.bottom() <= label.y() + 45);
        }
    }

    void testModeFrames()
    {
        ReportSetup setup = setupFor(verticalPostcard());
        // Test mode draws the digit boxes and the print area in their test colours.
        setup.testMode = true;
        ReportRenderer report;
        QVERIFY(report.setUp(setup, {address(QStringLiteral("山田"))}));
        const double k = 10; // pixels per mm
        // 1000 × 1480 pixels at 10 000 dots per metre: 10 px/mm, the whole 100 × 148 mm postcard.
        QImage image(1000, 1480, QImage::Format_RGB32);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        image.fill(Qt::white);
        QPainter painter(&image);
        report.paintPage(painter, 0);
        painter.end();

        // Whether the pixel at mm has the colour, each channel within 40 of it.
        auto isColour = [&](QPointF mm, QRgb colour) {
            const QRgb pixel = image.pixel((mm * k).toPoint());
            return std::abs(qRed(pixel) - qRed(colour)) < 40 && std::abs(qGreen(pixel) - qGreen(colour)) < 40
                && std::abs(qBlue(pixel) - qBlue(colour)) < 40;
        };
        const QRectF box = report.zipDigitBoxesMm()[0];
        // The left edge of the first digit box, and that of the print area, carry the test frame
        // colours.
        QVERIFY(isColour(QPointF(box.left(), box.center().y()), TestDigitFrameColour));
        const QRectF area = report.printAreaMm();
        QVERIFY(isColour(QPointF(area.left(), area.center().y()), TestAreaFrameColour));

        setup.testMode = false;
        // Set up again without test mode, the same point stays white.
        QVERIFY(report.setUp(setup, {address(QStringLiteral("山田"))}));
        image.fill(Qt::white);
        painter.begin(&image);
        report.paintPage(painter, 0);
        painter.end();
        QVERIFY(isColour(QPointF(box.left(), box.center().y()), qRgb(255, 255, 255)));
    }

    // One layout at every resolution: a printer at 300 or 600 dpi places and sizes every word as
    // the PDF at 1200 dpi does, vertical writing and the sender block included.
    void sameLayoutAtEveryResolution_data()
    {
        QTest::addColumn<bool>("postcard");
        QTest::addColumn<int>("dpi");
        QTest::newRow("postcard 300") << true << 300;
        QTest::newRow("postcard 600") << true << 600;
        QTest::newRow("postcard 720") << true << 720;
        QTest::newRow("labels 300") << false << 300;
        QTest::newRow("labels 600") << false << 600;
    }
    void sameLayoutAtEveryResolution()
    {
        QFETCH(bool, postcard);
        QFETCH(int, dpi);
        ReportSetup setup = setupFor(postcard ? verticalPostcard() : labelSheet());
        // 14 pt for every item.
        for (ItemFont &font : setup.fonts)
            font.size = 14;
        SenderBlock sender;
        sender.FLeft = 5;
        sender.FTop = 60;
        sender.FWidth = 60;
        sender.FHeight = 20;
        // A sender with its own 11 pt HTML text, printed with the addresses.
        sender.Html = QStringLiteral("<p style=\"font-size:11pt\">差出人 株式会社サンプル</p>");
        setup.sender = sender;
        setup.options.SignPrintRadioGroup = qint32(PrintContent::AddressAndSender);
        const QList<AddressRecord> rows
            = {address(QStringLiteral("山田太郎"), {}, QStringLiteral("東京都千代田区霞が関1-3-2 合同庁舎第一号館"),
                   QStringLiteral("ＡＢＣビル５階")),
                address(QStringLiteral("株式会社テスト商事"), QStringLiteral("総務部 鈴木一郎"))};
        // Paints page 0 straight onto a QPdfWriter at the given resolution, on the renderer's
        // paper without margins, then reads the words back through poppler.
        auto render = [&](const QString &name, int resolution) {
            ReportRenderer report;
            report.setUp(setup, rows);
            const QString path = m_dir.filePath(name);
            QPdfWriter writer(path);
            writer.setResolution(resolution);
            writer.setPageSize(QPageSize(report.pageSizeMm(), QPageSize::Millimeter));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            QPainter painter(&writer);
            report.paintPage(painter, 0);
            painter.end();
            return PdfPages(path);
        };
        // 1200 dpi is the reference, the resolution of the other tests' PDFs.
        const QList<PdfPage> reference = render(QStringLiteral("reference.pdf"), int(PdfDpi));
        const QList<PdfPage> device = render(QStringLiteral("device.pdf"), dpi);
        QCOMPARE(reference.size(), 1);
        QCOMPARE(device.size(), 1);
        const QList<PdfWord> &want = reference.first().words;
        const QList<PdfWord> &got = device.first().words;
        QVERIFY(want.size() > 8);
        // The same words in the same order, each box edge within 0.05 mm.
        QCOMPARE(got.size(), want.size());
        for (qsizetype i = 0; i < want.size(); ++i) {
            QCOMPARE(got.at(i).text, want.at(i).text);
            const QRectF a = want.at(i).boxMm;
            const QRectF b = got.at(i).boxMm;
            const double worst = std::max({std::abs(a.left() - b.left()), std::abs(a.top() - b.top()),
                std::abs(a.right() - b.right()), std::abs(a.bottom() - b.bottom())});
            QVERIFY2(worst <= 0.05, qPrintable(QStringLiteral("%1 off by %2 mm").arg(want.at(i).text).arg(worst)));
        }
    }
};

// Drawing text needs the GUI application's font database, so this test runs QTEST_MAIN.
QTEST_MAIN(TestReportRenderer)
#include "tst_report_renderer.moc"
