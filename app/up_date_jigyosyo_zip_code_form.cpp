/*
 * Views and refreshes the two postal code tables of the address database, one tab and a read-only
 * grid for each. Showing the window places it on the screen and opens both datasets unordered;
 * hiding it closes them. An update downloads the table's archive, or takes a file the user chose
 * or the archive shipped with the program, and hands it to RefreshZipTableFromFile. The table's
 * dataset is closed while the table is written and reopened in ZipCode order afterwards.
 * StatusPanel1 shows the row count of the current tab; StatusPanel2 shows the address or file
 * being worked on.
 */
#include "app/up_date_jigyosyo_zip_code_form.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/processing.h"
#include "common/shell.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "postal/zip_download.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString NoInternetText = QStringLiteral("インターネットに接続できないので、郵便番号のダウンロードができません。");
const QString DownloadFailedText = QStringLiteral("ダウンロードに失敗しました。");
const QString OfficeDownloadFailedText = QStringLiteral("事業所郵便番号簿ダウンロードに失敗しました。");
const QString FileFailedText = QStringLiteral("郵便番号データを読み込めませんでした。データベースは更新していません。");
const QString NotZipFileText
    = QStringLiteral("日本郵便の KEN_ALL_ROME.zip、jigyosyo.zip またはその中の CSV ファイルを選んでください。");

QString questionText(ZipTableKind kind)
{
    return kind == ZipTableKind::Address
        ? QStringLiteral("日本郵便のホームページから「住所郵便番号データ」をダウンロードしてデータベースを更新します。")
        : QStringLiteral(
            "日本郵便のホームページから「大口事業所個別番号データ」をダウンロードしてデータベースを更新します。");
}

QString countText(ZipTableKind kind, int count)
{
    return QString::number(count)
        + (kind == ZipTableKind::Address ? QStringLiteral("件の郵便番号データをDBにセットしました。")
                                         : QStringLiteral("件の大口事業所個別番号データをDBにセットしました。"));
}

QTableView *makeGrid(QWidget *page, TableModel *model)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QTableView(page);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    layout->addWidget(grid);
    return grid;
}

// Wait cursor while the tables are written.
class WaitCursor
{
public:
    // The override cursor is restored when the object leaves its scope, also when the work inside
    // returns early.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

TUpDateJigyosyoZipCodeForm::TUpDateJigyosyoZipCodeForm(TAtenaDB &atena, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
{
    setObjectName(QStringLiteral("UpDateJigyosyoZipCodeForm"));
    setWindowTitle(QStringLiteral("郵便番号簿"));
    resize(900, 600);

    auto make = [this](const QString &name, const QString &caption) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        return action;
    };
    ActionClose = make(QStringLiteral("ActionClose"), QStringLiteral("閉じる(&Z)"));
    ActionUpDatePostCodeTable2
        = make(QStringLiteral("ActionUpDatePostCodeTable2"), QStringLiteral("住所郵便番号DB更新(&D)"));
    ActionUpDateJigyosyoZipCode2
        = make(QStringLiteral("ActionUpDateJigyosyoZipCode2"), QStringLiteral("大口事業所個別郵便番号DB更新(&Y)"));
    ActionUpDateFromFile = make(QStringLiteral("ActionUpDateFromFile"), QStringLiteral("ファイルから更新(&F)"));
    ActionPostZipCodeTableSetUpGo
        = make(QStringLiteral("ActionPostZipCodeTableSetUpGo"), QStringLiteral("住所郵便番号テーフルSetUp"));
    connect(ActionClose, &QAction::triggered, this, &QDialog::accept);
    connect(ActionUpDatePostCodeTable2, &QAction::triggered, this, [this] { UpdateTable(ZipTableKind::Address); });
    connect(ActionUpDateJigyosyoZipCode2, &QAction::triggered, this, [this] { UpdateTable(ZipTableKind::Office); });
    connect(ActionUpDateFromFile, &QAction::triggered, this, [this] {
        const QString path = AppDialogs().openFileName(QStringLiteral("郵便番号データのファイル"), QString(),
            QStringLiteral("日本郵便の郵便番号データ (*.zip *.ZIP *.csv *.CSV)"));
        if (!path.isEmpty())
            UpdateFromFile(path);
    });
    connect(
        ActionPostZipCodeTableSetUpGo, &QAction::triggered, this, &TUpDateJigyosyoZipCodeForm::PostZipCodeTableSetUpGo);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolBar1->addActions({ActionClose, ActionUpDatePostCodeTable2, ActionUpDateJigyosyoZipCode2, ActionUpDateFromFile});
    layout->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PostZipCodeTabSheet = new QWidget(PageControl1);
    PostZipCodeTabSheet->setObjectName(QStringLiteral("PostZipCodeTabSheet"));
    JigyosyoZipCodeTabSheet = new QWidget(PageControl1);
    JigyosyoZipCodeTabSheet->setObjectName(QStringLiteral("JigyosyoZipCodeTabSheet"));
    PageControl1->addTab(PostZipCodeTabSheet, QStringLiteral("住所郵便番号"));
    PageControl1->addTab(JigyosyoZipCodeTabSheet, QStringLiteral("大口事業所個別郵便番号"));
    // The address table has no key that tells its rows apart, so no cell is written back.
    m_postModel = new TableModel(m_atena.PostZipCodeQ, this);
    m_postModel->setReadOnly(true);
    // The office table is read-only in the grid as well, so both tables change only through a
    // refresh.
    m_officeModel = new TableModel(m_atena.JigyosyoZipCodeQ, this);
    m_officeModel->setReadOnly(true);
    PostZipCodeDBGrid = makeGrid(PostZipCodeTabSheet, m_postModel);
    PostZipCodeDBGrid->setObjectName(QStringLiteral("PostZipCodeDBGrid"));
    JigyosyoZipCodeDBGrid = makeGrid(JigyosyoZipCodeTabSheet, m_officeModel);
    JigyosyoZipCodeDBGrid->setObjectName(QStringLiteral("JigyosyoZipCodeDBGrid"));
    layout->addWidget(PageControl1, 1);
    // The count in the status bar always follows the tab in front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { showCount(); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setMinimumWidth(160);
    StatusPanel2 = new QLabel(StatusBar1);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2, 1);
    layout->addWidget(StatusBar1);
}

Dataset *TUpDateJigyosyoZipCodeForm::datasetOf(ZipTableKind kind) const
{
    return kind == ZipTableKind::Address ? m_atena.PostZipCodeQ : m_atena.JigyosyoZipCodeQ;
}

QWidget *TUpDateJigyosyoZipCodeForm::pageOf(ZipTableKind kind) const
{
    return kind == ZipTableKind::Address ? PostZipCodeTabSheet : JigyosyoZipCodeTabSheet;
}

void TUpDateJigyosyoZipCodeForm::reopen(ZipTableKind kind, bool ordered)
{
    Dataset *dataset = datasetOf(kind);
    dataset->close();
    const QString table = ZipTableSpecOf(kind).table;
    // For the address table an ordered reopen runs "Select * From <table> Order By ZipCode"; an
    // unordered one leaves the order to the database.
    dataset->setSql(ordered ? QStringLiteral("Select * From %1 Order By ZipCode").arg(table)
                            : QStringLiteral("Select * from %1").arg(table));
    // Closing the window closes both; a silent set-up while it is hidden leaves them closed.
    if (isVisible())
        dataset->open();
    showCount();
}

void TUpDateJigyosyoZipCodeForm::showCount()
{
    const Dataset *dataset
        = PageControl1->currentWidget() == PostZipCodeTabSheet ? m_atena.PostZipCodeQ : m_atena.JigyosyoZipCodeQ;
    // A closed dataset shows no count instead of a number.
    StatusPanel1->setText(dataset->isActive() ? QStringLiteral("%1件").arg(dataset->recordCount()) : QString());
}

void TUpDateJigyosyoZipCodeForm::showEvent(QShowEvent *event)
{
    TMasterFM0Form::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The window is kept at its x position and moved 5 px below the top of the available area.
        // Its height is the area's height less 40, but at least 200: an area 1040 high gives a
        // 1000 px window.
        setGeometry(geometry().x(), area.top() + 5, width(), qMax(200, area.height() - 40));
    }
    // Both datasets open without order on showing; only a refresh reopens them in ZipCode order.
    reopen(ZipTableKind::Address, false);
    reopen(ZipTableKind::Office, false);
}

void TUpDateJigyosyoZipCodeForm::hideEvent(QHideEvent *event)
{
    // Both datasets are closed whenever the window hides.
    m_atena.PostZipCodeQ->close();
    m_atena.JigyosyoZipCodeQ->close();
    TMasterFM0Form::hideEvent(event);
}

void TUpDateJigyosyoZipCodeForm::UpdateTable(ZipTableKind kind)
{
    // Reachability is checked before the question is asked, so the user is not asked for a
    // download that cannot run.
    if (!IsInternetReachable()) {
        AppDialogs().message(MsgKind::Warning, NoInternetText, MsgButton::Ok);
        return;
    }
    // The tab of the table to update is brought to the front before the question.
    PageControl1->setCurrentWidget(pageOf(kind));
    if (AppDialogs().message(MsgKind::Confirmation, questionText(kind), MsgButton::Ok | MsgButton::Cancel)
        != MsgButton::Ok)
        return;
    const int count = RefreshTable(kind);
    // -1 means the download was aborted and nothing is reported; 0 leads to the failure message.
    if (count >= 0)
        reportCount(kind, count);
}

void TUpDateJigyosyoZipCodeForm::reportCount(ZipTableKind kind, int count)
{
    if (count <= 0)
        AppDialogs().message(MsgKind::Error, DownloadFailedText, MsgButton::Close);
    else
        AppDialogs().message(MsgKind::Information, countText(kind, count), MsgButton::Ok);
}

int TUpDateJigyosyoZipCodeForm::RefreshTable(ZipTableKind kind)
{
    // This check repeats the one in UpdateTable because RefreshTable can also be called directly.
    if (!IsInternetReachable()) {
        AppDialogs().message(MsgKind::Warning, NoInternetText, MsgButton::Ok);
        return 0;
    }
    const ZipTableSpec &spec = ZipTableSpecOf(kind);
    // The dataset is closed before the table is rewritten.
    datasetOf(kind)->close();
    const QString folder = ZipDownloadFolder();
    const QString archive = folder + spec.archiveName;
    // Old copies of the archive and its CSV are removed first, so the exists test below can only
    // see this download's file.
    QFile::remove(archive);
    QFile::remove(folder + spec.csvName);

    const ZipDownloadSettings settings = ReadZipDownloadSettings(IniFile(IniFilePath()));
    StatusPanel2->setText(ZipArchiveUrl(settings, kind).toString());
    const ZipDownloadResult downloaded = DownloadZipArchive(ZipArchiveUrl(settings, kind), archive, settings.timeoutMs);
    if (!downloaded.ok() || !QFile::exists(archive)) {
        StatusPanel2->clear();
        const bool aborted = downloaded.status == ZipDownloadResult::Status::Aborted;
        if (!aborted && kind == ZipTableKind::Office)
            AppDialogs().message(MsgKind::Error, OfficeDownloadFailedText, MsgButton::Close);
        reopen(kind, true);
        // A failed download returns 0 and an aborted one -1; in both cases the dataset is reopened
        // in ZipCode order.
        return aborted ? -1 : 0;
    }
    const int count = refreshFromFile(kind, archive);
    // The downloaded archive is deleted after the import, whatever its result.
    QFile::remove(archive);
    return count;
}

int TUpDateJigyosyoZipCodeForm::refreshFromFile(ZipTableKind kind, const QString &path)
{
    datasetOf(kind)->close();
    StatusPanel2->setText(path);
    ZipRefreshResult result;
    {
        const WaitCursor wait;
        // The processing window is closed inside the scope, before the wait cursor is restored.
        ShowProcessing(QStringLiteral("郵便番号データをデータベースにセットしています"), 100, false);
        result = RefreshZipTableFromFile(m_atena.db(), kind, path);
        CloseProcessing();
    }
    // The dataset is reopened ordered even after a failed import, so the grid shows the table as
    // it is now.
    reopen(kind, true);
    StatusPanel2->clear();
    if (!result)
        return 0;
    // Other parts are told about a change only when the import succeeded; a failure returns 0.
    m_atena.ZipTablesChanged();
    return result.count;
}

void TUpDateJigyosyoZipCodeForm::UpdateFromFile(const QString &path)
{
    // The kind is taken from the file itself, not from the tab in front; a file of neither kind is
    // refused.
    const std::optional<ZipTableKind> kind = ZipTableKindOfFile(path);
    if (!kind) {
        AppDialogs().message(MsgKind::Error, NotZipFileText, MsgButton::Close);
        return;
    }
    PageControl1->setCurrentWidget(pageOf(*kind));
    const int count = refreshFromFile(*kind, path);
    // A refresh that set no rows counts as a failure, and the message says the database was not
    // updated.
    if (count <= 0)
        AppDialogs().message(MsgKind::Error, FileFailedText, MsgButton::Close);
    else
        AppDialogs().message(MsgKind::Information, countText(*kind, count), MsgButton::Ok);
}

void TUpDateJigyosyoZipCodeForm::PostZipCodeTableSetUpGo()
{
    // The archive shipped with the program needs no network.
    const QString shipped = ShippedZipArchivePath(ZipTableKind::Address);
    if (!shipped.isEmpty()) {
        // The shipped archive is imported in place and not deleted afterwards.
        refreshFromFile(ZipTableKind::Address, shipped);
        return;
    }
    const ZipTableSpec &spec = ZipTableSpecOf(ZipTableKind::Address);
    const QString archive = ZipDownloadFolder() + spec.archiveName;
    QFile::remove(archive);
    const ZipDownloadSettings settings = ReadZipDownloadSettings(IniFile(IniFilePath()));
    const ZipDownloadResult downloaded
        = DownloadZipArchive(ZipArchiveUrl(settings, ZipTableKind::Address), archive, settings.timeoutMs);
    // An aborted download stays silent; any other failure is reported. In both cases the table is
    // left as it was.
    if (!downloaded.ok()) {
        if (downloaded.status != ZipDownloadResult::Status::Aborted)
            AppDialogs().message(MsgKind::Error, DownloadFailedText, MsgButton::Close);
        return;
    }
    // This set-up reports no row count; only a failed download produces a message.
    refreshFromFile(ZipTableKind::Address, archive);
    QFile::remove(archive);
}
