#include "widgets/report_preview_dialog.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/processing.h"
#include "widgets/master_fm0_form.h"
#include "widgets/print_findings_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>

namespace {

std::function<void(const QString &)> &printSentReporter()
{
    static std::function<void(const QString &)> reporter;
    return reporter;
}

PreviewPrintCheck &previewPrintCheck()
{
    static PreviewPrintCheck check;
    return check;
}

// The printer last used for this kind of piece, when it still exists.
void choosePrinterFor(QPrinter &printer, PieceKind kind)
{
    const QString remembered = RememberedPrinter(IniFile(IniFilePath()), kind);
    if (PrinterExists(remembered))
        printer.setPrinterName(remembered);
}

} // namespace

void SetPrintSentReporter(std::function<void(const QString &)> reporter)
{
    printSentReporter() = std::move(reporter);
}

void SetPreviewPrintCheck(PreviewPrintCheck check)
{
    previewPrintCheck() = std::move(check);
}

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

void TReportPreviewDialog::setUpForPrinter()
{
    ReportSetup setup = m_setup;
    setup.correction = CombinedCorrection(
        RememberedCorrection(IniFile(IniFilePath()), printer()->printerName()), m_setup.correction);
    m_status = m_report.setUp(setup, m_rows);
    SetUpPrinter(*printer(), m_report, QString(), m_setup.jobTitle.isEmpty() ? ReportTitle : m_setup.jobTitle);
    // Full page: no margins between the painter's origin and the paper's corner.
    printer()->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void PaintReportPages(QPrinter *printer, const ReportRenderer &report)
{
    QPainter painter;
    if (!painter.begin(printer))
        return;
    // No processing dialog here: it would let events run while the preview widget lays out.
    DrawReportPages(painter, *printer, report, {});
    painter.end();
}

TReportPreviewDialog::TReportPreviewDialog(const ReportSetup &setup, const QList<AddressRecord> &rows, QWidget *parent)
    : QPrintPreviewDialog(parent)
    , m_setup(setup)
    , m_rows(rows)
    , m_kind(PieceKindOf(setup.style))
{
    // The dialog's own printer, at a printer's resolution rather than the screen's, on the
    // printer last used for this kind of piece and the style's paper.
    choosePrinterFor(*printer(), m_kind);
    printer()->setResolution(PrinterResolutionDpi);
    setObjectName(QStringLiteral("ReportPreviewDialog"));
    setWindowTitle(ReportTitle);
    setUpForPrinter();
    connect(this, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter *printer) { PaintReportPages(printer, m_report); });
    // The preview's print command becomes ours: the printer dialog, then the checked job.
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QActionGroup *group : findChildren<QActionGroup *>()) {
        for (QAction *action : group->actions()) {
            if (!m_printAction && action->text() == printText)
                m_printAction = action;
        }
    }
    if (m_printAction) {
        disconnect(m_printAction, nullptr, this, nullptr);
        connect(m_printAction, &QAction::triggered, this, &TReportPreviewDialog::askPrinterAndPrint);
    }

    m_pdfAction = new QAction(QStringLiteral("PDF"), this);
    m_pdfAction->setObjectName(QStringLiteral("ActionPreviewPdf"));
    m_pdfAction->setToolTip(QStringLiteral("PDFファイルに保存"));
    connect(m_pdfAction, &QAction::triggered, this, &TReportPreviewDialog::askPdfFile);
    if (auto *toolBar = findChild<QToolBar *>()) {
        toolBar->addSeparator();
        toolBar->addAction(m_pdfAction);
    }
    runPrintCheck();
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

// The same check as "エラーチェック", over the rows and set-up of this run; its count stays in
// view above the pages.
void TReportPreviewDialog::runPrintCheck()
{
    const PreviewPrintCheck &check = previewPrintCheck();
    if (!check || !m_status)
        return;
    m_check = check(m_setup, m_rows);
    m_summary = SummarizePrintFindings(m_check);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("FindingsBar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, m_summary.any() ? HintFindingsColour : HintClearColour);
    bar->setPalette(palette);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    m_findingsLabel = new QLabel(PrintFindingsLine(m_summary), bar);
    m_findingsLabel->setObjectName(QStringLiteral("FindingsLabel"));
    row->addWidget(m_findingsLabel, 1);
    m_findingsButton = new QPushButton(QStringLiteral("問題の行を表示"), bar);
    m_findingsButton->setObjectName(QStringLiteral("FindingsButton"));
    m_findingsButton->setVisible(m_summary.any());
    connect(m_findingsButton, &QPushButton::clicked, this, &TReportPreviewDialog::showFindings);
    row->addWidget(m_findingsButton);
    // Between the tool bar and the pages.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(1, bar);
}

void TReportPreviewDialog::showFindings()
{
    if (!m_findingsList)
        m_findingsList = new TPrintFindingsDialog(PrintFindingsLine(m_summary), m_check.findings, m_rows, this);
    m_findingsList->show();
    m_findingsList->raise();
}

TPrintFindingsDialog *TReportPreviewDialog::findingsList() const
{
    return m_findingsList;
}

void TReportPreviewDialog::showEvent(QShowEvent *event)
{
    CloseProcessing();
    QPrintPreviewDialog::showEvent(event);
}

bool TReportPreviewDialog::exportPdf(const QString &path, QString *error)
{
    const ReportStatus written
        = RenderToPdfWithProgress(path, m_report.setup(), PrintRows::of(m_rows), ProcessingPageProgress(PdfPagesText));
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

void TReportPreviewDialog::askPrinterAndPrint()
{
    // The findings are asked about before the printer is chosen.
    if (!goOnDespiteFindings(AppDialogs()))
        return;
    QPrintDialog dialog(printer(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    sendJob(AppDialogs());
}

bool TReportPreviewDialog::goOnDespiteFindings(Dialogs &dialogs)
{
    if (!m_summary.any())
        return true;
    switch (AskPrintWithFindings(dialogs, m_summary)) {
    case FindingsAnswer::GoOn:
        return true;
    case FindingsAnswer::ShowRows:
        showFindings();
        return false;
    case FindingsAnswer::Cancel:
        break;
    }
    return false;
}

PrinterJobResult TReportPreviewDialog::sendToPrinter(Dialogs &dialogs)
{
    if (!goOnDespiteFindings(dialogs)) {
        PrinterJobResult cancelled;
        cancelled.outcome = PrinterJobResult::Outcome::Cancelled;
        return cancelled;
    }
    return sendJob(dialogs);
}

PrinterJobResult TReportPreviewDialog::sendJob(Dialogs &dialogs)
{
    IniFile ini(IniFilePath());
    const QString name = printer()->printerName();
    RememberPrinter(ini, m_kind, name);
    // The chosen printer's own correction, with the run's on top; the dialog may have changed
    // the paper, which is the style's again.
    setUpForPrinter();
    const ReportSetup setup = m_report.setup();
    const PrinterJobResult sent = PrintOnPrinter(
        *printer(), setup, m_rows, m_setup.jobTitle.isEmpty() ? ReportTitle : m_setup.jobTitle, dialogs);
    switch (sent.outcome) {
    case PrinterJobResult::Outcome::Printed:
        // What this printer needed is its correction from now on.
        RememberCorrection(ini, name, CombinedCorrection(setup.correction, sent.correctionAdded));
        if (const auto &report = printSentReporter())
            report(sent.message);
        accept();
        break;
    case PrinterJobResult::Outcome::Failed:
        dialogs.error(sent.message);
        break;
    case PrinterJobResult::Outcome::Cancelled:
        break;
    }
    return sent;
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
    const PieceKind kind = PieceKindOf(setup.style);
    choosePrinterFor(printer, kind);
    SetUpPrinter(printer, report, QString(), setup.jobTitle.isEmpty() ? ReportTitle : setup.jobTitle);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("プリンター設定"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    IniFile ini(IniFilePath());
    RememberPrinter(ini, kind, printer.printerName());
    return true;
}
