#include "app/main_window.h"

#include "app/caution_form.h"
#include "app/master_fm0_form.h"
#include "app/used_file_history.h"
#include "app/used_file_history_form.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/shell.h"
#include "data/atena_db.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>

namespace {

const QString MainFormSection = QStringLiteral("MainForm");

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    move(100, 100);
    createActions();
    createMenus();
    createStatusBar();
    readGeometry();
    setWindowTitle(ProgramFileBaseName() + u' ' + ProgramVersionText());
    setAcceptDrops(true);

    connect(&m_idleWatch, &IdleWatch::idleTextChanged, this, [this](const QString &text) { m_panels[3]->setText(text); });
    connect(&m_idleWatch, &IdleWatch::warningRequested, this, &TMainForm::showIdleWarning);
    connect(&m_idleWatch, &IdleWatch::warningDismissed, this, &TMainForm::hideIdleWarning);
    connect(&m_idleWatch, &IdleWatch::terminateRequested, this, [this] { ActionTerminateOperations->trigger(); });
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    if (!UserFolderCleared)
        writeGeometry();
}

void TMainForm::createActions()
{
    auto make = [this](QAction *&action, const QString &name, const QString &caption, bool enabled = true) {
        action = new QAction(caption, this);
        action->setObjectName(name);
        action->setEnabled(enabled);
    };
    make(ActionTerminateOperations, QStringLiteral("ActionTerminateOperations"), QStringLiteral("終了(&X)"));
    make(ActionInitializeAndFinish, QStringLiteral("ActionInitializeAndFinish"),
         QStringLiteral("ユーザー使用履歴を初期化して終了(&V)"));
    // Commands of the address list, the history and the tools arrive with their windows;
    // until then they are shown disabled so the menus keep their final shape.
    make(ActionLoadNewAtena, QStringLiteral("ActionLoadNewAtena"), QStringLiteral("宛名を開く(&Z)"), false);
    for (int i = 0; i < int(ActionUsedFileList.size()); ++i) {
        make(ActionUsedFileList[i], QStringLiteral("ActionUsedFileList%1").arg(i), QString::number(i));
        ActionUsedFileList[i]->setVisible(false);
        connect(ActionUsedFileList[i], &QAction::triggered, this, [this, i] { openUsedFileEntry(i); });
    }
    // Hidden while the history is empty; the first menu refresh decides.
    make(ActionFileHistoryAll, QStringLiteral("ActionFileHistoryAll"), QStringLiteral("全ての履歴(&R)"));
    ActionFileHistoryAll->setVisible(false);
    make(ActionDeleteUsedHistory, QStringLiteral("ActionDeleteUsedHistory"), QStringLiteral("使用履歴削除(&Q)"));
    ActionDeleteUsedHistory->setVisible(false);
    make(ActionTestData0, QStringLiteral("ActionTestData0"), QStringLiteral("テストデータ1"), false);
    make(ActionTestData1, QStringLiteral("ActionTestData1"), QStringLiteral("テストデータ2"), false);
    make(ActionTestData2, QStringLiteral("ActionTestData2"), QStringLiteral("テストデータ3"), false);
    make(CVSSaveAction, QStringLiteral("CVSSaveAction"), QStringLiteral("CSVで保存(&C)"), false);
    make(ActionSaveJson, QStringLiteral("ActionSaveJson"), QStringLiteral("Jsonで保存(&J)"), false);
    make(ActionCreateShortcut, QStringLiteral("ActionCreateShortcut"),
         QStringLiteral("デスクトップにショートカットを作成(&Y)"), false);
    make(Action1, QStringLiteral("Action1"), QStringLiteral("クリップボードから貼付け(&V)"), false);
    Action1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    make(ActionCSVTitleReset, QStringLiteral("ActionCSVTitleReset"), QStringLiteral("CSV列項目の再セット(&C)"), false);
    ActionCSVTitleReset->setVisible(false);
    make(EnvelopeStyleSetAction, QStringLiteral("EnvelopeStyleSetAction"), QStringLiteral("ラベル・封筒印刷(&W)"), false);
    make(ActionCompactDBJRO, QStringLiteral("ActionCompactDBJRO"), QStringLiteral("DBの最適化(&D)"), false);
    make(ActionUpDatePostCodeTable, QStringLiteral("ActionUpDatePostCodeTable"), QStringLiteral("郵便番号DB更新(&B)"), false);
    make(ActionSortClear, QStringLiteral("ActionSortClear"), QStringLiteral("ソート クリアー(&X)"), false);
    ActionSortClear->setVisible(false);
    make(ActionUpgrade, QStringLiteral("ActionUpgrade"), QStringLiteral("(新しいバージョンが利用できます)(&Y)"), false);
    ActionUpgrade->setVisible(false);

    connect(ActionTerminateOperations, &QAction::triggered, this, &TMainForm::terminateOperations);
    connect(ActionFileHistoryAll, &QAction::triggered, this, &TMainForm::showFullHistory);
    connect(ActionDeleteUsedHistory, &QAction::triggered, this, &TMainForm::deleteUsedHistory);
    const std::array<QAction *, 3> testData{ActionTestData0, ActionTestData1, ActionTestData2};
    for (int j = 0; j < int(testData.size()); ++j) {
        connect(testData[j], &QAction::triggered, this, [this, j] {
            if (j < m_testDataPaths.size())
                emit openTestData(m_testDataPaths.at(j));
        });
    }
    connect(ActionInitializeAndFinish, &QAction::triggered, this, &TMainForm::initializeAndFinish);
}

void TMainForm::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    m_fileMenu = bar->addMenu(QStringLiteral("ファイル(&T)"));
    m_fileMenu->addAction(ActionLoadNewAtena);
    m_fileMenu->addSeparator();
    for (QAction *entry : ActionUsedFileList)
        m_fileMenu->addAction(entry);
    m_fileMenu->addAction(ActionFileHistoryAll);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(ActionDeleteUsedHistory);
    m_fileMenu->addSeparator();
    QMenu *testData = m_fileMenu->addMenu(QStringLiteral("テストデータ(&W)"));
    testData->addActions({ActionTestData0, ActionTestData1, ActionTestData2});
    m_fileMenu->addSeparator();
    QMenu *exportMenu = m_fileMenu->addMenu(QStringLiteral("エクスポート(&P)"));
    exportMenu->addActions({CVSSaveAction, ActionSaveJson});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(ActionCreateShortcut);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(ActionTerminateOperations);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(ActionInitializeAndFinish);

    bar->addAction(Action1);
    bar->addAction(ActionCSVTitleReset);
    bar->addAction(EnvelopeStyleSetAction);
    QMenu *tools = bar->addMenu(QStringLiteral("ツール(&Z)"));
    tools->addActions({ActionCompactDBJRO, ActionUpDatePostCodeTable});
    bar->addAction(ActionSortClear);
    bar->addAction(ActionUpgrade);

    ActionToolBar1 = addToolBar(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->addAction(ActionCompactDBJRO);
    ActionToolBar1->hide();
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    const int widths[] = {200, 200, 600, 100};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        bar->addPermanentWidget(panel, i == 2 ? 1 : 0);
        m_panels << panel;
    }
    // Panel 0 holds the progress bar of long list operations.
    m_progressBar = new QProgressBar(m_panels[0]);
    m_progressBar->setGeometry(0, 0, widths[0], 16);
    m_progressBar->hide();
}

void TMainForm::readGeometry()
{
    const IniFile ini(IniFilePath());
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1920, 1080);
    const int width = ini.readInteger(MainFormSection, QStringLiteral("Width"), std::min(DesignedWidth, screen.width() - 10));
    const int height = ini.readInteger(MainFormSection, QStringLiteral("Height"), std::min(DesignedHeight, screen.height() - 80));
    const int top = ini.readInteger(MainFormSection, QStringLiteral("Top"), 100);
    const int left = ini.readInteger(MainFormSection, QStringLiteral("Left"), 100);
    resize(width, height);
    move(left, top);
}

void TMainForm::writeGeometry()
{
    IniFile ini(IniFilePath());
    const QRect frame = frameGeometry();
    ini.writeInteger(MainFormSection, QStringLiteral("Width"), width());
    ini.writeInteger(MainFormSection, QStringLiteral("Height"), height());
    ini.writeInteger(MainFormSection, QStringLiteral("Top"), frame.top());
    ini.writeInteger(MainFormSection, QStringLiteral("Left"), frame.left());
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::setDataModule(TAtenaDB *atenaDB)
{
    m_atenaDB = atenaDB;
    delete m_history;
    m_history = atenaDB ? new UsedFileHistory(atenaDB, this) : nullptr;
    if (m_history)
        connect(m_history, &UsedFileHistory::menuRefreshNeeded, this, &TMainForm::ActionFileListMenuSet);
}

void TMainForm::FormShow()
{
    reopenLastFile();
    // The zip-code refresh joins here, before the session row, with the zip-code tables.
    if (m_atenaDB)
        m_atenaDB->AppendSessionRow(CurrentIdentity(), QDateTime::currentDateTime());
    // The version check joins here with its window, before the history menu.
    ActionFileListMenuSet();
    m_idleWatch.start();
    m_panels[3]->setText(IdleWatch::formatIdle(0));
}

// The last address file comes back when it is unchanged and was used in the last ten days.
void TMainForm::reopenLastFile()
{
    if (!m_atenaDB || !m_history)
        return;
    const UsedFileHistory::StartupResult result = m_history->ReopenLastFile();
    m_panels[2]->setText(result.statusText);
    if (result.csvLoaded)
        ActionCSVTitleReset->setVisible(true);
    if (!result.error.isEmpty())
        AppDialogs().error(result.error);
}

void TMainForm::ActionFileListMenuSet()
{
    UsedFileHistory::FileMenu menu;
    if (m_history)
        menu = m_history->ActionFileListMenuSet();
    else
        menu.testData = UsedFileHistory::TestDataFiles();
    // Captions are paths: an "&" in them is a character, not an accelerator.
    auto caption = [](QString text) { return text.replace(u'&', QStringLiteral("&&")); };
    for (int i = 0; i < int(ActionUsedFileList.size()); ++i) {
        QAction *action = ActionUsedFileList[i];
        if (i < menu.history.size())
            action->setText(caption(menu.history.at(i).caption));
        action->setVisible(i < menu.history.size());
    }
    const std::array<QAction *, 3> testData{ActionTestData0, ActionTestData1, ActionTestData2};
    m_testDataPaths.clear();
    for (int j = 0; j < int(testData.size()); ++j) {
        if (j < menu.testData.size()) {
            testData[j]->setText(caption(menu.testData.at(j).caption));
            m_testDataPaths << menu.testData.at(j).path;
        }
        testData[j]->setEnabled(j < menu.testData.size());
        testData[j]->setVisible(j < menu.testData.size());
    }
    ActionFileHistoryAll->setVisible(menu.historyCommandsVisible);
    ActionDeleteUsedHistory->setVisible(menu.historyCommandsVisible);
    // Hidden entries leave no stray separators.
    bool above = true;
    for (QAction *action : m_fileMenu->actions()) {
        if (action->isSeparator())
            action->setVisible(above);
        above = action->isVisible();
    }
}

void TMainForm::openUsedFileEntry(int index)
{
    if (!m_history || index >= m_history->entryCount())
        return;
    emit openHistoryEntry(m_history->entryPath(index));
    ActionFileListMenuSet();
}

void TMainForm::showFullHistory()
{
    if (!m_history)
        return;
    if (!UsedFileHistoryForm)
        UsedFileHistoryForm = new TUsedFileHistoryForm(m_history, this);
    UsedFileHistoryForm->placeAt(QCursor::pos());
    if (UsedFileHistoryForm->exec() == QDialog::Accepted) {
        const QString path = UsedFileHistoryForm->currentFile();
        if (!path.isEmpty())
            emit openHistoryEntry(path);
    }
    ActionFileListMenuSet();
}

void TMainForm::deleteUsedHistory()
{
    if (!m_history)
        return;
    if (AppDialogs().message(MsgKind::Confirmation, QStringLiteral("ファイル使用履歴を削除していいですか？"),
                             MsgButton::Yes | MsgButton::No)
        == MsgButton::Yes)
        m_history->EmptyHistory(); // refreshes the menus
}

void TMainForm::showIdleWarning(const QString &message)
{
    if (!CautionForm) {
        CautionForm = new TCautionForm(this);
        connect(CautionForm, &TCautionForm::cancelled, this, [this] { m_idleWatch.resetActivity(); });
    }
    CautionForm->showMessage(message);
    QApplication::beep();
}

void TMainForm::hideIdleWarning()
{
    if (CautionForm)
        CautionForm->hide();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The key rules of the common dialog base, for keys pressed in this window's controls.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this
        && (watched == focusWidget() || (!focusWidget() && watched == this))) {
        switch (MasterFM0Keys::ActionFor(focusWidget(), static_cast<QKeyEvent *>(event))) {
        case MasterFM0Keys::Action::Help:
            OpenFormHelp(MasterFM0Keys::ComponentName(this));
            return true;
        case MasterFM0Keys::Action::FocusNext:
            focusNextPrevChild(true);
            return true;
        case MasterFM0Keys::Action::FocusPrevious:
            focusNextPrevChild(false);
            return true;
        case MasterFM0Keys::Action::None:
            break;
        }
    }
    if (event->type() == QEvent::KeyRelease) {
        m_idleWatch.noteActivity();
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_idleWatch.noteActivity();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (!m_ending)
        terminateOperations();
    event->accept();
}

void TMainForm::terminateOperations()
{
    if (m_ending)
        return;
    m_ending = true;
    m_idleWatch.stop();
    if (!UserFolderCleared) {
        if (m_atenaDB)
            m_atenaDB->SaveUserHistoryFiles();
        writeGeometry();
    }
    if (m_atenaDB) {
        m_atenaDB->CompleteSessionRow(m_atenaDB->PastRecordID, QDateTime::currentDateTime());
        m_atenaDB->CloseConnection();
        m_atenaDB->CompactDBJRO(); // skipped while another copy uses the file; errors ignored
    }
    endApplication();
}

void TMainForm::initializeAndFinish()
{
    if (m_ending)
        return;
    m_ending = true;
    m_idleWatch.stop();
    if (m_atenaDB) {
        m_atenaDB->CloseConnection();
        m_atenaDB->CompactDBJRO();
    }
    QDir(UserFolder()).removeRecursively();
    UserFolderCleared = true;
    endApplication();
}

void TMainForm::endApplication()
{
    // Modal dialogs still open are cancelled; the message loop then stops.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != this && w->isModal() && w->isVisible())
            w->close();
    }
    QCoreApplication::quit();
}
