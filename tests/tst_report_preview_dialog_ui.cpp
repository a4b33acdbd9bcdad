// The report's preview: it lays out the report's pages on the style's paper, and its "PDF"
// command writes the same pages.

#include "widgets/report_preview_dialog.h"

#include "common/dialogs.h"
#include "common/font_substitution.h"
#include "common/ini_file.h"
#include "common/processing.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"
#include "style/style_fonts.h"
#include "test_support.h"
#include "widgets/print_findings_dialog.h"
#include "widgets/processing_form.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// A style of columns × rows labels on width × height millimetres of paper, with the postcode,
// first address line and first name at fixed places and the style's default fonts.
// reportPixelsPerMm is 96 / 25.4 ≈ 3.78, the 96 dpi grid.
ReportSetup sheetSetup(int columns, int rows, double width, double height)
{
    ReportSetup setup;
    EnvelopeStyleRecord &style = setup.style;
    style.EnvelopeName = QStringLiteral("試験 %1×%2").arg(columns).arg(rows);
    style.EnveloWidth = width;
    style.EnveloHeight = height;
    style.ColCount = columns;
    style.RowCount = rows;
    style.PostTop = 3;
    style.PostLeft = 5;
    style.Add1Top = 11;
    style.Add1Left = 5;
    style.Name1Top = 26;
    style.Name1Left = 5;
    // Fonts are loaded without a stored set, for the style's writing direction. ApplyDefaultFonts
    // then fills them from the style.
    setup.fonts = LoadItemFonts(std::nullopt, style.HoriVerti, {}).fonts;
    ApplyDefaultFonts(setup.fonts, style);
    setup.reportPixelsPerMm = 96 / 25.4;
    return setup;
}

// Rows numbered 1 to count in LineNo, each with the same zip code and address and a numbered name.
QList<AddressRecord> addresses(int count)
{
    QList<AddressRecord> rows;
    for (int n = 1; n <= count; ++n) {
        AddressRecord row;
        row.LineNo = n;
        row.Name1 = QStringLiteral("山田 太郎%1").arg(n);
        row.PostCode = QStringLiteral("100-0013");
        row.Add1 = QStringLiteral("東京都千代田区霞が関1-3-2");
        rows.append(row);
    }
    return rows;
}

// A list of 60 labels in which row 1 runs past its label (into its neighbour, still on the
// paper) and row 9 has a zip code that is in no zip table.
QList<AddressRecord> listWithFindings()
{
    QList<AddressRecord> rows = addresses(60);
    rows[0].Add1 = QStringLiteral("東京都千代田区霞が関一丁目三番二号中央合同庁舎第六号館Ａ棟十二階");
    rows[8].PostCode = QStringLiteral("999-9999");
    return rows;
}

// The check as the program wires it, over a zip table that knows the list's town.
struct PreviewCheck
{
    // One town row for 1000013, the zip code every row from addresses() carries. Only the planted
    // 999-9999 then misses the lookup.
    MemoryZipTownLookup towns;
    JigyosyoZipCodes offices;
    // Installs the check through SetPreviewPrintCheck. The lambda captures this, so the object
    // must outlive every preview made while it is installed. The destructor clears the hook, so
    // tests without a PreviewCheck run no check.
    PreviewCheck()
    {
        towns.setRows({{QStringLiteral("1000013"), QStringLiteral("東京都"), QStringLiteral("千代田区"),
            QStringLiteral("霞が関")}});
        SetPreviewPrintCheck([this](const ReportSetup &setup, const QList<AddressRecord> &rows) {
            return RunPrintErrorCheck(setup, rows, PrintCheckTables {&towns, &offices});
        });
    }
    ~PreviewCheck() { SetPreviewPrintCheck({}); }
};

// An A4 sheet of 2 × 6 labels, each 105 × 49.5 mm, with the barcode option off.
ReportSetup labelsWithoutBarcode()
{
    ReportSetup setup = sheetSetup(2, 6, 210, 297);
    setup.options.CheckBoxPrintBarCode = false;
    return setup;
}

// The summary that both the preview's label and the print question must carry: 2 rows, 1 running
// over and 1 with a bad zip code.
const QString FindingsLine = QStringLiteral("問題のある行: 2行（はみ出し 1、郵便番号 1）");

} // namespace

class TestReportPreviewDialog : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestProgramFolder> m_folder;
private slots:
    // Substitutions are installed once, before any dialog measures text.
    void initTestCase() { InstallFontSubstitutions(); }
    // The preview remembers its size in the user's ini file: each test has a folder of its own.
    void init() { m_folder = std::make_unique<TestProgramFolder>(); }
    void cleanup() { m_folder.reset(); }

    void previewOpensScreenHighAndRemembersItsSize()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        {
            TReportPreviewDialog dialog(sheetSetup(2, 6, 210, 297), addresses(3));
            // Default geometry: 70 px short of the screen's height, 800 px wide and 10 px below
            // its top. The right edge is 50 px in from the screen's right, since x + 800 = left +
            // width − 50.
            QCOMPARE(dialog.height(), screen.height() - 70);
            QCOMPARE(dialog.width(), 800);
            QCOMPARE(dialog.y(), screen.top() + 10);
            QCOMPARE(dialog.x(), screen.left() + screen.width() - 850);
            // The size is saved when the dialog closes, so the resize must come before done.
            dialog.resize(700, 500);
            dialog.done(QDialog::Rejected);
        }
        // Read back after the dialog is gone: 500 can only be the height set above.
        QCOMPARE(IniFile(IniFilePath()).readInteger(ReportPreviewSection, QStringLiteral("Height"), 0), 500);
        TReportPreviewDialog again(sheetSetup(2, 6, 210, 297), addresses(3));
        // A later preview takes the saved size instead of the default geometry.
        QCOMPARE(again.size(), QSize(700, 500));
    }

    void previewBuildsPages_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("addressCount");
        QTest::addColumn<int>("pages");
        // Postcard 1 × 1: a page per address. 13 labels at 12 per sheet need 2 sheets. The 235 ×
        // 120 envelope gets one page and, by the paper check below, keeps 235 as its width.
        QTest::newRow("postcard: one page per address") << 1 << 1 << 100.0 << 148.0 << 3 << 3;
        QTest::newRow("A4 2x6: 13 labels on 2 sheets") << 2 << 6 << 210.0 << 297.0 << 13 << 2;
        QTest::newRow("wide envelope, turned") << 1 << 1 << 235.0 << 120.0 << 1 << 1;
    }
    void previewBuildsPages()
    {
        QFETCH(int, columns);
        QFETCH(int, rows);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, addressCount);
        QFETCH(int, pages);

        TReportPreviewDialog dialog(sheetSetup(columns, rows, width, height), addresses(addressCount));
        QVERIFY(dialog.setUpStatus());
        QSignalSpy painted(&dialog, &QPrintPreviewDialog::paintRequested);
        auto *preview = dialog.findChild<QPrintPreviewWidget *>();
        QVERIFY(preview);
        // Rebuilding the preview emits paintRequested exactly once, and that one call lays out
        // every page.
        preview->updatePreview();
        QCOMPARE(painted.size(), 1);
        QCOMPARE(preview->pageCount(), pages);

        // The printer stands on the exact paper, full page, without margins.
        QPrinter *printer = dialog.printer();
        QVERIFY(printer->fullPage());
        const QSizeF paper = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // A tolerance of 0.05 mm on each side. The message shows the paper actually set.
        QVERIFY2(qAbs(paper.width() - width) < 0.05 && qAbs(paper.height() - height) < 0.05,
            qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
        QCOMPARE(printer->pageLayout().margins(QPageLayout::Millimeter), QMarginsF());
    }

    // "PDF" of the preview writes every page of the report on its paper.
    void pdfExportWritesEveryPage()
    {
        QTemporaryDir dir;
        // 25 addresses at 12 per sheet make 3 pages: 12, 12 and 1.
        TReportPreviewDialog dialog(sheetSetup(2, 6, 210, 297), addresses(25));
        QVERIFY(dialog.pdfAction());
        // The command sits on the dialog's own toolbar.
        QVERIFY(dialog.findChild<QToolBar *>()->actions().contains(dialog.pdfAction()));
        const QString path = dir.filePath(QStringLiteral("preview.pdf"));
        QString error;
        // The export is checked before the skip, so it is tested even without pdfinfo.
        QVERIFY2(dialog.exportPdf(path, &error), qPrintable(error));
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdfinfo (poppler-utils) is not installed");
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished());
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(text));
        // 595 × 842 points is 210 × 297 mm.
        QVERIFY2(text.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(text));

        // A folder that does not exist gives the reason, not a file.
        QVERIFY(!dialog.exportPdf(dir.filePath(QStringLiteral("missing/preview.pdf")), &error));
        // The failing export still fills error with its reason.
        QVERIFY(!error.isEmpty());
    }

    // The processing window of the print run ("…件の印刷レイアウトを作成中") is gone by the time
    // the preview shows, even when nothing else closed it.
    void processingWindowClosesAsThePreviewOpens()
    {
        TProcessingForm processing;
        ShowProcessing(QStringLiteral("60件の印刷レイアウトを作成中！！ しばらくお待ちください"), 60, false);
        TReportPreviewDialog dialog(labelsWithoutBarcode(), addresses(60));
        // Building the preview leaves the processing window up. Opening the preview is what closes
        // it.
        QVERIFY(processing.isVisible());
        dialog.open();
        QVERIFY(dialog.isVisible());
        QVERIFY(!processing.isVisible());
        // The program-wide processing state agrees with the window.
        QVERIFY(!ProcessingShowing());
        dialog.reject();
    }

    // The preview runs the check over its rows as it opens: the count is in view above the
    // pages, and its button lists the rows.
    void previewShowsTheFindingsCount()
    {
        // The check stays installed for the whole test, so the clear preview below runs it too.
        PreviewCheck check;
        TProcessingForm processing;
        ShowProcessing(QStringLiteral("60件の印刷レイアウトを作成中！！ しばらくお待ちください"), 60, false);
        TReportPreviewDialog dialog(labelsWithoutBarcode(), listWithFindings());
        dialog.open();
        QVERIFY(!processing.isVisible());
        QVERIFY(dialog.findingsLabel());
        QCOMPARE(dialog.findingsLabel()->text(), FindingsLine);
        QVERIFY(dialog.findingsLabel()->isVisible());
        QVERIFY(dialog.findingsButton()->isVisible());

        // The button opens the findings list. Its first column holds the line number of each row
        // with a finding.
        QTest::mouseClick(dialog.findingsButton(), Qt::LeftButton);
        TPrintFindingsDialog *list = dialog.findingsList();
        QVERIFY(list && list->isVisible());
        QSet<QString> lineNos;
        for (int r = 0; r < list->FindingsTable->rowCount(); ++r)
            lineNos << list->FindingsTable->item(r, 0)->text();
        // Compared as a set, so the order and repetition of the list's entries do not matter.
        QCOMPARE(lineNos, (QSet<QString> {QStringLiteral("1"), QStringLiteral("9")}));
        dialog.reject();

        // A list without findings says so, with nothing to list.
        TReportPreviewDialog clear(labelsWithoutBarcode(), addresses(3));
        QCOMPARE(clear.findingsLabel()->text(), QStringLiteral("問題のある行はありません"));
        // Without findings the button is hidden.
        QVERIFY(clear.findingsButton()->isHidden());
    }

    // Printing with findings asks first; each answer does what it says. Without findings
    // nothing is asked.
    void printingWithFindingsAsks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<bool>("listed");
        // Each row answers with one of the three choices, by index: go on, show the rows, cancel.
        QTest::newRow("go on") << PrintWithFindingsChoices.at(0) << true << false;
        QTest::newRow("show the rows") << PrintWithFindingsChoices.at(1) << false << true;
        QTest::newRow("cancel") << PrintWithFindingsChoices.at(2) << false << false;
    }

    void printingWithFindingsAsks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, printed);
        QFETCH(bool, listed);
        PreviewCheck check;
        QTemporaryDir dir;
        TReportPreviewDialog dialog(labelsWithoutBarcode(), listWithFindings());
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        // Printing goes into this PDF, so a non-empty file proves that something printed.
        dialog.printer()->setOutputFileName(path);
        ScriptedDialogs dialogs;
        // The one queued choice answers the question.
        dialogs.choices.enqueue(answer);
        const PrinterJobResult result = dialog.sendToPrinter(dialogs);

        // On failure the message lists every message shown.
        QVERIFY2(dialogs.calls.size() == 1, qPrintable(dialogs.messages().join(u'\n')));
        QCOMPARE(dialogs.calls.first().what, QStringLiteral("choose"));
        QCOMPARE(dialogs.calls.first().choices, PrintWithFindingsChoices);
        QVERIFY2(dialogs.calls.first().text.contains(FindingsLine), qPrintable(dialogs.calls.first().text));
        QCOMPARE(result.outcome == PrinterJobResult::Outcome::Printed, printed);
        QCOMPARE(QFileInfo(path).size() > 0, printed);
        // Only going on accepts the dialog.
        QCOMPARE(dialog.result() == QDialog::Accepted, printed);
        // Only "show the rows" leaves the findings list open.
        QCOMPARE(dialog.findingsList() != nullptr && dialog.findingsList()->isVisible(), listed);

        TReportPreviewDialog clear(labelsWithoutBarcode(), addresses(3));
        const QString clearPath = dir.filePath(QStringLiteral("clear.pdf"));
        clear.printer()->setOutputFileName(clearPath);
        ScriptedDialogs none;
        // Without findings nothing is asked and the job prints straight away.
        QCOMPARE(int(clear.sendToPrinter(none).outcome), int(PrinterJobResult::Outcome::Printed));
        QVERIFY(none.calls.isEmpty());
        QVERIFY(QFileInfo(clearPath).size() > 0);
    }
};

// QTEST_MAIN builds the QApplication the dialogs need.
QTEST_MAIN(TestReportPreviewDialog)
#include "tst_report_preview_dialog_ui.moc"
