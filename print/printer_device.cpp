/*
 * Prepares a QPrinter for a report and sends the job, asking the user first when the printer
 * refuses the paper or cannot reach part of the ink. SetUpPrinter selects the printer and applies
 * the style's paper and orientation. It returns the paper wanted, whether the printer lists it,
 * the paper it ended with, and its unprintable margins. PrintOnPrinter warns from that, runs the
 * printable-area check, rebuilds the report when a correction is chosen, and draws the pages.
 * DescribePrinters and PrinterExists report on installed printers without printing.
 */
#include "print/printer_device.h"

#include "common/dialogs.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

// Width × height as the paper lies in the job.
QString sizeText(const StylePaper &paper)
{
    QSizeF mm = paper.pageSize.size(QPageSize::Millimeter);
    // QPageSize sizes are portrait, so a landscape job swaps width and height.
    if (paper.orientation == QPageLayout::Landscape)
        mm.transpose();
    return QStringLiteral("%1 × %2 mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1);
}

bool offers(const QPrinterInfo &info, const QPageSize &size)
{
    const QList<QPageSize> sizes = info.supportedPageSizes();
    return std::any_of(sizes.cbegin(), sizes.cend(), [&](const QPageSize &offered) {
        // A named size matches by id; a custom size, or a printer size under another id, matches
        // when its size in points is equal.
        return (size.id() != QPageSize::Custom && offered.id() == size.id())
            || offered.sizePoints() == size.sizePoints();
    });
}

// The printer's unprintable margins on its current paper, in millimetres.
QMarginsF minimumMarginsMm(const QPrinter &printer)
{
    QPageLayout layout = printer.pageLayout();
    // Millimetre units make minimumMargins come back in millimetres.
    layout.setUnits(QPageLayout::Millimeter);
    return layout.minimumMargins();
}

} // namespace

PrinterPaper SetUpPrinter(
    QPrinter &printer, const ReportRenderer &report, const QString &printerName, const QString &title)
{
    PrinterPaper paper;
    // An empty name keeps whatever printer the QPrinter already holds.
    if (!printerName.isEmpty() && printer.printerName() != printerName)
        printer.setPrinterName(printerName);
    paper.wanted = StylePaperOf(report.setup().style);
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    // A printer with no info is not counted as refusing an unlisted size.
    paper.listed = info.isNull() || offers(info, paper.wanted.pageSize);
    // Set both before and after the size, so the layout that is kept carries the wanted
    // orientation.
    printer.setPageOrientation(paper.wanted.orientation);
    // The printer maps the paper to its own name for it, or takes it as a custom size.
    paper.accepted = paper.wanted.pageSize.isValid() && printer.setPageSize(paper.wanted.pageSize)
        && (paper.listed || info.isNull() || info.supportedPageSizes().isEmpty() || info.supportsCustomPageSizes());
    printer.setPageOrientation(paper.wanted.orientation);
    // After the page size, which brings the printer's margins: the painter's origin is the
    // paper's corner.
    printer.setFullPage(true);
    printer.setDocName(title);
    // The size the printer holds after setPageSize, which may differ from the wanted one.
    paper.used = printer.pageLayout().pageSize();
    // Read last, on the final size and orientation.
    paper.minimumMarginsMm = minimumMarginsMm(printer);
    return paper;
}

QString PaperRefusedMessage(const QString &printerName, const StylePaper &paper)
{
    return QStringLiteral("プリンター「%1」は用紙「%2」（%3）を受け付けません。\r\n"
                          "プリンターの設定で用紙を確認してください。このまま印刷しますか？")
        .arg(printerName, paper.pageSize.name(), sizeText(paper));
}

int PrintReportPages(QPrinter &printer, const ReportRenderer &report, const ReportPageProgress &progress)
{
    QPainter painter;
    // -1 tells the caller the painter could not start on the printer; otherwise the result is the
    // count of drawn pages.
    if (!painter.begin(&printer))
        return -1;
    const int pages = DrawReportPages(painter, printer, report, progress);
    painter.end();
    return pages;
}

PrinterJobResult PrintOnPrinter(
    QPrinter &printer, ReportSetup setup, const QList<AddressRecord> &rows, const QString &title, Dialogs &dialogs)
{
    // Wraps the list in PrintRows and uses the overload below.
    return PrintOnPrinter(printer, std::move(setup), PrintRows::of(rows), title, dialogs);
}

PrinterJobResult PrintOnPrinter(
    QPrinter &printer, ReportSetup setup, const PrintRows &rows, const QString &title, Dialogs &dialogs)
{
    PrinterJobResult result;
    ReportRenderer report;
    // setup is a copy, so a correction added below changes only this job.
    report.setUp(setup, rows);
    // An empty name keeps the printer the caller already selected, for example in the print
    // dialog.
    const PrinterPaper paper = SetUpPrinter(printer, report, QString(), title);
    // A printer, or the file the print dialog's "print to file" writes.
    result.printerName = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    // Filler rows are not counted as printed pieces.
    for (qint64 i = 0; i < rows.count; ++i) {
        if (rows.at(i).LineNo != FillerLineNo)
            ++result.pieces;
    }

    if (!paper.accepted) {
        // No is the default; any answer but Yes cancels the job.
        if (dialogs.message(MsgKind::Warning, PaperRefusedMessage(result.printerName, paper.wanted),
                MsgButton::Yes | MsgButton::No, MsgButton::No)
            != MsgButton::Yes) {
            result.outcome = PrinterJobResult::Outcome::Cancelled;
            return result;
        }
    }

    // Checked against the margins of the paper the printer actually took.
    const PrintableAreaCheck check = CheckPrintableArea(report, paper.minimumMarginsMm);
    if (!check.fits()) {
        switch (
            AskUnprintableMargins(dialogs, result.printerName, paper.minimumMarginsMm, check, IsLabel(setup.style))) {
        case MarginAnswer::GoOn:
            break;
        case MarginAnswer::Correct:
            result.correctionAdded = check.fix;
            // The report is set up again so the drawn pages use the combined correction;
            // correctionAdded records only the part added here.
            setup.correction = CombinedCorrection(setup.correction, check.fix);
            report.setUp(setup, rows);
            break;
        case MarginAnswer::Cancel:
            result.outcome = PrinterJobResult::Outcome::Cancelled;
            return result;
        }
    }

    result.pages = PrintReportPages(printer, report, ProcessingPageProgress(PrintingPagesText));
    // A failed start reports zero pages and a failure message rather than a negative count.
    if (result.pages < 0) {
        result.pages = 0;
        result.outcome = PrinterJobResult::Outcome::Failed;
        result.message = QStringLiteral("プリンター「%1」に印刷できません。").arg(result.printerName);
        return result;
    }
    result.outcome = PrinterJobResult::Outcome::Printed;
    result.message = PrintSentMessage(result.printerName, result.pages, result.pieces);
    return result;
}

QList<PrinterDescription> DescribePrinters()
{
    QList<PrinterDescription> printers;
    const QString defaultName = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo &info : QPrinterInfo::availablePrinters()) {
        PrinterDescription description;
        description.name = info.printerName();
        description.isDefault = description.name == defaultName;
        description.customSizes = info.supportsCustomPageSizes();
        // One high-resolution QPrinter per printer, reused for each of its sizes.
        QPrinter printer(info, QPrinter::HighResolution);
        for (const QPageSize &size : info.supportedPageSizes()) {
            // Portrait is set before each size, so every margin is measured in the same
            // orientation.
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setPageSize(size);
            description.papers.append({size, minimumMarginsMm(printer)});
        }
        printers.append(description);
    }
    return printers;
}

bool PrinterExists(const QString &printerName)
{
    // An empty name gives false without a lookup.
    return !printerName.isEmpty() && !QPrinterInfo::printerInfo(printerName).isNull();
}
