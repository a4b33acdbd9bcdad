/*
 * Qt unit tests for the print error check: each test builds a report setup from one of two in-code
 * styles (a 2×6 A4 label sheet or a vertical postcard), runs RunPrintErrorCheck over address rows
 * against small in-memory zip tables, and compares the findings, counts and hint lines that come
 * back. Helpers turn a result into the notes of one row, strip the measured width from overflow
 * notes, and measure a rendered PDF, so a test can check both the verdict and the printed paper.
 * Some tests drive ReportRenderer directly to see how a label is laid out. The abort test sets the
 * global processing view and the ProcessingAborted flag, and it restores both before returning so
 * later tests start clean.
 */
#include "print/print_check.h"
#include "print/print_findings_summary.h"

#include "common/processing.h"
#include "common/text_functions.h"
#include "pdf_words.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"
#include "report_test_fonts.h"
#include "style/paper_rules.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"
#include "zip_written_forms.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// A4 sheet cut into 2 columns by 6 rows, horizontal writing, with every field placed by hand;
// tests below count on Add1Left 8, Name1Top 22 and a 105 mm label width when they reason about
// room and the barcode.
EnvelopeStyleRecord labelSheet()
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("A4 ラベル 12面");
    style.EnveloWidth = 210;
    style.EnveloHeight = 297;
    style.ColCount = 2;
    style.RowCount = 6;
    style.PostTop = 3;
    style.PostLeft = 6;
    style.Add1Top = 9;
    style.Add1Left = 8;
    style.Add2Top = 15;
    style.Add2Left = 12;
    style.Name1Top = 22;
    style.Name1Left = 10;
    style.Name2Top = 29;
    style.Name2Left = 20;
    style.CustCodeTop = 3;
    style.CustCodeLeft = 80;
    style.PostBarCodeTop = 40;
    style.PostBarCodeLeft = 10;
    return style;
}

// Vertical 100×148 postcard whose zip frame is copied field by field from
// OfficialPostcardZipFrame; tests pick it whenever the text runs downwards or a single piece (not
// a label) is wanted.
EnvelopeStyleRecord verticalPostcard()
{
    EnvelopeStyleRecord style;
    style.EnvelopeName = QStringLiteral("はがき 縦書き");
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
    style.Add1Top = 30;
    style.Add1Left = 80;
    style.Add2Top = 40;
    style.Add2Left = 70;
    style.Name1Top = 35;
    style.Name1Left = 46;
    style.Name2Top = 35;
    style.Name2Left = 36;
    style.PostBarCodeTop = 30;
    style.PostBarCodeLeft = 12;
    return style;
}

// Every test starts from this setup: test fonts built for the style, 96 dpi expressed per
// millimetre (about 3.78 px/mm), and the barcode switched off, so a test that wants barcode
// findings must turn it on itself.
ReportSetup setupFor(const EnvelopeStyleRecord &style)
{
    ReportSetup setup;
    setup.style = style;
    setup.fonts = ReportTestFonts(style);
    setup.reportPixelsPerMm = 96.0 / 25.4;
    setup.options.CheckBoxPrintBarCode = false;
    return setup;
}

// Builds a row that passes every check by default: zip 100-0013 is in the town table, and the
// defaults give an address and a name; callers change only the field they test.
AddressRecord address(qint32 lineNo, const QString &add1 = QStringLiteral("東京都千代田区霞が関1-3-2"),
    const QString &name1 = QStringLiteral("山田太郎"))
{
    AddressRecord row;
    row.LineNo = lineNo;
    row.PostCode = QStringLiteral("100-0013");
    row.Add1 = add1;
    // Add1Kanji is derived from the same text, so the two address forms stay in step whatever add1
    // a test passes.
    row.Add1Kanji = DigitsToKanji(add1);
    row.Name1 = name1;
    row.CustCode = QStringLiteral("A-001");
    row.PostBarCode3 = QStringLiteral("10000131-3-2");
    return row;
}

// Owns the lookup tables a check reads; tables() hands out pointers to the members, so a Tables
// object must outlive every RunPrintErrorCheck call that uses them.
struct Tables
{
    MemoryZipTownLookup towns;
    JigyosyoZipCodes offices;
    Tables()
    {
        // Town keys are seven digits with no hyphen; the 1000000 row is the catch-all entry that
        // beyondChecks uses as a representative zip, and 6008216 belongs to another city for the
        // mismatch case.
        towns.setRows({{QStringLiteral("1000013"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                           QStringLiteral("霞が関")},
            {QStringLiteral("1000000"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
                QStringLiteral("以下に掲載がない場合")},
            {QStringLiteral("6008216"), QStringLiteral("京都府"), QStringLiteral("京都市　下京区"),
                QStringLiteral("東塩小路町")}});
        // A code found only here stands for a business office: zipKeyLookedUpInBothTables expects
        // it to pass even though no town row has it.
        offices.setCodes({QStringLiteral("1008798")});
    }
    PrintCheckTables tables() const { return {&towns, &offices}; }
};

// Collects the Notes of every finding whose LineNo matches, in result order; a row with no
// findings gives an empty list, and StyleFindingLineNo selects the findings about the style
// itself.
QStringList notesOf(const PrintCheckResult &result, qint32 lineNo)
{
    QStringList notes;
    for (const PrintFinding &finding : result.findings) {
        if (finding.LineNo == lineNo)
            notes << finding.Notes;
    }
    return notes;
}

// The notes of a row without the width an overflow finding adds in brackets.
QStringList headsOf(const PrintCheckResult &result, qint32 lineNo)
{
    // For a note like "住所1がはみ出します（ラベルから …）" the search finds the opening bracket after the phrase
    // and keeps just "住所1がはみ出します"; a note without that phrase and bracket comes back whole.
    const QString overflow = QStringLiteral("がはみ出します");
    QStringList heads;
    for (const QString &notes : notesOf(result, lineNo)) {
        const qsizetype at = notes.indexOf(overflow + u'（');
        heads << (at < 0 ? notes : notes.left(at + overflow.size()));
    }
    return heads;
}

// The furthest any word of the page reaches right (horizontal) or down (vertical), in mm, and
// how often a character is found on the page (a glyph past the paper's edge is not).
struct PaperReach
{
    // Starts below zero so that a PDF without any words is told apart from a real reach;
    // checkAgreesWithThePaper requires a reach above zero.
    double reach = -1;
    qsizetype found = 0;
};
// Goes over every word on every page, keeping the largest right edge (or bottom edge when
// vertical) of its box and adding how many times unit occurs in its text.
PaperReach furthestReach(const QString &pdf, bool vertical, QChar unit)
{
    PaperReach paper;
    for (const PdfPage &page : PdfPages(pdf)) {
        for (const PdfWord &word : page.words) {
            paper.reach = std::max(paper.reach, vertical ? word.boxMm.bottom() : word.boxMm.right());
            paper.found += word.text.count(unit);
        }
    }
    return paper;
}

// Progress view that records what the check shows and ends the run by raising the global
// ProcessingAborted once the position reaches 3; the test owning it must reset that flag and unset
// the view afterwards.
class StopAtThird : public ProcessingView
{
public:
    void showProgress(const QString &message, int maximum, bool abortVisible) override
    {
        shownMessage = message;
        shownMaximum = maximum;
        abortShown = abortVisible;
    }
    void setPosition(int position) override
    {
        if (position >= 3)
            ProcessingAborted = true;
    }
    void closeProgress() override { closed = true; }
    QString shownMessage;
    int shownMaximum = 0;
    bool abortShown = false;
    bool closed = false;
};

} // namespace

// One test slot per behaviour of the check; slots ending in _data give QTest the rows their
// namesake runs once per row.
class TestPrintCheck : public QObject
{
    Q_OBJECT

private slots:
    void threeRowsWithAFindingEachAndTheSummary();
    void zipKeyLookedUpInBothTables_data();
    void zipKeyLookedUpInBothTables();
    void writtenZipForms_data();
    void writtenZipForms();
    void barcodeFitIsOneStyleFinding();
    void abortKeepsTheFindingsSoFar();
    void condensedLinesFitOrAreStillReported();
    void checkAgreesWithThePaper_data();
    void checkAgreesWithThePaper();
    void blanksAtALineEndPutNoInk_data();
    void blanksAtALineEndPutNoInk();
    void beyondChecks_data();
    void beyondChecks();
    void doubledHonorificIsNotPrinted();
    void rowWithoutAddresseeIsAFinding();
    void longestTextByCp932Bytes();
    void noRowsGiveTheClearHint();
    void overflowFindingShowsTheWidth_data();
    void overflowFindingShowsTheWidth();
    void findingsSummaryCountsEachRowOnce();
    void extremelyLongLinesAreFound_data();
    void extremelyLongLinesAreFound();
};

// Rows 1, 2 and 4 each fail a different way (unknown zip, overflowing address, a name needing
// three or more lines with wrapping on) and row 3 is clean, so the result must list exactly one
// note for each failing row and none for row 3.
void TestPrintCheck::threeRowsWithAFindingEachAndTheSummary()
{
    Tables t;
    ReportSetup setup = setupFor(labelSheet());
    setup.options.CheckBoxName1WordWrap = true;
    AddressRecord unknownZip = address(1);
    unknownZip.PostCode = QStringLiteral("999-9999");
    const AddressRecord longAddress
        = address(2, QStringLiteral("東京都千代田区霞が関一丁目三番二号中央合同庁舎第六号館Ａ棟十二階"));
    const AddressRecord longName = address(4, QStringLiteral("東京都千代田区霞が関1-3-2"),
        QStringLiteral("株式会社山田太郎商店総務部経理課御中株式会社山田太郎商店総務部経理課御中株式会社山田太郎商店"));
    const PrintCheckResult result
        = RunPrintErrorCheck(setup, {unknownZip, longAddress, address(3), longName}, t.tables());

    // The unknown zip is quoted exactly as the row wrote it, hyphen included.
    QCOMPARE(notesOf(result, 1), QStringList {QStringLiteral("'999-9999' は郵便番号簿にありません")});
    QCOMPARE(headsOf(result, 2), QStringList {QStringLiteral("住所1がはみ出します")});
    QCOMPARE(notesOf(result, 3), QStringList {});
    QCOMPARE(notesOf(result, 4), QStringList {QStringLiteral("名前1が3行以上です")});
    // Three rows with findings make the hint start with the count 3, give the largest overflow,
    // and add advice; the pink colour and a hidden hint tab mark the failing state, the opposite
    // of noRowsGiveTheClearHint.
    QCOMPARE(result.rowsWithFindings, 3);
    QCOMPARE(result.firstLineNo, std::optional<qint32>(1));
    QVERIFY(result.largestOverflowMm > 0);
    QCOMPARE(result.hint.size(), 3);
    QCOMPARE(result.hint.at(0), QStringLiteral("住所、氏名の印刷エラーが 3 件発生します。"));
    // The figure to one decimal, in millimetres.
    QCOMPARE(
        result.hint.at(1), QStringLiteral("最大はみだし幅は、約 %1 mm です").arg(result.largestOverflowMm, 0, 'f', 1));
    QVERIFY(QRegularExpression(QStringLiteral("^最大はみだし幅は、約 \\d+\\.\\d mm です$"))
                .match(result.hint.at(1))
                .hasMatch());
    QCOMPARE(result.hint.at(2),
        QStringLiteral("左側に寄せる、都道府県をカットする、自動改行をONにする などで解決する場合があります。"));
    QCOMPARE(result.hintColour, QColor(253, 202, 216));
    QVERIFY(!result.showHintTab);
    QCOMPARE(result.findingCount, result.findings.size());

    // Only counted: the same figures and summary, no row's finding kept.
    const PrintCheckResult counted = RunPrintErrorCheck(
        setup, PrintRows::of({unknownZip, longAddress, address(3), longName}), t.tables(), PrintFindingsKept::Counted);
    QCOMPARE(counted.findingCount, result.findingCount);
    QCOMPARE(counted.rowsWithFindings, 3);
    QCOMPARE(counted.hint, result.hint);
    QVERIFY(counted.findings.isEmpty());
}

// Each row gives a written zip and whether the check must report it as missing from both tables;
// full-width digits, a missing hyphen and a leading 〒 must all reach the same seven-digit key.
void TestPrintCheck::zipKeyLookedUpInBothTables_data()
{
    QTest::addColumn<QString>("postCode");
    QTest::addColumn<bool>("reported");
    QTest::newRow("address table") << QStringLiteral("100-0013") << false;
    QTest::newRow("business offices only") << QStringLiteral("100-8798") << false;
    QTest::newRow("in neither") << QStringLiteral("100-0099") << true;
    QTest::newRow("in neither, full width") << QStringLiteral("１００－００９９") << true;
    QTest::newRow("seven digits without hyphen") << QStringLiteral("1000013") << false;
    QTest::newRow("business office in full width") << QStringLiteral("〒１００８７９８") << false;
}

// The expected note repeats postCode in the form it was written, so a full-width zip must be
// quoted in full width.
void TestPrintCheck::zipKeyLookedUpInBothTables()
{
    QFETCH(QString, postCode);
    QFETCH(bool, reported);
    Tables t;
    AddressRecord row = address(7);
    row.PostCode = postCode;
    const PrintCheckResult result = RunPrintErrorCheck(setupFor(labelSheet()), {row}, t.tables());
    QCOMPARE(notesOf(result, 7).contains(u'\'' + postCode + QStringLiteral("' は郵便番号簿にありません")), reported);
}

// The rows (written, digits, blank) come from AddWrittenZipRows for the zip 1000013, which is in
// the town table, so a form whose digits are read is clean.
void TestPrintCheck::writtenZipForms_data()
{
    AddWrittenZipRows(QStringLiteral("1000013"));
}

// A zip code the row prints is no finding in any written form; one it cannot print is one
// finding that says so, and not also one about the zip tables.
void TestPrintCheck::writtenZipForms()
{
    QFETCH(QString, written);
    QFETCH(QString, digits);
    QFETCH(bool, blank);
    Tables t;
    AddressRecord row = address(7);
    row.PostCode = written;
    const PrintCheckResult result = RunPrintErrorCheck(setupFor(labelSheet()), {row}, t.tables());
    // Empty digits split two ways: a blank zip says there is no zip code to print, anything else
    // says the zip cannot be read; in both cases it is one finding and the row counts once.
    const QStringList expected = !digits.isEmpty() ? QStringList()
        : blank ? QStringList {QStringLiteral("郵便番号がないため印字されません")}
                : QStringList {QStringLiteral("郵便番号が読めないため印字されません")};
    QCOMPARE(notesOf(result, 7), expected);
    QCOMPARE(result.rowsWithFindings, digits.isEmpty() ? 1 : 0);
}

// A barcode that runs past its label is a finding about the style, not about any row, so two rows
// still give it only once and it comes last in the findings.
void TestPrintCheck::barcodeFitIsOneStyleFinding()
{
    Tables t;
    ReportSetup setup = setupFor(labelSheet());
    setup.options.CheckBoxPrintBarCode = true;
    setup.style.PostBarCodeLeft = 40; // 40 + 80 mm on a 105 mm label
    PrintCheckResult result = RunPrintErrorCheck(setup, {address(1), address(2)}, t.tables());
    QCOMPARE(notesOf(result, StyleFindingLineNo), QStringList {QStringLiteral("バーコードがはみ出します")});
    QCOMPARE(result.findings.last().LineNo, StyleFindingLineNo);
    QVERIFY(result.hint.contains(QStringLiteral("バーコードがはみ出します。  左側に寄せて解決出来ます。")));
    // The style's findings are kept when the rows' are only counted.
    const PrintCheckResult counted
        = RunPrintErrorCheck(setup, PrintRows::of({address(1), address(2)}), t.tables(), PrintFindingsKept::Counted);
    QCOMPARE(notesOf(counted, StyleFindingLineNo), QStringList {QStringLiteral("バーコードがはみ出します")});
    QCOMPARE(counted.findingCount, result.findingCount);

    setup.style.ColCount = 3; // 70 mm labels: narrower than the symbol
    setup.style.PostBarCodeLeft = 2;
    // When the label itself is narrower than the symbol the hint changes from advice to move left
    // to advice to leave the barcode off.
    result = RunPrintErrorCheck(setup, {address(1)}, t.tables());
    QVERIFY(result.hint.contains(QStringLiteral(
        "バーコードがはみ出します。ラベルの幅が足りません。 バーコードの印刷をしないことを検討してください。")));

    // With the barcode off there is nothing to check, so the style finding disappears for the same
    // narrow labels.
    setup.options.CheckBoxPrintBarCode = false;
    result = RunPrintErrorCheck(setup, {address(1)}, t.tables());
    QVERIFY(notesOf(result, StyleFindingLineNo).isEmpty());
}

void TestPrintCheck::abortKeepsTheFindingsSoFar()
{
    Tables t;
    QList<AddressRecord> rows;
    // Sixty rows with an unknown zip give one finding each, so the number of findings shows
    // exactly how many rows were checked before the stop.
    for (int i = 1; i <= 60; ++i) {
        rows << address(i);
        rows.last().PostCode = QStringLiteral("999-9999");
    }
    StopAtThird view;
    // The view is global; setting it back to nullptr before the local view is destroyed, and
    // clearing ProcessingAborted, keeps the abort from leaking into later tests.
    SetProcessingView(&view);
    const PrintCheckResult result = RunPrintErrorCheck(setupFor(labelSheet()), rows, t.tables());
    SetProcessingView(nullptr);
    ProcessingAborted = false;
    // The progress message carries the row count, the maximum equals it, the abort button is
    // offered and the view is closed even though the run stopped.
    QCOMPARE(view.shownMessage, QStringLiteral("60件の宛名の印刷エラーを確認中！！ しばらくお待ちください。"));
    QCOMPARE(view.shownMaximum, 60);
    QVERIFY(view.abortShown);
    QVERIFY(view.closed);
    QVERIFY(result.aborted);
    // Position 3 sets the flag, so three rows are checked and their three findings are kept; the
    // hint counts what was found so far rather than all sixty.
    QCOMPARE(result.rowsChecked, 3);
    QCOMPARE(result.findings.size(), 3);
    QCOMPARE(result.hint.first(), QStringLiteral("住所、氏名の印刷エラーが 3 件発生します。"));
}

void TestPrintCheck::condensedLinesFitOrAreStillReported()
{
    Tables t;
    ReportSetup setup = setupFor(labelSheet());
    ReportRenderer report;
    report.setUp(setup, {});
    const QSizeF label = LabelSizeMm(setup.style);
    const QString unit = QStringLiteral("東");
    ReportText one;
    one.enabled = true;
    one.text = unit;
    // unitMm is the printed width of one 東 in the Add1 font, and room is what is left of the label
    // right of Add1Left (105 − 8 = 97 mm on this sheet).
    const double unitMm = report.printedExtentMm(one, FontItem::Add1).sizeMm.width();
    const double room = label.width() - setup.style.Add1Left;
    // 1.3 times the room narrows to fit; 1.8 times does not (60 % at most).
    const AddressRecord narrowed
        = address(1, QStringLiteral("千代田区") + QString(int(room * 1.3 / unitMm) - 4, unit.at(0)));
    const AddressRecord tooLong
        = address(2, QStringLiteral("千代田区") + QString(int(room * 1.8 / unitMm) - 4, unit.at(0)));
    // Without condensing both lines run over, so both are reported.
    PrintCheckResult result = RunPrintErrorCheck(setup, {narrowed, tooLong}, t.tables());
    QCOMPARE(headsOf(result, 1), QStringList {QStringLiteral("住所1がはみ出します")});
    QCOMPARE(headsOf(result, 2), QStringList {QStringLiteral("住所1がはみ出します")});

    setup.options.CondenseOverflowCheckBox = true;
    report.setUp(setup, {});
    const ReportLabel label1 = report.labelOf(narrowed);
    // The narrowed line shrinks to below 0.8 but above the minimum scale, the too-long line stops
    // at the minimum, and a line that already fits keeps scale 1.0.
    QVERIFY(label1.Add1.scale < 0.8 && label1.Add1.scale > MinimumCondenseScale);
    QCOMPARE(report.labelOf(tooLong).Add1.scale, MinimumCondenseScale);
    QCOMPARE(report.labelOf(address(3)).Add1.scale, 1.0);
    // Once condensing is on, only the line that still runs over at the minimum scale is reported,
    // so the check measures what the renderer prints.
    result = RunPrintErrorCheck(setup, {narrowed, tooLong}, t.tables());
    QCOMPARE(notesOf(result, 1), QStringList {});
    QCOMPARE(headsOf(result, 2), QStringList {QStringLiteral("住所1がはみ出します")});
}

// A pair printed on one line ends in its joining blank when the second line is empty; that
// blank, like any blank at a line's end, runs over no edge.
void TestPrintCheck::blanksAtALineEndPutNoInk_data()
{
    QTest::addColumn<bool>("oneLine");
    QTest::addColumn<QString>("after"); // written after the longest line of "1" that fits
    QTest::addColumn<QString>("add2");
    QTest::addColumn<bool>("flagged");
    const QString blanks(20, u' ');
    // Trailing ASCII blanks, a joined line whose second part is empty or only blanks (full-width
    // and ASCII), and a real character past the edge followed by blanks; only the last must be
    // flagged.
    QTest::newRow("blanks at the end") << false << blanks << QString() << false;
    QTest::newRow("one line, second line empty") << true << QString() << QString() << false;
    QTest::newRow("one line, second line blank") << true << QString() << QStringLiteral("　 ") << false;
    QTest::newRow("ink past the edge, then blanks") << false << QStringLiteral("1") + blanks << QString() << true;
}

void TestPrintCheck::blanksAtALineEndPutNoInk()
{
    QFETCH(bool, oneLine);
    QFETCH(QString, after);
    QFETCH(QString, add2);
    QFETCH(bool, flagged);
    Tables t;
    ReportSetup setup = setupFor(labelSheet());
    // Checks one row with whatever setup holds at call time, so option changes made later in the
    // test apply to later calls.
    auto overflows = [&](const AddressRecord &row) {
        return headsOf(RunPrintErrorCheck(setup, {row}, t.tables()), 1).contains(QStringLiteral("住所1がはみ出します"));
    };
    QString text = QStringLiteral("東京都千代田区霞が関");
    // Grows the line one 1 at a time until one more would overflow, leaving text as the longest
    // line that still fits under the default options.
    while (!overflows(address(1, text + u'1')))
        text += u'1';
    // Joining is switched on only after the longest fit is found, so the found length does not
    // depend on the row's Add2.
    setup.options.AddOneLineCheckBox = oneLine;
    AddressRecord row = address(1, text + after);
    row.Add2 = add2;
    row.Add2Kanji = add2;
    QCOMPARE(overflows(row), flagged);
    // Condensing leaves a line alone whose ink fits.
    setup.options.CondenseOverflowCheckBox = true;
    ReportRenderer report;
    report.setUp(setup, {});
    // The renderer must agree with the check: it shrinks the line only in the flagged case, so
    // blanks at the end never trigger condensing.
    QCOMPARE(report.labelOf(row).Add1.scale < 1.0, flagged);
}

void TestPrintCheck::checkAgreesWithThePaper_data()
{
    QTest::addColumn<bool>("vertical");
    // Eight rows: horizontal or vertical writing, the longest fitting line or one character more,
    // and condensing off or on.
    QTest::addColumn<int>("extra"); // characters past the longest line that fits
    QTest::addColumn<bool>("condense");
    QTest::newRow("horizontal, fits") << false << 0 << false;
    QTest::newRow("horizontal, one more") << false << 1 << false;
    QTest::newRow("vertical, fits") << true << 0 << false;
    QTest::newRow("vertical, one more") << true << 1 << false;
    QTest::newRow("horizontal condensed, fits") << false << 0 << true;
    QTest::newRow("horizontal condensed, one more") << false << 1 << true;
    QTest::newRow("vertical condensed, fits") << true << 0 << true;
    QTest::newRow("vertical condensed, one more") << true << 1 << true;
}

void TestPrintCheck::checkAgreesWithThePaper()
{
    // The PDF half of the test reads words back from the rendered file, and the test is skipped
    // when the pdftotext executable cannot be found.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    QFETCH(bool, vertical);
    QFETCH(int, extra);
    QFETCH(bool, condense);
    Tables t;
    ReportSetup setup = setupFor(vertical ? verticalPostcard() : labelSheet());
    setup.options.CondenseOverflowCheckBox = condense;
    ReportRenderer report;
    report.setUp(setup, {});
    // The longest address line of narrow and wide characters that still fits the label.
    const QString unit = vertical ? QStringLiteral("東") : QStringLiteral("1");
    QString text = QStringLiteral("東京都千代田区霞が関");
    auto overflows = [&](const QString &add1) {
        return headsOf(RunPrintErrorCheck(setup, {address(1, add1)}, t.tables()), 1)
            .contains(QStringLiteral("住所1がはみ出します"));
    };
    // Each step reruns the full check, so the longest fit is measured by the check itself, with
    // condensing as the row sets it.
    while (!overflows(text + unit))
        text += unit;
    for (int i = 0; i < extra; ++i)
        text += unit;
    const AddressRecord row = address(1, text);
    // One extra unit must turn the verdict to an overflow; zero extra must leave it clean.
    QCOMPARE(overflows(text), extra > 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("check.pdf"));
    // The row is rendered to a real PDF so the verdict can be checked against where the ink lands.
    QVERIFY(RenderToPdf(pdf, setup, {row}));
    const QSizeF label = LabelSizeMm(setup.style);
    const QPointF origin = report.labelOriginMm(0);
    const PaperReach paper = furthestReach(pdf, vertical, unit.at(0));
    QVERIFY(paper.reach > 0);
    // The label's edge in the writing direction, in page millimetres: label 0's origin plus the
    // label's width (across) or height (down).
    const double edge = vertical ? origin.y() + label.height() : origin.x() + label.width();
    // The paper agrees: inside the label when passed; past its edge, or cut off at the paper's
    // edge, when flagged.
    const bool lost = paper.found < text.count(unit);
    const QString why = QStringLiteral("%1 against %2, %3 of %4 characters")
                            .arg(paper.reach)
                            .arg(edge)
                            .arg(paper.found)
                            .arg(text.count(unit));
    // A flagged line must reach past the edge or lose characters; a passed line must stay within
    // the edge plus 0.05 mm and lose none.
    if (extra > 0)
        QVERIFY2(paper.reach > edge || lost, qPrintable(why));
    else
        QVERIFY2(paper.reach <= edge + 0.05 && !lost, qPrintable(why));
}

void TestPrintCheck::beyondChecks_data()
{
    QTest::addColumn<QString>("postCode");
    QTest::addColumn<QString>("add1");
    // Every row gives a zip, an address, the barcode's top and the one note expected from either
    // the row or the style.
    QTest::addColumn<double>("barcodeTop"); // of the label sheet; below 0 without a barcode
    QTest::addColumn<QString>("finding"); // empty: a clean row
    QTest::newRow("clean") << QStringLiteral("100-0013") << QStringLiteral("東京都千代田区霞が関1-3-2") << 40.0
                           << QString();
    QTest::newRow("clean without prefecture")
        << QStringLiteral("100-0013") << QStringLiteral("千代田区霞が関1-3-2") << -1.0 << QString();
    QTest::newRow("zip of another city") << QStringLiteral("600-8216") << QStringLiteral("東京都千代田区霞が関1-3-2")
                                         << -1.0 << QStringLiteral("郵便番号と住所が一致しません");
    QTest::newRow("representative zip")
        << QStringLiteral("100-0000") << QStringLiteral("東京都千代田区霞が関1-3-2") << -1.0
        << QStringLiteral("'100-0000' は地域の代表郵便番号です（以下に掲載がない場合）。住所のバーコードになりません");
    // Name1Top is 22 mm on this sheet, so a barcode whose top is at 24 mm lies within the 2 mm
    // clearance the check requires around the name.
    QTest::newRow("barcode under the name") << QStringLiteral("100-0013") << QStringLiteral("東京都千代田区霞が関1-3-2")
                                            << 24.0 << QStringLiteral("バーコードの周囲2mm以内に名前1があります");
    QTest::newRow("barcode at the label's foot")
        << QStringLiteral("100-0013") << QStringLiteral("東京都千代田区霞が関1-3-2") << 45.0
        << QStringLiteral("バーコードの周囲に2mm以上の余白がありません（ラベルの端）");
}

void TestPrintCheck::beyondChecks()
{
    QFETCH(QString, postCode);
    QFETCH(QString, add1);
    QFETCH(double, barcodeTop);
    QFETCH(QString, finding);
    Tables t;
    ReportSetup setup = setupFor(labelSheet());
    // A negative top leaves the barcode off, so rows about zip and address see no barcode finding
    // at all.
    if (barcodeTop >= 0) {
        setup.options.CheckBoxPrintBarCode = true;
        setup.style.PostBarCodeTop = barcodeTop;
    }
    AddressRecord row = address(5, add1);
    row.PostCode = postCode;
    const PrintCheckResult result = RunPrintErrorCheck(setup, {row}, t.tables());
    // Row and style findings are joined so each data row must produce exactly its one note and
    // nothing else.
    QStringList all = notesOf(result, 5) + notesOf(result, StyleFindingLineNo);
    if (finding.isEmpty())
        QCOMPARE(all, QStringList());
    else
        QCOMPARE(all, QStringList {finding});
}

void TestPrintCheck::doubledHonorificIsNotPrinted()
{
    ReportSetup setup = setupFor(labelSheet());
    ReportRenderer report;
    report.setUp(setup, {});
    // A name that already ends in an honorific (御中, 様, 殿, 先生, 各位, even with a trailing blank) must
    // print unchanged, with no second one added.
    AddressRecord row = address(1, QStringLiteral("東京都千代田区霞が関1-3-2"), QStringLiteral("総務部 御中"));
    QCOMPARE(report.labelOf(row).Name1.text, QStringLiteral("総務部 御中"));
    for (const QString &name : {QStringLiteral("山田様"), QStringLiteral("山田 殿"), QStringLiteral("山田先生"),
             QStringLiteral("会員各位 ")}) {
        row.Name1 = name;
        QCOMPARE(report.labelOf(row).Name1.text, name);
    }
    // 様 in the middle of the name does not count, so the default two blanks and 様 are still
    // appended.
    row.Name1 = QStringLiteral("株式会社様山");
    QCOMPARE(report.labelOf(row).Name1.text, QStringLiteral("株式会社様山  様"));
    row.Name1 = QStringLiteral("山田商店");
    row.Name2 = QStringLiteral("総務部 御中");
    QCOMPARE(report.labelOf(row).Name2.text, QStringLiteral("総務部 御中"));

    // A single piece keeps the barcode 10 mm from its edges.
    Tables t;
    ReportSetup single = setupFor(verticalPostcard());
    single.options.CheckBoxPrintBarCode = true;
    single.style.PostBarCodeLeft = 6;
    QVERIFY(notesOf(RunPrintErrorCheck(single, {address(1)}, t.tables()), StyleFindingLineNo)
                .contains(QStringLiteral("バーコードは郵便物の端から10mm以上離して印刷してください")));
    single.style.PostBarCodeLeft = 12;
    QVERIFY(!notesOf(RunPrintErrorCheck(single, {address(1)}, t.tables()), StyleFindingLineNo)
                 .contains(QStringLiteral("バーコードは郵便物の端から10mm以上離して印刷してください")));
}

// A row whose name lines are both blank (the full-width blank counts) prints no addressee.
void TestPrintCheck::rowWithoutAddresseeIsAFinding()
{
    Tables t;
    const ReportSetup setup = setupFor(labelSheet());
    // Row 1 has no Name1, row 2 has only a full-width blank and an ASCII blank, row 3 has only
    // Name2 and row 4 is complete; only the first two lack an addressee.
    AddressRecord noName = address(1, QStringLiteral("東京都千代田区霞が関1-3-2"), QString());
    AddressRecord blankNames = address(2, QStringLiteral("東京都千代田区霞が関1-3-2"), QStringLiteral("　"));
    blankNames.Name2 = QStringLiteral(" ");
    AddressRecord secondLineOnly = address(3, QStringLiteral("東京都千代田区霞が関1-3-2"), QString());
    secondLineOnly.Name2 = QStringLiteral("山田 太郎");
    const PrintCheckResult result
        = RunPrintErrorCheck(setup, {noName, blankNames, secondLineOnly, address(4)}, t.tables());
    // The finding is compared whole (line, field 名前1 and note), so both its field and its text are
    // pinned.
    const PrintFinding finding {1, QStringLiteral("名前1"), NoAddresseeText};
    QVERIFY(result.findings.contains(finding));
    QVERIFY(result.findings.contains(PrintFinding {2, finding.field, finding.Notes}));
    QVERIFY(!notesOf(result, 3).contains(NoAddresseeText));
    QVERIFY(!notesOf(result, 4).contains(NoAddresseeText));
}

void TestPrintCheck::longestTextByCp932Bytes()
{
    // CP932 counts ASCII and the half-width katakana ｱ as one byte each and 東 as two: 1 + 1 + 2 +
    // 1 = 5.
    QCOMPARE(Cp932Length(QStringLiteral("ab東ｱ")), 5);
    AddressRecord first = address(1, QString(30, u'a'), QStringLiteral("a"));
    // Lines are measured one at a time: row 1's longest is 30 bytes, row 2's name is 16 × 2 = 32
    // bytes and row 3's name is also 32 bytes, so row 2 wins and the tie does not replace it.
    AddressRecord second = address(2, QStringLiteral("a"), QString(16, QChar(0x6771)));
    AddressRecord third = address(3, QString(16, u'b'), QString(16, QChar(0x6771))); // a tie keeps row 2
    PrintOptions options;
    QCOMPARE(LongestTextLineNo({first, second, third}, options), std::optional<qint32>(2));
    // Joined lines count together.
    first.Add2 = QString(5, u'a');
    options.AddOneLineCheckBox = true;
    // With the address lines joined, row 1 measures at least 30 + 5 = 35 bytes, more than row 2's
    // 32; an empty list gives no line number.
    QCOMPARE(LongestTextLineNo({first, second}, options), std::optional<qint32>(1));
    QCOMPARE(LongestTextLineNo({}, options), std::nullopt);
}

void TestPrintCheck::noRowsGiveTheClearHint()
{
    Tables t;
    // With no rows there is nothing to report: the single clear hint, the green colour, the hint
    // tab shown and no first line number.
    const PrintCheckResult result = RunPrintErrorCheck(setupFor(labelSheet()), {}, t.tables());
    QVERIFY(result.findings.isEmpty());
    QCOMPARE(result.hint, QStringList {NoFindingsHint});
    QCOMPARE(result.hintColour, QColor(231, 255, 200));
    QVERIFY(result.showHintTab);
    QCOMPARE(result.firstLineNo, std::nullopt);
}

// A line that runs over says by how much, how wide it prints and how much room its piece has
// from the line's start: the three figures agree with each other and with the style.
void TestPrintCheck::overflowFindingShowsTheWidth_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QString>("expectedPiece");
    // The piece word is ラベル for a label sheet and 用紙 for the postcard, and the label sheet reports
    // 印字幅 while the postcard reports 印字の長さ.
    QTest::newRow("label sheet, across") << false << QStringLiteral("ラベル");
    QTest::newRow("postcard, written down") << true << QStringLiteral("用紙");
}

void TestPrintCheck::overflowFindingShowsTheWidth()
{
    QFETCH(bool, vertical);
    QFETCH(QString, expectedPiece);
    Tables t;
    const ReportSetup setup = setupFor(vertical ? verticalPostcard() : labelSheet());
    const QString add1
        = QStringLiteral("東京都千代田区霞が関一丁目三番二号中央合同庁舎第六号館Ａ棟十二階東西南北東西南北");
    // The address is long enough to run over both styles, and it must give exactly one note.
    const PrintCheckResult result = RunPrintErrorCheck(setup, {address(1, add1)}, t.tables());
    const QStringList notes = notesOf(result, 1);
    QCOMPARE(notes.size(), 1);

    // Captures, in order: the piece, the overflow, the kind of extent, the printed extent, the
    // piece again and the room; the first and fifth must name the same piece.
    static const QRegularExpression figures(QStringLiteral(
        "^住所1がはみ出します（(\\S+)から ([0-9.]+) mm、(印字幅|印字の長さ) ([0-9.]+) mm／(\\S+)内 ([0-9.]+) mm）$"));
    const QRegularExpressionMatch match = figures.match(notes.first());
    QVERIFY2(match.hasMatch(), qPrintable(notes.first()));
    QCOMPARE(match.captured(1), expectedPiece);
    QCOMPARE(match.captured(5), expectedPiece);
    QCOMPARE(match.captured(3), vertical ? QStringLiteral("印字の長さ") : QStringLiteral("印字幅"));
    const double over = match.captured(2).toDouble();
    const double printed = match.captured(4).toDouble();
    const double room = match.captured(6).toDouble();
    const QSizeF piece = LabelSizeMm(setup.style);
    // The room is measured from the line's start to the far edge of the piece: 105 − 8 = 97 mm
    // across on the label sheet, height minus Add1Top down the postcard.
    const double expectedRoom = vertical ? piece.height() - setup.style.Add1Top : piece.width() - setup.style.Add1Left;
    QVERIFY2(qAbs(room - expectedRoom) <= 0.05, qPrintable(notes.first()));
    QVERIFY(over > 0);
    // The figures must add up within rounding: printed ≈ room + over, so a printed 110.0 mm
    // against 97.0 mm of room reports about 13.0 mm over.
    QVERIFY2(qAbs(printed - room - over) <= 0.1, qPrintable(notes.first()));
    // The finding carries the overflow, the largest of which the hint reports.
    QCOMPARE(result.findings.first().overflowMm, result.largestOverflowMm);
    QVERIFY(qAbs(result.largestOverflowMm - over) <= 0.05);
}

// The preview's count: rows with findings, each address once however many copies it prints,
// by kind.
void TestPrintCheck::findingsSummaryCountsEachRowOnce()
{
    Tables t;
    const ReportSetup setup = setupFor(labelSheet());
    const QString tooLong = QStringLiteral("東京都千代田区霞が関一丁目三番二号中央合同庁舎第六号館Ａ棟十二階");
    AddressRecord unknownZip = address(1);
    unknownZip.PostCode = QStringLiteral("999-9999");
    const AddressRecord longAddress = address(2, tooLong);
    AddressRecord both = address(4, tooLong);
    both.PostCode = QStringLiteral("999-9999");
    const PrintCheckResult result
        = RunPrintErrorCheck(setup, {unknownZip, longAddress, longAddress, address(3), both}, t.tables());
    const PrintFindingsSummary summary = SummarizePrintFindings(result);
    QVERIFY(summary.any());
    QCOMPARE(summary.rows, 3);
    QCOMPARE(summary.overflowRows, 2);
    QCOMPARE(summary.zipRows, 2);
    QCOMPARE(PrintFindingsLine(summary), QStringLiteral("問題のある行: 3行（はみ出し 2、郵便番号 2）"));

    // A clean run gives a summary with nothing in it and the plain line saying there are no
    // problem rows.
    const PrintFindingsSummary clear = SummarizePrintFindings(RunPrintErrorCheck(setup, {address(3)}, t.tables()));
    QVERIFY(!clear.any());
    QCOMPARE(PrintFindingsLine(clear), QStringLiteral("問題のある行はありません"));
}

// Lines far past any label: their width must not wrap around into a short or negative one.
void TestPrintCheck::extremelyLongLinesAreFound_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wrapped");
    // Each length from 2 000 to 2 000 000 characters is tried with and without wrapping of the
    // name, so eight rows in all.
    for (int length : {2000, 20000, 200000, 2000000}) {
        QTest::addRow("%d characters", length) << length << false;
        QTest::addRow("%d characters, wrapped", length) << length << true;
    }
}

void TestPrintCheck::extremelyLongLinesAreFound()
{
    QFETCH(int, length);
    QFETCH(bool, wrapped);
    Tables t;
    ReportSetup setup = setupFor(labelSheet());
    setup.options.CheckBoxName1WordWrap = wrapped;
    // The whole length sits in Name1, so the row must be found with a Name1 finding, and the hint
    // must not be the clear one.
    const PrintCheckResult result = RunPrintErrorCheck(
        setup, {address(1, QStringLiteral("東京都千代田区霞が関1-3-2"), QString(length, u'山'))}, t.tables());
    QCOMPARE(result.rowsWithFindings, 1);
    QVERIFY(std::any_of(result.findings.cbegin(), result.findings.cend(),
        [](const PrintFinding &finding) { return finding.field == QStringLiteral("名前1"); }));
    QVERIFY(!result.hint.contains(NoFindingsHint));
}

// QTEST_MAIN builds the main function that runs every slot, and the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrintCheck)
#include "tst_print_check.moc"
