#pragma once
// Writing the report to a PDF file with word of its progress: each page is drawn and written
// before the next one is started, and progress is called after each page.

#include "print/report_renderer.h"

#include <functional>

// Called after each page written: pages done so far and the report's page count.
using ReportPageProgress = std::function<void(int done, int pages)>;

ReportStatus RenderToPdfWithProgress(const QString &path, const ReportSetup &setup, const QList<AddressRecord> &rows,
    const ReportPageProgress &progress);
