// The preview's print command on real print queues (a private CUPS server): the printer dialog
// opens on the printer last used for the kind of piece with the style's paper selected, the
// job goes out on that paper titled "STYLE - FILE", the printer's correction comes back when
// the printer is chosen again, and ink in the unprintable margins is named before anything is
// sent.

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/font_substitution.h"
#include "common/ini_file.h"
#include "cups_sandbox.h"
#include "pdf_words.h"
#include "print/printer_setup.h"
#include "report_test_fonts.h"
#include "style/paper_rules.h"
#include "style/style_fonts.h"
#include "test_support.h"
#include "widgets/report_preview_dialog.h"

#include <QTest>

#include <memory>

namespace {

const QString PdfQueue = QStringLiteral("LumettaPDF");
const QString MarginQueue = QStringLiteral("LumettaMargin42");

ReportSetup postcardSetup()
{
    ReportSetup setup;
    EnvelopeStyleRecord &style = setup.style;
    style.EnvelopeName = QStringLiteral("はがき 縦書き");
    style.EnveloHeight = 148;
    style.EnveloWidth = 100;
    style.HoriVerti = 1;
    style.Hagaki = true;
    const ZipFrameMm frame = OfficialPostcardZipFrame;
    style.PostFrameTop = frame.top;
    style.PostFrameLeft = frame.left;
    style.PostFrameWidthA = frame.widthA;
    style.PostFrameWidthB = frame.widthB;
    style.PostFrameWidthC = frame.widthC;
    style.Add1Top = 30;
    style.Add1Left = 78;
    style.Name1Top = 40;
    style.Name1Left = 50;
    style.PostBarCodeTop = 30;
    style.PostBarCodeLeft = 88;
    setup.fonts = ReportTestFonts(style);
    setup.jobTitle = PrintJobTitle(style.EnvelopeName, QStringLiteral("/data/顧客リスト.csv"));
    return setup;
}

// The starter sheet of twelve labels: the top row's zip codes 3 mm below the paper's edge, the
// bottom row's barcodes ending 3.9 mm above it.
ReportSetup labelSetup()
{
    ReportSetup setup;
    EnvelopeStyleRecord &style = setup.style;
    style.EnvelopeName = QStringLiteral("A4 ラベル 12面");
    style.EnveloHeight = 297;
    style.EnveloWidth = 210;
    style.ColCount = 2;
    style.RowCount = 6;
    style.PostTop = 3;
    style.PostLeft = 5;
    style.Add1Top = 11;
    style.Add1Left = 5;
    style.Add2Top = 17.5;
    style.Add2Left = 5;
    style.Name1Top = 26;
    style.Name1Left = 5;
    style.Name2Top = 32.5;
    style.Name2Left = 5;
    style.PostBarCodeTop = 42.5;
    style.PostBarCodeLeft = 16.5;
    setup.fonts = LoadItemFonts(std::nullopt, 0, {}).fonts;
    ApplyDefaultFonts(setup.fonts, style);
    setup.jobTitle = PrintJobTitle(style.EnvelopeName, QStringLiteral("顧客リスト.csv"));
    return setup;
}

QList<AddressRecord> addresses(int count)
{
    QList<AddressRecord> rows;
    for (int n = 1; n <= count; ++n) {
        AddressRecord row;
        row.LineNo = n;
        row.PostCode = QStringLiteral("100-0013");
        row.Add1 = QStringLiteral("東京都千代田区霞が関1-3-%1").arg(n);
        row.Add1Kanji = row.Add1;
        row.Name1 = QStringLiteral("宛名 太郎%1").arg(n);
        row.PostBarCode3 = QStringLiteral("10000131-3-%1").arg(n);
        rows.append(row);
    }
    return rows;
}

} // namespace

class TestPrinterPreview : public QObject
{
    Q_OBJECT
    std::unique_ptr<CupsSandbox> m_cups;
    std::unique_ptr<TestProgramFolder> m_folder;
    int m_jobs = 0;

private slots:
    void initTestCase()
    {
        m_cups = std::make_unique<CupsSandbox>();
        QVERIFY2(m_cups->isRunning(), qPrintable(m_cups->error()));
        InstallFontSubstitutions();
    }
    void init() { m_folder = std::make_unique<TestProgramFolder>(); }
    void cleanup() { m_folder.reset(); }
    void cleanupTestCase() { m_cups.reset(); }

    // A postcard goes out on a postcard, not on the printer's default A4, and says so.
    void postcardOnItsPaper()
    {
        TReportPreviewDialog dialog(postcardSetup(), addresses(2));
        QVERIFY(dialog.printAction());
        // What the printer dialog opens with: the style's paper, full page.
        QPrinter *printer = dialog.printer();
        QVERIFY(printer->fullPage());
        QCOMPARE(printer->pageLayout().pageSize().id(), QPageSize::Postcard);

        QString sent;
        SetPrintSentReporter([&sent](const QString &message) { sent = message; });
        printer->setPrinterName(MarginQueue); // as chosen in the printer dialog
        ScriptedDialogs dialogs;
        const PrinterJobResult result = dialog.sendToPrinter(dialogs);
        SetPrintSentReporter({});
        QCOMPARE(int(result.outcome), int(PrinterJobResult::Outcome::Printed));
        QVERIFY2(dialogs.messages().isEmpty(), qPrintable(dialogs.messages().join(u'\n')));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(sent, QStringLiteral("LumettaMargin42 に 2 ページ（2 件）を送信しました"));

        const int job = ++m_jobs;
        QVERIFY(m_cups->waitForJob(job));
        QCOMPARE(m_cups->title(job), QStringLiteral("はがき 縦書き - 顧客リスト.csv"));
        const QList<PdfPage> pages = PdfPages(m_cups->outputPdf(job));
        QCOMPARE(pages.size(), 2);
        const QSizeF size = pages.first().sizePt;
        QVERIFY2(size.width() >= 283 && size.width() <= 284 && size.height() >= 419 && size.height() <= 420,
            qPrintable(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())));
        // The next preview of a postcard opens on that printer.
        TReportPreviewDialog next(postcardSetup(), addresses(1));
        QCOMPARE(next.printer()->printerName(), MarginQueue);
    }

    // Printer A with a correction, then B, then A again: A comes back preselected with its
    // correction, the run's correction on top of it.
    void printerAndCorrectionComeBack()
    {
        auto send = [this](TReportPreviewDialog &dialog, const QString &printerName) {
            dialog.printer()->setPrinterName(printerName);
            ScriptedDialogs dialogs;
            const PrinterJobResult result = dialog.sendToPrinter(dialogs);
            if (result.outcome == PrinterJobResult::Outcome::Printed)
                m_cups->waitForJob(++m_jobs);
            return result.outcome == PrinterJobResult::Outcome::Printed;
        };
        ReportSetup withCorrection = postcardSetup();
        withCorrection.correction = {1.5, -0.5};
        {
            TReportPreviewDialog a(withCorrection, addresses(1));
            QVERIFY(send(a, PdfQueue));
        }
        {
            TReportPreviewDialog b(postcardSetup(), addresses(1));
            QCOMPARE(b.printer()->printerName(), PdfQueue);
            QCOMPARE(b.report().setup().correction.down, 1.5);
            QVERIFY(send(b, MarginQueue));
            QCOMPARE(b.report().setup().correction.down, 0.0);
        }
        ReportSetup run = postcardSetup();
        run.correction = {0.5, 0};
        TReportPreviewDialog again(run, addresses(1));
        QCOMPARE(again.printer()->printerName(), MarginQueue);
        QVERIFY(send(again, PdfQueue));
        QCOMPARE(again.report().setup().correction.down, 2.0);
        QCOMPARE(again.report().setup().correction.right, -0.5);
        const IniFile ini(IniFilePath());
        QCOMPARE(RememberedPrinter(ini, PieceKind::Postcard), PdfQueue);
        QCOMPARE(RememberedCorrection(ini, PdfQueue).down, 2.0);
        // Label sheets keep their own printer.
        QVERIFY(RememberedPrinter(ini, PieceKind::LabelSheet).isEmpty());
    }

    // The office laser cannot print the outer 4.2 mm: the warning names the top row's zip codes
    // and the bottom row's barcodes; cancelled, nothing is sent and the preview stays open.
    void marginWarningBeforeSending()
    {
        TReportPreviewDialog dialog(labelSetup(), addresses(12));
        QCOMPARE(dialog.printer()->pageLayout().pageSize().id(), QPageSize::A4);
        dialog.printer()->setPrinterName(MarginQueue);
        ScriptedDialogs dialogs;
        dialogs.answers.enqueue(MsgButton::Cancel);
        const int before = m_cups->finishedJobs();
        const PrinterJobResult result = dialog.sendToPrinter(dialogs);
        QCOMPARE(int(result.outcome), int(PrinterJobResult::Outcome::Cancelled));
        QCOMPARE(dialogs.calls.size(), 1);
        const ScriptedDialogs::Call &warning = dialogs.calls.first();
        QCOMPARE(warning.kind, MsgKind::Warning);
        QCOMPARE(warning.buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
        QVERIFY2(warning.text.contains(QStringLiteral("郵便番号（1段目・上端）")), qPrintable(warning.text));
        QVERIFY2(warning.text.contains(QStringLiteral("バーコード（6段目・下端）: 0.3 mm")), qPrintable(warning.text));
        QVERIFY(dialog.result() != QDialog::Accepted);
        QTest::qWait(500);
        QCOMPARE(m_cups->finishedJobs(), before);
    }
};

QTEST_MAIN(TestPrinterPreview)
#include "tst_printer_preview_ui.moc"
