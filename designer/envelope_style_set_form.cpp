/*
 * Builds and runs the style designer window. On the left is a scrolling panel with the style list,
 * the style's fields, the print options, the print position correction and the print buttons; on
 * the right is the paper image. The window holds the designer's working fonts (m_fonts), the print
 * options (m_options) and the run's temporary correction (m_correction). The style record itself
 * lives in m_atena.EnvelopeStyleQ, StyleRules gives the current one, and LayoutCommands,
 * StyleLifecycle and PaperSizeChoice do the style edits, calling back into this window through
 * hooks. Most changes end in refreshPaper, and PrepareShow must run before exec, because it opens
 * the datasets and loads the options; closing settles pending edits and stores options and the
 * last use.
 */
#include "designer/envelope_style_set_form.h"

#include "print/print_check.h"
#include "widgets/print_cust_grid_form.h"

#include "common/app_paths.h"
#include "common/color_settings.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/shell.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "data/schema.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "designer/env_size_get_form.h"
#include "designer/enve_font_select_form.h"
#include "designer/kihon_style_panel_widget.h"
#include "designer/label_sheet_dialog.h"
#include "designer/paper_image_widget.h"
#include "designer/post_prin_pos_form.h"
#include "designer/pred_paper_style_ichiran_form.h"
#include "designer/sender_tab_widget.h"
#include "designer/style_rename_dialog.h"
#include "maintenance/database_maintenance.h"
#include "print/print_data_write_back.h"
#include "print/print_job.h"
#include "print/print_option_store.h"
#include "print/printer_setup.h"
#include "signature/sender_block.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"
#include "style/style_lifecycle.h"
#include "style/style_list_model.h"
#include "style/style_rules.h"
#include "widgets/db_edit_widget.h"
#include "widgets/report_preview_dialog.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
// The text shown by the menu entry ActionDisplaySizeHelp; it describes the two display modes of
// the 表示 menu.
const QString DisplaySizeExplanation = QStringLiteral(
    "印字位置画面について\r\n\r\n画面とプリンターでは、dpiが異なり印刷イメージをディスプレイに実寸表示することが困難な"
    "ため、二通りの表示を準備しました。\r\n\r\n"
    "〇用紙サイズを実寸\r\n用紙サイズで実寸表示します。印字位置の確認に適しています。\r\nただし、印字幅等が、画面と印刷"
    "で異なることがあり、\r\n"
    "画面では収まっている住所が、実際の印刷ではみ出すことがります。\r\n\r\n〇印刷イメージ\r\n印刷のドットピッチで画面表"
    "示しますので、印刷のはみだし確認に適しています。\r\n"
    "画面の解像度とプリンターのドットピッチが異なる場合は\r\n用紙全体のサイズが実寸と異なって表示されます。\r\n");

namespace {

// Keys in StyleSetFormSection: the display mode (true meaning print image), the width of the
// splitter's left side, and the width of KihonStylePanel.
const QString DisplayModeKey = QStringLiteral("画面サイズ");
const QString OperationWidthKey = QStringLiteral("OperationPanel.Width");
const QString StyleBaseWidthKey = QStringLiteral("StyleBasePanel.Width");

// Fixed and Editing take the program's colour settings, and ButtonFace takes the palette's button
// colour. Window, and any value outside the switch, falls through to the palette's window colour.
QColor StateColour(StyleStateDisplay::Colour colour, const QPalette &palette)
{
    switch (colour) {
    case StyleStateDisplay::Colour::Fixed:
        return FixedColor();
    case StyleStateDisplay::Colour::Editing:
        return EditColor();
    case StyleStateDisplay::Colour::ButtonFace:
        return palette.color(QPalette::Button);
    case StyleStateDisplay::Colour::Window:
        break;
    }
    return palette.color(QPalette::Window);
}

// Auto-fill is switched on because, without it, a plain widget does not paint its Window colour at
// all.
void SetBackground(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

// The hooks start with the program's own dialogs; a caller may replace them before the window is
// used.
TEnvelopeStyleSetForm::TEnvelopeStyleSetForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent)
    : TMasterFM0Form(parent)
    , showPreview(ShowReportPreview)
    , askRename(TStyleRenameForm::Ask)
    , chooseLabelSheet(TLabelSheetDialog::Choose)
    , m_atena(atena)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("EnvelopeStyleSetForm"));
    setWindowTitle(QStringLiteral("封筒・はがき・ラベルの書式設定"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The working fonts start as LoadItemFonts gives them with no style record (std::nullopt, 0),
    // with the current m_fonts passed in.
    m_fonts = LoadItemFonts(std::nullopt, 0, m_fonts).fonts;

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // This must run first, because it creates both ActionMainMenuBar1 and DeveloperToolBar, which
    // are used on the next two lines.
    buildMenus();
    root->setMenuBar(ActionMainMenuBar1);
    root->addWidget(DeveloperToolBar);
    root->addLayout(buildRecordNavigation());

    // The splitter must exist before buildOperationPanel, which parents its scroll area to it.
    MainSplitter = new QSplitter(Qt::Horizontal, this);
    MainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    root->addWidget(MainSplitter, 1);
    QScrollArea *operationScroll = buildOperationPanel();
    PaperImage = new TPaperImageWidget(m_atena, m_rules, MainSplitter);
    PaperImage->setObjectName(QStringLiteral("PaperImage"));
    // OperationPanel is filled inside buildOperationPanel but is put into the scroll area only
    // here; setWidgetResizable lets it stretch to the area.
    operationScroll->setWidget(OperationPanel);
    MainSplitter->addWidget(operationScroll);
    MainSplitter->addWidget(PaperImage);
    // Only the paper image grows when the window widens.
    MainSplitter->setStretchFactor(1, 1);
    root->addWidget(buildStatusBar());

    // This reads OperationPanel's size hint, so it has to follow the panel's construction.
    // readWindowMemory then falls back to the defaults it sets.
    chooseDefaultGeometry();
    readWindowMemory();

    // wireStyleCommands creates m_layout, m_lifecycle and m_paperChoice. The pop-up menu's entries
    // reach m_lifecycle only when they are triggered.
    connectButtonsAndRecords();
    wireStyleCommands();
    buildPopupMenu();
    // "色のセット" in the settings window recolours the panels and the list at once.
    connect(&AppColors::instance(), &AppColors::applied, this, [this] {
        ActionStateDisplay();
        EnvStyleDBGrid->viewport()->update();
        refreshPaper();
    });
    // The page "署名", the sender block on the paper image and the menu "署名作成(&X)".
    new TSenderTabWidget(*this, m_atena, m_rules);
}

// The four buttons move through CustDataPT. A press does nothing while that dataset is not active.
QHBoxLayout *TEnvelopeStyleSetForm::buildRecordNavigation()
{
    auto *topBar = new QHBoxLayout;
    topBar->setContentsMargins(4, 2, 4, 2);
    const QList<std::pair<QString, std::function<void()>>> steps = {
        {QStringLiteral("|◀"), [this] { m_atena.CustDataPT->first(); }},
        {QStringLiteral("◀"), [this] { m_atena.CustDataPT->prior(); }},
        {QStringLiteral("▶"), [this] { m_atena.CustDataPT->next(); }},
        {QStringLiteral("▶|"), [this] { m_atena.CustDataPT->last(); }},
    };
    for (const auto &step : steps) {
        auto *button = new QToolButton(this);
        button->setText(step.first);
        // The step's function is copied into the lambda, because the list steps is local and ends
        // when this method returns.
        connect(button, &QToolButton::clicked, this, [this, action = step.second] {
            if (m_atena.CustDataPT->isActive())
                action();
        });
        topBar->addWidget(button);
    }
    topBar->addStretch();
    return topBar;
}

QScrollArea *TEnvelopeStyleSetForm::buildOperationPanel()
{
    // The left side scrolls when the window is lower than its content.
    auto *operationScroll = new QScrollArea(MainSplitter);
    operationScroll->setObjectName(QStringLiteral("OperationScroll"));
    operationScroll->setWidgetResizable(true);
    operationScroll->setFrameShape(QFrame::NoFrame);
    OperationPanel = new QWidget(operationScroll);
    OperationPanel->setObjectName(QStringLiteral("OperationPanel"));
    auto *left = new QVBoxLayout(OperationPanel);
    left->setContentsMargins(4, 4, 4, 4);

    PageControl = new QTabWidget(OperationPanel);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildStylePage(), QStringLiteral("用紙・宛名"));
    // The sender blocks get their page here.
    auto *signPage = new QWidget(PageControl);
    signPage->setObjectName(QStringLiteral("SignTabSheet"));
    PageControl->addTab(signPage, QStringLiteral("署名"));
    // The print options and the print buttons stand beside the style pages, so that a screen
    // of 1000 pixels shows them without scrolling.
    auto *columns = new QHBoxLayout;
    left->addLayout(columns, 1);
    columns->addWidget(PageControl, 1);
    auto *printColumn = new QVBoxLayout;
    columns->addLayout(printColumn);

    // The options group is filled by buildOptionsPanel. The print buttons follow it, and the
    // stretch keeps both at the top of the column.
    auto *optionsPanel = new QGroupBox(QStringLiteral("印刷オプション"), OperationPanel);
    optionsPanel->setObjectName(QStringLiteral("PrintOptionPanel"));
    buildOptionsPanel(optionsPanel);
    printColumn->addWidget(optionsPanel);
    printColumn->addLayout(buildPrintButtons());
    printColumn->addStretch(1);
    return operationScroll;
}

// The radio ids 0, 1 and 2 are the list category: idClicked passes the id to loadStyleList, and
// ShowEnvStyleIchiran passes checkedId to the list window.
QWidget *TEnvelopeStyleSetForm::buildStylePage()
{
    auto *stylePage = new QWidget(PageControl);
    auto *styleLayout = new QVBoxLayout(stylePage);
    auto *selector = new QHBoxLayout;
    StyleRadioGroup = new QButtonGroup(stylePage);
    const QStringList lists = {QStringLiteral("ラベル"), QStringLiteral("封筒\r\nハガキ"), QStringLiteral("全て")};
    for (int i = 0; i < lists.size(); ++i) {
        // The caption's "\r\n" becomes "\n" so that the radio text breaks onto two lines.
        auto *radio
            = new QRadioButton(QString(lists.at(i)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), stylePage);
        radio->setObjectName(QStringLiteral("StyleRadio%1").arg(i));
        StyleRadioGroup->addButton(radio, i);
        selector->addWidget(radio);
    }
    // setChecked does not emit idClicked, so the first list is loaded by PrepareShow and not here.
    StyleRadioGroup->button(2)->setChecked(true);
    connect(StyleRadioGroup, &QButtonGroup::idClicked, this, &TEnvelopeStyleSetForm::loadStyleList);
    styleLayout->addLayout(selector);
    EnvStyleDBGrid = new QTableView(stylePage);
    EnvStyleDBGrid->setObjectName(QStringLiteral("EnvStyleDBGrid"));
    EnvStyleDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    EnvStyleDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    EnvStyleDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    EnvStyleDBGrid->verticalHeader()->hide();
    // The model is made here, but PrepareShow attaches it to the grid, together with the grid's
    // row handler.
    m_styleModel = new StyleListModel(m_atena, m_rules, this);
    EnvStyleDBGrid->setMinimumHeight(150);
    styleLayout->addWidget(EnvStyleDBGrid, 1);
    // The fields of the style panel are bound to the style dataset EnvelopeStyleQ.
    KihonStylePanel = new TKihonStylePanel(m_atena.EnvelopeStyleQ, stylePage);
    styleLayout->addWidget(KihonStylePanel);
    return stylePage;
}

// The buttons are connected in connectButtonsAndRecords.
QHBoxLayout *TEnvelopeStyleSetForm::buildPrintButtons()
{
    auto *buttons = new QHBoxLayout;
    PrinterSetupButton = new QPushButton(QStringLiteral("プリンター設定"), OperationPanel);
    PrinterSetupButton->setObjectName(QStringLiteral("PrinterSetupButton"));
    PrintButton = new QPushButton(QStringLiteral("印刷(&P)"), OperationPanel);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    CloseButton = new QPushButton(QStringLiteral("閉じる"), OperationPanel);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addStretch();
    buttons->addWidget(PrinterSetupButton);
    buttons->addWidget(PrintButton);
    buttons->addWidget(CloseButton);
    return buttons;
}

// The stretching empty label pushes RecordPanel and SizePanel to the right. RecordPanel shows
// "current/count" from refreshRecordPanel, and SizePanel shows the window size from resizeEvent.
QStatusBar *TEnvelopeStyleSetForm::buildStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(true);
    RecordPanel = new QLabel(StatusBar);
    RecordPanel->setObjectName(QStringLiteral("RecordPanel"));
    SizePanel = new QLabel(StatusBar);
    SizePanel->setObjectName(QStringLiteral("SizePanel"));
    StatusBar->addWidget(new QLabel(StatusBar), 1);
    StatusBar->addWidget(RecordPanel);
    StatusBar->addWidget(SizePanel);
    return StatusBar;
}

void TEnvelopeStyleSetForm::chooseDefaultGeometry()
{
    // Near the top-left corner, as wide as the screen allows (at most 1580) and almost as high.
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1600, 1000);
    // With 1920×1040 available, this gives 1580 wide (the smaller of 1910 and 1580) and 960 high.
    // With no primary screen, 1600×1000 gives 1580 by 920.
    m_defaultGeometry = QRect(2, 2, std::min(screen.width() - 10, 1580), screen.height() - 80);
    // The left side as wide as its two columns, with room for its scroll bar.
    const int operationWidth = OperationPanel->minimumSizeHint().width()
        + OperationPanel->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    // The right side takes the rest, but never less than 200: an operation width of 900 with a
    // width of 1580 gives {900, 680}.
    m_defaultSplitter = {operationWidth, std::max(200, m_defaultGeometry.width() - operationWidth)};
}

void TEnvelopeStyleSetForm::connectButtonsAndRecords()
{
    connect(PrintButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionPrintExecute);
    connect(PrinterSetupButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionPrinterSetingExecute);
    connect(CloseButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionCloseExecute);
    // A new current style reloads the fonts and refreshes the paper and colours through
    // styleChanged.
    connect(&m_rules, &StyleRules::currentStyleChanged, this, &TEnvelopeStyleSetForm::styleChanged);
    connect(&m_rules, &StyleRules::stateDisplayChanged, this, &TEnvelopeStyleSetForm::ActionStateDisplay);
    // The grid follows the current style wherever it changes.
    connect(m_atena.EnvelopeStyleQ, &RecordSet::currentChanged, this, [this](int pos) {
        // When the grid has no selection model, nothing is done.
        if (QItemSelectionModel *selection = EnvStyleDBGrid->selectionModel()) {
            const QModelIndex index = m_styleModel->index(pos, 0);
            // The row test stops the code from re-selecting a row the grid already has as current.
            if (index.isValid() && selection->currentIndex().row() != pos)
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    // Moving through the addresses redraws the sample texts and the record counter.
    connect(m_atena.CustDataPT, &RecordSet::currentChanged, this, &TEnvelopeStyleSetForm::ActionLabelCaptionSet);
}

TEnvelopeStyleSetForm::~TEnvelopeStyleSetForm()
{
    // The page 署名 watches this window and its panels: it goes first, while the window is whole.
    delete findChild<TSenderTabWidget *>();
    // "宛名リスト" calls back into this window (its edits refresh the paper image as they lose
    // the focus): it goes too while the window is whole.
    delete m_printCustGrid;
    // The windows of this one may outlive the datasets' signals otherwise.
    disconnect(&m_rules, nullptr, this, nullptr);
    // When userFolderCleared reports true, nothing is written to the ini file.
    if (userFolderCleared && userFolderCleared())
        return;
    writeWindowMemory();
    // The controls are read into m_options once more, so the options written are those last shown.
    readOptionsFromControls();
    IniFile ini(IniFilePath());
    WritePrintOptions(ini, m_options);
}

void TEnvelopeStyleSetForm::buildMenus()
{
    ActionMainMenuBar1 = new QMenuBar(this);
    ActionMainMenuBar1->setObjectName(QStringLiteral("ActionMainMenuBar1"));
    // The event filter watches the menu bar for the Ctrl+Alt release that shows or hides
    // DeveloperToolBar.
    ActionMainMenuBar1->installEventFilter(this);
    // The helper adds the entry and gives it an object name in one step.
    const auto add = [this](QMenu *menu, const QString &text, const QString &name) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    ActionCloseCheck = ActionMainMenuBar1->addAction(QStringLiteral("終了(&R)"));
    ActionCloseCheck->setObjectName(QStringLiteral("ActionCloseCheck"));
    ActionClose = ActionMainMenuBar1->addAction(QStringLiteral("閉じる(&Z)"));
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    QMenu *styles = ActionMainMenuBar1->addMenu(QStringLiteral("書式作成(&Y)"));
    ActionNewLabel = add(styles, QStringLiteral("新規ラベル(&Z)"), QStringLiteral("ActionLabelAppend"));
    ActionNewStyle = add(styles, QStringLiteral("新規封筒(&Y)"), QStringLiteral("ActionNewStyle"));
    ActionNewHagaki = add(styles, QStringLiteral("新規ハガキ(&X)"), QStringLiteral("ActionNewHagaki"));
    ActionCopyAppend = add(styles, QStringLiteral("コピーして新規(&W)"), QStringLiteral("ActionCopyAppend"));
    QMenu *signatures = ActionMainMenuBar1->addMenu(QStringLiteral("署名作成(&X)"));
    for (const QString &text :
        {QStringLiteral("新規署名(&Z)"), QStringLiteral("コピーして新規(&Y)"), QStringLiteral("署名一覧(&X)")})
        signatures->addAction(text)->setEnabled(false); // the sender blocks come with their own page
    // PrintCustGridForm creates the list window on first use; later presses show it and raise it.
    ActionPrintCustGrid = ActionMainMenuBar1->addAction(QStringLiteral("宛名一覧表示(&U)"), this, [this] {
        PrintCustGridForm()->show();
        PrintCustGridForm()->raise();
    });
    // The error check runs inside the list window after that window has been shown.
    ActionPrintErrorCheck = ActionMainMenuBar1->addAction(QStringLiteral("エラーチェック(&W)"), this, [this] {
        PrintCustGridForm()->show();
        PrintCustGridForm()->ActionPrintErroCheck();
    });
    QMenu *view = ActionMainMenuBar1->addMenu(QStringLiteral("表示(&V)"));
    // The group makes the two display modes exclusive; setPrintImageMode checks the one in effect.
    auto *modes = new QActionGroup(this);
    ActionActualSize = add(view, QStringLiteral("用紙サイズを実寸(&Y)"), QStringLiteral("ActionActualSize"));
    ActionPrintImage = add(view, QStringLiteral("印刷イメージ(&X)"), QStringLiteral("ActionPrintImage"));
    for (QAction *mode : {ActionActualSize, ActionPrintImage}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    ActionDisplaySizeHelp
        = add(view, QStringLiteral("表示サイズについて(&Z)"), QStringLiteral("ActionDisplaySizeHelp"));
    ActionFormSizeReset = add(view, QStringLiteral("Formサイズリセット(&F)"), QStringLiteral("ActionFormSizeReset"));
    ActionColorSet = add(view, QStringLiteral("カラー(&T)"), QStringLiteral("ActionColorSet"));
    ActionMaxLengthPreviewAction = ActionMainMenuBar1->addAction(
        QStringLiteral("最長文字確認(&S)"), this, &TEnvelopeStyleSetForm::ActionMaxLengthPreview);
    ActionMaxLengthPreviewAction->setToolTip(QStringLiteral("最大文字数が用紙に収まるかどうかの確認"));
    QMenu *print = ActionMainMenuBar1->addMenu(QStringLiteral("印刷(&P)"));
    ActionPrintMenu = add(print, QStringLiteral("印刷(&Z)"), QStringLiteral("ActionPrint"));
    // Ctrl+P prints through the same ActionPrintExecute as the print button.
    ActionPrintMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionTestPrint = add(print, QStringLiteral("印刷見本プリント(&M)"), QStringLiteral("ActionTestPrint"));

    // The hidden tool bar, toggled by releasing a mouse button over the menu bar with exactly
    // Ctrl and Alt held.
    DeveloperToolBar = new QToolBar(this);
    DeveloperToolBar->setObjectName(QStringLiteral("DeveloperToolBar"));
    DeveloperToolBar->addAction(QStringLiteral("印刷見本プリント(&V)"), this, [this] { ActionTestPrintExecute(); });
    DeveloperToolBar->addAction(
        QStringLiteral("作成者情報クリアー(&Z)"), this, [this] { RunUserClearer(m_atena, AppDialogs()); });
    // This entry's trigger is connected in wireStyleCommands, alongside StyleIchiranButton.
    ActionShowEnvStyleIchira2 = DeveloperToolBar->addAction(QStringLiteral("登録書式一覧(&Y)"));
    // The tool bar starts hidden; only eventFilter shows it.
    DeveloperToolBar->hide();

    connect(ActionCloseCheck, &QAction::triggered, this, &TEnvelopeStyleSetForm::ActionCloseCheckExecute);
    connect(ActionClose, &QAction::triggered, this, &TEnvelopeStyleSetForm::ActionCloseExecute);
    connect(ActionActualSize, &QAction::triggered, this, [this] { setPrintImageMode(false); });
    connect(ActionPrintImage, &QAction::triggered, this, [this] { setPrintImageMode(true); });
    connect(ActionDisplaySizeHelp, &QAction::triggered, this,
        [] { AppDialogs().message(MsgKind::Information, DisplaySizeExplanation, MsgButton::Ok); });
    connect(ActionFormSizeReset, &QAction::triggered, this, &TEnvelopeStyleSetForm::ActionFormSizeResetExecute);
    // showColorSettings may be unset. The state colours are reapplied either way.
    connect(ActionColorSet, &QAction::triggered, this, [this] {
        if (showColorSettings)
            showColorSettings();
        ActionStateDisplay();
    });
    connect(ActionPrintMenu, &QAction::triggered, this, &TEnvelopeStyleSetForm::ActionPrintExecute);
    connect(ActionTestPrint, &QAction::triggered, this, &TEnvelopeStyleSetForm::ActionTestPrintExecute);
}

// The arrows move m_correction in steps of 0.5 mm, where a positive down value means down and a
// positive right value means right. The up arrow therefore sends -0.5 down.
QWidget *TEnvelopeStyleSetForm::buildCorrectionPanel(QWidget *parent)
{
    auto *group = new QGroupBox(QStringLiteral("プリント位置補正(mm)"), parent);
    group->setObjectName(QStringLiteral("PrintCorrectionGroup"));
    group->setToolTip(QStringLiteral("プリンターの紙送り機差等の臨時補正"));
    auto *layout = new QGridLayout(group);
    // Each arrow takes its tooltip by matching its type in the types table with the tips table of
    // the same order.
    const auto arrow = [group](Qt::ArrowType type, const QString &name) {
        auto *button = new QToolButton(group);
        button->setArrowType(type);
        button->setObjectName(name);
        button->setMinimumSize(MoveButtonSizePx, MoveButtonSizePx);
        button->setIconSize(QSize(MoveButtonSizePx / 2, MoveButtonSizePx / 2));
        const QString tips[] = {QStringLiteral("印刷位置を上に0.5mm"), QStringLiteral("印刷位置を下に0.5mm"),
            QStringLiteral("印刷位置を左に0.5mm"), QStringLiteral("印刷位置を右に0.5mm")};
        const Qt::ArrowType types[] = {Qt::UpArrow, Qt::DownArrow, Qt::LeftArrow, Qt::RightArrow};
        for (int i = 0; i < 4; ++i) {
            if (types[i] == type)
                button->setToolTip(tips[i]);
        }
        return button;
    };
    layout->addWidget(new QLabel(QStringLiteral("縦"), group), 0, 0);
    // The labels start at "0.00", matching the zero correction that the window starts with.
    PageTopMarginLabel = new QLabel(QStringLiteral("0.00"), group);
    PageTopMarginLabel->setObjectName(QStringLiteral("PageTopMarginLabel"));
    layout->addWidget(PageTopMarginLabel, 0, 1);
    QToolButton *up = arrow(Qt::UpArrow, QStringLiteral("PageUpShift"));
    QToolButton *down = arrow(Qt::DownArrow, QStringLiteral("PageDownShift"));
    layout->addWidget(up, 0, 2);
    layout->addWidget(down, 0, 3);
    layout->addWidget(new QLabel(QStringLiteral("横"), group), 1, 0);
    PageLeftMarginLabel = new QLabel(QStringLiteral("0.00"), group);
    PageLeftMarginLabel->setObjectName(QStringLiteral("PageLeftMarginLabel"));
    layout->addWidget(PageLeftMarginLabel, 1, 1);
    QToolButton *leftShift = arrow(Qt::LeftArrow, QStringLiteral("PageLeftShift"));
    QToolButton *rightShift = arrow(Qt::RightArrow, QStringLiteral("PageRightShift"));
    layout->addWidget(leftShift, 1, 2);
    layout->addWidget(rightShift, 1, 3);
    auto *reset = new QPushButton(QStringLiteral("0"), group);
    reset->setObjectName(QStringLiteral("PageMarginReset"));
    reset->setToolTip(QStringLiteral("印刷位置の補正を0に戻す"));
    // The reset button spans both rows, to the right of the arrows.
    layout->addWidget(reset, 0, 4, 2, 1);
    // The correction the printer of this kind of piece keeps; the one above goes on top of it.
    PrinterCorrectionLabel = new QLabel(group);
    PrinterCorrectionLabel->setObjectName(QStringLiteral("PrinterCorrectionLabel"));
    layout->addWidget(PrinterCorrectionLabel, 2, 0, 1, 5);
    // Two Down presses and one Up press leave down at 0.50.
    connect(down, &QToolButton::clicked, this, [this] { ActionPageShift(0.5, 0); });
    connect(up, &QToolButton::clicked, this, [this] { ActionPageShift(-0.5, 0); });
    connect(rightShift, &QToolButton::clicked, this, [this] { ActionPageShift(0, 0.5); });
    connect(leftShift, &QToolButton::clicked, this, [this] { ActionPageShift(0, -0.5); });
    connect(reset, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionPageMarginReset);
    return group;
}

void TEnvelopeStyleSetForm::buildOptionsPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("様・御中"), panel));
    SamaComboBox = new QComboBox(panel);
    SamaComboBox->setObjectName(QStringLiteral("SamaComboBox"));
    // The box is editable, so any title can be typed; currentTextChanged reads it in (below).
    SamaComboBox->setEditable(true);
    SamaComboBox->addItems({QStringLiteral("様"), QStringLiteral("御中"), QStringLiteral("殿")});
    top->addWidget(SamaComboBox);
    // The helper stores the new box in the member through the reference and returns it, so it can
    // be added to a layout in the same expression.
    const auto box = [panel](QCheckBox *&member, const QString &name, const QString &text) {
        member = new QCheckBox(text, panel);
        member->setObjectName(name);
        return member;
    };
    top->addWidget(box(CheckBoxPrintBarCode, QStringLiteral("CheckBoxPrintBarCode"), QStringLiteral("バーコード印刷")));
    top->addWidget(
        box(CustCodePrintCheckBox, QStringLiteral("CustCodePrintCheckBox"), QStringLiteral("お客様ｺｰﾄﾞ印刷")));
    layout->addLayout(top);

    auto *lines = new QHBoxLayout;
    lines->addWidget(box(AddOneLineCheckBox, QStringLiteral("AddOneLineCheckBox"), QStringLiteral("住所１＋住所２")));
    lines->addWidget(box(NameOneLineCheckBox, QStringLiteral("NameOneLineCheckBox"), QStringLiteral("名前１＋名前２")));
    lines->addWidget(
        box(CondenseOverflowCheckBox, QStringLiteral("CondenseOverflowCheckBox"), QStringLiteral("はみ出す行を縮小")));
    CondenseOverflowCheckBox->setToolTip(
        QStringLiteral("ラベルからはみ出す行を、切らずに横幅を縮めて（60%まで）印刷します"));
    layout->addLayout(lines);
    auto *wraps = new QHBoxLayout;
    wraps->addWidget(new QLabel(QStringLiteral("自動改行"), panel));
    wraps->addWidget(box(CheckBoxAdd1WordWrap, QStringLiteral("CheckBoxAdd1WordWrap"), QStringLiteral("住所１")));
    wraps->addWidget(box(CheckBoxAdd2WordWrap, QStringLiteral("CheckBoxAdd2WordWrap"), QStringLiteral("住所２")));
    wraps->addWidget(box(CheckBoxName1WordWrap, QStringLiteral("CheckBoxName1WordWrap"), QStringLiteral("名前１")));
    wraps->addWidget(box(CheckBoxName2WordWrap, QStringLiteral("CheckBoxName2WordWrap"), QStringLiteral("名前２")));
    layout->addLayout(wraps);
    // How the numbers of an address print in vertical writing.
    auto *vertical = new QHBoxLayout;
    vertical->addWidget(new QLabel(QStringLiteral("縦書きの数字"), panel));
    VerticalNumbersComboBox = new QComboBox(panel);
    VerticalNumbersComboBox->setObjectName(QStringLiteral("VerticalNumbersComboBox"));
    VerticalNumbersComboBox->addItems(
        {QStringLiteral("漢数字（一二三）"), QStringLiteral("漢数字（二十三）"), QStringLiteral("算用数字（縦中横）")});
    vertical->addWidget(VerticalNumbersComboBox);
    vertical->addWidget(new QLabel(QStringLiteral("ハイフン"), panel));
    VerticalHyphenComboBox = new QComboBox(panel);
    VerticalHyphenComboBox->setObjectName(QStringLiteral("VerticalHyphenComboBox"));
    VerticalHyphenComboBox->addItems({QStringLiteral("縦線（－）"), QStringLiteral("の")});
    vertical->addWidget(VerticalHyphenComboBox);
    vertical->addStretch(1);
    layout->addLayout(vertical);
    // A change of either combo box reads all the options in and refreshes the paper.
    for (QComboBox *choice : {VerticalNumbersComboBox, VerticalHyphenComboBox})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { readOptionsFromControls(); });

    auto *content = new QGroupBox(QStringLiteral("印刷内容"), panel);
    auto *contentLayout = new QHBoxLayout(content);
    // The ids 0 to 2 are the values kept in m_options.SignPrintRadioGroup. PrepareShow writes
    // qint32(PrintContent::SenderOnly) there for a sender-only showing.
    SignPrintRadioGroup = new QButtonGroup(panel);
    const QStringList contentTexts
        = {QStringLiteral("宛名だけ"), QStringLiteral("宛名＋署名"), QStringLiteral("署名だけ")};
    for (int i = 0; i < contentTexts.size(); ++i) {
        auto *radio = new QRadioButton(contentTexts.at(i), content);
        SignPrintRadioGroup->addButton(radio, i);
        contentLayout->addWidget(radio);
    }
    layout->addWidget(content);

    auto *counts = new QGroupBox(QStringLiteral("枚数・印字開始位置"), panel);
    auto *countRows = new QVBoxLayout(counts);
    auto *countLayout = new QHBoxLayout;
    countRows->addLayout(countLayout);
    countLayout->addWidget(new QLabel(QStringLiteral("枚数"), counts));
    NumberOfCcuts = new QSpinBox(counts);
    NumberOfCcuts->setObjectName(QStringLiteral("NumberOfCcuts"));
    // The count runs from 1 to MaxNumberOfCcuts.
    NumberOfCcuts->setRange(1, MaxNumberOfCcuts);
    countLayout->addWidget(NumberOfCcuts);
    countLayout->addWidget(new QLabel(QStringLiteral("開始ラベル位置"), counts));
    PrintPos = new QSpinBox(counts);
    PrintPos->setObjectName(QStringLiteral("PrintPos"));
    // The start position begins limited to 1; refreshPaper raises the maximum to the style's
    // printPosMaximum.
    PrintPos->setRange(1, 1);
    countLayout->addWidget(PrintPos);
    countLayout->addWidget(box(CutMarkCheckBox, QStringLiteral("CutMarkCheckBox"), QStringLiteral("トンボ")));
    auto *orderLayout = new QHBoxLayout;
    countRows->addLayout(orderLayout);
    orderLayout->addWidget(new QLabel(QStringLiteral("ラベルの順番"), counts));
    // Id 0 is the down-the-columns order and id 1 is the across-the-rows order; the id is kept in
    // m_options.LabelOrderRadioGroup.
    LabelOrderRadioGroup = new QButtonGroup(panel);
    LabelOrderRadioGroup->setObjectName(QStringLiteral("LabelOrderRadioGroup"));
    const std::pair<QString, QString> orderTexts[] = {
        {QStringLiteral("縦"), QStringLiteral("列ごとに上から下へ")},
        {QStringLiteral("横"), QStringLiteral("行ごとに左から右へ")},
    };
    for (int i = 0; i < 2; ++i) {
        auto *radio = new QRadioButton(orderTexts[i].first, counts);
        radio->setObjectName(i == 0 ? QStringLiteral("LabelOrderDown") : QStringLiteral("LabelOrderAcross"));
        radio->setToolTip(orderTexts[i].second);
        LabelOrderRadioGroup->addButton(radio, i);
        orderLayout->addWidget(radio);
    }
    orderLayout->addStretch(1);
    layout->addWidget(counts);
    layout->addWidget(buildCorrectionPanel(panel));

    // Each of these boxes reads all the options in again, so m_options and the paper follow every
    // toggle.
    for (QCheckBox *check :
        {CheckBoxPrintBarCode, CustCodePrintCheckBox, AddOneLineCheckBox, NameOneLineCheckBox, CheckBoxAdd1WordWrap,
            CheckBoxAdd2WordWrap, CheckBoxName1WordWrap, CheckBoxName2WordWrap, CondenseOverflowCheckBox})
        connect(check, &QCheckBox::toggled, this, [this] { readOptionsFromControls(); });
    connect(CutMarkCheckBox, &QCheckBox::clicked, this, [this](bool checked) {
        // Cut marks only where the labels reach the paper's edge; the user is told otherwise.
        const bool kept = CutMarkCheckBoxClicked(m_rules.CurrentStyle(), checked, AppDialogs());
        // The box is put back without signals when the rule refused the click, and the options are
        // then read once.
        if (kept != checked) {
            const QSignalBlocker blocker(CutMarkCheckBox);
            CutMarkCheckBox->setChecked(kept);
        }
        readOptionsFromControls();
    });
    connect(SamaComboBox, &QComboBox::currentTextChanged, this, [this] { readOptionsFromControls(); });
    // A line joined with the next one leaves nothing to wrap in that next line.
    connect(AddOneLineCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        // Only a click reaches this, so loading options in setOptions never clears a wrap box. The
        // cleared box emits toggled, so the options are read again with it off.
        if (on)
            CheckBoxAdd2WordWrap->setChecked(false);
    });
    connect(NameOneLineCheckBox, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            CheckBoxName2WordWrap->setChecked(false);
    });
    connect(SignPrintRadioGroup, &QButtonGroup::idClicked, this, [this] { readOptionsFromControls(); });
    connect(LabelOrderRadioGroup, &QButtonGroup::idClicked, this, [this] { readOptionsFromControls(); });
}

// m_loading makes every toggled or changed signal below return early from readOptionsFromControls.
// Without it, each control would write a mix of old and new values back into m_options, and the
// paper would be refreshed once per control.
void TEnvelopeStyleSetForm::setOptions(const PrintOptions &options)
{
    m_options = options;
    m_loading = true;
    SamaComboBox->setCurrentText(options.SamaComboBox);
    CheckBoxPrintBarCode->setChecked(options.CheckBoxPrintBarCode);
    CustCodePrintCheckBox->setChecked(options.CustCodePrintCheckBox);
    AddOneLineCheckBox->setChecked(options.AddOneLineCheckBox);
    NameOneLineCheckBox->setChecked(options.NameOneLineCheckBox);
    CheckBoxAdd1WordWrap->setChecked(options.CheckBoxAdd1WordWrap);
    CheckBoxAdd2WordWrap->setChecked(options.CheckBoxAdd2WordWrap);
    CheckBoxName1WordWrap->setChecked(options.CheckBoxName1WordWrap);
    CheckBoxName2WordWrap->setChecked(options.CheckBoxName2WordWrap);
    CondenseOverflowCheckBox->setChecked(options.CondenseOverflowCheckBox);
    CutMarkCheckBox->setChecked(options.CutMarkCheckBox);
    // An id with no button leaves the radio group as it was.
    if (QAbstractButton *radio = SignPrintRadioGroup->button(options.SignPrintRadioGroup))
        radio->setChecked(true);
    if (QAbstractButton *radio = LabelOrderRadioGroup->button(options.LabelOrderRadioGroup))
        radio->setChecked(true);
    VerticalNumbersComboBox->setCurrentIndex(options.VerticalNumbersComboBox);
    VerticalHyphenComboBox->setCurrentIndex(options.VerticalHyphenComboBox);
    m_loading = false;
    // A single refresh follows, once all the controls show the new options.
    refreshPaper();
}

void TEnvelopeStyleSetForm::readOptionsFromControls()
{
    // While setOptions is filling the controls, m_options keeps what was passed in.
    if (m_loading)
        return;
    m_options.SamaComboBox = SamaComboBox->currentText();
    m_options.CheckBoxPrintBarCode = CheckBoxPrintBarCode->isChecked();
    m_options.CustCodePrintCheckBox = CustCodePrintCheckBox->isChecked();
    m_options.AddOneLineCheckBox = AddOneLineCheckBox->isChecked();
    m_options.NameOneLineCheckBox = NameOneLineCheckBox->isChecked();
    m_options.CheckBoxAdd1WordWrap = CheckBoxAdd1WordWrap->isChecked();
    m_options.CheckBoxAdd2WordWrap = CheckBoxAdd2WordWrap->isChecked();
    m_options.CheckBoxName1WordWrap = CheckBoxName1WordWrap->isChecked();
    m_options.CheckBoxName2WordWrap = CheckBoxName2WordWrap->isChecked();
    m_options.CondenseOverflowCheckBox = CondenseOverflowCheckBox->isChecked();
    m_options.CutMarkCheckBox = CutMarkCheckBox->isChecked();
    // A checked id or current index of -1 (nothing chosen) keeps the previous value.
    if (SignPrintRadioGroup->checkedId() >= 0)
        m_options.SignPrintRadioGroup = SignPrintRadioGroup->checkedId();
    if (LabelOrderRadioGroup->checkedId() >= 0)
        m_options.LabelOrderRadioGroup = LabelOrderRadioGroup->checkedId();
    if (VerticalNumbersComboBox->currentIndex() >= 0)
        m_options.VerticalNumbersComboBox = VerticalNumbersComboBox->currentIndex();
    if (VerticalHyphenComboBox->currentIndex() >= 0)
        m_options.VerticalHyphenComboBox = VerticalHyphenComboBox->currentIndex();
    refreshPaper();
}

PrintRunSettings TEnvelopeStyleSetForm::runSettings() const
{
    return {NumberOfCcuts->value(), PrintPos->value()};
}

PrintCorrectionMm TEnvelopeStyleSetForm::correction() const
{
    return m_correction;
}

void TEnvelopeStyleSetForm::ActionPageShift(double downMm, double rightMm)
{
    m_correction.down += downMm;
    m_correction.right += rightMm;
    // After two Down presses the top label reads "1.00"; after one Left press the side label reads
    // "-0.50".
    PageTopMarginLabel->setText(QString::asprintf("%4.2f", m_correction.down).trimmed());
    PageLeftMarginLabel->setText(QString::asprintf("%4.2f", m_correction.right).trimmed());
}

void TEnvelopeStyleSetForm::ActionPageMarginReset()
{
    // Calling ActionPageShift with zeros only redraws both labels with the zeroed values.
    m_correction = {};
    ActionPageShift(0, 0);
}

QList<AddressRecord> TEnvelopeStyleSetForm::printRows() const
{
    return PrintRowsOf(*m_atena.CustDataPT);
}

// This is a snapshot for printing and preview, built from the current style, the working fonts,
// the options and the temporary correction.
ReportSetup TEnvelopeStyleSetForm::currentSetup() const
{
    ReportSetup setup;
    setup.style = m_rules.CurrentStyle();
    setup.fonts = m_fonts;
    setup.options = m_options;
    setup.correction = m_correction;
    // The job title uses an empty file name when no currentAddressFile hook is set.
    setup.jobTitle = PrintJobTitle(setup.style.EnvelopeName, currentAddressFile ? currentAddressFile() : QString());
    // The sender block is added only when the content is not address-only and SignatureQ is open
    // with a row.
    if (m_options.content() != PrintContent::AddressOnly && m_atena.SignatureQ->isActive()
        && !m_atena.SignatureQ->isEmpty())
        setup.sender = CurrentSenderBlock(*m_atena.SignatureQ);
    return setup;
}

void TEnvelopeStyleSetForm::refreshRecordPanel()
{
    const RecordSet &rows = *m_atena.CustDataPT;
    const int count = rows.isActive() ? rows.rowCount() : 0;
    // With 25 rows and current row 4 the panel reads "5/25"; with an inactive or empty dataset it
    // reads "0/0".
    RecordPanel->setText(QString::asprintf("%d/%d", count > 0 ? rows.currentRow() + 1 : 0, count));
}

// The label print options follow the current style (single piece or label sheet).
void TEnvelopeStyleSetForm::refreshPrinterCorrection(const EnvelopeStyleRecord &style)
{
    // The printer is the one remembered for this kind of piece (PieceKindOf). With none
    // remembered, the label is cleared. Otherwise it reads, for example, 「name」の補正 縦 0.50 横 -1.00.
    const IniFile ini(IniFilePath());
    const QString printer = RememberedPrinter(ini, PieceKindOf(style));
    if (printer.isEmpty()) {
        PrinterCorrectionLabel->clear();
        return;
    }
    const PrintCorrectionMm correction = RememberedCorrection(ini, printer);
    PrinterCorrectionLabel->setText(QStringLiteral("「%1」の補正 縦 %2 横 %3")
                                        .arg(printer, QString::asprintf("%4.2f", correction.down).trimmed(),
                                            QString::asprintf("%4.2f", correction.right).trimmed()));
}

void TEnvelopeStyleSetForm::refreshPaper()
{
    // Nothing is refreshed while options load or while the style dataset is closed; the
    // constructor's call through setPrintImageMode stops here.
    if (m_loading || !m_atena.EnvelopeStyleQ->isActive())
        return;
    const EnvelopeStyleRecord style = m_rules.CurrentStyle();
    refreshPrinterCorrection(style);
    PrintRunSettings run = runSettings();
    // The box and spin boxes are then set from m_options and run, so the controls show whatever
    // this call leaves in them.
    LabelOptionState state = ActionIsLabelPrintOptinSet(style, m_options, run);
    {
        const QSignalBlocker blocker(CutMarkCheckBox);
        CutMarkCheckBox->setChecked(m_options.CutMarkCheckBox);
    }
    // The maximum is set, at least 1, before the value, because a spin box clamps setValue to its
    // current range.
    PrintPos->setMaximum(std::max(1, state.printPosMaximum));
    NumberOfCcuts->setValue(run.NumberOfCcuts);
    PrintPos->setValue(run.PrintPos);
    // The parent of the count box is the 枚数・印字開始位置 group, so the whole group follows
    // countGroupEnabled.
    NumberOfCcuts->parentWidget()->setEnabled(state.countGroupEnabled);
    KihonStylePanel->setMarginGroupEnabled(state.marginGroupEnabled);
    KihonStylePanel->HagakiDBCheckBox->setEnabled(state.postFrameBoxEnabled);
    KihonStylePanel->HagakiStandardButton->setEnabled(state.hagakiCommandsEnabled);
    KihonStylePanel->PostPrintPosButton->setEnabled(state.hagakiCommandsEnabled && style.Hagaki);
    // A label sheet prints no zip boxes.
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    // Hagaki is cleared only on a current row that is not Fixed, and only when that row is already
    // in edit or edit() succeeds.
    if (!state.postFrameBoxEnabled && style.Hagaki && styles.currentRow() >= 0 && !style.Fixed
        && (styles.isEditing() || styles.edit()))
        styles.setValue(QStringLiteral("Hagaki"), false);
    ActionLabelCaptionSet();
}

void TEnvelopeStyleSetForm::styleChanged()
{
    // While options load, the whole refresh is skipped.
    if (m_loading)
        return;
    // The fonts are reloaded first, because the paper refresh and the font window both use
    // m_fonts.
    ActionFontSizeChange();
    refreshPaper();
    ActionStateDisplay();
    if (m_fontForm && m_fontForm->isVisible())
        m_fontForm->ActionEnvFontLabelSet();
}

void TEnvelopeStyleSetForm::ActionLabelCaptionSet()
{
    refreshRecordPanel();
    const RecordSet &rows = *m_atena.CustDataPT;
    AddressRecord row;
    // With no current address row, the samples come from a default AddressRecord.
    if (rows.isActive() && rows.currentRow() >= 0)
        row = PrintRowAt(rows, rows.currentRow());
    // With the style dataset closed, the writing direction is taken as 0.
    const qint32 horiVerti = m_atena.EnvelopeStyleQ->isActive() ? m_rules.CurrentStyle().HoriVerti : 0;
    PaperImage->setSampleTexts(SampleTextsFor(row, m_options, horiVerti));
    PaperImage->setOneLineOptions(m_options.AddOneLineCheckBox, m_options.NameOneLineCheckBox);
    PaperImage->setWordWrap({m_options.CheckBoxAdd1WordWrap, m_options.CheckBoxAdd2WordWrap,
        m_options.CheckBoxName1WordWrap, m_options.CheckBoxName2WordWrap});
    ActionAtenaSetLabeVisible();
}

void TEnvelopeStyleSetForm::ActionAtenaSetLabeVisible()
{
    const bool hasStyle = m_atena.EnvelopeStyleQ->isActive() && m_atena.EnvelopeStyleQ->currentRow() >= 0;
    // Only a current style can count as Hagaki.
    const bool hagaki = hasStyle && m_rules.CurrentStyle().Hagaki;
    // The bar code item's code goes into ItemVisibilityFor together with the options.
    const QString code = PaperImage->itemImage(StyleItem::PostBarCode)->code();
    const ItemVisibility visibility = ItemVisibilityFor(m_options, hagaki, code);
    PaperImage->setVisibility(visibility);
    // The zip row of the position fields edits what is shown; with neither shown it stays.
    if (visibility.zipBox)
        KihonStylePanel->setZipFieldsToFrame(true);
    else if (visibility.post)
        KihonStylePanel->setZipFieldsToFrame(false);
}

void TEnvelopeStyleSetForm::ActionFontSizeChange()
{
    QStringList colourErrors;
    // The fonts of the current style are reloaded and replace the working copy, discarding font
    // changes not yet stored.
    m_fonts = CurrentStyleFonts(m_atena, &colourErrors);
    PaperImage->setFonts(m_fonts);
    // A colour the font row cannot give is told, not passed over: the item shows in black.
    if (!colourErrors.isEmpty())
        AppDialogs().message(MsgKind::Error,
            FontColourErrorMessage.arg(m_atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(),
                colourErrors.join(QStringLiteral("\r\n"))),
            MsgButton::Ok);
}

void TEnvelopeStyleSetForm::ActionChangeEnvSize()
{
    PaperImage->ActionChangeEnvSize();
}

void TEnvelopeStyleSetForm::ActionChangePrintIchi()
{
    PaperImage->ActionChangePrintIchi();
}

// With no current style nothing happens.
void TEnvelopeStyleSetForm::ActionHoriVerti(int horiVerti)
{
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    if (!styles.isActive() || styles.currentRow() < 0)
        return;
    // An unchanged direction skips the edit. When the style cannot be put into edit, or the value
    // is refused, the panel is refreshed to show the stored value and nothing else changes.
    if (styles.value(QStringLiteral("HoriVerti")).toInt() != horiVerti) {
        if (!EditStyleWhenBrowsing(styles) || !styles.setValue(QStringLiteral("HoriVerti"), horiVerti)) {
            KihonStylePanel->refresh();
            return;
        }
    }
    // The fonts are turned for the direction before the samples and the alignment are redone,
    // because the alignment uses the item sizes that those fonts give.
    ApplyWritingDirection(m_fonts, horiVerti);
    PaperImage->setFonts(m_fonts);
    ActionLabelCaptionSet();
    ActionLabelAlign();
    if (m_fontForm && m_fontForm->isVisible())
        m_fontForm->ActionEnvFontLabelSet();
}

void TEnvelopeStyleSetForm::ActionLabelAlign()
{
    // Positions are computed from the items' sizes in mm and from whether a bar code prints; the
    // image is then laid out for the paper again.
    m_layout->ActionLabelAlign(PaperImage->itemSizesMm(), m_options.CheckBoxPrintBarCode);
    PaperImage->ActionChangeEnvSize();
}

void TEnvelopeStyleSetForm::ActionLabelArrange()
{
    // Arranging moves the items, so only the print positions are redrawn afterwards.
    m_layout->ActionLabelArrange(PaperImage->itemSizesMm(), m_options.CheckBoxPrintBarCode);
    PaperImage->ActionChangePrintIchi();
}

void TEnvelopeStyleSetForm::ActionLabelDefaultSet()
{
    if (!m_atena.EnvelopeStyleQ->isActive() || m_atena.EnvelopeStyleQ->currentRow() < 0)
        return;
    const EnvelopeStyleRecord style = m_rules.CurrentStyle();
    // The defaults go into the working copy only; they are stored with the style when it is
    // posted.
    ApplyDefaultFonts(m_fonts, style);
    PaperImage->setFonts(m_fonts);
    if (IsLabel(style))
        ActionLabelArrange();
    else
        ActionHoriVerti(style.HoriVerti);
    if (m_fontForm && m_fontForm->isVisible())
        m_fontForm->ActionEnvFontLabelSet();
}

void TEnvelopeStyleSetForm::ActionMoveLayout(MoveDirection direction)
{
    if (!m_atena.EnvelopeStyleQ->isActive() || m_atena.EnvelopeStyleQ->currentRow() < 0)
        return;
    m_layout->ActionMoveLayout(direction);
    PaperImage->ActionChangePrintIchi();
}

void TEnvelopeStyleSetForm::ActionFontSizeStep(int delta)
{
    if (!m_atena.EnvelopeStyleQ->isActive() || m_atena.EnvelopeStyleQ->currentRow() < 0)
        return;
    // A browsing style is put into edit first; when that is refused, the sizes stay as they are.
    if (!EditStyleWhenBrowsing(*m_atena.EnvelopeStyleQ))
        return;
    StepFontSizes(m_fonts, delta);
    PaperImage->setFonts(m_fonts);
    if (m_fontForm && m_fontForm->isVisible())
        m_fontForm->ActionEnvFontLabelSet();
}

void TEnvelopeStyleSetForm::ActionFontSelect()
{
    // The window is made once. Its callbacks capture this and read live state, so it follows later
    // style changes.
    if (!m_fontForm) {
        FontWindowHost host;
        host.fonts = [this] { return m_fonts; };
        // Fonts from the window replace the working copy and redraw the image; they reach the
        // database only through postPending or the lifecycle's post.
        host.setFonts = [this](const ItemFonts &fonts) {
            m_fonts = fonts;
            PaperImage->setFonts(m_fonts);
        };
        host.horiVerti = [this] { return m_rules.CurrentStyle().HoriVerti; };
        host.designerShowing = [this] { return isVisible(); };
        host.editWhenBrowsing = [this] { return bool(EditStyleWhenBrowsing(*m_atena.EnvelopeStyleQ)); };
        host.currentStyle = [this] { return m_rules.CurrentStyle(); };
        m_fontForm = new TEnveFontSelectForm(host, this);
    }
    m_fontForm->show();
    m_fontForm->raise();
}

void TEnvelopeStyleSetForm::ActionSetEnvSize()
{
    // The paper choice may change the style's size, so the label options and controls are
    // refreshed after it.
    m_paperChoice->ActionSetEnvSize();
    refreshPaper();
}

void TEnvelopeStyleSetForm::ActionSetHagakiSize()
{
    m_rules.ActionHagakiStandard();
    PaperImage->ActionChangeEnvSize();
    refreshPaper();
}

void TEnvelopeStyleSetForm::ActionPostPrintPosSet()
{
    // The zip-position window is made once and then reused; the print positions are redrawn after
    // it closes.
    if (!m_postPrinPosForm)
        m_postPrinPosForm = new TPostPrinPosForm(m_atena, m_rules, this);
    m_postPrinPosForm->ShowModal();
    PaperImage->ActionChangePrintIchi();
}

void TEnvelopeStyleSetForm::ShowEnvStyleIchiran()
{
    if (!m_listForm)
        m_listForm = new TPredPaperStyleIchiranForm(m_atena, m_rules, this);
    // The list window opens on the category of the checked radio.
    m_listForm->setCategory(StyleRadioGroup->checkedId());
    m_listForm->exec();
    // After the list window, the grid selects the row that has become current.
    if (m_atena.EnvelopeStyleQ->currentRow() >= 0)
        EnvStyleDBGrid->selectRow(m_atena.EnvelopeStyleQ->currentRow());
}

void TEnvelopeStyleSetForm::buildPopupMenu()
{
    StylePopupMenu = new QMenu(this);
    StylePopupMenu->setObjectName(QStringLiteral("StylePopupMenu"));
    // The first four entries are the layout and font commands that ActionStateDisplay disables for
    // a Fixed style through popup.mid(0, 4), so they must stay first.
    StylePopupMenu->addAction(QStringLiteral("郵便番号微調整"), this, &TEnvelopeStyleSetForm::ActionPostPrintPosSet);
    StylePopupMenu->addAction(QStringLiteral("フォント"), this, &TEnvelopeStyleSetForm::ActionFontSelect);
    StylePopupMenu->addAction(QStringLiteral("整列"), this, &TEnvelopeStyleSetForm::ActionLabelAlign);
    // The caption's "\r\n" becomes a space for a one-line menu entry.
    StylePopupMenu->addAction(
        QStringLiteral("フォント・配置\r\nおまかせセット").replace(QStringLiteral("\r\n"), QStringLiteral(" ")), this,
        &TEnvelopeStyleSetForm::ActionLabelDefaultSet);
    StylePopupMenu->addSeparator();
    StylePopupMenu->addAction(QStringLiteral("登録"), this, [this] { m_lifecycle->ActionStylePost(); });
    StylePopupMenu->addAction(QStringLiteral("ｷｬﾝｾﾙ"), this, [this] { m_lifecycle->ActionStyleCancel(); });
    QWidget *panel = PaperImage->envPanel();
    // The menu opens on a right-click over the paper panel, at the mouse position.
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this,
        [this, panel](const QPoint &pos) { StylePopupMenu->popup(panel->mapToGlobal(pos)); });
}

StyleLifecycleHooks TEnvelopeStyleSetForm::lifecycleHooks()
{
    StyleLifecycleHooks hooks;
    hooks.selectPaperSize = [this] {
        // Only a paper taken now goes on; a window closed without a choice stops the new row,
        // whatever was chosen earlier in the run.
        using Outcome = PaperSizeChoice::Outcome;
        const Outcome outcome = m_paperChoice->ActionSetEnvSize().outcome;
        // A choice counts only when the outcome is Changed or Unchanged and a paper name was
        // chosen.
        return (outcome == Outcome::Changed || outcome == Outcome::Unchanged) && m_paperChoice->paperNameChosen();
    };
    hooks.arrange = [this] { ActionLabelAlign(); };
    hooks.defaultSet = [this] { ActionLabelDefaultSet(); };
    hooks.oneLineOptionsOff = [this] {
        AddOneLineCheckBox->setChecked(false);
        NameOneLineCheckBox->setChecked(false);
    };
    hooks.changeEnvSize = [this] { ActionChangeEnvSize(); };
    hooks.applyStyleFonts = [this] { ActionFontSizeChange(); };
    hooks.focusStyleName = [this] { KihonStylePanel->EnvelopeNameEdit->setFocus(); };
    hooks.focusGrid = [this] { EnvStyleDBGrid->setFocus(); };
    hooks.setGridEnabled = [this](bool enabled) { EnvStyleDBGrid->setEnabled(enabled); };
    hooks.enableMarginGroup = [this] { KihonStylePanel->setMarginGroupEnabled(true); };
    hooks.clearPaperImage = [this] { PaperImage->ActionChangeEnvSize(); };
    hooks.closeFontWindow = [this] {
        if (m_fontForm)
            m_fontForm->close();
    };
    hooks.styleNameText = [this] { return KihonStylePanel->EnvelopeNameEdit->text(); };
    hooks.designerFonts = [this] { return m_fonts; };
    // Without an askRename hook, the answer is Cancel.
    hooks.askRename = [this] { return askRename ? askRename(this) : MsgButton::Cancel; };
    return hooks;
}

void TEnvelopeStyleSetForm::wireStyleCommands()
{
    m_layout = std::make_unique<LayoutCommands>(*m_atena.EnvelopeStyleQ, m_rules);
    m_lifecycle = std::make_unique<StyleLifecycle>(m_atena, m_rules, AppDialogs(), lifecycleHooks());
    m_paperChoice = std::make_unique<PaperSizeChoice>(m_atena, m_rules);
    // A paperWindow hook, when set, replaces the built-in window. Otherwise TEnvSizeGetForm is
    // made on first use and reused.
    m_paperChoice->showPaperWindow = [this](double height, double width) {
        if (paperWindow)
            return paperWindow(height, width);
        if (!m_envSizeForm)
            m_envSizeForm = new TEnvSizeGetForm(m_atena, this);
        return m_envSizeForm->Choose(height, width);
    };
    m_paperChoice->relayout = [this] { ActionChangeEnvSize(); };

    TKihonStylePanel *panel = KihonStylePanel;
    connect(panel, &TKihonStylePanel::positionFieldLeft, this, &TEnvelopeStyleSetForm::ActionChangePrintIchi);
    connect(panel, &TKihonStylePanel::sizeFieldLeft, this, &TEnvelopeStyleSetForm::ActionChangeEnvSize);
    connect(panel, &TKihonStylePanel::labelGridChanged, this, &TEnvelopeStyleSetForm::refreshPaper);
    connect(panel, &TKihonStylePanel::paperSizeRequested, this, &TEnvelopeStyleSetForm::ActionSetEnvSize);
    connect(panel, &TKihonStylePanel::writingDirectionClicked, this, &TEnvelopeStyleSetForm::ActionHoriVerti);
    // The zip-position button follows the Hagaki box as soon as the box changes, and the item
    // visibility is redone with it.
    connect(panel->HagakiDBCheckBox, &TDBCheckBox::fieldChanged, this, [this] {
        KihonStylePanel->PostPrintPosButton->setEnabled(KihonStylePanel->HagakiDBCheckBox->isChecked());
        ActionAtenaSetLabeVisible();
    });
    connect(panel->FixedCheckBox, &TDBCheckBox::fieldChanged, this, &TEnvelopeStyleSetForm::ActionStateDisplay);
    connect(panel->FontButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionFontSelect);
    connect(panel->FontSizeUp, &QToolButton::clicked, this, [this] { ActionFontSizeStep(1); });
    connect(panel->FontSizeDown, &QToolButton::clicked, this, [this] { ActionFontSizeStep(-1); });
    connect(panel->AlignButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionLabelAlign);
    connect(panel->DefaultSetButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionLabelDefaultSet);
    connect(panel->HagakiStandardButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionSetHagakiSize);
    connect(panel->PostPrintPosButton, &QPushButton::clicked, this, &TEnvelopeStyleSetForm::ActionPostPrintPosSet);
    connect(panel->MoveUpButton, &QToolButton::clicked, this, [this] { ActionMoveLayout(MoveDirection::Up); });
    connect(panel->MoveDownButton, &QToolButton::clicked, this, [this] { ActionMoveLayout(MoveDirection::Down); });
    connect(panel->MoveLeftButton, &QToolButton::clicked, this, [this] { ActionMoveLayout(MoveDirection::Left); });
    connect(panel->MoveRightButton, &QToolButton::clicked, this, [this] { ActionMoveLayout(MoveDirection::Right); });
    // The colours and commands are redone after each post, cancel or delete, because each changes
    // the dataset's state.
    connect(panel->PostButton, &QPushButton::clicked, this, [this] {
        m_lifecycle->ActionStylePost();
        ActionStateDisplay();
    });
    connect(panel->CancelButton, &QPushButton::clicked, this, [this] {
        m_lifecycle->ActionStyleCancel();
        ActionStateDisplay();
    });
    connect(panel->DeleteButton, &QPushButton::clicked, this, [this] {
        m_lifecycle->ActionStyleDelete();
        ActionStateDisplay();
    });
    connect(panel->StyleIchiranButton, &QToolButton::clicked, this, &TEnvelopeStyleSetForm::ShowEnvStyleIchiran);
    connect(ActionShowEnvStyleIchira2, &QAction::triggered, this, &TEnvelopeStyleSetForm::ShowEnvStyleIchiran);
    // The single-piece commands and the label print options follow the kind of the new style.
    connect(ActionNewStyle, &QAction::triggered, this, [this] {
        m_lifecycle->ActionNewStyle();
        refreshPaper();
    });
    connect(ActionNewHagaki, &QAction::triggered, this, [this] {
        m_lifecycle->ActionNewHagaki();
        refreshPaper();
    });
    connect(ActionNewLabel, &QAction::triggered, this, [this] {
        // With no label chooser, or when the sheet dialog is cancelled, no style is added.
        const std::optional<LabelSheet> sheet = chooseLabelSheet ? chooseLabelSheet(this) : std::nullopt;
        if (!sheet)
            return;
        m_lifecycle->ActionLabelAppend(*sheet);
        refreshPaper();
    });
    connect(ActionCopyAppend, &QAction::triggered, this, [this] { m_lifecycle->ActionCopyAppend(); });
    // A header click passes the column to the style model.
    connect(EnvStyleDBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { m_styleModel->titleClicked(column); });
    // A move on the paper image is shown in the position fields.
    connect(PaperImage, &TPaperImageWidget::positionsChanged, this, [this] { KihonStylePanel->refresh(); });
    connect(PaperImage, &TPaperImageWidget::paperSizeChanged, this, [this] { refreshPaper(); });
}

void TEnvelopeStyleSetForm::ActionStateDisplay()
{
    const StyleStateDisplay display = m_rules.CurrentStateDisplay();
    const bool hasStyle = m_atena.EnvelopeStyleQ->isActive() && m_atena.EnvelopeStyleQ->currentRow() >= 0;
    SetBackground(KihonStylePanel, StateColour(display.styleBasePanel, palette()));
    PaperImage->setEnvPanelColour(StateColour(display.envPanel, palette()));
    for (QAction *action : {ActionNewLabel, ActionNewStyle, ActionNewHagaki, ActionCopyAppend})
        action->setEnabled(display.styleCommandsEnabled);
    // A Fixed style is locked until its Fixed box is cleared: a checked box shows the lock.
    const bool fixedLock = hasStyle && m_atena.EnvelopeStyleQ->value(QStringLiteral("Fixed")).toBool();
    KihonStylePanel->setFixedLock(fixedLock);
    // The context menu's layout and font commands likewise; "登録" and "ｷｬﾝｾﾙ" stay.
    const QList<QAction *> popup = StylePopupMenu ? StylePopupMenu->actions() : QList<QAction *>();
    // Only the four layout and font entries are locked; the entries after the separator stay
    // enabled.
    for (QAction *action : popup.mid(0, 4))
        action->setEnabled(!fixedLock);
    // Delete also needs the style commands enabled.
    KihonStylePanel->DeleteButton->setEnabled(display.styleCommandsEnabled && !fixedLock);
    KihonStylePanel->PostButton->setEnabled(display.postCancelEnabled);
    KihonStylePanel->CancelButton->setEnabled(display.postCancelEnabled);
    ActionShowEnvStyleIchira2->setEnabled(display.listCommandsEnabled);
    KihonStylePanel->StyleIchiranButton->setEnabled(display.listCommandsEnabled);
    EnvStyleDBGrid->setEnabled(display.listCommandsEnabled);
    for (QAbstractButton *radio : StyleRadioGroup->buttons())
        radio->setEnabled(display.listCommandsEnabled);
    // The grid's What's This text is the help keyword of the current state.
    EnvStyleDBGrid->setWhatsThis(display.gridHelpKeyword);
    // The creator's flags are the creator's only.
    const bool creator = hasStyle
        && CreatorFlagsEditable(
            m_atena.EnvelopeStyleQ->value(QStringLiteral("UserName")).toString(), GetLoginUserName());
    KihonStylePanel->PrivateCheckBox->setEnabled(creator);
    KihonStylePanel->FixedCheckBox->setEnabled(creator);
}

void TEnvelopeStyleSetForm::loadStyleList(int index)
{
    // A failed load shows its message when it has one, and the model keeps its previous binding.
    if (const DataResult loaded = m_lifecycle->LoadStyleList(index); !loaded) {
        if (!loaded.message.isEmpty())
            AppDialogs().error(loaded.message);
        return;
    }
    m_styleModel->setRecordSet(m_atena.EnvelopeStyleQ);
}

void TEnvelopeStyleSetForm::ShowFor(bool senderOnly, const QString &styleName)
{
    // When the style list cannot be opened, the window is not shown.
    if (!PrepareShow(senderOnly))
        return;
    if (!styleName.isEmpty())
        SelectStyle(styleName);
    exec();
}

bool TEnvelopeStyleSetForm::SelectStyle(const QString &styleName)
{
    // Returns false when the dataset is closed or no style has that name.
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    if (!styles.isActive() || !styles.locate(QStringLiteral("EnvelopeName"), styleName))
        return false;
    EnvStyleDBGrid->selectRow(styles.currentRow());
    // styleChanged is called here as well as by the signal, so the fonts and paper follow the
    // located row.
    styleChanged();
    ActionChangeEnvSize();
    return true;
}

bool TEnvelopeStyleSetForm::PrepareShow(bool senderOnly)
{
    // The flag is cleared so that a close during this showing runs its own settling steps in
    // closeEvent.
    m_closingSettled = false;
    Dataset &styles = *m_atena.EnvelopeStyleQ;
    loadStyleList(StyleRadioGroup->checkedId());
    if (!styles.isActive())
        return false;
    // The font and signature datasets are opened only when closed, so a second showing keeps their
    // current rows.
    if (!m_atena.EnvFontQ->isActive())
        m_atena.EnvFontQ->open();
    if (!m_atena.SignatureQ->isActive()) {
        m_atena.SignatureQ->setSql(m_atena.SignatureQText);
        m_atena.SignatureQ->setParams(ListStatementParams());
        m_atena.SignatureQ->open();
    }
    m_styleModel->setColumns(StyleGridColumns());
    // The model and its row handler are attached only once; a second connect would fire the
    // handler twice.
    if (EnvStyleDBGrid->model() != m_styleModel) {
        EnvStyleDBGrid->setModel(m_styleModel);
        connect(EnvStyleDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &index) {
                // Only a browsing list follows the grid: while a style is changed the grid is
                // disabled, and the row it moves to when a cancelled new row goes away must not
                // post that row on the way.
                Dataset &styles = *m_atena.EnvelopeStyleQ;
                if (index.isValid() && !styles.isEditing() && styles.currentRow() != index.row())
                    styles.setCurrentRow(index.row());
            });
    }
    // The user's last options and style, then those remembered for the address file.
    const IniFile ini(IniFilePath());
    // The options start from m_options, which comes from the ini file (readWindowMemory) or from
    // the last showing.
    PrintOptions options = m_options;
    const QString lastStyle = ini.readString(LastUseSection, LastStyleKey);
    const QString lastSignature = ini.readString(LastUseSection, LastSignatureKey);
    if (!lastSignature.isEmpty() && m_atena.SignatureQ->isActive())
        m_atena.SignatureQ->locate(QStringLiteral("Title"), lastSignature);
    const QString file = currentAddressFile ? currentAddressFile() : QString();
    // With an address file, the options, and presumably the style, come from what was remembered
    // for that file, with the last style passed along. Without one, only the last style is
    // located.
    if (!file.isEmpty())
        RestorePrintOptionsForFile(m_atena, file, lastStyle, options);
    else if (!lastStyle.isEmpty())
        styles.locate(QStringLiteral("EnvelopeName"), lastStyle);
    // A different address file was read since the last showing: the options start afresh.
    if (takeDataChanged && takeDataChanged())
        ActionPrintOptinInitialize(options);
    // A sender-only showing overrides the remembered print content.
    if (senderOnly)
        options.SignPrintRadioGroup = qint32(PrintContent::SenderOnly);
    if (styles.currentRow() >= 0)
        EnvStyleDBGrid->selectRow(styles.currentRow());
    // The fonts are loaded before setOptions, whose refreshPaper draws with them.
    ActionFontSizeChange();
    setOptions(options);
    ActionChangeEnvSize();
    refreshRecordPanel();
    ActionStateDisplay();
    return true;
}

void TEnvelopeStyleSetForm::runPrint(bool testMode)
{
    // The controls are read first, so that the setup and the run settings match the screen.
    readOptionsFromControls();
    ReportSetup setup = currentSetup();
    setup.testMode = testMode;
    // The setup and the preview function are captured by value, so the preview sees them as they
    // were when printing began.
    const auto preview = showPreview;
    m_lastPrint = ActionPrint(
        m_atena, m_options, runSettings(),
        [this, setup, preview] {
            // A style that cannot be laid out stops here, with its message.
            return preview && CheckReportSetUp(setup, AppDialogs()) && preview(setup, printRows(), this);
        },
        AppDialogs());
    // The printer keeps the correction it was printed with; the run's starts again from 0.
    if (m_lastPrint.outcome == PrintJobResult::Outcome::Printed)
        ActionPageMarginReset();
    refreshPaper();
}

void TEnvelopeStyleSetForm::ActionPrintExecute()
{
    runPrint(false);
}

void TEnvelopeStyleSetForm::ActionPrinterSetingExecute()
{
    // A printer setup hook that returns false stops the print. With no hook, printing starts
    // directly.
    if (printerSetup && !printerSetup(currentSetup(), this))
        return;
    runPrint(false);
}

void TEnvelopeStyleSetForm::ActionTestPrintExecute()
{
    runPrint(true);
}

void TEnvelopeStyleSetForm::storeOptions()
{
    IniFile ini(IniFilePath());
    // The options always go to the ini file. The per-file store needs an address file and an open
    // style dataset.
    WritePrintOptions(ini, m_options);
    const QString file = currentAddressFile ? currentAddressFile() : QString();
    if (file.isEmpty() || !m_atena.EnvelopeStyleQ->isActive())
        return;
    // The signature title is empty when SignatureQ is closed or has no rows.
    const QString signature = m_atena.SignatureQ->isActive() && !m_atena.SignatureQ->isEmpty()
        ? m_atena.SignatureQ->value(QStringLiteral("Title")).toString()
        : QString();
    StorePrintOptions(*m_atena.PrintOptionMemT, file, m_options,
        m_atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), signature);
}

void TEnvelopeStyleSetForm::writeLastUse()
{
    if (userFolderCleared && userFolderCleared())
        return;
    IniFile ini(IniFilePath());
    const Dataset &styles = *m_atena.EnvelopeStyleQ;
    const Dataset &signatures = *m_atena.SignatureQ;
    // The batch groups the two writes to the ini file.
    IniWriteBatch batch(ini);
    // An empty name is written when there is no style, or no signature, to remember.
    ini.writeString(LastUseSection, LastStyleKey,
        styles.isActive() && !styles.isEmpty() ? styles.value(QStringLiteral("EnvelopeName")).toString() : QString());
    ini.writeString(LastUseSection, LastSignatureKey,
        signatures.isActive() && !signatures.isEmpty() ? signatures.value(QStringLiteral("Title")).toString()
                                                       : QString());
}

bool TEnvelopeStyleSetForm::anythingBeingEdited() const
{
    return m_atena.EnvelopeStyleQ->isEditing() || m_atena.EnvFontQ->isEditing() || m_atena.SignatureQ->isEditing();
}

void TEnvelopeStyleSetForm::postPending()
{
    // A style is stored with the fonts the designer shows for it, as "登録" stores it.
    if (m_atena.EnvelopeStyleQ->isEditing() && m_atena.EnvelopeStyleQ->post())
        StoreStyleFonts(m_atena, m_fonts);
    for (Dataset *records : {m_atena.EnvFontQ, m_atena.SignatureQ}) {
        if (records->isEditing())
            records->post();
    }
}

void TEnvelopeStyleSetForm::cancelPending()
{
    for (Dataset *records : {m_atena.EnvelopeStyleQ, m_atena.EnvFontQ, m_atena.SignatureQ}) {
        if (records->isEditing())
            records->cancel();
    }
    // The stored fonts and the stored size are shown again after the edits are dropped.
    ActionFontSizeChange();
    ActionChangeEnvSize();
}

bool TEnvelopeStyleSetForm::settlePendingEdits()
{
    // With nothing in edit, the close goes ahead without a question.
    if (!anythingBeingEdited())
        return true;
    switch (AppDialogs().message(
        MsgKind::Confirmation, StyleEditPendingQuestion, MsgButton::Yes | MsgButton::No | MsgButton::Cancel)) {
    case MsgButton::Yes:
        postPending();
        return true;
    case MsgButton::No:
        cancelPending();
        return true;
    // Cancel, or closing the question, returns false, so the caller stops.
    default:
        return false;
    }
}

void TEnvelopeStyleSetForm::closeDatasets()
{
    // The font window closes first, because it reads the datasets through its host.
    if (m_fontForm)
        m_fontForm->close();
    for (Dataset *records : {m_atena.EnvelopeStyleQ, m_atena.EnvFontQ, m_atena.SignatureQ, m_atena.PrintUserStyleQ}) {
        if (records && records->isActive())
            records->close();
    }
}

void TEnvelopeStyleSetForm::ActionCloseExecute()
{
    close();
}

void TEnvelopeStyleSetForm::closeEvent(QCloseEvent *event)
{
    // m_closingSettled is true when endProgramFromDesigner has already done this settling. The
    // last use is written even when the user then refuses the close.
    if (!m_closingSettled) {
        writeLastUse();
        if (!settlePendingEdits()) {
            event->ignore();
            return;
        }
        readOptionsFromControls();
        storeOptions();
        if (m_fontForm)
            m_fontForm->close();
        // True means the user is asked before the print list's edits are written back.
        offerPrintEditsBack(true);
    }
    // The list window closes in both cases, and the flag is cleared for the next showing.
    if (m_printCustGrid)
        m_printCustGrid->close();
    m_closingSettled = false;
    TMasterFM0Form::closeEvent(event);
}

void TEnvelopeStyleSetForm::ActionCloseCheckExecute()
{
    if (!settlePendingEdits())
        return;
    offerPrintEditsBack(true);
    // Kept open when the user keeps the program running for the unsaved list.
    if (mayEndProgram && !mayEndProgram())
        return;
    endProgramFromDesigner();
}

void TEnvelopeStyleSetForm::ActionForcedTermination()
{
    // A forced end posts pending edits without asking, and writes the print list back without
    // asking.
    if (anythingBeingEdited())
        postPending();
    offerPrintEditsBack(false);
    endProgramFromDesigner();
}

void TEnvelopeStyleSetForm::offerPrintEditsBack(bool ask)
{
    const PrintEditsWriteBack back = OfferPrintEditsBack(m_atena, AppDialogs(), ask);
    // An error is shown only for a failure that carries a message; a positive row count is
    // reported through printEditsWrittenBack.
    if (!back.result && !back.result.message.isEmpty())
        AppDialogs().error(back.result.message);
    if (back.rows > 0 && printEditsWrittenBack)
        printEditsWrittenBack(back.rows);
}

void TEnvelopeStyleSetForm::endProgramFromDesigner()
{
    writeLastUse();
    readOptionsFromControls();
    storeOptions();
    closeDatasets();
    // Setting the flag makes a later closeEvent skip the settling already done here.
    m_closingSettled = true;
    if (m_printCustGrid)
        m_printCustGrid->close();
    hide();
    if (endProgram)
        endProgram();
}

void TEnvelopeStyleSetForm::readWindowMemory()
{
    const IniFile ini(IniFilePath());
    // The stored geometry is applied first, with m_defaultGeometry as the fallback, so width()
    // below is the restored width.
    readGeometry(ini, StyleSetFormSection, m_defaultGeometry);
    const int operationWidth = ini.readInteger(StyleSetFormSection, OperationWidthKey, m_defaultSplitter.value(0));
    // The right side keeps at least 200 pixels.
    MainSplitter->setSizes({operationWidth, std::max(200, width() - operationWidth)});
    // The minimum width is lifted so that a stored narrower width can take effect.
    KihonStylePanel->setMinimumWidth(0);
    const int styleBaseWidth = ini.readInteger(StyleSetFormSection, StyleBaseWidthKey, 0);
    if (styleBaseWidth > 0)
        KihonStylePanel->resize(styleBaseWidth, KihonStylePanel->height());
    m_options = ReadPrintOptions(ini);
    // By default the display is the print image.
    setPrintImageMode(ini.readBool(StyleSetFormSection, DisplayModeKey, true));
}

void TEnvelopeStyleSetForm::writeWindowMemory()
{
    IniFile ini(IniFilePath());
    IniWriteBatch batch(ini);
    writeGeometry(ini, StyleSetFormSection);
    // The left width of the splitter is stored as 0 when sizes() is empty.
    ini.writeInteger(StyleSetFormSection, OperationWidthKey, MainSplitter->sizes().value(0));
    ini.writeInteger(StyleSetFormSection, StyleBaseWidthKey, KihonStylePanel->width());
    ini.writeBool(StyleSetFormSection, DisplayModeKey, m_printImageMode);
}

void TEnvelopeStyleSetForm::ActionFormSizeResetExecute()
{
    setGeometry(m_defaultGeometry);
    MainSplitter->setSizes(m_defaultSplitter);
}

void TEnvelopeStyleSetForm::setPrintImageMode(bool printImage)
{
    m_printImageMode = printImage;
    (printImage ? ActionPrintImage : ActionActualSize)->setChecked(true);
    QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, 96 dpi and the print-image scale are used.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    SetScreenScale(printImage || !screen
            ? PrintImageScale(dpi)
            : ActualSizeScale(screen->physicalSize().width(), screen->geometry().width(), dpi));
    PaperImage->ActionScaleChanged();
    // The image is rescaled before the paper refresh, which does nothing while the style dataset
    // is closed.
    refreshPaper();
}

void TEnvelopeStyleSetForm::resizeEvent(QResizeEvent *event)
{
    TMasterFM0Form::resizeEvent(event);
    if (SizePanel)
        SizePanel->setText(QString::number(width()) + QStringLiteral("× ") + QString::number(height()));
}

bool TEnvelopeStyleSetForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ActionMainMenuBar1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Exactly Ctrl and Alt are required (Shift held as well does not count), and the release
        // is consumed.
        if (mouse->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
            DeveloperToolBar->setVisible(!DeveloperToolBar->isVisible());
            return true;
        }
    }
    return TMasterFM0Form::eventFilter(watched, event);
}

TPrintCustGridForm *TEnvelopeStyleSetForm::PrintCustGridForm()
{
    if (!m_printCustGrid) {
        m_printCustGrid = new TPrintCustGridForm(m_atena, this);
        // The list window is made its own top-level window, although this window is its parent.
        m_printCustGrid->setWindowFlag(Qt::Window, true);
        m_printCustGrid->reportSetup = [this] { return currentSetup(); };
        m_printCustGrid->labelCaptionSet = [this] { ActionLabelCaptionSet(); };
        // userFolderCleared is copied when the window is made, unlike the three hooks below, which
        // are read at call time.
        m_printCustGrid->userFolderCleared = userFolderCleared;
        // Read when used, so that hooks set after the window was made still reach it.
        m_printCustGrid->rememberFile = [this](const QString &path) {
            if (this->rememberFile)
                this->rememberFile(path);
        };
        m_printCustGrid->saveJson = [this] {
            if (savePrintDataJson)
                savePrintDataJson();
        };
        m_printCustGrid->setUpZipTables = [this] {
            if (this->setUpZipTables)
                this->setUpZipTables();
        };
    }
    return m_printCustGrid;
}

void TEnvelopeStyleSetForm::ActionMaxLengthPreview()
{
    // Moves to the address line with the longest text for the current options, and redraws the
    // samples. Nothing happens when no line is found or the line cannot be located.
    const std::optional<qint32> lineNo = LongestTextLineNo(PrintRowsOf(*m_atena.CustDataPT), m_options);
    if (lineNo && m_atena.CustDataPT->locate(QStringLiteral("LineNo"), *lineNo))
        ActionLabelCaptionSet();
}
