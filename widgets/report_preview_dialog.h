#pragma once
// The report's preview ("印刷プレビュー"): the modal print preview of the report's pages on a
// printer set to the style's paper, full page, with an extra "PDF" command that writes the
// pages to a PDF file.

#include "print/report_renderer.h"

#include <QList>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRect>

inline constexpr int PrinterResolutionDpi = 600;
// The ini section remembering the preview's place and size.
inline const QString ReportPreviewSection = QStringLiteral("印刷プレビュー");

class QAction;
class QWidget;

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

    // "PDF": writes every page to the file; false (and the reason in *error) when it could not.
    bool exportPdf(const QString &path, QString *error = nullptr);

    // Where the preview first opens: screen height − 70 high, 800 wide, 10 from the top and its
    // right edge 50 pixels inside the screen's.
    static QRect DefaultPreviewGeometry();
    // Remembers the place and size the user left the preview at.
    void done(int result) override;

private:
    void askPdfFile();

    ReportRenderer m_report;
    ReportStatus m_status;
    QAction *m_pdfAction = nullptr;
};

// "プリンター設定": the printer dialog for the report's paper. The chosen printer is used by the
// previews that follow in this run. True when the user accepted it.
bool ShowPrinterSetup(const ReportSetup &setup, QWidget *parent);

// Shows the preview modally; true exactly when the user printed from it (closing it, or
// cancelling the printer dialog, is not printing; writing a PDF with "PDF" neither).
bool ShowReportPreview(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent);
