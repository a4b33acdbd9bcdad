/*
 * Shows the current row of the style record set as a panel of bound edits and buttons, built row
 * by row by the constructor: name, paper size and label grid, margins, writing direction and font
 * buttons, item positions with the barcode size, and the private/fixed/register row. Most edits
 * are TDBEdit fields bound to the record set; leaving them re-emits the panel's own signals
 * (sizeFieldLeft, labelGridChanged, positionFieldLeft) for the owning window to act on. The panel
 * also follows the record set's row and reset signals to refresh the paper name, direction radios
 * and barcode size. setFixedLock and setMarginGroupEnabled share the lock state that decides which
 * parts stay usable.
 */
#include "designer/kihon_style_panel_widget.h"

#include "data/record_set.h"
#include "print/report_renderer.h"
#include "style/style_rules.h"
#include "widgets/db_edit_widget.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon is half the button's side, so the arrow sits inside the framed square rather than
// filling it.
QToolButton *ArrowButton(Qt::ArrowType arrow, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // A button one can hit, with its frame, not a bare arrow.
    button->setMinimumSize(MoveButtonSizePx, MoveButtonSizePx);
    button->setIconSize(QSize(MoveButtonSizePx / 2, MoveButtonSizePx / 2));
    return button;
}

} // namespace

// connectFieldSignals must come after every builder, because it connects edits such as
// ColCountEdit and TopMarginEdit that only exist once the rows are built.
TKihonStylePanel::TKihonStylePanel(RecordSet *styles, QWidget *parent)
    : QFrame(parent)
    , m_styles(styles)
{
    setObjectName(QStringLiteral("KihonStylePanel"));
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(buildNameRow());
    layout->addLayout(buildSizeRow());
    layout->addWidget(buildMarginGroup());
    layout->addLayout(buildDirectionRow());
    layout->addWidget(buildPositionGroup());
    layout->addLayout(buildCreatorRow());
    layout->addStretch();

    connectFieldSignals();
}

// Each bound edit is named after its field plus "DBEdit" and kept in m_edits; width only caps the
// maximum, the layout still decides the actual size.
TDBEdit *TKihonStylePanel::boundEdit(const QString &field, int width)
{
    auto *e = new TDBEdit(this);
    e->setObjectName(field + QStringLiteral("DBEdit"));
    e->bind(m_styles, field);
    e->setMaximumWidth(width);
    m_edits.append(e);
    return e;
}

QHBoxLayout *TKihonStylePanel::buildNameRow()
{
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("書式名"), this));
    // 16777215 is Qt's largest widget size, so the name edit has no width cap and takes the row's
    // stretch.
    EnvelopeNameEdit = boundEdit(QStringLiteral("EnvelopeName"), 16777215);
    EnvelopeNameEdit->setObjectName(QStringLiteral("EnvelopeNameDBEdit"));
    nameRow->addWidget(EnvelopeNameEdit, 1);
    StyleIchiranButton = new QToolButton(this);
    StyleIchiranButton->setObjectName(QStringLiteral("StyleIchiranButton"));
    StyleIchiranButton->setText(QStringLiteral("…"));
    StyleIchiranButton->setToolTip(QStringLiteral("登録書式一覧"));
    nameRow->addWidget(StyleIchiranButton);
    return nameRow;
}

QHBoxLayout *TKihonStylePanel::buildSizeRow()
{
    auto *sizeRow = new QHBoxLayout;
    PaperSizeGroup = new QGroupBox(QStringLiteral("用紙サイズ (mm)"), this);
    PaperSizeGroup->setObjectName(QStringLiteral("PaperSizeGroup"));
    PaperSizeGroup->setToolTip(QStringLiteral("ダブルクリックで用紙サイズ取得"));
    // The filter goes on both the group and the label inside it, so a double-click on either
    // reaches eventFilter and asks for the paper size.
    PaperSizeGroup->installEventFilter(this);
    auto *paperLayout = new QGridLayout(PaperSizeGroup);
    PaperNameLabel = new QLabel(PaperSizeGroup);
    PaperNameLabel->setObjectName(QStringLiteral("PaperNameLabel"));
    PaperNameLabel->setToolTip(PaperSizeGroup->toolTip());
    PaperNameLabel->installEventFilter(this);
    paperLayout->addWidget(PaperNameLabel, 0, 0, 1, 4);
    paperLayout->addWidget(new QLabel(QStringLiteral("縦"), PaperSizeGroup), 1, 0);
    EnveloHeightEdit = boundEdit(QStringLiteral("EnveloHeight"));
    paperLayout->addWidget(EnveloHeightEdit, 1, 1);
    paperLayout->addWidget(new QLabel(QStringLiteral("横"), PaperSizeGroup), 1, 2);
    EnveloWidthEdit = boundEdit(QStringLiteral("EnveloWidth"));
    paperLayout->addWidget(EnveloWidthEdit, 1, 3);
    sizeRow->addWidget(PaperSizeGroup);

    // The label grid: a count edit with its up and down buttons for the columns and the rows.
    auto *gridGroup = new QGroupBox(QStringLiteral("ラベル"), this);
    auto *gridLayout = new QGridLayout(gridGroup);
    // countEdit is a reference to the member pointer; the click lambdas copy the pointer it holds,
    // so they must be connected after boundEdit has set it.
    const auto countRow = [&](int row, const QString &caption, const QString &field, TDBEdit *&countEdit,
                              QToolButton *&up, QToolButton *&down) {
        gridLayout->addWidget(new QLabel(caption, gridGroup), row, 0);
        countEdit = boundEdit(field, 40);
        gridLayout->addWidget(countEdit, row, 1);
        up = ArrowButton(Qt::UpArrow, field + QStringLiteral("Up"), gridGroup);
        down = ArrowButton(Qt::DownArrow, field + QStringLiteral("Down"), gridGroup);
        gridLayout->addWidget(up, row, 2);
        gridLayout->addWidget(down, row, 3);
        connect(up, &QToolButton::clicked, this, [this, countEdit] { stepCount(countEdit, 1); });
        connect(down, &QToolButton::clicked, this, [this, countEdit] { stepCount(countEdit, -1); });
    };
    countRow(0, QStringLiteral("列"), QStringLiteral("ColCount"), ColCountEdit, ColCountUp, ColCountDown);
    countRow(1, QStringLiteral("行"), QStringLiteral("RowCount"), RowCountEdit, RowCountUp, RowCountDown);
    sizeRow->addWidget(gridGroup);
    // Collected here so setFixedLock can disable the paper size and label grid with the other
    // fixed-locked parts.
    m_lockedByFixed << PaperSizeGroup << gridGroup;
    return sizeRow;
}

QGroupBox *TKihonStylePanel::buildMarginGroup()
{
    MarginGroup = new QGroupBox(QStringLiteral("余白  (mm)"), this);
    MarginGroup->setObjectName(QStringLiteral("MarginGroup"));
    auto *marginLayout = new QGridLayout(MarginGroup);
    // Entry i goes with marginFields entry i and grid column i, so both lists must keep the same
    // order.
    const QList<std::pair<QString, TDBEdit **>> margins = {
        {QStringLiteral("上"), &TopMarginEdit},
        {QStringLiteral("下"), &BottomMarginEdit},
        {QStringLiteral("左"), &LeftMarginEdit},
        {QStringLiteral("右"), &RightMarginEdit},
        {QStringLiteral("列間"), &ColumnSpaceEdit},
    };
    const QStringList marginFields = {QStringLiteral("TopMargin"), QStringLiteral("BottomMargin"),
        QStringLiteral("LeftMargin"), QStringLiteral("RightMargin"), QStringLiteral("ColumnSpace")};
    for (int i = 0; i < margins.size(); ++i) {
        marginLayout->addWidget(new QLabel(margins.at(i).first, MarginGroup), 0, i);
        *margins.at(i).second = boundEdit(marginFields.at(i), 48);
        marginLayout->addWidget(*margins.at(i).second, 1, i);
    }
    return MarginGroup;
}

QHBoxLayout *TKihonStylePanel::buildDirectionRow()
{
    auto *directionRow = new QHBoxLayout;
    auto *directionGroup = new QGroupBox(QStringLiteral("印字向き"), this);
    auto *directionLayout = new QHBoxLayout(directionGroup);
    // Button ids 0 and 1 match the HoriVerti values that refresh reads, 0 horizontal and 1
    // vertical.
    HoriVertiRadioGroup = new QButtonGroup(this);
    const QStringList directions = {QStringLiteral("横書き"), QStringLiteral("縦書き")};
    for (int i = 0; i < directions.size(); ++i) {
        auto *radio = new QRadioButton(directions.at(i), directionGroup);
        radio->setObjectName(i == 0 ? QStringLiteral("HoriRadio") : QStringLiteral("VertiRadio"));
        HoriVertiRadioGroup->addButton(radio, i);
        directionLayout->addWidget(radio);
    }
    // Only clicks report a direction; refresh checks the radio under a signal blocker, so showing
    // a record does not raise writingDirectionClicked.
    connect(HoriVertiRadioGroup, &QButtonGroup::idClicked, this, &TKihonStylePanel::writingDirectionClicked);
    directionRow->addWidget(directionGroup);
    FontButton = new QPushButton(QStringLiteral("フォント"), this);
    FontButton->setObjectName(QStringLiteral("FontButton"));
    directionRow->addWidget(FontButton);
    auto *fontSteps = new QVBoxLayout;
    FontSizeUp = ArrowButton(Qt::UpArrow, QStringLiteral("FontSizeUp"), this);
    FontSizeDown = ArrowButton(Qt::DownArrow, QStringLiteral("FontSizeDown"), this);
    fontSteps->addWidget(FontSizeUp);
    fontSteps->addWidget(FontSizeDown);
    directionRow->addLayout(fontSteps);
    AlignButton = new QPushButton(QStringLiteral("整列"), this);
    AlignButton->setObjectName(QStringLiteral("AlignButton"));
    directionRow->addWidget(AlignButton);
    DefaultSetButton = new QPushButton(QStringLiteral("デフォルトセット"), this);
    DefaultSetButton->setObjectName(QStringLiteral("DefaultSetButton"));
    directionRow->addWidget(DefaultSetButton);
    // The whole direction group and the font, align and default buttons go disabled together while
    // the style is fixed.
    m_lockedByFixed << directionGroup << FontButton << FontSizeUp << FontSizeDown << AlignButton << DefaultSetButton;
    return directionRow;
}

QGroupBox *TKihonStylePanel::buildPositionGroup()
{
    PositionGroup = new QGroupBox(QStringLiteral("宛名位置"), this);
    PositionGroup->setObjectName(QStringLiteral("PositionGroup"));
    auto *positions = new QGridLayout(PositionGroup);
    positions->addWidget(new QLabel(QStringLiteral("Top"), PositionGroup), 0, 1);
    positions->addWidget(new QLabel(QStringLiteral("Left"), PositionGroup), 0, 2);
    // The list order gives the grid rows: entry i sits on row i + 1 under the Top/Left headers of
    // row 0.
    const QList<std::pair<StyleItem, QString>> rows = {
        {StyleItem::PostCode, QStringLiteral("郵便番号")},
        {StyleItem::Add1, QStringLiteral("住所1")},
        {StyleItem::Add2, QStringLiteral("住所2")},
        {StyleItem::Name1, QStringLiteral("名前1")},
        {StyleItem::Name2, QStringLiteral("名前2")},
        {StyleItem::CustCode, QStringLiteral("お客様ｺｰﾄﾞ")},
        {StyleItem::PostBarCode, QStringLiteral("バーコード")},
    };
    for (int i = 0; i < rows.size(); ++i) {
        const StyleItem item = rows.at(i).first;
        positions->addWidget(new QLabel(rows.at(i).second, PositionGroup), i + 1, 0);
        // The edits are kept by item so setZipFieldsToFrame can later rebind the post code pair to
        // other columns.
        TDBEdit *top = boundEdit(ItemTopColumn(item));
        TDBEdit *left = boundEdit(ItemLeftColumn(item));
        m_topEdits.insert(item, top);
        m_leftEdits.insert(item, left);
        positions->addWidget(top, i + 1, 1);
        positions->addWidget(left, i + 1, 2);
        connect(top, &TDBEdit::fieldLeft, this, &TKihonStylePanel::positionFieldLeft);
        connect(left, &TDBEdit::fieldLeft, this, &TKihonStylePanel::positionFieldLeft);
    }
    HagakiStandardButton = new QPushButton(QStringLiteral("はがき標準"), PositionGroup);
    HagakiStandardButton->setObjectName(QStringLiteral("HagakiStandardButton"));
    PostPrintPosButton = new QPushButton(QStringLiteral("郵便番号微調整"), PositionGroup);
    PostPrintPosButton->setObjectName(QStringLiteral("PostPrintPosButton"));
    HagakiDBCheckBox = new TDBCheckBox(QStringLiteral("郵便番号枠内印字"), PositionGroup);
    HagakiDBCheckBox->setObjectName(QStringLiteral("HagakiDBCheckBox"));
    HagakiDBCheckBox->bind(m_styles, QStringLiteral("Hagaki"));
    // Column 3 holds the extra controls: buttons on rows 1 to 3, the move cross spanning rows 4 to
    // 6.
    positions->addWidget(HagakiStandardButton, 1, 3);
    positions->addWidget(PostPrintPosButton, 2, 3);
    positions->addWidget(HagakiDBCheckBox, 3, 3);
    positions->addLayout(buildMoveButtons(), 4, 3, 3, 1);
    // The barcode's size, 8 to 11.5 pt in half points, in the barcode's row.
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("サイズ(pt)"), PositionGroup));
    BarcodeSizeSpinBox = new QDoubleSpinBox(PositionGroup);
    BarcodeSizeSpinBox->setObjectName(QStringLiteral("BarcodeSizeSpinBox"));
    BarcodeSizeSpinBox->setRange(8.0, 11.5);
    BarcodeSizeSpinBox->setSingleStep(0.5);
    BarcodeSizeSpinBox->setDecimals(1);
    BarcodeSizeSpinBox->setValue(10.0);
    BarcodeSizeSpinBox->setToolTip(QStringLiteral("バーコードの大きさ (8～11.5ポイント)"));
    sizeRow->addWidget(BarcodeSizeSpinBox);
    // rows.size() is 7, so the size controls land on grid row 7, the row of バーコード (entry 6 plus
    // the header row).
    positions->addLayout(sizeRow, int(rows.size()), 3);
    connect(BarcodeSizeSpinBox, &QDoubleSpinBox::valueChanged, this, &TKihonStylePanel::storeBarcodeSize);
    // The spin box follows every change of the current row, its state, its values and a reset, so
    // it never shows another row's size.
    if (m_styles) {
        connect(m_styles, &RecordSet::currentChanged, this, &TKihonStylePanel::showBarcodeSize);
        connect(m_styles, &RecordSet::stateChanged, this, &TKihonStylePanel::showBarcodeSize);
        connect(m_styles, &RecordSet::rowChanged, this, &TKihonStylePanel::showBarcodeSize);
        connect(m_styles, &RecordSet::reset, this, &TKihonStylePanel::showBarcodeSize);
    }
    showBarcodeSize();
    m_lockedByFixed << PositionGroup;
    return PositionGroup;
}

// Without a current row a default EnvelopeStyleRecord is passed, so the spin box shows whatever
// StyleBarcodePointSize makes of that; the QDoubleSpinBox also clamps the shown value to 8–11.5.
void TKihonStylePanel::showBarcodeSize()
{
    const bool hasRow = m_styles && m_styles->isActive() && m_styles->currentRow() >= 0;
    EnvelopeStyleRecord style;
    if (hasRow)
        style.PostBarCodeSize = m_styles->value(QStringLiteral("PostBarCodeSize")).toDouble();
    // Blocked so showing the record's size does not call storeBarcodeSize and put the row into
    // edit mode.
    const QSignalBlocker blocker(BarcodeSizeSpinBox);
    BarcodeSizeSpinBox->setValue(StyleBarcodePointSize(style));
}

// The row is put into edit mode when needed; if that or the write fails, the spin box is reset to
// the record's value so it never shows an unstored size.
void TKihonStylePanel::storeBarcodeSize(double pointSize)
{
    if (!m_styles || !m_styles->isActive() || m_styles->currentRow() < 0)
        return;
    if (!m_styles->isEditing() && !m_styles->edit())
        return showBarcodeSize();
    if (!m_styles->setValue(QStringLiteral("PostBarCodeSize"), pointSize))
        return showBarcodeSize();
    // Reported as a size change, the same signal the size edits send when left.
    emit sizeFieldLeft();
}

// The name stays visible but read-only; the margin group is enabled only when both its own
// permission and the lock allow it, so the order of calls to this and setMarginGroupEnabled does
// not matter.
void TKihonStylePanel::setFixedLock(bool locked)
{
    m_fixedLock = locked;
    EnvelopeNameEdit->setReadOnly(locked);
    for (QWidget *widget : std::as_const(m_lockedByFixed))
        widget->setEnabled(!locked);
    MarginGroup->setEnabled(m_marginGroupAllowed && !locked);
}

// Stores the permission separately so a later unlock in setFixedLock can restore it.
void TKihonStylePanel::setMarginGroupEnabled(bool enabled)
{
    m_marginGroupAllowed = enabled;
    MarginGroup->setEnabled(enabled && !m_fixedLock);
}

// A 3×3 grid with an empty centre forms the arrow cross; it parents to PositionGroup, which must
// already exist, as buildPositionGroup ensures.
QGridLayout *TKihonStylePanel::buildMoveButtons()
{
    auto *moves = new QGridLayout;
    MoveUpButton = ArrowButton(Qt::UpArrow, QStringLiteral("MoveUpButton"), PositionGroup);
    MoveUpButton->setToolTip(QStringLiteral("全体を上に移動"));
    MoveDownButton = ArrowButton(Qt::DownArrow, QStringLiteral("MoveDownButton"), PositionGroup);
    MoveDownButton->setToolTip(QStringLiteral("全体を下に移動"));
    MoveRightButton = ArrowButton(Qt::RightArrow, QStringLiteral("MoveRightButton"), PositionGroup);
    MoveRightButton->setToolTip(QStringLiteral("全体を右に移動"));
    MoveLeftButton = ArrowButton(Qt::LeftArrow, QStringLiteral("MoveLeftButton"), PositionGroup);
    MoveLeftButton->setToolTip(QStringLiteral("全体を左に移動"));
    moves->addWidget(MoveUpButton, 0, 1);
    moves->addWidget(MoveLeftButton, 1, 0);
    moves->addWidget(MoveRightButton, 1, 2);
    moves->addWidget(MoveDownButton, 2, 1);
    return moves;
}

// Both check boxes write straight into the Private and Fixed fields of the current row.
QHBoxLayout *TKihonStylePanel::buildCreatorRow()
{
    auto *bottom = new QHBoxLayout;
    PrivateCheckBox = new TDBCheckBox(QStringLiteral("非公開"), this);
    PrivateCheckBox->setObjectName(QStringLiteral("StylePrivateBCheckBox"));
    PrivateCheckBox->bind(m_styles, QStringLiteral("Private"));
    FixedCheckBox = new TDBCheckBox(QStringLiteral("Fixed(変更不可)"), this);
    FixedCheckBox->setObjectName(QStringLiteral("StyleFixedDBCheckBox"));
    FixedCheckBox->bind(m_styles, QStringLiteral("Fixed"));
    bottom->addWidget(PrivateCheckBox);
    bottom->addWidget(FixedCheckBox);
    bottom->addStretch();
    PostButton = new QPushButton(QStringLiteral("登録"), this);
    PostButton->setObjectName(QStringLiteral("PostButton"));
    CancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    DeleteButton = new QPushButton(QStringLiteral("削除"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    bottom->addWidget(PostButton);
    bottom->addWidget(CancelButton);
    bottom->addWidget(DeleteButton);
    return bottom;
}

// Paper height and width only raise sizeFieldLeft; the counts and margins raise both sizeFieldLeft
// and labelGridChanged.
void TKihonStylePanel::connectFieldSignals()
{
    for (TDBEdit *e : {EnveloHeightEdit, EnveloWidthEdit, ColCountEdit, RowCountEdit, TopMarginEdit, BottomMarginEdit,
             LeftMarginEdit, RightMarginEdit, ColumnSpaceEdit})
        connect(e, &TDBEdit::fieldLeft, this, &TKihonStylePanel::sizeFieldLeft);
    for (TDBEdit *e :
        {ColCountEdit, RowCountEdit, TopMarginEdit, BottomMarginEdit, LeftMarginEdit, RightMarginEdit, ColumnSpaceEdit})
        connect(e, &TDBEdit::fieldLeft, this, &TKihonStylePanel::labelGridChanged);
    if (m_styles) {
        connect(m_styles, &RecordSet::currentChanged, this, &TKihonStylePanel::refresh);
        connect(m_styles, &RecordSet::rowChanged, this, &TKihonStylePanel::refresh);
        connect(m_styles, &RecordSet::reset, this, &TKihonStylePanel::refresh);
    }
}

// Any HoriVerti other than 1 shows as horizontal, e.g. 2 checks 横書き; with no row the paper name is
// cleared and horizontal is checked.
void TKihonStylePanel::refresh()
{
    const bool hasRow = m_styles && m_styles->isActive() && m_styles->currentRow() >= 0;
    PaperNameLabel->setText(hasRow ? m_styles->value(QStringLiteral("PaperName")).toString() : QString());
    const int direction = hasRow ? m_styles->value(QStringLiteral("HoriVerti")).toInt() : 0;
    if (QAbstractButton *radio = HoriVertiRadioGroup->button(direction == 1 ? 1 : 0)) {
        const QSignalBlocker blocker(HoriVertiRadioGroup);
        radio->setChecked(true);
    }
}

// The post code pair is always in the maps, since buildPositionGroup inserts it; with frame true
// it edits PostFrameTop/PostFrameLeft, otherwise the item's usual columns.
void TKihonStylePanel::setZipFieldsToFrame(bool frame)
{
    m_topEdits.value(StyleItem::PostCode)
        ->setField(frame ? QStringLiteral("PostFrameTop") : ItemTopColumn(StyleItem::PostCode));
    m_leftEdits.value(StyleItem::PostCode)
        ->setField(frame ? QStringLiteral("PostFrameLeft") : ItemLeftColumn(StyleItem::PostCode));
}

// The step starts from the record's value, not the edit text: a count of 3 stepped up writes 4; a
// result outside MinLabelCount..MaxLabelCount is dropped. The edit is refreshed because the value
// was written to the record and not typed, and both signals go out as leaving a count edit would
// send.
void TKihonStylePanel::stepCount(TDBEdit *edit, int delta)
{
    if (!m_styles || !m_styles->isActive() || m_styles->currentRow() < 0)
        return;
    // The steps stop at the counts' limits without a word.
    const QString field = edit->field();
    const int next = m_styles->value(field).toInt() + delta;
    if (next < MinLabelCount || next > MaxLabelCount)
        return;
    if (!m_styles->isEditing() && !m_styles->edit())
        return;
    if (!m_styles->setValue(field, next))
        return;
    edit->refresh();
    emit sizeFieldLeft();
    emit labelGridChanged();
}

// The double-click is consumed here; every other event goes on to QFrame.
bool TKihonStylePanel::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == PaperSizeGroup || watched == PaperNameLabel) && event->type() == QEvent::MouseButtonDblClick) {
        emit paperSizeRequested();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
