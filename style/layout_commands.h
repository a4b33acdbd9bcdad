#pragma once
// The designer's placement rules without any window: the four move buttons, "整列" and the
// label arrangement, the mouse drags on the paper image as a small state machine, and the
// texts and visibility of the item images. Changes go to the style dataset (EnvelopeStyleQ):
// a browsing style is put into edit first, and a value outside the position limits is refused
// by the dataset, which also tells the user through its dialogs.
//
// The pure planners (…Values, SampleTextsFor, ItemVisibilityFor) work on plain records and can
// be used alone; the commands write what they plan, in the order planned, and stop at the first
// refusal (values written before it stay, as with any edit the user makes).

#include "barcode/address_record.h"
#include "data/record_set.h"
#include "style/print_options.h"
#include "style/style_record.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <utility>

class StyleRules;

// Column assignments in the order they are made.
using ColumnValues = QList<std::pair<QString, QVariant>>;

// Puts a browsing style into edit, then assigns the values in order; stops at the first refusal.
DataResult WriteStyleColumns(RecordSet &styles, const ColumnValues &values);

// --- Move buttons ("全体を上に移動" etc.) ---

enum class MoveDirection { Up, Down, Left, Right };
inline constexpr double MoveStepMm = 0.5;

// The seven Top (Up/Down) or Left (Left/Right) columns shifted by 0.5 mm from their stored
// values, unrounded; nullopt at the bound: up when the smallest top is below 1.5, down when
// LabelHeight minus the largest top is below 6, left when the smallest left is below 1.5.
// Moving right has no bound.
std::optional<ColumnValues> MoveButtonValues(const EnvelopeStyleRecord &style, MoveDirection direction);

// --- "整列" and the label arrangement ---

// The item images' sizes in millimetres (unrounded), as the paper image shows them.
struct ItemSizesMm
{
    std::array<QSizeF, 7> sizes; // in the order of AllStyleItems
    QSizeF of(StyleItem item) const { return sizes[size_t(item)]; }
    QSizeF &of(StyleItem item) { return sizes[size_t(item)]; }
};

// The label arrangement ("ラベル内整列"): the gap g from the label height and the image heights
// (eleven gaps with the barcode option, nine without), customer code top-right at g (at least
// 1), zip code at g (at least 3), the lines below it with a double gap before the names, the
// barcode at the bottom.
ColumnValues LabelArrangeValues(const EnvelopeStyleRecord &style, const ItemSizesMm &sizes, bool barcodeOption);
// "整列" for a single piece that is not a horizontal postcard: in horizontal writing the items
// stacked from 20 mm in steps of the address line 1 image's height in whole millimetres plus 5;
// in vertical writing VerticalPieceArrangeValues.
ColumnValues SinglePieceAlignValues(const EnvelopeStyleRecord &style, const ItemSizesMm &sizes);
// A vertical piece (postcard or envelope) as the starter vertical postcard is laid out, scaled to
// the paper: the barcode upright at the right, 10 mm from the edges; the address columns from it
// leftwards, each clear of the next by the item images' widths; the names in the middle; the zip
// line at the top right and the customer code at the left edge. Whole millimetres.
ColumnValues VerticalPieceArrangeValues(const EnvelopeStyleRecord &style, const ItemSizesMm &sizes);

// --- Commands on the current style of atena's EnvelopeStyleQ ---

class LayoutCommands
{
public:
    LayoutCommands(RecordSet &styles, StyleRules &rules);

    // A button at its bound is refused without a message and changes nothing.
    DataResult ActionMoveLayout(MoveDirection direction);
    // Label sheets: the label arrangement; a horizontal piece on the paper "はがき": the postcard
    // preset; other single pieces: SinglePieceAlignValues (with the postcard zip boxes on a
    // vertical postcard).
    DataResult ActionLabelAlign(const ItemSizesMm &sizes, bool barcodeOption);
    DataResult ActionLabelArrange(const ItemSizesMm &sizes, bool barcodeOption);

private:
    RecordSet &m_styles;
    StyleRules &m_rules;
};

// --- Dragging on the paper image ---

// What a left-button press on the paper image hit. Points are pixels of the label panel
// (EnvPanel), at the current screen scale.
struct LayoutDragPress
{
    QPoint pointPx; // the press, in label panel pixels
    std::optional<StyleItem> item; // the item image pressed; none: the label panel itself
    QPoint pointInItemPx; // the press inside that item image
    QSize itemSizePx; // that image's size
    QSize envPanelSizePx; // the label panel's size
};

// What one mouse move did.
struct LayoutDragStep
{
    bool written = false; // columns were written (all of them, or up to a refusal)
    bool refused = false; // a value was refused; a whole-layout drag restarted here
    std::optional<QPoint> itemImagePx; // an item drag: where the image now stands
};

// A press decides the kind of drag; moves write whole millimetres into the style's columns;
// the release ends it. Nothing starts while the style is Fixed.
class LayoutDrag
{
public:
    enum class Kind { None, Item, WholeLayout, PaperCorner };

    // The paper corner: the last 30 pixels of the label panel in both directions.
    static constexpr int PaperCornerPx = 30;
    // A paper corner drag that would leave less than this is ignored.
    static constexpr double MinimumDraggedPaperMm = 1.0;

    LayoutDrag(RecordSet &styles, StyleRules &rules);

    // Returns the kind of drag started (None: the press does nothing).
    Kind press(const LayoutDragPress &press);
    LayoutDragStep move(QPoint pointPx);
    void release();

    Kind kind() const { return m_kind; }
    bool isDrawing() const { return m_kind != Kind::None; }
    StyleItem item() const { return m_item; }
    QPoint orgpoint() const { return m_orgpoint; }

private:
    void takeStartPositions(const EnvelopeStyleRecord &style);
    LayoutDragStep moveItem(QPoint pointPx);
    LayoutDragStep moveWholeLayout(QPoint pointPx);
    LayoutDragStep movePaper(QPoint pointPx);

    RecordSet &m_styles;
    StyleRules &m_rules;
    Kind m_kind = Kind::None;
    StyleItem m_item = StyleItem::PostCode;
    QPoint m_orgpoint;
    QSize m_itemSizePx;
    QSize m_envPanelSizePx;
    bool m_hagaki = false;
    // Start positions in whole millimetres (x = Left, y = Top), and the paper size.
    std::array<QPointF, 7> m_start {};
    QSizeF m_startPaper;
    double m_minTop = 0, m_maxTop = 0, m_minLeft = 0, m_maxLeft = 0;
    std::optional<QPointF> m_lastDelta; // the last whole-millimetre shift written
};

// --- Sample text and visibility of the item images ---

struct SampleTexts
{
    QString post; // the zip code formatted and in full width
    QString add1;
    QString add2;
    QString name1;
    QString name2;
    QString custCode;
    std::array<QString, 7> zipCells; // one digit each, all empty unless the zip code has 7
    QString barcode; // the barcode data string (PostBarCode3)
    int barcodeAngle = 0; // 90 in vertical writing

    bool operator==(const SampleTexts &) const = default;
};
// The texts the item images show for one print row. A pair printed on one line shows its two
// lines joined by a blank, without blanks at either end (the report keeps them).
SampleTexts SampleTextsFor(const AddressRecord &row, const PrintOptions &options, qint32 horiVerti);

struct ItemVisibility
{
    bool post = true; // the zip line
    bool zipBox = false; // the zip-box sketch
    bool add1 = true;
    bool add2 = true;
    bool name1 = true;
    bool name2 = true;
    bool custCode = false;
    bool barcode = false;

    bool of(StyleItem item) const;
    bool operator==(const ItemVisibility &) const = default;
};
ItemVisibility ItemVisibilityFor(const PrintOptions &options, bool hagaki, const QString &barcodeCode);
