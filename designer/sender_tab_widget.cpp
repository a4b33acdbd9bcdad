/*
 * Builds the designer's page of sender blocks and drives the sender panel shown on the paper
 * image. The page holds a grid over the signature dataset, edits bound to its frame fields and the
 * post, cancel, delete, centring and font commands. Changes go through SignatureLifecycle, while
 * SignatureRules supplies the Fixed state and the enable flags. Changes of block, style, colours
 * or paper layout re-run ActionSignScreenPosSet (millimetres to pixels) and ActionStateDisplay.
 * Event filters on the label panel handle the corner resize, the filter on the paper panel
 * re-places the block, and the one on the form reloads everything on show.
 */
#include "designer/sender_tab_widget.h"

#include "common/color_settings.h"
#include "common/dialogs.h"
#include "common/screen_scale.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "designer/envelope_style_set_form.h"
#include "designer/paper_image_widget.h"
#include "designer/sender_panel_widget.h"
#include "designer/signature_ichiran_form.h"
#include "signature/sender_block.h"
#include "signature/signature_lifecycle.h"
#include "signature/signature_list_model.h"
#include "signature/signature_rules.h"
#include "style/style_rules.h"
#include "widgets/db_edit_widget.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The button copies the action's text once. After that it follows only the action's enabled state,
// through QAction::changed, and a click triggers the action.
QPushButton *buttonFor(QAction *action, QWidget *parent, const QString &name)
{
    auto *button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

TDBEdit *lengthEdit(QWidget *parent, RecordSet *rows, const QString &field)
{
    auto *edit = new TDBEdit(parent);
    // The field name gives the object name: "FTop" becomes "SignFTop", while "FPenWidth" gets the
    // name "SginFPenWidth" as written.
    edit->setObjectName(
        field == QStringLiteral("FPenWidth") ? QStringLiteral("SginFPenWidth") : QStringLiteral("Sign") + field);
    edit->setMaximumWidth(70);
    edit->bind(rows, field);
    return edit;
}

void setPanelColour(QWidget *panel, const QColor &colour)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    // Without auto-fill, the Window colour set in the palette would not be painted behind the
    // panel.
    panel->setAutoFillBackground(true);
}

} // namespace

// Looks for the first grid row whose column 0 (Title) equals title exactly. It returns false when
// the tab, its model or a match is missing. On a match it shows the tab's page and makes that row
// current.
bool ShowSenderBlockPage(TEnvelopeStyleSetForm &form, const QString &title)
{
    auto *tab = form.findChild<TSenderTabWidget *>();
    QAbstractItemModel *model = tab ? tab->SignDBGrid->model() : nullptr;
    if (!model)
        return false;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data().toString() == title) {
            form.PageControl->setCurrentWidget(tab->parentWidget());
            tab->SignDBGrid->setCurrentIndex(index);
            // setCurrentIndex does not emit clicked, so the signal is emitted here so that
            // gridClicked moves the dataset row and switches printing on.
            emit tab->SignDBGrid->clicked(index);
            return true;
        }
    }
    return false;
}

// The parent is the "SignTabSheet" page, so parentWidget() stands for that page throughout: it is
// the widget made current to show the tab.
TSenderTabWidget::TSenderTabWidget(TEnvelopeStyleSetForm &form, TAtenaDB &atena, StyleRules &styleRules)
    : QWidget(form.PageControl->findChild<QWidget *>(QStringLiteral("SignTabSheet")))
    , m_form(form)
    , m_atena(atena)
    , m_styleRules(styleRules)
{
    setObjectName(QStringLiteral("SenderTab"));
    // The column declarations apply from the next open.
    Dataset &signatures = *atena.SignatureQ;
    // Only a dataset that was open is reopened, so a closed one stays closed after the rules are
    // built.
    const bool wasOpen = signatures.isActive();
    if (wasOpen)
        signatures.close();
    m_rules = std::make_unique<SignatureRules>(atena);
    if (wasOpen)
        signatures.open();

    SignatureLifecycleHooks hooks;
    // The lifecycle calls back through these hooks to show this page, lock the grid and redraw the
    // preview.
    hooks.showSignTab = [this] { m_form.PageControl->setCurrentWidget(parentWidget()); };
    hooks.setGridEnabled = [this](bool enabled) { SignDBGrid->setEnabled(enabled); };
    hooks.refreshPreview = [this] {
        ActionSignIchTextSet();
        refreshVisibility();
    };
    // The lifecycle takes the rules by reference, so it must be built after m_rules.
    m_lifecycle = std::make_unique<SignatureLifecycle>(atena, *m_rules, AppDialogs(), hooks);
    m_resize = std::make_unique<SignatureResize>();

    auto *pageLayout = new QVBoxLayout(parentWidget());
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(buildPage());

    // The panel is a child of the paper panel, not of this page, so it is drawn on the paper
    // image. It stays hidden until refreshVisibility shows it.
    PanelSign = new TSenderPanel(form.PaperImage->paperPanel());
    PanelSign->hide();
    // The drag callback asks the rules at each press, so a block that becomes Fixed stops moving
    // at once.
    PanelSign->dragAllowed = [this] { return !m_rules->CurrentIsFixed(); };

    // wireMenu adds the list button to the title row that buildPage created, so it must run after
    // buildPage.
    wireMenu();
    wireControls();
    form.PaperImage->envPanel()->installEventFilter(this);
    form.PaperImage->paperPanel()->installEventFilter(this);
    form.installEventFilter(this);
    // Sets the initial enabled states and colours before any block is shown.
    ActionStateDisplay();
}

TSenderTabWidget::~TSenderTabWidget() = default;

QWidget *TSenderTabWidget::buildPage()
{
    Dataset *rows = m_atena.SignatureQ;
    SignBasePanel = new QWidget(this);
    SignBasePanel->setObjectName(QStringLiteral("SignBasePanel"));
    auto *base = new QVBoxLayout(SignBasePanel);

    SignDBGrid = new QTableView(SignBasePanel);
    SignDBGrid->setObjectName(QStringLiteral("SignDBGrid"));
    // Column 0 is Title, which is the column ShowSenderBlockPage searches.
    m_gridModel = new SignatureListModel(rows, this);
    m_gridModel->setColumns({QStringLiteral("Title"), QStringLiteral("UserName")});
    SignDBGrid->setModel(m_gridModel);
    SignDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SignDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SignDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SignDBGrid->verticalHeader()->hide();
    SignDBGrid->horizontalHeader()->setStretchLastSection(true);
    SignDBGrid->setMinimumHeight(120);
    base->addWidget(SignDBGrid, 1);

    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("署名ﾀｲﾄﾙ"), SignBasePanel));
    SignTitleDBEdit = new TDBEdit(SignBasePanel);
    SignTitleDBEdit->setObjectName(QStringLiteral("SignTitleDBEdit"));
    SignTitleDBEdit->bind(rows, QStringLiteral("Title"));
    titleRow->addWidget(SignTitleDBEdit, 1);
    base->addLayout(titleRow);

    SignStylePanel = new QWidget(SignBasePanel);
    SignStylePanel->setObjectName(QStringLiteral("SignStylePanel"));
    auto *stylePanel = new QVBoxLayout(SignStylePanel);
    stylePanel->setContentsMargins(0, 0, 0, 0);

    auto *position = new QGroupBox(QStringLiteral("署名枠位置 (mm)"), SignStylePanel);
    position->setObjectName(QStringLiteral("SignPosGroup"));
    auto *positionGrid = new QGridLayout(position);
    SignFTop = lengthEdit(position, rows, QStringLiteral("FTop"));
    SignFLeft = lengthEdit(position, rows, QStringLiteral("FLeft"));
    SignFWidth = lengthEdit(position, rows, QStringLiteral("FWidth"));
    SignFHeight = lengthEdit(position, rows, QStringLiteral("FHeight"));
    positionGrid->addWidget(new QLabel(QStringLiteral("Top"), position), 0, 0);
    positionGrid->addWidget(SignFTop, 0, 1);
    positionGrid->addWidget(new QLabel(QStringLiteral("Left"), position), 0, 2);
    positionGrid->addWidget(SignFLeft, 0, 3);
    positionGrid->addWidget(new QLabel(QStringLiteral("幅"), position), 1, 0);
    positionGrid->addWidget(SignFWidth, 1, 1);
    positionGrid->addWidget(new QLabel(QStringLiteral("高さ"), position), 1, 2);
    positionGrid->addWidget(SignFHeight, 1, 3);
    stylePanel->addWidget(position);

    auto *frame = new QGroupBox(QStringLiteral("フレーム"), SignStylePanel);
    frame->setObjectName(QStringLiteral("SignFrameGroup"));
    auto *frameGrid = new QGridLayout(frame);
    SignFPrint = new TDBCheckBox(QStringLiteral("枠線印刷"), frame);
    SignFPrint->setObjectName(QStringLiteral("SignFPrint"));
    SignFPrint->bind(rows, QStringLiteral("FPrint"));
    SginFPenStyle = new QComboBox(frame);
    SginFPenStyle->setObjectName(QStringLiteral("SginFPenStyle"));
    // The combo is filled only when connected. Each item's text is query column 0 and its data is
    // the integer in column 1, which ActionSignScreenPosSet and the activated handler match
    // against FPenStyle.
    if (m_atena.IsConnected()) {
        QSqlQuery query = m_atena.db().select(SignPenStyleQSql);
        while (query.next())
            SginFPenStyle->addItem(query.value(0).toString(), query.value(1).toInt());
    }
    SginFPenWidth = lengthEdit(frame, rows, QStringLiteral("FPenWidth"));
    FRoundRect = new TDBCheckBox(QStringLiteral("丸角"), frame);
    FRoundRect->setObjectName(QStringLiteral("FRoundRect"));
    FRoundRect->bind(rows, QStringLiteral("FRoundRect"));
    SignTTop = lengthEdit(frame, rows, QStringLiteral("TTop"));
    SignTLeft = lengthEdit(frame, rows, QStringLiteral("TLeft"));
    frameGrid->addWidget(SignFPrint, 0, 0);
    frameGrid->addWidget(new QLabel(QStringLiteral("線種"), frame), 0, 1);
    frameGrid->addWidget(SginFPenStyle, 0, 2);
    frameGrid->addWidget(new QLabel(QStringLiteral("線幅"), frame), 0, 3);
    frameGrid->addWidget(SginFPenWidth, 0, 4);
    frameGrid->addWidget(FRoundRect, 1, 0);
    frameGrid->addWidget(new QLabel(QStringLiteral("上下余白"), frame), 1, 1);
    frameGrid->addWidget(SignTTop, 1, 2);
    frameGrid->addWidget(new QLabel(QStringLiteral("左右余白"), frame), 1, 3);
    frameGrid->addWidget(SignTLeft, 1, 4);
    stylePanel->addWidget(frame);
    base->addWidget(SignStylePanel);

    const auto action = [this](const QString &text, const QString &name) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        return a;
    };
    ActionSignCenterringW = action(QStringLiteral("ｾﾝﾀﾘﾝｸﾞ(幅優先)"), QStringLiteral("ActionSignCenterringW"));
    ActionSignCenterringL = action(QStringLiteral("ｾﾝﾀﾘﾝｸﾞ(余白優先)"), QStringLiteral("ActionSignCenterringL"));
    ActionSignFontSet2 = action(QStringLiteral("フォント"), QStringLiteral("ActionSignFontSet2"));
    ActionSignFontSet2->setToolTip(QStringLiteral("署名右クリック後のフォント設定"));
    ActionSignPost = action(QStringLiteral("登録"), QStringLiteral("ActionSignPost"));
    ActionSignCancel = action(QStringLiteral("ｷｬﾝｾﾙ"), QStringLiteral("ActionSignCancel"));
    ActionSignDelete = action(QStringLiteral("削除"), QStringLiteral("ActionSignDelete"));

    // The two centring buttons sit on row 2 of the position grid, each spanning two columns.
    SignCenterWButton = buttonFor(ActionSignCenterringW, position, QStringLiteral("SignCenterWButton"));
    SignCenterLButton = buttonFor(ActionSignCenterringL, position, QStringLiteral("SignCenterLButton"));
    positionGrid->addWidget(SignCenterWButton, 2, 0, 1, 2);
    positionGrid->addWidget(SignCenterLButton, 2, 2, 1, 2);

    auto *fontRow = new QHBoxLayout;
    SignFontButton = buttonFor(ActionSignFontSet2, SignBasePanel, QStringLiteral("SignFontButton"));
    fontRow->addWidget(SignFontButton);
    auto *fontNote = new QLabel(SignFontNote, SignBasePanel);
    fontRow->addWidget(fontNote, 1);
    base->addLayout(fontRow);
    for (const QString &note : {SignPrintNote, SignRoundNote}) {
        auto *label = new QLabel(note, SignBasePanel);
        label->setWordWrap(true);
        base->addWidget(label);
    }

    auto *bottom = new QHBoxLayout;
    SignStylePrivateBCheckBox = new TDBCheckBox(QStringLiteral("非公開"), SignBasePanel);
    SignStylePrivateBCheckBox->setObjectName(QStringLiteral("SignStylePrivateBCheckBox"));
    SignStylePrivateBCheckBox->bind(rows, QStringLiteral("Private"));
    SignStyleFixedDBCheckBox = new TDBCheckBox(QStringLiteral("Fixed(変更不可)"), SignBasePanel);
    SignStyleFixedDBCheckBox->setObjectName(QStringLiteral("SignStyleFixedDBCheckBox"));
    SignStyleFixedDBCheckBox->bind(rows, QStringLiteral("Fixed"));
    bottom->addWidget(SignStylePrivateBCheckBox);
    bottom->addWidget(SignStyleFixedDBCheckBox);
    bottom->addStretch();
    SignPostButton = buttonFor(ActionSignPost, SignBasePanel, QStringLiteral("SignPostButton"));
    SignCancelButton = buttonFor(ActionSignCancel, SignBasePanel, QStringLiteral("SignCancelButton"));
    SignDeleteButton = buttonFor(ActionSignDelete, SignBasePanel, QStringLiteral("SignDeleteButton"));
    bottom->addWidget(SignPostButton);
    bottom->addWidget(SignCancelButton);
    bottom->addWidget(SignDeleteButton);
    base->addLayout(bottom);
    return SignBasePanel;
}

// Searches every submenu of the designer's menu bar for an item whose text, mnemonic included,
// equals text. The first match is taken over and enabled. With no match, a new action owned by
// this widget fills the slot, so the slot is never null.
void TSenderTabWidget::grabMenuAction(QAction *&slot, const QString &text)
{
    // The designer's menu "署名作成(&X)" holds the three commands; they are ours from now on.
    for (QAction *menuAction : m_form.ActionMainMenuBar1->actions()) {
        QMenu *menu = menuAction->menu();
        if (!menu)
            continue;
        for (QAction *item : menu->actions()) {
            if (item->text() == text) {
                slot = item;
                slot->setEnabled(true);
                return;
            }
        }
    }
    slot = new QAction(text, this);
}

void TSenderTabWidget::wireMenu()
{
    grabMenuAction(ActionNewSignAppend, QStringLiteral("新規署名(&Z)"));
    grabMenuAction(ActionSignCopyAppend, QStringLiteral("コピーして新規(&Y)"));
    grabMenuAction(ActionSignIchiren, QStringLiteral("署名一覧(&X)"));
    ActionNewSignAppend->setObjectName(QStringLiteral("ActionNewSignAppend"));
    ActionSignCopyAppend->setObjectName(QStringLiteral("ActionSignCopyAppend"));
    ActionSignIchiren->setObjectName(QStringLiteral("ActionSignIchiren"));
    SignIchiranButton = new QPushButton(QStringLiteral("…"), SignBasePanel);
    SignIchiranButton->setObjectName(QStringLiteral("SignIchiranButton"));
    SignIchiranButton->setToolTip(QStringLiteral("署名一覧"));
    SignIchiranButton->setMaximumWidth(30);
    connect(SignIchiranButton, &QPushButton::clicked, ActionSignIchiren, &QAction::trigger);
    // The title row is the second item buildPage adds to the base layout, after the grid. If the
    // cast fails, the button is not placed.
    if (auto *titleRow = qobject_cast<QHBoxLayout *>(SignBasePanel->layout()->itemAt(1)->layout()))
        titleRow->addWidget(SignIchiranButton);

    // Only a refusal that carries a message is shown to the user; other failed results are not
    // reported here.
    const auto reportRefusal = [](const DataResult &result) {
        if (!result && !result.message.isEmpty() && result.status == DataResult::Status::Refused)
            AppDialogs().information(result.message);
    };
    connect(ActionNewSignAppend, &QAction::triggered, this, [this, reportRefusal] {
        // A new block is created for the designer's current style. Focus then moves to the title
        // so it can be typed at once.
        reportRefusal(m_lifecycle->ActionNewSignAppend(m_styleRules.CurrentStyle()));
        SignTitleDBEdit->setFocus();
    });
    connect(ActionSignCopyAppend, &QAction::triggered, this,
        [this, reportRefusal] { reportRefusal(m_lifecycle->ActionSignCopyAppend()); });
    connect(ActionSignIchiren, &QAction::triggered, this, &TSenderTabWidget::ShowSignatureIchiran);
    connect(ActionSignPost, &QAction::triggered, this, [this] {
        SignTitleDBEdit->clearFocus(); // a typed title is taken first
        // The editor's whole content is posted as HTML.
        m_lifecycle->ActionSignPost(PanelSign->SignatureMemo->toHtml());
    });
    connect(ActionSignCancel, &QAction::triggered, this, [this] { m_lifecycle->ActionSignCancel(); });
    connect(ActionSignDelete, &QAction::triggered, this, [this] { m_lifecycle->ActionSignDelete(); });
    connect(ActionSignCenterringW, &QAction::triggered, this,
        [this] { m_lifecycle->ActionSignCenterringW(LabelWidth(m_styleRules.CurrentStyle())); });
    connect(ActionSignCenterringL, &QAction::triggered, this,
        [this] { m_lifecycle->ActionSignCenterringL(LabelWidth(m_styleRules.CurrentStyle())); });
    connect(ActionSignFontSet2, &QAction::triggered, this, &TSenderTabWidget::SignFontSet);
}

void TSenderTabWidget::wireControls()
{
    Dataset *rows = m_atena.SignatureQ;
    // The frame edits redraw the preview when the field is left, not on each keystroke.
    for (TDBEdit *edit : {SignFTop, SignFLeft, SignFWidth, SignFHeight, SginFPenWidth, SignTTop, SignTLeft})
        connect(edit, &TDBEdit::fieldLeft, this, &TSenderTabWidget::ActionSignScreenPosSet);
    for (TDBCheckBox *box : {SignFPrint, FRoundRect})
        connect(box, &TDBCheckBox::fieldChanged, this, &TSenderTabWidget::ActionSignScreenPosSet);
    // Toggling Fixed re-runs the state display, which also applies the lock.
    connect(SignStyleFixedDBCheckBox, &TDBCheckBox::fieldChanged, this, &TSenderTabWidget::ActionStateDisplay);
    connect(SginFPenStyle, &QComboBox::activated, this, [this, rows](int index) {
        // FPenStyle is written only when a row exists and the dataset is editing or edit()
        // succeeds. Because of the short-circuit, edit() is called only when not already editing.
        // The preview is redrawn in every case.
        if (rows->isActive() && !rows->isEmpty() && (rows->isEditing() || rows->edit()))
            rows->setValue(QStringLiteral("FPenStyle"), SginFPenStyle->itemData(index));
        ActionSignScreenPosSet();
    });

    connect(m_rules.get(), &SignatureRules::currentSignatureChanged, this, [this] {
        ActionSignIchTextSet();
        ActionStateDisplay();
        refreshVisibility();
    });
    connect(m_rules.get(), &SignatureRules::stateDisplayChanged, this, &TSenderTabWidget::ActionStateDisplay);
    // The grid selection follows the dataset's current row. The row check skips positions already
    // selected and rows outside the model.
    connect(rows, &RecordSet::currentChanged, this, [this](int pos) {
        if (QItemSelectionModel *selection = SignDBGrid->selectionModel()) {
            const QModelIndex index = m_gridModel->index(pos, 0);
            if (index.isValid() && selection->currentIndex().row() != pos)
                selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    connect(SignDBGrid, &QTableView::clicked, this, [this](const QModelIndex &index) { gridClicked(index.row()); });
    connect(m_form.SignPrintRadioGroup, &QButtonGroup::idClicked, this, &TSenderTabWidget::refreshVisibility);
    // The panel's place includes the style's margins, so a new style moves it.
    connect(&m_styleRules, &StyleRules::currentStyleChanged, this, &TSenderTabWidget::ActionSignPanelSet);
    connect(&AppColors::instance(), &AppColors::applied, this, [this] {
        ActionStateDisplay();
        ActionSignScreenPosSet();
    });

    QTextEdit *memo = PanelSign->SignatureMemo;
    connect(memo, &QTextEdit::textChanged, this, &TSenderTabWidget::editorChanged);
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the editor opens the font and colour choice instead of a context menu.
    connect(memo, &QTextEdit::customContextMenuRequested, this, &TSenderTabWidget::SignFontSet);
    connect(
        PanelSign, &TSenderPanel::activated, this, [this] { m_form.PageControl->setCurrentWidget(parentWidget()); });
    connect(PanelSign, &TSenderPanel::dragged, this, &TSenderTabWidget::panelDragged);
}

void TSenderTabWidget::gridClicked(int row)
{
    Dataset &rows = *m_atena.SignatureQ;
    // While the block is being edited, the current row does not change, so unposted edits stay on
    // their row.
    if (!rows.isEditing() && rows.currentRow() != row)
        rows.setCurrentRow(row);
    // Choosing a block means printing it.
    if (m_form.options().SignPrintRadioGroup == 0) {
        // click() emits the group's idClicked, so refreshVisibility runs and the panel appears.
        if (QAbstractButton *both = m_form.SignPrintRadioGroup->button(1))
            both->click();
    }
}

void TSenderTabWidget::refreshVisibility()
{
    const Dataset &rows = *m_atena.SignatureQ;
    const int content = m_form.options().SignPrintRadioGroup;
    // The panel is shown only for print options 1 and 2 and only when a row exists. raise() keeps
    // it above the paper panel's other children.
    const bool show = (content == 1 || content == 2) && rows.isActive() && !rows.isEmpty();
    PanelSign->setVisible(show);
    if (show)
        PanelSign->raise();
}

void TSenderTabWidget::ActionSignPanelSet()
{
    const Dataset &rows = *m_atena.SignatureQ;
    if (!rows.isActive() || rows.isEmpty())
        return;
    const EnvelopeStyleRecord style = m_styleRules.CurrentStyle();
    const double top = rows.value(QStringLiteral("FTop")).toDouble();
    const double left = rows.value(QStringLiteral("FLeft")).toDouble();
    // The place is the block offset plus the style margin, both in mm. For example, FLeft 10 with
    // LeftMargin 5 gives 15 mm, converted to pixels and truncated by int().
    PanelSign->move(int(MmToPixels(left + style.LeftMargin)), int(MmToPixels(top + style.TopMargin)));
}

void TSenderTabWidget::ActionSignScreenPosSet()
{
    const Dataset &rows = *m_atena.SignatureQ;
    if (!rows.isActive() || rows.isEmpty())
        return;
    // The position is set first, then size, margins and frame from the same row.
    ActionSignPanelSet();
    const SenderBlock block = CurrentSenderBlock(rows);
    PanelSign->resize(int(MmToPixels(block.FWidth)), int(MmToPixels(block.FHeight)));
    PanelSign->setTextMargins(int(MmToPixels(block.TLeft)), int(MmToPixels(block.TTop)));
    // While the corner is dragged, the green resize frame stays. The stored frame returns when the
    // release redraws after setResizing(false).
    if (!PanelSign->resizing()) {
        TSenderPanel::Frame frame;
        frame.visible = block.FPrint;
        frame.style = SenderFramePenStyle(block.FPenStyle);
        frame.width = block.FPenWidth;
        frame.rounded = block.FRoundRect;
        frame.roundFactor = block.RoundFactor;
        PanelSign->setFrame(frame);
    }
    // A stored style that is not in the combo (findData gives -1) leaves the combo as it is. The
    // blocker keeps the programmatic change from signalling.
    const int style = SginFPenStyle->findData(block.FPenStyle);
    if (style >= 0 && style != SginFPenStyle->currentIndex()) {
        const QSignalBlocker blocker(SginFPenStyle);
        SginFPenStyle->setCurrentIndex(style);
    }
}

void TSenderTabWidget::ActionSignTextSet()
{
    const Dataset &rows = *m_atena.SignatureQ;
    // setHtml and clear emit textChanged, and the flag makes editorChanged ignore those loads.
    m_loadingText = true;
    if (rows.isActive() && !rows.isEmpty())
        PanelSign->SignatureMemo->setHtml(
            SenderHtmlFromStored(rows.value(QStringLiteral("SignatureImage")).toByteArray()));
    else
        PanelSign->SignatureMemo->clear();
    m_loadingText = false;
}

void TSenderTabWidget::ActionSignIchTextSet()
{
    // The frame is placed before the text is loaded.
    ActionSignScreenPosSet();
    ActionSignTextSet();
}

void TSenderTabWidget::editorChanged()
{
    const Dataset &rows = *m_atena.SignatureQ;
    // Nothing is stored while text is loading or when no row exists.
    if (m_loadingText || !rows.isActive() || rows.isEmpty())
        return;
    if (!m_lifecycle->SetText(PanelSign->SignatureMemo->toHtml()))
        ActionSignTextSet(); // the block may not be changed: its own text again
}

void TSenderTabWidget::panelDragged(QPoint topLeft)
{
    // The drag gives pixels in paper-panel coordinates. Subtracting the label panel's origin gives
    // the block's offset inside the label, which is then converted to mm.
    const QPoint label = m_form.PaperImage->envPanel()->pos();
    const double top = PixelsToMm(topLeft.y() - label.y());
    const double left = PixelsToMm(topLeft.x() - label.x());
    // If the move is refused, the panel goes back to its stored place.
    if (!m_lifecycle->MoveFrameTo(top, left))
        ActionSignPanelSet();
}

void TSenderTabWidget::SignFontSet()
{
    // Does nothing for a Fixed block or when no row exists.
    if (m_rules->CurrentIsFixed() || !m_atena.SignatureQ->isActive() || m_atena.SignatureQ->isEmpty())
        return;
    QTextEdit *memo = PanelSign->SignatureMemo;
    const QTextCharFormat current = memo->currentCharFormat();
    // Cancelling the font dialog ends the command before the colour dialog. Cancelling the colour
    // dialog keeps the chosen font and the existing colour.
    const std::optional<QFont> font = AppDialogs().chooseFont(current.font(), QStringLiteral("フォント"));
    if (!font)
        return;
    QTextCharFormat format;
    format.setFontFamilies({font->family()});
    format.setFontPointSize(font->pointSizeF());
    format.setFontWeight(font->weight());
    format.setFontItalic(font->italic());
    format.setFontUnderline(font->underline());
    format.setFontStrikeOut(font->strikeOut());
    const QColor colour
        = current.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : current.foreground().color();
    if (const std::optional<QColor> chosen = AppDialogs().chooseColor(colour, QStringLiteral("文字色")))
        format.setForeground(*chosen);
    // The format is merged into the selection, or into the cursor's format when nothing is
    // selected. editorChanged then hands the new HTML to the lifecycle.
    memo->mergeCurrentCharFormat(format);
    editorChanged();
}

void TSenderTabWidget::ActionSignStyleFixed()
{
    // The lock is derived only from the current block's Fixed flag.
    const SignatureLock lock = SignatureLockFor(m_rules->CurrentIsFixed());
    SignTitleDBEdit->setReadOnly(lock.titleReadOnly);
    PanelSign->SignatureMemo->setReadOnly(lock.textReadOnly);
    SignStylePanel->setEnabled(lock.framePanelEnabled);
    ActionSignFontSet2->setEnabled(!lock.locked);
    // Delete is only ever disabled here, never enabled, so the state display's choice stands when
    // the lock allows deletion.
    if (!lock.deleteEnabled)
        ActionSignDelete->setEnabled(false);
}

void TSenderTabWidget::ActionStateDisplay()
{
    const Dataset &rows = *m_atena.SignatureQ;
    const bool hasRow = rows.isActive() && !rows.isEmpty();
    const SignatureStateDisplay display = m_rules->CurrentStateDisplay();
    ActionSignPost->setEnabled(display.postCancelEnabled);
    ActionSignCancel->setEnabled(display.postCancelEnabled);
    // Delete and copy need a current row. New and the list need only an open dataset.
    ActionSignDelete->setEnabled(display.deleteEnabled && hasRow);
    ActionNewSignAppend->setEnabled(display.blockCommandsEnabled && rows.isActive());
    ActionSignCopyAppend->setEnabled(display.blockCommandsEnabled && hasRow);
    ActionSignIchiren->setEnabled(display.blockCommandsEnabled && rows.isActive());
    SignIchiranButton->setEnabled(ActionSignIchiren->isEnabled());
    SignDBGrid->setEnabled(display.gridEnabled);
    switch (display.signBasePanel) {
    case SignatureStateDisplay::Colour::Fixed:
        setPanelColour(SignBasePanel, FixedColor());
        break;
    case SignatureStateDisplay::Colour::Editing:
        setPanelColour(SignBasePanel, EditColor());
        break;
    case SignatureStateDisplay::Colour::ButtonFace:
        setPanelColour(SignBasePanel, palette().color(QPalette::Button));
        break;
    }
    const bool creator = m_rules->CurrentCreatorFlagsEditable();
    SignStylePrivateBCheckBox->setEnabled(creator);
    SignStyleFixedDBCheckBox->setEnabled(creator);
    // Runs last so the Fixed lock can override what was enabled above.
    ActionSignStyleFixed();
}

void TSenderTabWidget::ShowSignatureIchiran()
{
    // The list form is created once, on first use, with the designer form as parent. It is reused
    // and shown modally each time.
    if (!m_listForm)
        m_listForm = new TSignatureIchiranForm(m_atena, *m_lifecycle, false, &m_form);
    m_listForm->exec();
}

bool TSenderTabWidget::envPanelMouse(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    QWidget *envPanel = m_form.PaperImage->envPanel();
    const QPoint point = mouse->position().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        if (mouse->button() != Qt::LeftButton || !PanelSign->isVisible())
            return false;
        // The paper's own corner comes first.
        const EnvelopeStyleRecord style = m_styleRules.CurrentStyle();
        // A press within PaperCornerPx of the label's bottom-right corner belongs to the paper's
        // own resize when the style has a single label (1×1). That press is not consumed.
        const bool paperCorner = point.x() >= envPanel->width() - LayoutDrag::PaperCornerPx
            && point.y() >= envPanel->height() - LayoutDrag::PaperCornerPx;
        if (paperCorner && style.ColCount == 1 && style.RowCount == 1)
            return false;
        // The panel's geometry is in paper-panel coordinates; moving it by the label panel's
        // position puts it in the same coordinates as point.
        const QRect panel = PanelSign->geometry().translated(-envPanel->pos());
        if (!SignatureResize::HitsCorner(point, panel.x() + panel.width(), panel.y() + panel.height()))
            return false;
        const Dataset &rows = *m_atena.SignatureQ;
        // The press gets the panel's corner, the stored size in mm and the Fixed flag, and returns
        // whether a resize began.
        if (m_resize->press(point, panel.x() + panel.width(), panel.y() + panel.height(),
                rows.value(QStringLiteral("FWidth")).toDouble(), rows.value(QStringLiteral("FHeight")).toDouble(),
                m_rules->CurrentIsFixed())) {
            PanelSign->setResizing(true);
            envPanel->setCursor(Qt::SizeFDiagCursor);
            m_form.PageControl->setCurrentWidget(parentWidget());
        }
        // Any press on the corner is consumed, so the panel never starts a move from it.
        return true; // a Fixed block's corner does nothing
    }
    case QEvent::MouseMove: {
        if (!m_resize->isActive())
            return false;
        // The pointer gives the new size. The lifecycle stores it, and the panel is redrawn from
        // the stored row.
        const auto [width, height] = m_resize->sizeAt(point);
        m_lifecycle->ResizeFrame(width, height);
        ActionSignScreenPosSet();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_resize->isActive() || mouse->button() != Qt::LeftButton)
            return false;
        m_resize->release();
        PanelSign->setResizing(false);
        envPanel->unsetCursor();
        // The redraw after clearing resizing restores the block's own frame line.
        ActionSignScreenPosSet();
        return true;
    default:
        return false;
    }
}

bool TSenderTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.PaperImage->envPanel()) {
        const QEvent::Type type = event->type();
        // Only a press, move or release that envPanelMouse handles is stopped; all other
        // label-panel events pass on.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)
            && envPanelMouse(event))
            return true;
    } else if (watched == m_form.PaperImage->paperPanel()) {
        // The paper was laid out again (another size, another display scale).
        if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
            ActionSignScreenPosSet();
    } else if (watched == &m_form && event->type() == QEvent::Show) {
        // Each time the form is shown, the text, position, enabled states and visibility are
        // reloaded.
        ActionSignIchTextSet();
        ActionStateDisplay();
        refreshVisibility();
    }
    return QWidget::eventFilter(watched, event);
}
