#pragma once
// Writing the report to a paged device (a PDF file, a printer) with word of its progress: each
// page is drawn and written before the next one is started, and progress is called after each page.

#include "print/report_renderer.h"

#include <functional>

class QPagedPaintDevice;

// Called after each page written: pages done so far and the report's page count.
using ReportPageProgress = std::function<void(int done, int pages)>;

ReportStatus RenderToPdfWithProgress(
    const QString &path, const ReportSetup &setup, const PrintRows &rows, const ReportPageProgress &progress);

// Draws every page on a painter begun on a paged device, a new device page before each but the
// first. Returns the number of pages drawn.
int DrawReportPages(
    QPainter &painter, QPagedPaintDevice &device, const ReportRenderer &report, const ReportPageProgress &progress);

// Progress in the processing dialog: "N" + what, shown at the first page of a run of more than 50
// pages, moved after each page and closed after the last.
ReportPageProgress ProcessingPageProgress(const QString &what);
inline const QString PrintingPagesText = QStringLiteral("頁を印刷中！！ しばらくお待ちください。");
inline const QString PdfPagesText = QStringLiteral("頁をPDFに保存中！！ しばらくお待ちください。");
