#pragma once
// The style settings of the designer ("KihonStylePanel"): the name, paper size, label grid and
// margins, writing direction, the item positions and the creator's flags, each bound to a column
// of the current style, and the buttons the window wires to its commands.

#include "style/style_record.h"

#include <QFrame>
#include <QMap>

class QButtonGroup;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class RecordSet;
class TDBCheckBox;
class TDBEdit;

// The side of the move buttons, in pixels.
inline constexpr int MoveButtonSizePx = 28;

class TKihonStylePanel : public QFrame
{
    Q_OBJECT
public:
    explicit TKihonStylePanel(RecordSet *styles, QWidget *parent = nullptr);

    // Shows the current row's values again (another style, a change made elsewhere).
    void refresh();
    // The two fields of the row "郵便番号" edit the zip boxes' corner while they are shown and the
    // zip line's position while it is shown.
    void setZipFieldsToFrame(bool frame);
    // The Fixed lock: while the style's Fixed box is checked the name is read-only and the paper
    // size, label grid, margins, writing direction, fonts, alignment and positions are disabled.
    // The creator's flags and "登録"/"ｷｬﾝｾﾙ" stay, so that Fixed can be cleared.
    void setFixedLock(bool locked);
    bool fixedLock() const { return m_fixedLock; }
    // "余白  (mm)" follows the kind of style; the Fixed lock keeps it disabled.
    void setMarginGroupEnabled(bool enabled);
    TDBEdit *topEdit(StyleItem item) const { return m_topEdits.value(item); }
    TDBEdit *leftEdit(StyleItem item) const { return m_leftEdits.value(item); }

    TDBEdit *EnvelopeNameEdit = nullptr;
    QToolButton *StyleIchiranButton = nullptr;
    QGroupBox *PaperSizeGroup = nullptr;
    QLabel *PaperNameLabel = nullptr;
    TDBEdit *EnveloHeightEdit = nullptr;
    TDBEdit *EnveloWidthEdit = nullptr;
    TDBEdit *ColCountEdit = nullptr;
    TDBEdit *RowCountEdit = nullptr;
    QToolButton *ColCountUp = nullptr;
    QToolButton *ColCountDown = nullptr;
    QToolButton *RowCountUp = nullptr;
    QToolButton *RowCountDown = nullptr;
    QGroupBox *MarginGroup = nullptr;
    TDBEdit *TopMarginEdit = nullptr;
    TDBEdit *BottomMarginEdit = nullptr;
    TDBEdit *LeftMarginEdit = nullptr;
    TDBEdit *RightMarginEdit = nullptr;
    TDBEdit *ColumnSpaceEdit = nullptr;
    QButtonGroup *HoriVertiRadioGroup = nullptr;
    QPushButton *FontButton = nullptr;
    QToolButton *FontSizeUp = nullptr;
    QToolButton *FontSizeDown = nullptr;
    QPushButton *AlignButton = nullptr;
    QPushButton *DefaultSetButton = nullptr;
    QGroupBox *PositionGroup = nullptr;
    QPushButton *HagakiStandardButton = nullptr;
    QPushButton *PostPrintPosButton = nullptr;
    TDBCheckBox *HagakiDBCheckBox = nullptr;
    // The barcode's point size (PostBarCodeSize), beside its position.
    QDoubleSpinBox *BarcodeSizeSpinBox = nullptr;
    QToolButton *MoveUpButton = nullptr;
    QToolButton *MoveDownButton = nullptr;
    QToolButton *MoveRightButton = nullptr;
    QToolButton *MoveLeftButton = nullptr;
    TDBCheckBox *PrivateCheckBox = nullptr;
    TDBCheckBox *FixedCheckBox = nullptr;
    QPushButton *PostButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *DeleteButton = nullptr;

signals:
    // A position field was left after a change (ActionChangePrintIchi).
    void positionFieldLeft();
    // The paper size, the label grid or a margin was changed (ActionChangeEnvSize).
    void sizeFieldLeft();
    // The grid counts or margins were changed (the label print options follow).
    void labelGridChanged();
    // The paper-size group or its name was double-clicked.
    void paperSizeRequested();
    // The user picked a writing direction: 0 horizontal, 1 vertical.
    void writingDirectionClicked(int horiVerti);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // An edit bound to a column of the current style.
    TDBEdit *boundEdit(const QString &field, int width = 56);
    // The rows of the panel, top to bottom, built in this order by the constructor.
    QHBoxLayout *buildNameRow();
    QHBoxLayout *buildSizeRow(); // the paper size and the label grid
    QGroupBox *buildMarginGroup();
    QHBoxLayout *buildDirectionRow(); // the writing direction and the font buttons
    QGroupBox *buildPositionGroup(); // the items' positions and the buttons that move them
    QGridLayout *buildMoveButtons();
    QHBoxLayout *buildCreatorRow(); // the creator's flags and post, cancel and delete
    void connectFieldSignals();
    void stepCount(TDBEdit *edit, int delta);
    void showBarcodeSize();
    void storeBarcodeSize(double pointSize);

    RecordSet *m_styles = nullptr;
    QMap<StyleItem, TDBEdit *> m_topEdits;
    QMap<StyleItem, TDBEdit *> m_leftEdits;
    QList<TDBEdit *> m_edits;
    QList<QWidget *> m_lockedByFixed;
    bool m_fixedLock = false;
    bool m_marginGroupAllowed = true;
};
