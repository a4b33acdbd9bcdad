/*
 * Main window of the address-list program: it builds the menus, the filter panel, the grid over
 * the data module's customer table and the status bar, and routes every way of opening a list
 * through OpenAddressFile. Menu entries, history entries, test data, drops, clipboard pastes,
 * recovery files and CSV column re-sets each end there; a successful open ends in listReplaced,
 * which clears the edited flag, the cell undo stack and the category filter. The shared
 * m_listEdited flag is set by cell edits, print-flag toggles and designer write-backs, and cleared
 * by saves or replacement; each path that replaces the list or ends the program asks first while
 * it is set. Program end goes through terminateOperations, guarded by m_ending so it runs once.
 * setDataModule attaches the database and history, and the std::function hooks are filled by
 * connectHistory or by the code that builds the window.
 */
#include "app/main_window.h"

#include "app/address_grid_model.h"
#include "app/program_update_flow.h"
#include "app/unsaved_list_recovery.h"
#include "app/used_file_history.h"
#include "app/used_file_history_form.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/save_file.h"
#include "common/shell.h"
#include "datamodule/atena_db.h"
#include "designer/envelope_style_set_form.h"
#include "maintenance/database_maintenance.h"
#include "widgets/caution_form.h"
#include "widgets/master_fm0_form.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>

using namespace AddressList;

namespace {

// Ini section under which readGeometry and writeGeometry keep this window's position and size.
const QString MainFormSection = QStringLiteral("MainForm");
const QString DropOneFileMessage = QStringLiteral("ドロップするファイルは1つにしてください");
const QString BarcodeErrorMessage
    = QStringLiteral("バーコードエラーがあります\r\n必要ならエラーチェックをしてください");
const QString NoAddressMessage = QStringLiteral("宛名データがありません。\r\n署名のみ印刷できます。");
// Appended to the path when a JSON file passed the address-list check but the table could not load
// it.
const QString NotReadableSuffix = QStringLiteral(" は読み込めませんでした。");
// One cell edit of the grid. It is pushed after the edit was made, so its first redo does nothing.
class CellEditCommand : public QUndoCommand
{
public:
    // Keeps both values of the field so the edit can be replayed in either direction; the form
    // pointer is not owned, and the commands live in the form's own undo stack.
    CellEditCommand(TMainForm *form, int lineNo, const QString &field, const QVariant &before, const QVariant &after)
        : QUndoCommand(QStringLiteral("セルの編集"))
        , m_form(form)
        , m_lineNo(lineNo)
        , m_field(field)
        , m_before(before)
        , m_after(after)
    {
    }
    // Goes through setCellValue, which finds the row by its LineNo value rather than its position,
    // so the undo still reaches the right row after a sort or filter has moved it.
    void undo() override { m_form->setCellValue(m_lineNo, m_field, m_before); }
    void redo() override
    {
        // QUndoStack::push calls redo at once, but the grid already holds the new value; skipping
        // that call avoids a second write, while every later redo after an undo writes the after
        // value again.
        if (!m_done) {
            m_done = true;
            return;
        }
        m_form->setCellValue(m_lineNo, m_field, m_after);
    }

private:
    TMainForm *m_form;
    int m_lineNo;
    QString m_field;
    QVariant m_before;
    QVariant m_after;
    bool m_done = false;
};

// Used when a path is neither a file nor known to be gone, so the user is pointed at an
// unreachable folder rather than a deleted file.
const QString UnreachableSuffix
    = QStringLiteral(" が見つかりません。\r\nフォルダに接続できるか（ネットワークドライブなど）確かめてください。");

// The filter box fills its list when it is opened, from the categories of the whole list.
class FilterBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    // Called before the popup opens so the item list is rebuilt from the current list; when unset,
    // the popup shows whatever items the box already has.
    std::function<void()> dropDown;

    void showPopup() override
    {
        if (dropDown)
            dropDown();
        QComboBox::showPopup();
    }
};

// Codes, zip codes and the print flag are typed with the input method off.
class AddressCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto *model = qobject_cast<const AddressGridModel *>(index.model());
        // With a model of another type the field stays empty, so no input hints are set.
        const QString field = model ? model->fieldOfColumn(index.column()) : QString();
        // Only the CustCode and PostCode editors get Latin-only, non-predictive input; other
        // columns keep the default editor.
        if (editor && (field == QStringLiteral("CustCode") || field == QStringLiteral("PostCode")))
            editor->setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
        return editor;
    }
};

// The save dialog asked about the name as typed; the extension an export adds may name another
// file, which is replaced only after a question of its own.
bool mayWriteExport(const QString &chosen, const QString &path)
{
    // No question when the export writes the very file the dialog already confirmed, or when the
    // adjusted name does not exist yet.
    if (path == chosen || !QFileInfo::exists(path))
        return true;
    // The default answer is No, so pressing Enter keeps the existing file and cancels the export.
    return AppDialogs().message(MsgKind::Confirmation, path + QStringLiteral(" は既に存在します。\r\n上書きしますか？"),
               MsgButton::Yes | MsgButton::No, MsgButton::No)
        == MsgButton::Yes;
}

QString testDataFolder()
{
    // Falls back to the program folder when AppDir is empty; "Temp" is appended with no separator
    // added here.
    return (AppDir.isEmpty() ? ProgramDir() : AppDir) + QStringLiteral("Temp");
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    move(100, 100);
    // Default shell opener; the hook can be replaced, and OpenAddressFile only calls it when it is
    // set.
    openFileWithShell = [](const QString &path) { return OpenFileWithShell(path); };
    // Actions must exist before createMenus and createCentralArea, which add or connect the same
    // action pointers, including the maintenance actions made at the end of createActions.
    createActions();
    createMenus();
    createCentralArea();
    createStatusBar();
    // Runs after the widgets exist so the stored or default geometry applies to the finished
    // window.
    readGeometry();
    setWindowTitle(ProgramFileBaseName() + u' ' + ProgramVersionText());
    setAcceptDrops(true);

    // The status panels are created by createStatusBar above, so panel 3 exists when idle text
    // arrives.
    connect(
        &m_idleWatch, &IdleWatch::idleTextChanged, this, [this](const QString &text) { m_panels[3]->setText(text); });
    connect(&m_idleWatch, &IdleWatch::warningRequested, this, &TMainForm::showIdleWarning);
    connect(&m_idleWatch, &IdleWatch::warningDismissed, this, &TMainForm::hideIdleWarning);
    // An idle timeout ends the program without questions; unsaved edits go to a recovery file in
    // mayEndProgram.
    connect(&m_idleWatch, &IdleWatch::terminateRequested, this, &TMainForm::EndUnattended);
    // Application-wide filter, so key, mouse and wheel events of every widget reach eventFilter;
    // the destructor removes it.
    qApp->installEventFilter(this);
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    // After initializeAndFinish removed the user folder nothing is written back at destruction.
    if (!UserFolderCleared)
        writeGeometry();
}

void TMainForm::createActions()
{
    // Every action is parented to the window; enabled defaults to true, and the disabled ones are
    // enabled later by createMaintenanceActions.
    auto make = [this](QAction *&action, const QString &name, const QString &caption, bool enabled = true) {
        action = new QAction(caption, this);
        action->setObjectName(name);
        action->setEnabled(enabled);
    };
    make(ActionTerminateOperations, QStringLiteral("ActionTerminateOperations"), QStringLiteral("終了(&X)"));
    make(ActionInitializeAndFinish, QStringLiteral("ActionInitializeAndFinish"),
        QStringLiteral("ユーザー使用履歴を初期化して終了(&V)"));
    make(ActionLoadNewAtena, QStringLiteral("ActionLoadNewAtena"), QStringLiteral("宛名を開く(&Z)"));
    // One action per history slot, hidden until ActionFileListMenuSet gives it a caption; the slot
    // index is captured so the entry opened is looked up at trigger time.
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
    // The three test-data entries stay hidden until the menu refresh finds test files for them.
    make(ActionTestData0, QStringLiteral("ActionTestData0"), QStringLiteral("0"));
    make(ActionTestData1, QStringLiteral("ActionTestData1"), QStringLiteral("1"));
    make(ActionTestData2, QStringLiteral("ActionTestData2"), QStringLiteral("2"));
    for (QAction *action : {ActionTestData0, ActionTestData1, ActionTestData2})
        action->setVisible(false);
    make(CVSSaveAction, QStringLiteral("CVSSaveAction"), QStringLiteral("CSVで保存(&C)"));
    make(ActionSaveJson, QStringLiteral("ActionSaveJson"), QStringLiteral("Jsonで保存(&J)"));
    // Created disabled here and enabled in createMaintenanceActions, which also connects it.
    make(ActionCreateShortcut, QStringLiteral("ActionCreateShortcut"),
        QStringLiteral("デスクトップにショートカットを作成(&Y)"), false);
    make(Action1, QStringLiteral("Action1"), QStringLiteral("クリップボードから貼付け(&V)"));
    Action1->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    make(ActionCSVTitleReset, QStringLiteral("ActionCSVTitleReset"), QStringLiteral("CSV列項目の再セット(&C)"));
    ActionCSVTitleReset->setVisible(false);
    make(EnvelopeStyleSetAction, QStringLiteral("EnvelopeStyleSetAction"), QStringLiteral("ラベル・封筒印刷(&W)"));
    // Enabled and connected in createMaintenanceActions.
    make(ActionCompactDBJRO, QStringLiteral("ActionCompactDBJRO"), QStringLiteral("DBの最適化(&D)"), false);
    make(ActionUpDatePostCodeTable, QStringLiteral("ActionUpDatePostCodeTable"), QStringLiteral("郵便番号DB更新(&B)"));
    make(ActionSortClear, QStringLiteral("ActionSortClear"), QStringLiteral("ソート クリアー(&X)"));
    ActionSortClear->setVisible(false);
    // Enabled in createMaintenanceActions; its visibility is decided in FormShow by the version
    // check.
    make(ActionUpgrade, QStringLiteral("ActionUpgrade"), QStringLiteral("(新しいバージョンが利用できます)(&Y)"), false);
    ActionUpgrade->setVisible(false);
    make(AllPrintBTrueAction, QStringLiteral("AllPrintBTrueAction"), QStringLiteral("All 選択Y⇔N"));

    connect(ActionTerminateOperations, &QAction::triggered, this, &TMainForm::terminateOperations);
    connect(ActionFileHistoryAll, &QAction::triggered, this, &TMainForm::showFullHistory);
    connect(ActionDeleteUsedHistory, &QAction::triggered, this, &TMainForm::deleteUsedHistory);
    // The paths list is rebuilt by each menu refresh and may be shorter than the three actions, so
    // the index is checked before emitting.
    const std::array<QAction *, 3> testData {ActionTestData0, ActionTestData1, ActionTestData2};
    for (int j = 0; j < int(testData.size()); ++j) {
        connect(testData[j], &QAction::triggered, this, [this, j] {
            if (j < m_testDataPaths.size())
                emit openTestData(m_testDataPaths.at(j));
        });
    }
    connect(ActionInitializeAndFinish, &QAction::triggered, this, &TMainForm::initializeAndFinish);
    connect(ActionLoadNewAtena, &QAction::triggered, this, &TMainForm::LoadNewAtena);
    connect(Action1, &QAction::triggered, this, &TMainForm::PasteFromClipboard);
    // History entries and test data are files the program knows: a valid snapshot is reused.
    connect(this, &TMainForm::openHistoryEntry, this, [this](const QString &path) { OpenAddressFile(path, 1); });
    connect(this, &TMainForm::openTestData, this, [this](const QString &path) { OpenAddressFile(path, 1); });
    connect(CVSSaveAction, &QAction::triggered, this, &TMainForm::SaveCsv);
    connect(ActionSaveJson, &QAction::triggered, this, &TMainForm::SaveJson);
    connect(ActionCSVTitleReset, &QAction::triggered, this, &TMainForm::CSVTitleReset);
    connect(EnvelopeStyleSetAction, &QAction::triggered, this, &TMainForm::EnvelopeStyleSet);
    connect(ActionSortClear, &QAction::triggered, this, &TMainForm::SortClear);
    connect(AllPrintBTrueAction, &QAction::triggered, this, &TMainForm::AllPrintBTrue);
    // The zip-code form is supplied from outside; without it the command does nothing.
    connect(ActionUpDatePostCodeTable, &QAction::triggered, this, [this] {
        if (showZipCodeForm)
            showZipCodeForm();
    });
    // Must come last: it changes ActionUpgrade, ActionCompactDBJRO and ActionCreateShortcut, which
    // are created above.
    createMaintenanceActions();
}

void TMainForm::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    m_fileMenu = bar->addMenu(QStringLiteral("ファイル(&T)"));
    m_fileMenu->addAction(ActionLoadNewAtena);
    m_fileMenu->addSeparator();
    // All slots are added in order; ActionFileListMenuSet later shows only those with history
    // entries.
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

    // These commands sit on the menu bar itself and act directly, without a drop-down.
    bar->addAction(Action1);
    bar->addAction(ActionCSVTitleReset);
    bar->addAction(EnvelopeStyleSetAction);
    QMenu *tools = bar->addMenu(QStringLiteral("ツール(&Z)"));
    tools->addActions({ActionCompactDBJRO, ActionUpDatePostCodeTable});
    bar->addAction(ActionSortClear);
    bar->addAction(ActionUpgrade);

    // The toolbar carries the maintenance actions and starts hidden; Ctrl+Shift+Alt+F5 or a
    // Ctrl+Alt click on the menu bar toggles it.
    ActionToolBar1 = addToolBar(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    ActionToolBar1->addActions({ActionUserClearer, ActionDeleteOldIniFiles, ActionAnMachFontDelete, ActionCompactDBJRO,
        ActionEnvStyIehiranMent, ActionSignIchirenMent, ActionDownloadNewVer, ActionDBBackUp, ActionShowCurrentUser});
    ActionToolBar1->hide();
}

void TMainForm::createCentralArea()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The panel above the grid places its controls by the grid's columns.
    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    // A fixed height of 44 with a 34-pixel button placed at y 5 centres the button: (44 − 34) / 2
    // = 5.
    panel->setFixedHeight(44);
    EnvelopeStyleSetButton = new QPushButton(QStringLiteral("ラベル・封筒印刷"), panel);
    EnvelopeStyleSetButton->setObjectName(QStringLiteral("EnvelopeStyleSetButton"));
    EnvelopeStyleSetButton->setGeometry(8, 5, 170, 34);
    QFont big = EnvelopeStyleSetButton->font();
    big.setBold(true);
    EnvelopeStyleSetButton->setFont(big);
    // The button triggers the action, so it runs the same EnvelopeStyleSet path as the menu
    // command.
    connect(EnvelopeStyleSetButton, &QPushButton::clicked, EnvelopeStyleSetAction, &QAction::trigger);
    FilterLabel = new QLabel(QStringLiteral("分類Filter"), panel);
    FilterLabel->setObjectName(QStringLiteral("FilterLabel"));
    auto *filterBox = new FilterBox(panel);
    // The drop-down hook rebuilds the categories each time the list opens.
    filterBox->dropDown = [this] { FilterComboBoxDropDown(); };
    FilterComboBox = filterBox;
    FilterComboBox->setObjectName(QStringLiteral("FilterComboBox"));
    FilterComboBox->setFixedWidth(120);
    // The box starts with only the all-categories entry until a list is loaded and the box is
    // opened.
    FilterComboBox->addItem(AllCategories);
    // activated is emitted only on a user choice, so clear and addItem in resetCategoryFilter or
    // the drop-down rebuild never change the list's filter.
    connect(FilterComboBox, &QComboBox::activated, this,
        [this](int index) { FilterComboBoxChange(FilterComboBox->itemText(index)); });
    PrintBBitBtn = new QToolButton(panel);
    PrintBBitBtn->setObjectName(QStringLiteral("PrintBBitBtn"));
    // The default action makes a click toggle all print flags; the icon is set afterwards so the
    // button shows the icon instead of the action's text.
    PrintBBitBtn->setDefaultAction(AllPrintBTrueAction);
    PrintBBitBtn->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    PrintBBitBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    PrintBBitBtn->setFixedSize(28, 28);
    layout->addWidget(panel);

    DBGrid1 = new QTableView(central);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("タイトルクリックでソート"));
    QFont gridFont(QStringLiteral("ＭＳ Ｐゴシック"));
    gridFont.setPixelSize(15);
    DBGrid1->setFont(gridFont);
    DBGrid1->verticalHeader()->hide(); // the line numbers are a column of their own
    // Row height is the grid font's line height plus 6 pixels of padding.
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 6);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    // The view's own sorting stays off; header clicks sort through m_titleSort and the record set
    // instead.
    DBGrid1->setSortingEnabled(false);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGrid1->setItemDelegate(new AddressCellDelegate(DBGrid1));
    // The model starts without a record set; setDataModule attaches the customer table.
    m_gridModel = new AddressGridModel(nullptr, this);
    m_gridModel->setTitleSort(&m_titleSort);
    connect(m_gridModel, &AddressGridModel::cellEdited, this, [this] { m_listEdited = true; });
    // Cell edits can be undone one by one with Ctrl+Z until another list is opened.
    m_cellUndo = new QUndoStack(this);
    // Each committed cell change becomes one undo step carrying the row's LineNo, the field and
    // both values.
    connect(m_gridModel, &AddressGridModel::cellChanged, this,
        [this](int lineNo, const QString &field, const QVariant &before, const QVariant &after) {
            m_cellUndo->push(new CellEditCommand(this, lineNo, field, before, after));
        });
    ActionUndoCellEdit = m_cellUndo->createUndoAction(this, QStringLiteral("元に戻す"));
    ActionUndoCellEdit->setObjectName(QStringLiteral("ActionUndoCellEdit"));
    ActionUndoCellEdit->setShortcut(QKeySequence::Undo);
    // Ctrl+Z works anywhere in this window, not only while the grid has focus.
    ActionUndoCellEdit->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionUndoCellEdit);
    // The counts of the status bar follow the list, once per round of changes.
    m_countsTimer = new QTimer(this);
    m_countsTimer->setSingleShot(true);
    m_countsTimer->setInterval(0);
    connect(m_countsTimer, &QTimer::timeout, this, &TMainForm::refreshListCounts);
    connect(m_gridModel, &QAbstractItemModel::modelReset, m_countsTimer, qOverload<>(&QTimer::start));
    connect(m_gridModel, &QAbstractItemModel::layoutChanged, m_countsTimer, qOverload<>(&QTimer::start));
    connect(m_gridModel, &QAbstractItemModel::rowsInserted, m_countsTimer, qOverload<>(&QTimer::start));
    connect(m_gridModel, &QAbstractItemModel::rowsRemoved, m_countsTimer, qOverload<>(&QTimer::start));
    connect(m_gridModel, &QAbstractItemModel::dataChanged, m_countsTimer, qOverload<>(&QTimer::start));
    DBGrid1->setModel(m_gridModel);
    // Wheel events over the grid are handled in eventFilter, which moves the current row instead
    // of only scrolling.
    DBGrid1->viewport()->installEventFilter(this);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TMainForm::DBGrid1TitleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TMainForm::DBGrid1DblClick);
    // Resizing any column may move the category column's right edge, so the filter controls are
    // placed again.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, &TMainForm::placeFilterControls);
    connect(
        DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
            // The check skips the call when the record set is already on that row, so this and the
            // currentChanged handler from setDataModule do not keep calling each other.
            RecordSet *list = m_gridModel->recordSet();
            if (list && current.isValid() && list->currentRow() != current.row())
                list->setCurrentRow(current.row());
        });
    layout->addWidget(DBGrid1, 1);

    // For looking into the history tables; revealed by a hidden key.
    UsedListPanel = new QWidget(central);
    UsedListPanel->setObjectName(QStringLiteral("UsedListPanel"));
    auto *usedLayout = new QHBoxLayout(UsedListPanel);
    usedLayout->setContentsMargins(0, 0, 0, 0);
    // Two read-only grids: the first shows the used-file history table, the second the
    // print-option table; setDataModule gives them models.
    for (int i = 0; i < 2; ++i) {
        auto *grid = new QTableView(UsedListPanel);
        grid->setObjectName(i == 0 ? QStringLiteral("UsedFileListGrid") : QStringLiteral("PrintOptionGrid"));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        usedLayout->addWidget(grid);
        m_usedListGrids << grid;
    }
    UsedListPanel->setFixedHeight(180);
    UsedListPanel->hide();
    layout->addWidget(UsedListPanel);

    setCentralWidget(central);
    // First placement with default column widths; setDataModule places the controls again once
    // widths are known.
    placeFilterControls();
}

void TMainForm::placeFilterControls()
{
    // The filter box ends 5 pixels left of the right edge of the category column, the label
    // sits 10 pixels left of the box, the all-flags button 3 pixels right of it.
    int right = DBGrid1->frameWidth();
    // The right edge of the eighth column is the frame width plus the widths of columns 0 to 7;
    // with frame 1 and widths summing to 700 it is 701, the box of width 120 starts at 576, the
    // label ends at 566 and the button starts at 699.
    for (int c = 0; c < 8; ++c)
        right += DBGrid1->columnWidth(c);
    const int left = right - 5 - FilterComboBox->width();
    // The box is centred vertically in the panel by its size hint.
    const int top = (FilterComboBox->parentWidget()->height() - FilterComboBox->sizeHint().height()) / 2;
    FilterComboBox->move(left, top);
    FilterLabel->adjustSize();
    FilterLabel->move(
        left - 10 - FilterLabel->width(), top + (FilterComboBox->sizeHint().height() - FilterLabel->height()) / 2);
    PrintBBitBtn->move(
        left + FilterComboBox->width() + 3, (PrintBBitBtn->parentWidget()->height() - PrintBBitBtn->height()) / 2);
}

void TMainForm::setDataModule(TAtenaDB *atenaDB)
{
    m_atenaDB = atenaDB;
    // The previous history object is destroyed and a new one made for the new database, and the
    // hooks are pointed at it.
    delete m_history;
    m_history = atenaDB ? new UsedFileHistory(atenaDB, this) : nullptr;
    if (m_history) {
        connect(m_history, &UsedFileHistory::menuRefreshNeeded, this, &TMainForm::ActionFileListMenuSet);
        connectHistory();
    }
    // A null database leaves the grid without a record set, and each command that reads
    // m_gridModel->recordSet() then returns early.
    m_gridModel->setRecordSet(atenaDB ? atenaDB->CustDataMT : nullptr);
    // The columns exist once the grid has its table.
    const auto &columns = AddressGridModel::Columns();
    // Only columns with a positive width in the column table get a set width; the others keep the
    // view's default.
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width > 0)
            DBGrid1->setColumnWidth(c, columns.at(c).width);
    }
    placeFilterControls();
    if (!atenaDB)
        return;
    // Keeps the grid's current cell on the record set's current row; positions outside the grid's
    // rows are ignored, and the column stays where it was, or 0 when the grid had no current cell.
    connect(atenaDB->CustDataMT, &RecordSet::currentChanged, this, [this](int pos) {
        const QModelIndex current = DBGrid1->currentIndex();
        if (pos >= 0 && pos < m_gridModel->rowCount() && current.row() != pos)
            DBGrid1->setCurrentIndex(m_gridModel->index(pos, std::max(0, current.column())));
    });
    // The two history models are owned by this window and replaced with each call.
    auto *history = new TableModel(atenaDB->UsedFileListMemT, this);
    history->setReadOnly(true);
    m_usedListGrids[0]->setModel(history);
    auto *options = new TableModel(atenaDB->PrintOptionMemT, this);
    options->setReadOnly(true);
    options->setColumns(
        {QStringLiteral("OriginalFileFull"), QStringLiteral("EnvelopeName"), QStringLiteral("SignatureQTitle")});
    m_usedListGrids[1]->setModel(options);
}

void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // Panel 0 holds the progress bar, panel 1 the row counts, panel 2 the path of the list shown,
    // panel 3 the idle time; only panel 2 stretches with the window.
    const int widths[] = {200, 300, 600, 100};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        bar->addPermanentWidget(panel, i == 2 ? 1 : 0);
        m_panels << panel;
    }
    // Panel 0 holds the progress bar of long list operations.
    m_progressBar = new QProgressBar(m_panels[0]);
    // The bar is a child of panel 0 and sized to its minimum width, so it covers that panel while
    // shown.
    m_progressBar->setGeometry(0, 0, widths[0], 16);
    m_progressBar->hide();
}

void TMainForm::readGeometry()
{
    // Without a primary screen a 1920×1080 area is assumed for the default size.
    const QRect screen
        = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1920, 1080);
    // The default rectangle caps the designed size at the screen width minus 10 and height minus
    // 80; on a 1366-pixel-wide screen the default width is at most 1356.
    WindowGeometry::Read(*this, IniFile(IniFilePath()), MainFormSection,
        QRect(100, 100, std::min(DesignedWidth, screen.width() - 10), std::min(DesignedHeight, screen.height() - 80)));
}

void TMainForm::writeGeometry(bool tellFailure)
{
    IniFile ini(IniFilePath());
    // A failed write is reported only when asked; the destructor passes no flag and stays silent,
    // terminateOperations passes true.
    if (!WindowGeometry::Write(*this, ini, MainFormSection) && tellFailure)
        AppDialogs().message(MsgKind::Warning, UnsavedAtEndText({ini.saveError()}), MsgButton::Ok);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only; later shows after a hide do not reopen files or
    // restart the idle watch.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The address list reaches the used-file history through these hooks (tests replace them).
void TMainForm::connectHistory()
{
    // The lambdas capture the history pointer as it is now, so setDataModule calls this again for
    // each new history object.
    UsedFileHistory *history = m_history;
    deleteFromHistory = [history](const QString &path) { history->DeleteUsedFileListRec(path); };
    reconcileWithHistory = [history](const QString &path) { history->Reconcile(path); };
    // Only the reopened flag of the result is used; true means the list was restored without
    // importing.
    reopenFromHistory = [history](const QString &path) { return history->Reopen(path).reopened; };
    recordInHistory = [history](const QString &path) {
        // The clipboard's scratch file never becomes a history entry.
        if (!history->isClipboardFile(path))
            history->UsedFileListEntry(path);
    };
    recordSnapshot = [history](const QString &path) { history->RecordSnapshot(path); };
    // Entry 0 of the history, or an empty path while the history is empty.
    currentHistoryFile = [history] { return history->entryCount() > 0 ? history->entryPath(0) : QString(); };
}

void TMainForm::FormShow()
{
    // The last file is reopened before the session row, the test data and the menu refresh, so the
    // menu already reflects that open.
    reopenLastFile();
    // The zip-code tables were filled by the data module's start-up when they were (nearly) empty.
    if (m_atenaDB)
        m_atenaDB->AppendSessionRow(CurrentIdentity(), QDateTime::currentDateTime());
    // Runs before ActionFileListMenuSet, which fills the test-data entries.
    InstallTestData();
    // The version check runs here, before the history menu.
    if (m_update)
        ActionUpgrade->setVisible(m_update->NewerVersionPublished());
    ActionFileListMenuSet();
    m_idleWatch.start();
    // The idle panel shows zero idle time until the watch reports its first text.
    m_panels[3]->setText(IdleWatch::formatIdle(0));
    offerRecoveryFile();
}

// The last run ended unattended with unsaved edits: the user learns where they went.
void TMainForm::offerRecoveryFile()
{
    // An empty result means the last run left no recovery file; mode 0 opens it like a newly
    // chosen file.
    const QString recovery = TakeRecoveryFile();
    if (!recovery.isEmpty()
        && AppDialogs().message(MsgKind::Information, RecoveryFileNotice(recovery), MsgButton::Yes | MsgButton::No)
            == MsgButton::Yes)
        OpenAddressFile(recovery, 0);
}

// The last address file comes back when it is unchanged and was used in the last ten days.
void TMainForm::reopenLastFile()
{
    // Needs both the database and its history; without them the window starts with an empty list.
    if (!m_atenaDB || !m_history)
        return;
    const UsedFileHistory::StartupResult result = m_history->ReopenLastFile();
    m_panels[2]->setText(result.statusText);
    // The column re-set command appears only when the reopened list came from a CSV file.
    if (result.csvLoaded)
        ActionCSVTitleReset->setVisible(true);
    if (!result.error.isEmpty())
        AppDialogs().error(result.error);
}

void TMainForm::ActionFileListMenuSet()
{
    // Without history only the test-data entries are filled; the history part of the menu stays
    // empty.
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
        // Slots beyond the number of history entries are hidden; their old captions stay but are
        // not seen.
        action->setVisible(i < menu.history.size());
    }
    const std::array<QAction *, 3> testData {ActionTestData0, ActionTestData1, ActionTestData2};
    // Paths are rebuilt in the same order as the visible test-data actions, so index j in the
    // trigger handler names the matching file.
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
    // Indexes beyond the current number of entries do nothing, which covers a menu that was not
    // refreshed after the history shrank.
    if (!m_history || index >= m_history->entryCount())
        return;
    // The signal opens the path in mode 1, and the menu is rebuilt afterwards so it shows the
    // history as it is after the open.
    emit openHistoryEntry(m_history->entryPath(index));
    ActionFileListMenuSet();
}

void TMainForm::showFullHistory()
{
    if (!m_history)
        return;
    // The history form is created once and reused, parented to this window.
    if (!UsedFileHistoryForm)
        UsedFileHistoryForm = new TUsedFileHistoryForm(m_history, this);
    UsedFileHistoryForm->placeAt(QCursor::pos());
    if (UsedFileHistoryForm->exec() == QDialog::Accepted) {
        const QString path = UsedFileHistoryForm->currentFile();
        if (!path.isEmpty())
            emit openHistoryEntry(path);
    }
    // The menu is rebuilt whether or not a file was chosen.
    ActionFileListMenuSet();
}

void TMainForm::deleteUsedHistory()
{
    if (!m_history)
        return;
    // No default button is passed, unlike the questions that default to No.
    if (AppDialogs().message(MsgKind::Confirmation, QStringLiteral("ファイル使用履歴を削除していいですか？"),
            MsgButton::Yes | MsgButton::No)
        == MsgButton::Yes)
        m_history->EmptyHistory(); // refreshes the menus
}

void TMainForm::showIdleWarning(const QString &message)
{
    // The warning form is made on first use; cancelling it counts as activity and restarts the
    // idle count.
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

bool TMainForm::hiddenKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    // Exactly Ctrl+Shift+Alt must be held, ignoring the keypad flag; Ctrl+Shift+F5 alone does
    // nothing.
    if ((event->modifiers() & ~Qt::KeypadModifier) != all)
        return false;
    if (event->key() == Qt::Key_F5) {
        toggleToolBar();
        return true;
    }
    if (event->key() == Qt::Key_F11) {
        toggleUsedListPanel();
        return true;
    }
    return false;
}

void TMainForm::toggleToolBar()
{
    ActionToolBar1->setVisible(!ActionToolBar1->isVisible());
}

void TMainForm::toggleUsedListPanel()
{
    UsedListPanel->setVisible(!UsedListPanel->isVisible());
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The key rules of the common dialog base, for keys pressed in this window's controls,
    // then the hidden keys of this window.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && (watched == focusWidget() || watched == this)) {
        if (hiddenKey(static_cast<QKeyEvent *>(event)))
            return true;
        // Falls back to the shared key rules, with focus movement done through this window's
        // focusNextPrevChild.
        if (MasterFM0Keys::Apply(focusWidget(), static_cast<QKeyEvent *>(event), MasterFM0Keys::ComponentName(this),
                [this](bool forward) { focusNextPrevChild(forward); }))
            return true;
    }
    // Key releases and left-button releases count as activity; key presses and other buttons do
    // not.
    if (event->type() == QEvent::KeyRelease) {
        m_idleWatch.noteActivity();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_idleWatch.noteActivity();
        // A Ctrl+Alt click on the menu bar is the mouse form of the hidden toolbar key.
        if (watched == menuBar() && mouse->modifiers() == (Qt::ControlModifier | Qt::AltModifier))
            toggleToolBar();
    } else if (event->type() == QEvent::Wheel && DBGrid1 && watched == DBGrid1->viewport()) {
        // Each notch moves the current row by one and scrolls the grid by one line.
        const int notches = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        RecordSet *list = m_gridModel->recordSet();
        if (notches != 0 && list && !list->isEmpty()) {
            // Clamped to the list, so scrolling past the first or last row stays on that row.
            const int target = std::clamp(list->currentRow() - notches, 0, list->rowCount() - 1);
            list->setCurrentRow(target);
            DBGrid1->verticalScrollBar()->setValue(DBGrid1->verticalScrollBar()->value() - notches);
        }
        // The wheel event over the grid is always consumed, so the view's own scrolling never runs
        // as well.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // When the program is already ending, the close is simply accepted.
    if (!m_ending)
        terminateOperations();
    // Kept open when the user chose to keep the unsaved list.
    event->setAccepted(m_ending);
}

bool TMainForm::mayEndProgram()
{
    // An unedited list never blocks the end.
    if (!m_listEdited)
        return true;
    // With someone present, the user is asked to save, discard or cancel.
    if (!m_unattendedEnd)
        return mayReplaceEditedList();
    // Nobody is there to answer: the list goes to a recovery file that the next start names.
    if (m_atenaDB && SaveRecoveryFile(*m_atenaDB->CustDataMT, QDateTime::currentDateTime()))
        m_listEdited = false;
    // The end goes on even when the recovery file could not be written; the edited flag then stays
    // set.
    return true;
}

void TMainForm::EndUnattended()
{
    if (m_ending)
        return;
    // Marks the end as unattended so mayEndProgram writes a recovery file instead of asking.
    m_unattendedEnd = true;
    terminateOperations();
}

void TMainForm::ListEditedElsewhere()
{
    // Edits written back from elsewhere count as unsaved, and the counts are refreshed at once
    // rather than waiting for a model signal.
    m_listEdited = true;
    refreshListCounts();
}

void TMainForm::terminateOperations()
{
    // Runs its work once; later calls, including the close that quitting causes, return here.
    if (m_ending)
        return;
    // The designer, when it shows, settles its own changes and comes back through here.
    if (beforeTermination && !m_inBeforeTermination) {
        // The flag stays set while the hook runs and is restored on return, so a designer that
        // calls back into this method does not run the hook again.
        const QScopedValueRollback guard(m_inBeforeTermination, true);
        beforeTermination();
        // The designer's forced termination may already have ended the program through a nested
        // call.
        if (m_ending)
            return;
    }
    // A question still open when the idle shutdown came is answered by then.
    if (!mayEndProgram() || m_ending)
        return;
    m_ending = true;
    m_idleWatch.stop();
    // History files and geometry are written only while the user folder still exists.
    if (!UserFolderCleared) {
        if (m_atenaDB)
            m_atenaDB->SaveUserHistoryFiles();
        writeGeometry(true);
    }
    if (m_atenaDB) {
        // The session row is completed before the connection closes, and the database is compacted
        // only after closing.
        m_atenaDB->CompleteSessionRow(m_atenaDB->PastRecordID, QDateTime::currentDateTime());
        m_atenaDB->CloseConnection();
        m_atenaDB->CompactDBJRO(); // skipped while another copy uses the file; errors ignored
    }
    endApplication();
}

void TMainForm::initializeAndFinish()
{
    // A second request while ending does nothing.
    if (m_ending)
        return;
    // The history, the snapshots, the remembered options and the settings cannot come back.
    if (AppDialogs().message(MsgKind::Confirmation,
            QStringLiteral("ファイル使用履歴・スナップショット・印刷設定など、このユーザーの使用履歴をすべて削除して終"
                           "了します。\r\n"
                           "よろしいですか？"),
            MsgButton::Yes | MsgButton::No, MsgButton::No)
        != MsgButton::Yes)
        return;
    // Even after the confirmation, unsaved edits get their own question, and a nested end during
    // it stops this path.
    if (!mayEndProgram() || m_ending)
        return;
    m_ending = true;
    m_idleWatch.stop();
    // The connection is closed before the user folder is removed; history files and geometry are
    // not saved, since the folder goes.
    if (m_atenaDB) {
        m_atenaDB->CloseConnection();
        m_atenaDB->CompactDBJRO();
    }
    // UserFolderCleared stops the destructor and terminateOperations from writing files back into
    // it.
    QDir(UserFolder()).removeRecursively();
    UserFolderCleared = true;
    endApplication();
}

void TMainForm::endApplication()
{
    // Modal dialogs still open are cancelled; the message loop then stops.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Open modal dialogs other than this window are closed first so their local loops return
        // before the main loop stops.
        if (w != this && w->isModal() && w->isVisible())
            w->close();
    }
    QCoreApplication::quit();
}

void TMainForm::InstallTestData()
{
    InstallTestDataFiles(testDataFolder());
}

// Mode 0 opens a newly chosen file, mode 1 a known file whose snapshot may be reused, mode 2
// re-reads a CSV with its column titles set again.
void TMainForm::OpenAddressFile(const QString &path, int mode)
{
    const FileKind kind = FileKindOf(path);
    // A kept list keeps its order too.
    if (QFileInfo(path).isFile() && kind != FileKind::Other && !mayReplaceEditedList())
        return;
    // The sort is cleared even when the path then turns out to be missing.
    SortClear();
    if (!QFileInfo(path).isFile()) {
        // A file known to be gone leaves the history; a path that exists but is no file, such as a
        // folder, returns with no message.
        if (IsFileGone(path)) {
            if (deleteFromHistory)
                deleteFromHistory(path);
        } else if (!QFileInfo::exists(path)) {
            // A share that is not mounted: the file and its history wait for it.
            AppDialogs().message(MsgKind::Warning, path + UnreachableSuffix, MsgButton::Ok);
        }
        return;
    }
    // Reconciling comes first so the reopen attempt sees a history entry matching the file.
    if (reconcileWithHistory)
        reconcileWithHistory(path);
    // If the snapshot cannot be reused, the file is imported as below.
    if (mode == 1 && reopenFromHistory && reopenFromHistory(path)) {
        listReplaced(path, kind == FileKind::Csv);
        return;
    }
    switch (kind) {
    case FileKind::Csv:
        // Without an import dialog the result counts as cancelled; the dialog is told when this is
        // a re-set.
        importFinished(path, runImportDialog ? runImportDialog(path, mode == 2) : int(ImportCancelled), mode == 2);
        break;
    case FileKind::Json: {
        // Loading JSON needs the database's customer table.
        if (!m_atenaDB)
            return;
        if (!IsAddressListJson(path)) {
            AppDialogs().message(MsgKind::Warning, NotAnAddressListMessage(path), MsgButton::Ok);
            return;
        }
        // Loading replaces the table's rows; on failure the list stays as it was and is not
        // recorded.
        if (!m_atenaDB->CustDataMT->load(path)) {
            AppDialogs().message(MsgKind::Warning, path + NotReadableSuffix, MsgButton::Ok);
            return;
        }
        if (recordInHistory)
            recordInHistory(path);
        listReplaced(path, false);
        break;
    }
    // Other files open in their associated program and are kept in the history; the list on screen
    // stays.
    case FileKind::Other:
        if (recordInHistory)
            recordInHistory(path);
        ActionCSVTitleReset->setVisible(false);
        if (openFileWithShell)
            openFileWithShell(path);
        break;
    }
}

void TMainForm::importFinished(const QString &path, int result, bool reSet)
{
    // Only ImportOk and ImportAndPrint count as a successful import.
    const bool imported = result == ImportOk || result == ImportAndPrint;
    // A cancelled re-set leaves the list, its history entry and its snapshot as they were.
    if (reSet && !imported)
        return;
    // A cancelled ordinary import still records the file in the history, without a snapshot.
    if (recordInHistory)
        recordInHistory(path);
    if (result != ImportOk && result != ImportAndPrint)
        return;
    // The snapshot is recorded only after a successful import, so mode 1 can later reuse it.
    if (recordSnapshot)
        recordSnapshot(path);
    // Import-and-print clears the filter and opens printing at once, before listReplaced updates
    // the window.
    if (result == ImportAndPrint) {
        resetCategoryFilter();
        EnvelopeStyleSet();
    }
    listReplaced(path, true);
}

bool TMainForm::mayReplaceEditedList()
{
    if (!m_listEdited)
        return true;
    switch (AppDialogs().message(MsgKind::Confirmation,
        QStringLiteral("宛名リストの編集が保存されていません。\r\n保存しますか？"),
        MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel)) {
    case MsgButton::Yes:
        // The answer depends on the save: cancelling the file dialog or failing to write keeps the
        // list and stops the replacement.
        return SaveJson();
    case MsgButton::No:
        // Discarding clears the flag so later questions in the same path do not ask again.
        m_listEdited = false;
        return true;
    // Cancel, or closing the question box, keeps the edited list.
    default:
        return false;
    }
}

void TMainForm::listReplaced(const QString &path, bool csv)
{
    m_listEdited = false;
    // Undo steps refer to lines of the old list and would write into the new one by LineNo.
    m_cellUndo->clear(); // the edits belonged to the list that is gone
    // These commands need a list; a successful open enables them.
    for (QAction *action : {CVSSaveAction, AllPrintBTrueAction, EnvelopeStyleSetAction})
        action->setEnabled(true);
    // Panel 2 holds the path of the list shown; CSVTitleReset reads it back.
    m_panels[2]->setText(path);
    ActionCSVTitleReset->setVisible(csv);
    // A new list starts unfiltered; a category of the old one may not exist in it.
    resetCategoryFilter();
    // The first row becomes current only when the list has rows.
    if (m_gridModel->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_gridModel->index(0, 0));
}

bool TMainForm::setCellValue(int lineNo, const QString &field, const QVariant &value)
{
    RecordSet *list = m_gridModel->recordSet();
    if (!list || !list->isActive())
        return false;
    const int lineField = list->fieldIndex(QStringLiteral("LineNo"));
    const int pos = list->findRow([&](const RecordRef &row) { return row.value(lineField).toInt() == lineNo; });
    // The found row becomes the record set's current row, so the grid also moves to it.
    if (pos < 0 || !list->setCurrentRow(pos) || !list->edit())
        return false;
    // A failed set or post cancels the edit so the record set is not left in edit mode.
    if (!list->setValue(field, value) || !list->post()) {
        list->cancel();
        return false;
    }
    // Undo and redo also mark the list as edited.
    m_listEdited = true;
    return true;
}

void TMainForm::refreshListCounts()
{
    const RecordSet *list = m_gridModel->recordSet();
    // Empty when no list is attached or the table is inactive.
    m_panels[1]->setText(list && list->isActive() ? ListCountsText(CountListRows(*list)) : QString());
}

void TMainForm::resetCategoryFilter()
{
    // The box drops back to the single all-categories entry; the record set's filter is cleared to
    // match.
    FilterComboBox->clear();
    FilterComboBox->addItem(AllCategories);
    if (RecordSet *list = m_gridModel->recordSet())
        SetCategoryFilter(*list, AllCategories);
}

void TMainForm::LoadNewAtena()
{
    // Mode 0: a chosen file is imported anew even if a snapshot exists.
    const QString file = AppDialogs().openFileName(QStringLiteral("宛名を開く"), QString(), QString());
    if (!file.isEmpty())
        OpenAddressFile(file, 0);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    // Any drag with URLs is accepted; non-local URLs are dropped silently in dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    event->acceptProposedAction();
    FilesDropped(paths);
}

void TMainForm::FilesDropped(const QStringList &paths)
{
    // Two or more files bring a warning; zero local files, such as a dropped web link, do nothing.
    if (paths.size() > 1) {
        AppDialogs().message(MsgKind::Warning, DropOneFileMessage, MsgButton::Ok);
        return;
    }
    if (paths.size() == 1)
        OpenAddressFile(paths.first(), 0);
}

void TMainForm::PasteFromClipboard()
{
    PasteAddressText(QGuiApplication::clipboard()->text());
}

void TMainForm::PasteAddressText(const QString &text)
{
    // Text that cannot become CSV lines is reported and nothing is written.
    const ClipboardCsv csv = ClipboardTextToCsv(text);
    if (!csv.ok()) {
        AppDialogs().message(MsgKind::Warning, csv.error, MsgButton::Close);
        return;
    }
    // The pasted rows are written to a file in the user folder and opened like a chosen CSV file;
    // recordInHistory skips that file.
    const QString path = UserFilePath(ClipboardFileName);
    const DataResult written = WriteTextLines(csv.lines, path);
    if (!written) {
        AppDialogs().message(MsgKind::Error, written.message, MsgButton::Ok);
        return;
    }
    OpenAddressFile(path, 0);
}

void TMainForm::CSVTitleReset()
{
    // The list on screen is read again: its file is the one the status bar names (pasted text
    // included, which never enters the history).
    const QString shown = m_panels[2]->text();
    // Only a CSV list can have its column titles set again; JSON lists and an empty panel do
    // nothing.
    if (FileKindOf(shown) != FileKind::Csv)
        return;
    if (!QFileInfo(shown).isFile()) {
        AppDialogs().message(MsgKind::Warning, shown + UnreachableSuffix, MsgButton::Ok);
        return;
    }
    // Mode 2 tells the import dialog this is a re-set; a cancelled re-set leaves everything as it
    // was.
    OpenAddressFile(shown, 2);
}

void TMainForm::showProgress(int maximum)
{
    // A maximum of at least 1 avoids the 0 to 0 range that QProgressBar shows as a busy indicator.
    m_progressBar->setRange(0, std::max(1, maximum));
    m_progressBar->setValue(0);
    m_progressBar->show();
}

void TMainForm::hideProgress()
{
    m_progressBar->hide();
}

void TMainForm::SaveCsv()
{
    RecordSet *list = m_gridModel->recordSet();
    if (!list)
        return;
    const QString chosen
        = AppDialogs().saveFileName(QStringLiteral("CSVで保存"), QString(), QStringLiteral("CSV (*.csv)"));
    if (chosen.isEmpty())
        return;
    // The extension added by the export may give a different name from the one the dialog
    // confirmed.
    const QString path = CsvExportFileName(chosen);
    if (!mayWriteExport(chosen, path))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showProgress(list->rowCount());
    // The callback moves the bar after rows are written; the export runs to its end before the
    // event loop resumes.
    const DataResult written = ExportAddressCsv(*list, path, [this](int done) { m_progressBar->setValue(done); });
    hideProgress();
    QApplication::restoreOverrideCursor();
    // A filtered list exports only the rows shown, so the edited flag stays set.
    if (!written)
        AppDialogs().message(MsgKind::Error, written.message, MsgButton::Ok);
    else if (!list->isFiltered())
        m_listEdited = false; // every row is in the file
}

bool TMainForm::SaveJson()
{
    // Fails with no database and also when the save dialog is cancelled or the export fails, so
    // callers can keep the list.
    if (!m_atenaDB || !SaveDatasetJson(*m_atenaDB->CustDataMT))
        return false;
    m_listEdited = false;
    return true;
}

// Exports any table: the main list here, and the print data when called from the designer; it
// never touches the edited flag.
bool TMainForm::SaveDatasetJson(MemTable &table)
{
    const QString chosen
        = AppDialogs().saveFileName(QStringLiteral("Jsonで保存"), QString(), QStringLiteral("Json files (*.Json)"));
    if (chosen.isEmpty())
        return false;
    const QString path = JsonExportFileName(chosen);
    if (!mayWriteExport(chosen, path))
        return false;
    if (!ExportAddressJson(table, path))
        return false;
    // The written file enters the history so it can be reopened from the menu.
    if (recordInHistory)
        recordInHistory(path);
    return true;
}

void TMainForm::EnvelopeStyleSet()
{
    RecordSet *list = m_gridModel->recordSet();
    if (!list)
        return;
    // The rows shown are the rows to print: the category filter is the only filter here.
    // The warning names how many rows to print have an error, and the first of them.
    if (const BarcodeErrorRows errors = PrintableBarcodeErrors(*list); errors.count > 0
        && AppDialogs().message(MsgKind::Error,
               BarcodeErrorMessage + QStringLiteral("\r\n") + BarcodeErrorRowsText(errors),
               MsgButton::Cancel | MsgButton::Ignore)
            != MsgButton::Ignore)
        return;
    bool senderOnly = false;
    // A non-empty list is handed on for printing; an empty one can print only the sender after an
    // OK.
    if (!list->isEmpty()) {
        if (ActionPrintDataSet)
            ActionPrintDataSet();
    } else {
        if (AppDialogs().message(MsgKind::Warning, NoAddressMessage, MsgButton::Ok | MsgButton::Cancel)
            != MsgButton::Ok)
            return;
        senderOnly = true;
    }
    // The designer is told whether it prints addresses or only the sender.
    if (showEnvelopeStyleSetForm)
        showEnvelopeStyleSetForm(senderOnly);
}

void TMainForm::SortClear()
{
    // Clearing alone does not reorder; applying the empty sort returns the list to its unsorted
    // order.
    m_titleSort.clear();
    if (RecordSet *list = m_gridModel->recordSet())
        m_titleSort.apply(*list);
    // The model is told the titles changed so the header no longer shows sort marks.
    m_gridModel->titlesChanged();
    ActionSortClear->setVisible(false);
}

void TMainForm::DBGrid1TitleClick(int column)
{
    RecordSet *list = m_gridModel->recordSet();
    const QString field = m_gridModel->fieldOfColumn(column);
    if (!list || field.isEmpty())
        return;
    // The click is added to the sort state first, then the whole state is applied to the list.
    m_titleSort.click(field);
    m_titleSort.apply(*list);
    m_gridModel->titlesChanged();
    // The clear command shows only while a sort is active.
    ActionSortClear->setVisible(m_titleSort.isActive());
}

void TMainForm::DBGrid1DblClick(const QModelIndex &index)
{
    RecordSet *list = m_gridModel->recordSet();
    // Only a double-click in the PrintB column toggles; the list counts as edited only when the
    // toggle succeeded.
    if (list && index.isValid() && m_gridModel->fieldOfColumn(index.column()) == QStringLiteral("PrintB")
        && TogglePrintFlag(*list, index.row()))
        m_listEdited = true;
}

void TMainForm::AllPrintBTrue()
{
    RecordSet *list = m_gridModel->recordSet();
    if (!list || list->isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showProgress(list->rowCount());
    // Holds the last percentage shown, so the bar repaints about once per percent: with 2000 rows
    // every 20 rows, plus the final row.
    int shownStep = 0;
    ToggleAllPrintFlags(*list, [&](int done) {
        // Repainting every row would cost more than the loop itself.
        if (done * 100 / std::max(1, m_progressBar->maximum()) != shownStep || done == m_progressBar->maximum()) {
            shownStep = done * 100 / std::max(1, m_progressBar->maximum());
            m_progressBar->setValue(done);
            // The loop does not return to the event loop, so the bar is painted immediately
            // instead of waiting.
            m_progressBar->repaint();
        }
    });
    hideProgress();
    QApplication::restoreOverrideCursor();
    // Flipping all flags counts as an edit even when the toggle reports no progress.
    m_listEdited = true;
}

void TMainForm::FilterComboBoxDropDown()
{
    RecordSet *list = m_gridModel->recordSet();
    if (!list)
        return;
    const QString current = FilterComboBox->currentText();
    // Items are rebuilt from the list as it is now, so categories added by edits appear.
    const QStringList items = CategoryItems(*list);
    FilterComboBox->clear();
    FilterComboBox->addItems(items);
    const qsizetype kept = items.indexOf(current);
    // The previous choice stays selected when it still exists; otherwise all categories is
    // selected, and if that entry is missing too the index is -1 and nothing is selected.
    FilterComboBox->setCurrentIndex(int(kept >= 0 ? kept : items.indexOf(AllCategories)));
}

void TMainForm::FilterComboBoxChange(const QString &entry)
{
    // Called only for user choices, so the list is filtered by the chosen entry.
    if (RecordSet *list = m_gridModel->recordSet())
        SetCategoryFilter(*list, entry);
}

void ShowDesignerAtStart(TEnvelopeStyleSetForm &designer, const QString &styleName)
{
    // When preparation fails the designer is not shown at all.
    if (!designer.PrepareShow(false))
        return;
    // A style name that does not exist brings a warning, but the designer still opens so one can
    // be chosen.
    if (!styleName.isEmpty() && !designer.SelectStyle(styleName))
        AppDialogs().message(MsgKind::Warning,
            QStringLiteral("書式「%1」が見つかりません。\r\n書式一覧から選んでください。").arg(styleName),
            MsgButton::Ok);
    designer.exec();
}

void ConnectPrintDataWindow(TEnvelopeStyleSetForm &designer, TMainForm &mainForm)
{
    // The lambdas keep a reference to the main form, which must outlive the designer.
    designer.rememberFile = [&mainForm](const QString &path) {
        if (mainForm.recordInHistory)
            mainForm.recordInHistory(path);
    };
    // Saves the designer's print data table, not the main list, so the main list's edited flag is
    // untouched.
    designer.savePrintDataJson = [&mainForm] {
        if (TAtenaDB *atena = mainForm.dataModule())
            mainForm.SaveDatasetJson(*atena->CustDataPT);
    };
    designer.setUpZipTables = [&mainForm] {
        if (mainForm.setUpPostZipCodes)
            mainForm.setUpPostZipCodes();
    };
    // Print edits written back into the list mark it edited and refresh the counts.
    designer.printEditsWrittenBack = [&mainForm](int) { mainForm.ListEditedElsewhere(); };
}

void ConnectDesignerToProgramEnd(TEnvelopeStyleSetForm &designer, TMainForm &mainForm)
{
    // The designer asks the same question the main window asks before it lets the program end.
    designer.mayEndProgram = [&mainForm] { return mainForm.mayEndProgram(); };
    // Triggering the action goes through terminateOperations, including the unsaved-list question.
    designer.endProgram = [&mainForm] { mainForm.ActionTerminateOperations->trigger(); };
    // Only a visible designer is forced to end; terminateOperations' guard stops the nested call
    // from running this hook again.
    mainForm.beforeTermination = [&designer] {
        if (designer.isVisible())
            designer.ActionForcedTermination();
    };
}

void TMainForm::createMaintenanceActions()
{
    // Unlike the lambda in createActions, these actions are always created enabled.
    auto make = [this](QAction *&action, const QString &name, const QString &caption) {
        action = new QAction(caption, this);
        action->setObjectName(name);
    };
    make(ActionUserClearer, QStringLiteral("ActionUserClearer"), QStringLiteral("作成者情報クリアー(&V)"));
    make(ActionDeleteOldIniFiles, QStringLiteral("ActionDeleteOldIniFiles"),
        QStringLiteral("最近利用のない書式を削除(&Y)"));
    make(ActionAnMachFontDelete, QStringLiteral("ActionAnMachFontDelete"),
        QStringLiteral("不要なフォントリスト削除(&Z)"));
    make(
        ActionEnvStyIehiranMent, QStringLiteral("ActionEnvStyIehiranMent"), QStringLiteral("書式一覧メンテナンス(&X)"));
    make(ActionSignIchirenMent, QStringLiteral("ActionSignIchirenMent"), QStringLiteral("署名一覧メンテ(&W)"));
    make(ActionDBBackUp, QStringLiteral("ActionDBBackUp"), QStringLiteral("バックアップ(&U)"));
    make(ActionShowCurrentUser, QStringLiteral("ActionShowCurrentUser"), QStringLiteral("利用者一覧(&S)"));
    make(ActionDownloadNewVer, QStringLiteral("ActionDownloadNewVer"), QStringLiteral("更新の確認(&T)"));
    // Enabled here, but shown only after FormShow finds a newer version.
    ActionUpgrade->setEnabled(true);
    // Both the manual check and the upgrade notice start the same download flow, which does
    // nothing until setProgramUpdate supplied one.
    for (QAction *action : {ActionDownloadNewVer, ActionUpgrade}) {
        connect(action, &QAction::triggered, this, [this] {
            if (m_update)
                m_update->DownloadNewVer();
        });
    }
    ActionCompactDBJRO->setEnabled(true);
    ActionCreateShortcut->setEnabled(true);

    connect(ActionCompactDBJRO, &QAction::triggered, this, &TMainForm::CompactDBJRO);
    connect(ActionUserClearer, &QAction::triggered, this, &TMainForm::UserClearer);
    connect(ActionAnMachFontDelete, &QAction::triggered, this, &TMainForm::AnMachFontDelete);
    connect(ActionCreateShortcut, &QAction::triggered, this, &TMainForm::CreateDesktopShortcut);
    // Each entry pairs an action with a pointer to a hook member, read when the action fires, so
    // hooks assigned after construction still take effect.
    const std::pair<QAction *, std::function<void()> TMainForm::*> windows[] = {
        {ActionDBBackUp, &TMainForm::showBackUpForm},
        {ActionDeleteOldIniFiles, &TMainForm::showDeleteUnusedFilesForm},
        {ActionShowCurrentUser, &TMainForm::showCurrentUserForm},
        {ActionEnvStyIehiranMent, &TMainForm::showStyleListMaintenance},
        {ActionSignIchirenMent, &TMainForm::showSignatureListMaintenance},
    };
    for (const auto &[action, show] : windows) {
        connect(action, &QAction::triggered, this, [this, show] {
            if (this->*show)
                (this->*show)();
        });
    }
}

void TMainForm::CompactDBJRO()
{
    if (!m_atenaDB)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers the whole compaction; any result other than Done brings a warning.
    const CompactResult result = CompactDatabase(*m_atenaDB);
    QApplication::restoreOverrideCursor();
    if (result != CompactResult::Done)
        AppDialogs().warning(QStringLiteral("最適化に失敗しました．"));
}

void TMainForm::UserClearer()
{
    // Needs the database; without it the command does nothing.
    if (m_atenaDB)
        RunUserClearer(*m_atenaDB, AppDialogs());
}

void TMainForm::AnMachFontDelete()
{
    QString error;
    // The error text is shown only when the deletion reports failure.
    if (m_atenaDB && !DeleteOrphanFontRows(*m_atenaDB, nullptr, &error))
        AppDialogs().error(error);
}

void TMainForm::CreateDesktopShortcut()
{
    // The launcher starts the program in its own folder; one of the same name is replaced.
    if (CreateShortcut(QCoreApplication::applicationFilePath(), QStringLiteral("Lumetta")).isEmpty())
        AppDialogs().error(QStringLiteral("デスクトップにショートカットを作成できませんでした"));
}

void TMainForm::setProgramUpdate(ProgramUpdateFlow *flow)
{
    m_update = flow;
    if (!flow)
        return;
    // A restart request ends the program first; installing without a restart hides the upgrade
    // notice.
    flow->restart = [this](const QString &program) { RestartProgram(program); };
    flow->installedWithoutRestart = [this] { ActionUpgrade->setVisible(false); };
}

void TMainForm::RestartProgram(const QString &program)
{
    if (m_ending)
        return;
    // The program to restart is stored before ending, so the end path can find it.
    m_restartProgram = program;
    terminateOperations();
    // The user kept the program running for an unsaved list: no restart later either.
    if (!m_ending)
        m_restartProgram.clear();
}
