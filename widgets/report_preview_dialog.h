#pragma once
// The report's preview ("印刷プレビュー"): the modal print preview of the report's pages on a
// printer set to the style's paper, full page, with an extra "PDF" command that writes the
// pages to a PDF file. Its print command opens the printer dialog on the printer last used for
// this kind of piece with the style's paper selected, checks the printer's unprintable margins,
// sends the job titled "STYLE - FILE" and remembers the printer and its correction.

#include "print/printer_device.h"
#include "print/printer_setup.h"
#include "print/report_renderer.h"

#include <functional>

#include <QList>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRect>

inline constexpr int PrinterResolutionDpi = 600;
// The ini section remembering the preview's place and size.
inline const QString ReportPreviewSection = QStringLiteral("印刷プレビュー");

class Dialogs;
class QAction;
class QWidget;

// The line shown after a job was sent (the program shows it in the main window's status bar).
void SetPrintSentReporter(std::function<void(const QString &)> reporter);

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

    // Sends the job to the printer now chosen on printer(): the printer is remembered for this
    // kind of piece, its remembered correction goes under the run's, the paper and the margins
    // are checked (questions through dialogs), and after sending the correction used is
    // remembered for the printer and the dialog accepts itself. The result says what happened.
    PrinterJobResult sendToPrinter(Dialogs &dialogs);

    // "PDF": writes every page to the file; false (and the reason in *error) when it could not.
    bool exportPdf(const QString &path, QString *error = nullptr);

    // Where the preview first opens: screen height − 70 high, 800 wide, 10 from the top and its
    // right edge 50 pixels inside the screen's.
    static QRect DefaultPreviewGeometry();
    // Remembers the place and size the user left the preview at.
    void done(int result) override;

private:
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
};

// "プリンター設定": the printer dialog for the report's paper. The chosen printer is remembered
// for the style's kind of piece and preselected from then on. True when the user accepted it.
bool ShowPrinterSetup(const ReportSetup &setup, QWidget *parent);

// Shows the preview modally; true exactly when the user printed from it (closing it, or
// cancelling the printer dialog, is not printing; writing a PDF with "PDF" neither).
bool ShowReportPreview(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent);
