#include "widgets/report_preview_dialog.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "widgets/master_fm0_form.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QToolBar>

namespace {

// The printer chosen with "プリンター設定"; empty for the system's default.
QString &ChosenPrinterName()
{
    static QString name;
    return name;
}

} // namespace

void SetPrinterToReport(QPrinter &printer, const ReportRenderer &report, const QString &paperName)
{
    const QSizeF size = report.pageSizeMm();
    // QPageSize keeps sizes upright; a wide paper is the same size turned.
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(
        landscape ? size.transposed() : size, QPageSize::Millimeter, paperName, QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    // After the layout, which brings its own mode: the painter's origin is the paper's corner.
    printer.setFullPage(true);
    printer.setDocName(ReportTitle);
}

void PaintReportPages(QPrinter *printer, const ReportRenderer &report)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    const int pages = report.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        report.paintPage(painter, page);
    }
    painter.end();
}

TReportPreviewDialog::TReportPreviewDialog(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent)
    : QPrintPreviewDialog(parent)
{
    // The dialog's own printer, at a printer's resolution rather than the screen's.
    if (!ChosenPrinterName().isEmpty())
        printer()->setPrinterName(ChosenPrinterName());
    printer()->setResolution(PrinterResolutionDpi);
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(ReportTitle);
    m_status = m_report.setUp(setup, rows);
    SetPrinterToReport(*printer(), m_report, setup.style.EnvelopeName);
    connect(this, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter *printer) { PaintReportPages(printer, m_report); });

    m_pdfAction = new QAction(QStringLiteral("PDF"), this);
    m_pdfAction->setObjectName(QStringLiteral("ActionPreviewPdf"));
    m_pdfAction->setToolTip(QStringLiteral("PDFファイルに保存"));
    connect(m_pdfAction, &QAction::triggered, this, &TReportPreviewDialog::askPdfFile);
    if (auto *toolBar = findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(m_pdfAction);
    }
    // As tall as the screen less 70 pixels, 800 wide near its right edge; then as the user left it.
    WindowGeometry::Read(*this, IniFile(IniFilePath()), ReportPreviewSection, DefaultPreviewGeometry());
}

QRect TReportPreviewDialog::DefaultPreviewGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    return {area.left() + area.width() - 850, area.top() + 10, 800, area.height() - 70};
}

void TReportPreviewDialog::done(int result)
{
    IniFile ini(IniFilePath());
    WindowGeometry::Write(*this, ini, ReportPreviewSection);
    QPrintPreviewDialog::done(result);
}

TReportPreviewDialog::~TReportPreviewDialog() = default;

bool TReportPreviewDialog::exportPdf(const QString &path, QString *error)
{
    const ReportStatus written = RenderToPdf(path, m_report.setup(), m_report.rows());
    if (!written && error)
        *error = written.message.isEmpty() ? written.reason : written.message;
    return bool(written);
}

void TReportPreviewDialog::askPdfFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("PDFファイルに保存"),
        m_report.setup().style.EnvelopeName + QStringLiteral(".pdf"), QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportPdf(path, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

bool ShowReportPreview(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent)
{
    TReportPreviewDialog dialog(setup, rows, parent);
    // The preview accepts itself only after its print command has sent the pages to the printer.
    return dialog.exec() == QDialog::Accepted;
}

bool ShowPrinterSetup(const ReportSetup &setup, QWidget *parent)
{
    ReportRenderer report;
    report.setUp(setup, {});
    QPrinter printer(QPrinter::HighResolution);
    if (!ChosenPrinterName().isEmpty())
        printer.setPrinterName(ChosenPrinterName());
    SetPrinterToReport(printer, report, setup.style.EnvelopeName);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("プリンター設定"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ChosenPrinterName() = printer.printerName();
    return true;
}
