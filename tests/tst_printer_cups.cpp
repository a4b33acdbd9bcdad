// Printing on real print queues: a private CUPS server with a cups-pdf queue and a queue whose
// driver declares 4.2 mm unprintable margins. The program's print path (QPrinter on CUPS, as the
// preview's print command and lumetta-cli print use it) must give each job the style's paper,
// put every word where the PDF of lumetta-cli render has it, title the job by style and file,
// and warn before ink falls where the printer cannot print.

#include "cli_run.h"
#include "common/dialogs.h"
#include "common/font_substitution.h"
#include "common/ini_file.h"
#include "common/text_functions.h"
#include "cups_sandbox.h"
#include "pdf_words.h"
#include "print/printer_device.h"
#include "print/printer_setup.h"
#include "style/style_fonts.h"

#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString LabelStyle = QStringLiteral("A4 ラベル 12面");
const QString PostcardStyle = QStringLiteral("はがき 縦書き");
const QString PdfQueue = QStringLiteral("LumettaPDF");
const QString MarginQueue = QStringLiteral("LumettaMargin42");

CliRun cli(const QStringList &args)
{
    return RunCli(args);
}

// An address file of count rows in UTF-8 with a header, named as an office names its lists.
QString writeAddresses(const QString &folder, int count)
{
    const QString path = folder + QStringLiteral("/顧客リスト.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n").toUtf8();
    for (int n = 1; n <= count; ++n)
        bytes += QStringLiteral("%1,宛名 太郎%1,100-0013,東京都千代田区霞が関1-3-%1,第%1ビル\r\n").arg(n).toUtf8();
    file.write(bytes);
    return path;
}

// A business card sheet's paper, which no printer offers by name.
ReportSetup customPaperSetup()
{
    ReportSetup setup;
    setup.style.EnvelopeName = QStringLiteral("名刺");
    setup.style.EnveloWidth = 91;
    setup.style.EnveloHeight = 55;
    setup.style.ColCount = 1;
    setup.style.RowCount = 1;
    setup.style.Add1Top = 20;
    setup.style.Add1Left = 20;
    setup.style.Name1Top = 30;
    setup.style.Name1Left = 20;
    setup.fonts = LoadItemFonts(std::nullopt, 0, {}).fonts;
    setup.options.CheckBoxPrintBarCode = false;
    return setup;
}

AddressRecord address()
{
    AddressRecord row;
    row.LineNo = 1;
    row.PostCode = QStringLiteral("100-0013");
    row.Add1 = QStringLiteral("東京都千代田区霞が関1-3-2");
    row.Name1 = QStringLiteral("宛名 花子");
    return row;
}

} // namespace

class TestPrinterCups : public QObject
{
    Q_OBJECT
    std::unique_ptr<CupsSandbox> m_cups;
    int m_jobs = 0; // jobs sent so far: CUPS numbers them from 1

private slots:
    void initTestCase()
    {
        for (const char *name : {"pdfinfo", "pdftotext"})
            QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(), "poppler-utils is missing");
        // Before anything asks CUPS for its printers.
        m_cups = std::make_unique<CupsSandbox>();
        QVERIFY2(m_cups->isRunning(), qPrintable(m_cups->error()));
        InstallFontSubstitutions();
    }
    void cleanupTestCase() { m_cups.reset(); }

    // The style's paper on the job, and every word where the PDF of lumetta-cli render puts it.
    void styleOnItsPaper_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QSizeF>("minPt");
        QTest::addColumn<QSizeF>("maxPt");
        QTest::newRow("postcard on cups-pdf") << PostcardStyle << PdfQueue << QSizeF(283, 419) << QSizeF(284, 420);
        QTest::newRow("postcard on the office laser")
            << PostcardStyle << MarginQueue << QSizeF(283, 419) << QSizeF(284, 420);
        QTest::newRow("A4 labels on cups-pdf")
            << LabelStyle << PdfQueue << QSizeF(594.5, 841.5) << QSizeF(595.5, 842.5);
    }
    void styleOnItsPaper()
    {
        QFETCH(QString, style);
        QFETCH(QString, queue);
        QFETCH(QSizeF, minPt);
        QFETCH(QSizeF, maxPt);
        QTemporaryDir dir;
        const QString addresses = writeAddresses(dir.path(), 3);
        const QString rendered = dir.filePath(QStringLiteral("render.pdf"));
        const CliRun render = cli({QStringLiteral("render"), QStringLiteral("--db"), dir.path(),
            QStringLiteral("--style"), style, QStringLiteral("--out"), rendered, addresses});
        QVERIFY2(render.exitCode == 0, qPrintable(render.err));

        const CliRun print = cli({QStringLiteral("print"), QStringLiteral("--db"), dir.path(),
            QStringLiteral("--style"), style, QStringLiteral("--printer"), queue, addresses});
        QVERIFY2(print.exitCode == 0, qPrintable(print.err));
        const int job = ++m_jobs;
        QVERIFY2(m_cups->waitForJob(job), "the job did not come out of the printer");
        QCOMPARE(m_cups->title(job), style + QStringLiteral(" - 顧客リスト.csv"));

        // What came out of the printer: the style's paper on every page.
        const QList<PdfPage> printed = PdfPages(m_cups->outputPdf(job));
        const int pages = style == PostcardStyle ? 3 : 1;
        QCOMPARE(printed.size(), pages);
        for (const PdfPage &page : printed) {
            QVERIFY2(page.sizePt.width() >= minPt.width() && page.sizePt.width() <= maxPt.width()
                    && page.sizePt.height() >= minPt.height() && page.sizePt.height() <= maxPt.height(),
                qPrintable(QStringLiteral("%1 × %2 pt").arg(page.sizePt.width()).arg(page.sizePt.height())));
        }
        // What the program sent: every word where the PDF has it.
        QString why;
        const double offset = LargestWordOffsetMm(PdfPages(rendered), PdfPages(m_cups->spooledFile(job)), &why);
        QVERIFY2(offset >= 0 && offset <= 0.05, qPrintable(why));
    }

    // A full A4 label sheet on a laser that cannot print the outer 4.2 mm: the zip codes of the
    // top row and the barcodes of the bottom row would be cut. Nothing goes out unless the user
    // says so.
    void unprintableMarginsWarn()
    {
        QTemporaryDir dir;
        const QString addresses = writeAddresses(dir.path(), 12);
        const QStringList args
            = {QStringLiteral("print"), QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle,
                QStringLiteral("--printer"), MarginQueue, addresses, QStringLiteral("--margins")};
        const int before = m_cups->finishedJobs();
        const CliRun stopped = cli(args + QStringList {QStringLiteral("stop")});
        QCOMPARE(stopped.exitCode, 3);
        QVERIFY2(stopped.err.contains(QStringLiteral("「LumettaMargin42」は用紙の端から 上 4.2 mm・下 4.2 mm")),
            qPrintable(stopped.err));
        QVERIFY2(stopped.err.contains(QStringLiteral("郵便番号（1段目・上端）")), qPrintable(stopped.err));
        QVERIFY2(stopped.err.contains(QStringLiteral("バーコード（6段目・下端）")), qPrintable(stopped.err));
        // Only those: the rows between print well inside.
        QVERIFY2(!stopped.err.contains(QStringLiteral("2段目")) && !stopped.err.contains(QStringLiteral("5段目")),
            qPrintable(stopped.err));
        QTest::qWait(1000);
        QCOMPARE(m_cups->finishedJobs(), before);

        const CliRun goOn = cli(args + QStringList {QStringLiteral("go")});
        QVERIFY2(goOn.exitCode == 0, qPrintable(goOn.err));
        QVERIFY(m_cups->waitForJob(++m_jobs));
    }

    // In the program: the questions go through the Dialogs interface; a custom paper the laser
    // cannot take is reported, and the margins' "correct" moves the ink.
    void questionsThroughDialogs()
    {
        const ReportSetup setup = customPaperSetup();
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(MarginQueue);
            ScriptedDialogs dialogs;
            dialogs.answers.enqueue(MsgButton::No);
            const PrinterJobResult result
                = PrintOnPrinter(printer, setup, {address()}, QStringLiteral("名刺 - x.csv"), dialogs);
            QCOMPARE(int(result.outcome), int(PrinterJobResult::Outcome::Cancelled));
            QCOMPARE(dialogs.messages().size(), 1);
            QVERIFY2(
                dialogs.messages().first().contains(QStringLiteral("用紙「名刺」（91.0 × 55.0 mm）を受け付けません")),
                qPrintable(dialogs.messages().first()));
        }
        {
            // cups-pdf takes any size: no question, the job on exactly the card's paper.
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(PdfQueue);
            ScriptedDialogs dialogs;
            const PrinterJobResult result
                = PrintOnPrinter(printer, setup, {address()}, QStringLiteral("名刺 - x.csv"), dialogs);
            QCOMPARE(int(result.outcome), int(PrinterJobResult::Outcome::Printed));
            QVERIFY(dialogs.messages().isEmpty());
            QCOMPARE(result.message, QStringLiteral("LumettaPDF に 1 ページ（1 件）を送信しました"));
            const int job = ++m_jobs;
            QVERIFY(m_cups->waitForJob(job));
            QCOMPARE(m_cups->title(job), QStringLiteral("名刺 - x.csv"));
            const QList<PdfPage> pages = PdfPages(m_cups->spooledFile(job));
            QCOMPARE(pages.size(), 1);
            QVERIFY(std::abs(pages.first().sizePt.width() - 91 * 72 / 25.4) <= 1);
            QVERIFY(std::abs(pages.first().sizePt.height() - 55 * 72 / 25.4) <= 1);
        }
        {
            // The name starts 2 mm from the top of a postcard: "correct" moves it inside.
            ReportSetup postcard = customPaperSetup();
            postcard.style.EnvelopeName = QStringLiteral("はがき");
            postcard.style.EnveloWidth = 100;
            postcard.style.EnveloHeight = 148;
            postcard.style.Name1Top = 2;
            postcard.style.PostTop = 60;
            postcard.style.PostLeft = 20;
            QPrinter printer(QPrinter::HighResolution);
            printer.setPrinterName(MarginQueue);
            ScriptedDialogs dialogs;
            dialogs.answers.enqueue(MsgButton::No);
            const PrinterJobResult result
                = PrintOnPrinter(printer, postcard, {address()}, QStringLiteral("t"), dialogs);
            QCOMPARE(int(result.outcome), int(PrinterJobResult::Outcome::Printed));
            QCOMPARE(dialogs.messages().size(), 1);
            QVERIFY2(dialogs.messages().first().contains(QStringLiteral("名前1（上端）")),
                qPrintable(dialogs.messages().first()));
            // The name's ink starts about 2.5 mm from the top: moved down by what it lacks to 4.2 mm.
            QVERIFY2(result.correctionAdded.down > 1.0 && result.correctionAdded.down < 2.2,
                qPrintable(QString::number(result.correctionAdded.down)));
            QCOMPARE(result.correctionAdded.right, 0.0);
            const int job = ++m_jobs;
            QVERIFY(m_cups->waitForJob(job));
            const QList<PdfPage> pages = PdfPages(m_cups->spooledFile(job));
            QCOMPARE(pages.size(), 1);
            for (const PdfWord &word : pages.first().words)
                QVERIFY2(word.boxMm.top() >= 4.2 - 0.3, qPrintable(word.text));
        }
    }

    // lumetta-cli printers: the queues with their papers and margins.
    void printersCommand()
    {
        const CliRun run = cli({QStringLiteral("printers")});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.contains(QStringLiteral("LumettaPDF (default) custom sizes\n")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("LumettaMargin42\n")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("  Postcard\tPostcard\t100.0 x 148.0 mm\tmargins 4.2 4.2 4.2 4.2\n")),
            qPrintable(run.out));
    }
};

QTEST_MAIN(TestPrinterCups)
#include "tst_printer_cups.moc"
