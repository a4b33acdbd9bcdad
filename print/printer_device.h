#pragma once
// The report on a real printer: the job set up with the style's paper, full page and its title;
// the paper checked against what the printer offers and its unprintable margins against the
// ink of the first page; then the pages painted. The preview's print command and
// "lumetta-cli print" go through the same steps.

#include "print/printable_area_check.h"
#include "print/printer_setup.h"
#include "print/report_pdf_progress.h"
#include "print/report_renderer.h"

#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QString>

class Dialogs;
class QPrinter;

// What the printer made of the style's paper.
struct PrinterPaper
{
    StylePaper wanted;
    QPageSize used; // the page size of the job (the printer's own name for it where it has one)
    bool listed = false; // the printer offers the paper by name or size
    bool accepted = false; // the job has the paper (listed, or taken as a custom size)
    QMarginsF minimumMarginsMm; // what the printer cannot print on that paper, in the job's orientation
};

// Sets the printer up for the report: the printer by name (the current one when empty), the
// style's paper and orientation, full page (the painter's origin is the paper's corner), the
// job's title.
PrinterPaper SetUpPrinter(
    QPrinter &printer, const ReportRenderer &report, const QString &printerName, const QString &title);

// The question when a printer does not take the style's paper (neither by name nor as a
// custom size).
QString PaperRefusedMessage(const QString &printerName, const StylePaper &paper);

// Paints every page of the report on the printer; the number of pages sent, or -1 when the
// printer could not be opened.
int PrintReportPages(QPrinter &printer, const ReportRenderer &report, const ReportPageProgress &progress = {});

struct PrinterJobResult
{
    enum class Outcome {
        Printed,
        Cancelled, // the user chose not to print (paper or margins)
        Failed, // the printer could not be used; message says why
    };
    Outcome outcome = Outcome::Failed;
    QString printerName;
    int pages = 0;
    int pieces = 0; // addresses printed (filler labels not counted)
    PrintCorrectionMm correctionAdded; // the correction the margin warning added, if chosen
    QString message;
};

// The whole job on a printer that is already chosen (printer.printerName()): the paper set up
// and checked (a paper the printer refuses is reported and the user may go on or stop), the
// margins checked against the first page (go on, correct, cancel), the pages painted.
// The pages show their progress in the processing dialog.
PrinterJobResult PrintOnPrinter(
    QPrinter &printer, ReportSetup setup, const PrintRows &rows, const QString &title, Dialogs &dialogs);
PrinterJobResult PrintOnPrinter(
    QPrinter &printer, ReportSetup setup, const QList<AddressRecord> &rows, const QString &title, Dialogs &dialogs);

// A print queue as "lumetta-cli printers" lists it.
struct PrinterDescription
{
    QString name;
    bool isDefault = false;
    bool customSizes = false;
    struct Paper
    {
        QPageSize size;
        QMarginsF minimumMarginsMm;
    };
    QList<Paper> papers;
};
QList<PrinterDescription> DescribePrinters();
// Whether a printer of that name exists.
bool PrinterExists(const QString &printerName);
