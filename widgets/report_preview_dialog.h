#pragma once
// The report's preview ("印刷プレビュー"): the modal print preview of the report's pages on a
// printer set to the style's paper, full page, with an extra "PDF" command that writes the
// pages to a PDF file. Its print command opens the printer dialog on the printer last used for
// this kind of piece with the style's paper selected, checks the printer's unprintable margins,
// sends the job titled "STYLE - FILE" and remembers the printer and its correction. As it opens
// it runs the check before printing over its rows and shows the findings' count above the pages;
// printing with findings asks first.

#include "print/print_check.h"
#include "print/print_findings_summary.h"
#include "print/printer_device.h"
#include "print/printer_setup.h"
#include "print/report_renderer.h"

#include <functional>

#include <QList>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRect>

inline constexpr int PrinterResolutionDpi = 600;
// The ini section remembering the preview's place and size.
inline const QString ReportPreviewSection = QStringLiteral("印刷プレビュー");

class Dialogs;
class QAction;
class QLabel;
class QPushButton;
class QWidget;
class TPrintFindingsDialog;

// The line shown after a job was sent (the program shows it in the main window's status bar).
void SetPrintSentReporter(std::function<void(const QString &)> reporter);

// The check before printing that the preview runs over its rows as it opens (the program wires
// it to the check with the data module's zip tables). Without one the preview checks nothing.
using PreviewPrintCheck = std::function<PrintCheckResult(const ReportSetup &, const QList<AddressRecord> &)>;
void SetPreviewPrintCheck(PreviewPrintCheck check);

// The printer set to the report's paper: the exact page size in millimetres (a wide paper as
// its upright size turned), full page, no margins.
void SetPrinterToReport(QPrinter &printer, const ReportRenderer &report, const QString &paperName);
// Paints every page of the report on the printer (the preview's or the real one).
void PaintReportPages(QPrinter *printer, const ReportRenderer &report);

class TReportPreviewDialog : public QPrintPreviewDialog
{
    Q_OBJECT
public:
    // Sets the report up; the status tells whether the style could be laid out (the print
    // command does not open the preview for a style that cannot).
    TReportPreviewDialog(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent = nullptr);
    ~TReportPreviewDialog() override;

    const ReportStatus &setUpStatus() const { return m_status; }
    const ReportRenderer &report() const { return m_report; }
    QAction *pdfAction() const { return m_pdfAction; }
    // The preview's own print command, which runs askPrinterAndPrint().
    QAction *printAction() const { return m_printAction; }

    // The findings of the check run as the preview opened, summed up in the bar above the pages
    // (findingsLabel, with findingsButton listing the rows).
    const PrintCheckResult &printCheck() const { return m_check; }
    const PrintFindingsSummary &findingsSummary() const { return m_summary; }
    QLabel *findingsLabel() const { return m_findingsLabel; }
    QPushButton *findingsButton() const { return m_findingsButton; }
    // Lists the rows with findings beside the preview; the list, once shown.
    void showFindings();
    TPrintFindingsDialog *findingsList() const;

    // Sends the job to the printer now chosen on printer(). With findings of the check the user
    // is asked first: go on, list the rows or cancel (nothing is sent but for go on). The printer
    // is remembered for this kind of piece, its remembered correction goes under the run's, the
    // paper and the margins are checked (questions through dialogs), and after sending the
    // correction used is remembered for the printer and the dialog accepts itself. The result
    // says what happened.
    PrinterJobResult sendToPrinter(Dialogs &dialogs);

    // "PDF": writes every page to the file; false (and the reason in *error) when it could not.
    bool exportPdf(const QString &path, QString *error = nullptr);

    // Where the preview first opens: screen height − 70 high, 800 wide, 10 from the top and its
    // right edge 50 pixels inside the screen's.
    static QRect DefaultPreviewGeometry();
    // Remembers the place and size the user left the preview at.
    void done(int result) override;

protected:
    // The processing window of the run closes as the preview opens: it never covers the page.
    void showEvent(QShowEvent *event) override;

private:
    void runPrintCheck();
    // With findings, asks whether to print all the same; true to go on.
    bool goOnDespiteFindings(Dialogs &dialogs);
    // The job on the chosen printer, without the question about findings.
    PrinterJobResult sendJob(Dialogs &dialogs);
    void askPdfFile();
    void askPrinterAndPrint();
    // The report set up with the correction of the printer now chosen under the run's.
    void setUpForPrinter();

    ReportRenderer m_report;
    ReportStatus m_status;
    ReportSetup m_setup; // as the designer handed it: the run's correction only
    QList<AddressRecord> m_rows;
    PieceKind m_kind = PieceKind::Envelope;
    QAction *m_pdfAction = nullptr;
    QAction *m_printAction = nullptr;
    PrintCheckResult m_check;
    PrintFindingsSummary m_summary;
    QLabel *m_findingsLabel = nullptr;
    QPushButton *m_findingsButton = nullptr;
    QPointer<TPrintFindingsDialog> m_findingsList;
};

// "プリンター設定": the printer dialog for the report's paper. The chosen printer is remembered
// for the style's kind of piece and preselected from then on. True when the user accepted it.
bool ShowPrinterSetup(const ReportSetup &setup, QWidget *parent);

// Shows the preview modally; true exactly when the user printed from it (closing it, or
// cancelling the printer dialog, is not printing; writing a PDF with "PDF" neither).
bool ShowReportPreview(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent);
