/*
 * Plans and writes the designer's item positions in millimetres. The free planners turn a style
 * record (and the measured item image sizes) into an ordered list of column values, and
 * WriteStyleColumns writes that list through the style dataset. LayoutCommands connects the move
 * buttons and the alignment commands to those planners. LayoutDrag is a press, move, release state
 * machine: press picks the kind of drag and records its starting point, each move writes the new
 * values, and release goes back to None. A whole-layout drag works from a snapshot of start
 * positions taken at the press, or again after a refusal. SampleTextsFor and ItemVisibilityFor
 * decide what each item image shows.
 */
#include "style/layout_commands.h"

#include "barcode/addressee.h"
#include "barcode/customer_barcode_symbol.h"
#include "common/screen_scale.h"
#include "common/text_functions.h"
#include "common/zip_code.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"
#include "style/style_rules.h"
#include "style/vertical_address.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole millimetres of a pixel distance: R(F(p)).
double wholeMm(int px)
{
    // A whole-layout drag compares these values, so pixel moves that stay within the same
    // millimetre give the same shift and are skipped.
    return double(RoundHalfEven(PixelsToMm(px)));
}

} // namespace

// Returns the first unsuccessful result unchanged, whether it came from edit or from a setValue.
// Assignments made before it stay in the record.
DataResult WriteStyleColumns(RecordSet &styles, const ColumnValues &values)
{
    if (!styles.isActive() || styles.isEmpty())
        return DataResult::failure(QStringLiteral("書式が開いていません"));
    // Only a browsing record is put into edit, so an edit already in progress carries on with the
    // values written so far.
    if (!styles.isEditing()) {
        const DataResult begun = styles.edit();
        if (!begun)
            return begun;
    }
    for (const auto &[name, value] : values) {
        const DataResult assigned = styles.setValue(name, value);
        if (!assigned)
            return assigned;
    }
    return DataResult::success();
}

std::optional<ColumnValues> MoveButtonValues(const EnvelopeStyleRecord &style, MoveDirection direction)
{
    const bool vertical = direction == MoveDirection::Up || direction == MoveDirection::Down;
    std::array<double, 7> values {};
    for (StyleItem item : AllStyleItems)
        values[size_t(item)] = vertical ? style.top(item) : style.left(item);
    const double smallest = *std::min_element(values.begin(), values.end());
    const double largest = *std::max_element(values.begin(), values.end());

    // Down and Right keep the positive step; Up and Left reverse it after passing their bound
    // check.
    double step = MoveStepMm;
    switch (direction) {
    case MoveDirection::Up:
        if (smallest < 1.5)
            return std::nullopt;
        step = -MoveStepMm;
        break;
    case MoveDirection::Down:
        // With a label 38.1 mm high and a largest top of 32.5, only 5.6 mm is left, so Down is
        // refused.
        if (LabelHeight(style) - largest < 6)
            return std::nullopt;
        break;
    case MoveDirection::Left:
        if (smallest < 1.5)
            return std::nullopt;
        step = -MoveStepMm;
        break;
    case MoveDirection::Right:
        break;
    }
    ColumnValues out;
    for (StyleItem item : AllStyleItems)
        out.append({vertical ? ItemTopColumn(item) : ItemLeftColumn(item), values[size_t(item)] + step});
    return out;
}

ColumnValues LabelArrangeValues(const EnvelopeStyleRecord &style, const ItemSizesMm &sizes, bool barcodeOption)
{
    const double L = LabelHeight(style);
    const double W = LabelWidth(style);
    const auto h = [&sizes](StyleItem item) { return sizes.of(item).height(); };
    const double lines
        = h(StyleItem::PostCode) + h(StyleItem::Add1) + h(StyleItem::Add2) + h(StyleItem::Name1) + h(StyleItem::Name2);
    // A label too narrow for the symbol and its clear zone is laid out as without the barcode:
    // the lines get the room, and the check before printing says that the barcode runs over.
    const double pointSize = StyleBarcodePointSize(style);
    const bool barcode = barcodeOption && BarcodeFitsWidth(pointSize, W);
    const BarcodeGeometry geometry = BarcodeGeometryForPointSize(pointSize);
    // With the barcode, the barcode image's height and another 3 mm are taken out of the label
    // before the gaps are shared out.
    double g = barcode ? (L - lines - h(StyleItem::PostBarCode) - 3) / 11 : (L - lines) / 9;

    const double custTop = std::max(g, 1.0);
    double postTop = std::max(g, 3.0);
    if (barcode) {
        // On a low label the gaps between the lines shrink first, then the top margin down to
        // 1 mm, so that the barcode and its clear zones still fit below the lines (with a
        // millimetre for rounding each to a whole millimetre).
        const double room = L - geometry.height() - 2 * BarcodeClearZoneMm - 2.5 - lines;
        if (postTop + 5.8 * g > room) {
            // Example: room 10, postTop 3, g 2 gives 3 + 11.6 > 10, so g becomes 9 / 5.8 ≈ 1.55
            // and postTop becomes max(1, 10 − 9) = 1. The clamp never lets g grow and never lets
            // it go below zero.
            g = std::clamp((room - 1) / 5.8, 0.0, std::max(g, 0.0));
            postTop = std::max(1.0, room - 5.8 * g);
        }
    }
    const double add1Top = postTop + h(StyleItem::PostCode) + 1.8 * g;
    const double add2Top = add1Top + h(StyleItem::Add1) + g;
    const double name1Top = add2Top + h(StyleItem::Add2) + 2 * g;
    const double name2Top = name1Top + h(StyleItem::Name1) + g;
    // Right-aligned with 5 mm to spare, cut down to a whole millimetre: a 20 mm code on a 63.5 mm
    // label gives 38.
    const double custLeft = std::trunc(W - sizes.of(StyleItem::CustCode).width() - 5);
    // Without the barcode, its image sits flush with the label's bottom edge at the left.
    double barTop = L - h(StyleItem::PostBarCode);
    double barLeft = 0;
    if (barcode) {
        // At the bottom, 3.4 mm above the edge, and at least the clear zone below the second
        // name line as both print (on whole millimetres); centred across the label.
        const double lead = geometry.pitch - geometry.barWidth;
        const double belowName
            = std::ceil(PrintedMm(name2Top) + h(StyleItem::Name2) + std::max(2 * g, BarcodeClearZoneMm));
        barTop = std::max(PrintedMm(L - geometry.height() - 3.4), belowName);
        // The left is at least the centred position, and at least ceil(clear zone − lead), so
        // barLeft plus the lead never falls below the clear zone.
        barLeft = std::max(
            PrintedMm((W - geometry.width(FullSymbolBarCount)) / 2 - lead), std::ceil(BarcodeClearZoneMm - lead));
    }

    // Tops come before lefts. WriteStyleColumns writes in this order, so a refused top leaves
    // every left unchanged.
    return {
        {ItemTopColumn(StyleItem::CustCode), custTop},
        {ItemTopColumn(StyleItem::PostCode), postTop},
        {ItemTopColumn(StyleItem::Add1), add1Top},
        {ItemTopColumn(StyleItem::Add2), add2Top},
        {ItemTopColumn(StyleItem::Name1), name1Top},
        {ItemTopColumn(StyleItem::Name2), name2Top},
        {ItemTopColumn(StyleItem::PostBarCode), barTop},
        {ItemLeftColumn(StyleItem::CustCode), custLeft},
        {ItemLeftColumn(StyleItem::PostCode), 3.0},
        {ItemLeftColumn(StyleItem::Add1), 3.0},
        {ItemLeftColumn(StyleItem::Add2), 3.0},
        {ItemLeftColumn(StyleItem::Name1), 3.0},
        {ItemLeftColumn(StyleItem::Name2), 3.0},
        {ItemLeftColumn(StyleItem::PostBarCode), barLeft},
    };
}

ColumnValues SinglePieceAlignValues(const EnvelopeStyleRecord &style, const ItemSizesMm &sizes)
{
    if (IsVerticalWriting(style.HoriVerti))
        return VerticalPieceArrangeValues(style, sizes);
    // The items after the zip code, in the order they are stacked.
    constexpr std::array<StyleItem, 6> stacked = {StyleItem::Add1, StyleItem::Add2, StyleItem::Name1, StyleItem::Name2,
        StyleItem::CustCode, StyleItem::PostBarCode};
    const double p = std::trunc(sizes.of(StyleItem::Add1).height()) + 5;
    ColumnValues out {{ItemTopColumn(StyleItem::PostCode), 20.0}};
    for (size_t n = 0; n < stacked.size(); ++n)
        out.append({ItemTopColumn(stacked[n]), 20 + double(n + 1) * p});
    for (StyleItem item : AllStyleItems)
        out.append({ItemLeftColumn(item), 20.0});
    return out;
}

ColumnValues VerticalPieceArrangeValues(const EnvelopeStyleRecord &style, const ItemSizesMm &sizes)
{
    // The starter vertical postcard (100 × 148 mm) scaled to the paper: its tops as fractions of
    // the height; across, the columns follow each other from the barcode leftwards by their widths.
    const double W = double(RoundHalfEven(style.EnveloWidth));
    const double H = double(RoundHalfEven(style.EnveloHeight));
    const auto w = [&sizes](StyleItem item) { return sizes.of(item).width(); };
    // Maps a top on the 148 mm starter card to the current paper: on 235 mm paper, 30 becomes
    // round(47.6) = 48.
    const auto ofHeight = [H](double mmOnPostcard) { return std::round(H * mmOnPostcard / 148); };
    constexpr double columnGap = 3;

    const BarcodeGeometry geometry = BarcodeGeometryForPointSize(StyleBarcodePointSize(style));
    const double lead = geometry.pitch - geometry.barWidth;
    const double symbolLength = lead + geometry.width(FullSymbolBarCount);
    // Upright at the right, 10 mm from the edges, level with the first address line.
    const double barLeft = std::floor(W - BarcodePieceEdgeMm - geometry.height());
    // Aims for the scaled 30 mm top, moved up if the full symbol would run past the bottom margin.
    // The outer max is applied last, so the top edge margin wins when the two conflict.
    const double barTop
        = std::max(BarcodePieceEdgeMm, std::min(ofHeight(30), std::floor(H - BarcodePieceEdgeMm - symbolLength)));
    const double add1Left = std::floor(barLeft - BarcodeClearZoneMm - 1 - w(StyleItem::Add1));
    const double add2Left = std::floor(add1Left - columnGap - w(StyleItem::Add2));
    // The name in the middle, unless the address columns reach past it.
    const double name1Left = std::min(std::floor(W / 2), std::floor(add2Left - columnGap - w(StyleItem::Name1)));
    const double name2Left = std::floor(name1Left - 2 - w(StyleItem::Name2));
    const double add2Top = barTop + ofHeight(10);
    // Example: paper 100 mm wide gives 45, unless a wide zip image would cross the right edge
    // margin.
    const double postLeft
        = std::min(std::round(W * 45 / 100), std::floor(W - BarcodePieceEdgeMm - w(StyleItem::PostCode)));

    return {
        {ItemTopColumn(StyleItem::PostCode), ofHeight(14)},
        {ItemTopColumn(StyleItem::Add1), barTop},
        {ItemTopColumn(StyleItem::Add2), add2Top},
        {ItemTopColumn(StyleItem::Name1), add2Top},
        {ItemTopColumn(StyleItem::Name2), add2Top},
        {ItemTopColumn(StyleItem::CustCode), add2Top},
        {ItemTopColumn(StyleItem::PostBarCode), barTop},
        {ItemLeftColumn(StyleItem::PostCode), postLeft},
        {ItemLeftColumn(StyleItem::Add1), add1Left},
        {ItemLeftColumn(StyleItem::Add2), add2Left},
        {ItemLeftColumn(StyleItem::Name1), name1Left},
        {ItemLeftColumn(StyleItem::Name2), name2Left},
        {ItemLeftColumn(StyleItem::CustCode), 5.0},
        {ItemLeftColumn(StyleItem::PostBarCode), barLeft},
    };
}

LayoutCommands::LayoutCommands(RecordSet &styles, StyleRules &rules)
    : m_styles(styles)
    , m_rules(rules)
{
}

DataResult LayoutCommands::ActionMoveLayout(MoveDirection direction)
{
    if (!m_styles.isActive() || m_styles.isEmpty())
        return DataResult::failure(QStringLiteral("書式が開いていません"));
    const std::optional<ColumnValues> values = MoveButtonValues(m_rules.CurrentStyle(), direction);
    if (!values)
        return DataResult::refusal();
    return WriteStyleColumns(m_styles, *values);
}

DataResult LayoutCommands::ActionLabelAlign(const ItemSizesMm &sizes, bool barcodeOption)
{
    // ActionLabelArrange repeats this check, so either entry point is refused the same way when no
    // style is open.
    if (!m_styles.isActive() || m_styles.isEmpty())
        return DataResult::failure(QStringLiteral("書式が開いていません"));
    const EnvelopeStyleRecord style = m_rules.CurrentStyle();
    if (IsLabel(style))
        return ActionLabelArrange(sizes, barcodeOption);
    const bool vertical = IsVerticalWriting(style.HoriVerti);
    // The preset is chosen by the paper's name for these sizes, so item sizes play no part in it.
    if (!vertical && PaperNameFor(m_rules.paperSizes(), style.EnveloHeight, style.EnveloWidth) == HagakiPaperName)
        return m_rules.ActionHagakiStandard();
    const DataResult written = WriteStyleColumns(m_styles, SinglePieceAlignValues(style, sizes));
    // A postcard printed into its zip boxes keeps the boxes of official postcards.
    if (written && vertical && style.Hagaki)
        return m_rules.ActionHagakiPostFrameStandard();
    return written;
}

DataResult LayoutCommands::ActionLabelArrange(const ItemSizesMm &sizes, bool barcodeOption)
{
    if (!m_styles.isActive() || m_styles.isEmpty())
        return DataResult::failure(QStringLiteral("書式が開いていません"));
    return WriteStyleColumns(m_styles, LabelArrangeValues(m_rules.CurrentStyle(), sizes, barcodeOption));
}

LayoutDrag::LayoutDrag(RecordSet &styles, StyleRules &rules)
    : m_styles(styles)
    , m_rules(rules)
{
}

LayoutDrag::Kind LayoutDrag::press(const LayoutDragPress &press)
{
    // Reset first, so a refused press never continues an earlier drag.
    m_kind = Kind::None;
    if (!m_styles.isActive() || m_styles.isEmpty())
        return m_kind;
    const EnvelopeStyleRecord style = m_rules.CurrentStyle();
    // A Fixed style reacts to no press at all, the paper corner included.
    if (style.Fixed)
        return m_kind;

    if (press.item) {
        // The press offset inside the image and the two sizes are kept for moveItem, which places
        // the image by them.
        m_kind = Kind::Item;
        m_item = *press.item;
        m_orgpoint = press.pointInItemPx;
        m_itemSizePx = press.itemSizePx;
        m_envPanelSizePx = press.envPanelSizePx;
        return m_kind;
    }

    const QPoint p = press.pointPx;
    const bool inCorner = p.x() >= press.envPanelSizePx.width() - PaperCornerPx
        && p.y() >= press.envPanelSizePx.height() - PaperCornerPx;
    // Only a single-piece style (1×1) can be resized from the corner. A sheet's paper comes from
    // its label arrangement.
    if (inCorner && style.ColCount == 1 && style.RowCount == 1) {
        m_kind = Kind::PaperCorner;
        m_orgpoint = p;
        m_startPaper = QSizeF(double(RoundHalfEven(style.EnveloWidth)), double(RoundHalfEven(style.EnveloHeight)));
        return m_kind;
    }
    // The sender block's resize corner is checked here, before the whole layout, once the
    // sender block is shown on the paper image.

    // The whole layout: strictly between the highest and the lowest item image (the zip line
    // counts even when hidden).
    int highest = std::numeric_limits<int>::max();
    int lowest = std::numeric_limits<int>::min();
    for (StyleItem item : AllStyleItems) {
        const int top = ItemImagePositionPx(style, item).y();
        highest = std::min(highest, top);
        lowest = std::max(lowest, top);
    }
    if (p.y() > highest && p.y() < lowest) {
        m_kind = Kind::WholeLayout;
        m_orgpoint = p;
        takeStartPositions(style);
    }
    return m_kind;
}

// Snapshots each item's position in whole millimetres, plus the bounds the whole-layout drag
// checks against. Clearing m_lastDelta makes the next move write even if its shift equals the
// previous one.
void LayoutDrag::takeStartPositions(const EnvelopeStyleRecord &style)
{
    m_hagaki = style.Hagaki;
    m_startPaper = QSizeF(double(RoundHalfEven(style.EnveloWidth)), double(RoundHalfEven(style.EnveloHeight)));
    m_minTop = m_minLeft = std::numeric_limits<double>::max();
    m_maxTop = m_maxLeft = std::numeric_limits<double>::lowest();
    for (StyleItem item : AllStyleItems) {
        const QPointF start(double(RoundHalfEven(style.left(item))), double(RoundHalfEven(style.top(item))));
        m_start[size_t(item)] = start;
        // A postcard printed into the zip boxes does not move its zip line, so it sets no bound.
        if (item == StyleItem::PostCode && m_hagaki)
            continue;
        m_minTop = std::min(m_minTop, start.y());
        m_maxTop = std::max(m_maxTop, start.y());
        m_minLeft = std::min(m_minLeft, start.x());
        m_maxLeft = std::max(m_maxLeft, start.x());
    }
    m_lastDelta.reset();
}

// With no drag in progress the empty step reports that nothing was written.
LayoutDragStep LayoutDrag::move(QPoint pointPx)
{
    switch (m_kind) {
    case Kind::Item:
        return moveItem(pointPx);
    case Kind::WholeLayout:
        return moveWholeLayout(pointPx);
    case Kind::PaperCorner:
        return movePaper(pointPx);
    case Kind::None:
        break;
    }
    return {};
}

void LayoutDrag::release()
{
    m_kind = Kind::None;
    m_lastDelta.reset();
}

// The pointer minus the press offset gives the image's new top-left. If the image is taller than
// the panel, the inner min goes negative and the outer max puts the top at 0.
LayoutDragStep LayoutDrag::moveItem(QPoint pointPx)
{
    // The right side is not bounded; the image's bottom stays inside the label panel.
    const int left = std::max(0, pointPx.x() - m_orgpoint.x());
    int top = std::max(0, pointPx.y() - m_orgpoint.y());
    top = std::max(0, std::min(top, m_envPanelSizePx.height() - m_itemSizePx.height()));
    const QPointF mm = DraggedItemPositionMm(QPoint(left, top));

    LayoutDragStep step;
    step.itemImagePx = QPoint(left, top);
    const DataResult written
        = WriteStyleColumns(m_styles, {{ItemTopColumn(m_item), mm.y()}, {ItemLeftColumn(m_item), mm.x()}});
    // A refusal still counts as written, because values before it may stand. refused is set for
    // any result that is not ok, which includes a failed edit.
    step.written = written.ok() || written.refused();
    step.refused = !written.ok();
    return step;
}

// The shift is measured from the press point, not the last move, so rounding errors do not add up
// over a drag.
LayoutDragStep LayoutDrag::moveWholeLayout(QPoint pointPx)
{
    const QPoint delta = pointPx - m_orgpoint;
    const double dx = wholeMm(delta.x());
    const double dy = wholeMm(delta.y());
    if (m_lastDelta && *m_lastDelta == QPointF(dx, dy))
        return {};
    const EnvelopeStyleRecord style = m_rules.CurrentStyle();
    // Example: lefts from 5 to 60 on 100 mm paper allow dx only from −4 to 19, because the largest
    // left must stay below 80 and the smallest above 0.
    const bool inside = dx + m_maxLeft < double(RoundHalfEven(style.EnveloWidth)) - 20 && dx + m_minLeft > 0
        && dy + m_maxTop < double(RoundHalfEven(style.EnveloHeight)) - 10 && dy + m_minTop > 0;
    if (!inside)
        return {};

    // On a postcard the zip line is left out, so it keeps its place in the zip boxes.
    ColumnValues values;
    for (StyleItem item : AllStyleItems) {
        if (item != StyleItem::PostCode || !m_hagaki)
            values.append({ItemTopColumn(item), m_start[size_t(item)].y() + dy});
    }
    for (StyleItem item : AllStyleItems) {
        if (item != StyleItem::PostCode || !m_hagaki)
            values.append({ItemLeftColumn(item), m_start[size_t(item)].x() + dx});
    }
    LayoutDragStep step;
    const DataResult written = WriteStyleColumns(m_styles, values);
    step.written = written.ok() || written.refused();
    if (written.ok()) {
        // Remembered so a later move that rounds to the same shift writes nothing.
        m_lastDelta = QPointF(dx, dy);
    } else {
        // Continue from here: the positions as they now stand are the new start, so the items
        // that did move do not jump back with the next move.
        step.refused = true;
        m_orgpoint = pointPx;
        takeStartPositions(m_rules.CurrentStyle());
    }
    return step;
}

LayoutDragStep LayoutDrag::movePaper(QPoint pointPx)
{
    // DraggedPaperSizeMm works from the size at press time and the total pixel shift, the same way
    // moveWholeLayout works from its start positions.
    const QSizeF size = DraggedPaperSizeMm(m_startPaper, pointPx - m_orgpoint);
    // A paper needs some size; a corner dragged past the opposite edge is ignored.
    if (size.width() < MinimumDraggedPaperMm || size.height() < MinimumDraggedPaperMm)
        return {};
    LayoutDragStep step;
    const DataResult written = WriteStyleColumns(
        m_styles, {{QStringLiteral("EnveloWidth"), size.width()}, {QStringLiteral("EnveloHeight"), size.height()}});
    step.written = written.ok() || written.refused();
    step.refused = !written.ok();
    return step;
}

// Builds the sample texts for one print row. The zip code is parsed once and used for both the
// formatted line and the seven cells. Address lines are converted for vertical writing before an
// optional one-line join.
SampleTexts SampleTextsFor(const AddressRecord &row, const PrintOptions &options, qint32 horiVerti)
{
    SampleTexts texts;
    const ZipCode zip = ZipCode::fromText(row.PostCode);
    texts.post = ToFullWidth(zip.printed());
    const bool vertical = IsVerticalWriting(horiVerti);
    texts.add1 = vertical ? VerticalAddressText(row.Add1, row.Add1Kanji, options) : row.Add1;
    texts.add2 = vertical ? VerticalAddressText(row.Add2, row.Add2Kanji, options) : row.Add2;
    texts.custCode = row.CustCode;
    if (options.AddOneLineCheckBox) {
        texts.add1 = JoinedOneLine(texts.add1, texts.add2);
        texts.add2.clear();
    }
    // The names as the print shows them.
    const AddresseeLines names
        = ComposeAddressee(row.Name1, row.Name2, row.Keisho, options.SamaComboBox, options.NameOneLineCheckBox);
    texts.name1 = names.name1;
    texts.name2 = names.name2;

    const QString &digits = zip.digits();
    // Any other digit count leaves all seven cells empty, so no partial digits appear in the
    // boxes.
    if (digits.size() == 7) {
        for (int n = 0; n < 7; ++n)
            texts.zipCells[size_t(n)] = digits.at(n);
    }
    texts.barcode = row.PostBarCode3;
    texts.barcodeAngle = BarcodeAngle(horiVerti);
    return texts;
}

bool ItemVisibility::of(StyleItem item) const
{
    switch (item) {
    case StyleItem::PostCode:
        return post;
    case StyleItem::Add1:
        return add1;
    case StyleItem::Add2:
        return add2;
    case StyleItem::Name1:
        return name1;
    case StyleItem::Name2:
        return name2;
    case StyleItem::CustCode:
        return custCode;
    case StyleItem::PostBarCode:
        return barcode;
    }
    // Reached only by a value outside the enumeration. The zip-box sketch has no StyleItem and so
    // is never returned here.
    return false;
}

ItemVisibility ItemVisibilityFor(const PrintOptions &options, bool hagaki, const QString &barcodeCode)
{
    ItemVisibility v;
    // Printing only the sender hides every addressee item. A postcard shows the zip-box sketch
    // instead of the zip line.
    const bool senderOnly = options.content() == PrintContent::SenderOnly;
    v.add1 = v.add2 = v.name1 = v.name2 = !senderOnly;
    v.custCode = !senderOnly && options.CustCodePrintCheckBox;
    v.zipBox = hagaki && !senderOnly;
    v.post = !hagaki && !senderOnly;
    // The barcode needs the print choice below SenderOnly, the barcode check box, and a code that
    // is neither empty nor contains "エラー".
    v.barcode = options.SignPrintRadioGroup < qint32(PrintContent::SenderOnly) && options.CheckBoxPrintBarCode
        && !barcodeCode.isEmpty() && !barcodeCode.contains(QStringLiteral("エラー"));
    return v;
}
