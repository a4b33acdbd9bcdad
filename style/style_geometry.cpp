/*
 * Turns a style record's millimetre measurements into label cells, item and zip-digit places, cut
 * lines, grid lines and printed page positions, and converts between millimetres and pixels of the
 * designer's image. Every pixel result goes through px, which truncates MmToPixels at the scale
 * held in the shared MmCount and PixelCount, so these results change whenever SetScreenScale
 * stores a new scale. Positions that are stored after a drag, or that are printed, are rounded by
 * whole (halves to even), so the designer and the report land on the same whole millimetre.
 */
#include "style/style_geometry.h"

#include "barcode/customer_barcode_symbol.h"
#include "style/style_fonts.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates toward zero rather than rounding: at 3.78 pixels per millimetre, 10 mm gives 37.8 and
// so 37.
int px(double mm)
{
    return int(MmToPixels(mm));
}

// A whole millimetre kept as a double: 20.5 becomes 20 and 21.5 becomes 22.
double whole(double mm)
{
    return double(RoundHalfEven(mm));
}

constexpr double MmPerInch = 25.4;
// Used whenever a logical DPI is zero, negative or NaN; the !(dpi > 0) tests below catch NaN as
// well.
constexpr double FallbackDpi = 96.0;
// The print-image scale measures a report page this long.
constexpr double PrintImagePageMm = 10000.0;

} // namespace

QSizeF LabelSizeMm(const EnvelopeStyleRecord &style)
{
    return {LabelWidth(style), LabelHeight(style)};
}

// Columns are separated by ColumnSpace but rows are stacked with no gap. Example: LeftMargin 5,
// label width 100 and ColumnSpace 3 put column 1 at x = 5 + 1 × 103 = 108.
QRectF LabelRectMm(const EnvelopeStyleRecord &style, int column, int row)
{
    const QSizeF size = LabelSizeMm(style);
    const QPointF origin(
        style.LeftMargin + column * (size.width() + style.ColumnSpace), style.TopMargin + row * size.height());
    return {origin, size};
}

// Counts below 1 are taken as 1 and a negative index as 0, so the modulo never divides by zero.
// Example with 2 columns and 6 rows: index 13 lies on sheet 13 / 12 = 1 at place 1; Across gives
// column 1, row 0, and Down gives column 0, row 1.
LabelCell LabelCellOfIndex(const EnvelopeStyleRecord &style, qint64 index, LabelOrder order)
{
    const qint64 columns = std::max(style.ColCount, 1);
    const qint64 rows = std::max(style.RowCount, 1);
    index = std::max<qint64>(index, 0);
    const qint64 within = index % (columns * rows);
    if (order == LabelOrder::Across)
        return {index / (columns * rows), int(within % columns), int(within / columns)};
    return {index / (columns * rows), int(within / rows), int(within % rows)};
}

QPointF ItemPositionMm(const EnvelopeStyleRecord &style, StyleItem item)
{
    return {style.left(item), style.top(item)};
}

QPointF ItemPositionOnSheetMm(const EnvelopeStyleRecord &style, StyleItem item, int column, int row)
{
    return LabelRectMm(style, column, row).topLeft() + ItemPositionMm(style, item);
}

ZipFrameMm ZipFrameOf(const EnvelopeStyleRecord &style)
{
    return {
        style.PostFrameTop, style.PostFrameLeft, style.PostFrameWidthA, style.PostFrameWidthB, style.PostFrameWidthC};
}

// With the official postcard frame (A 19.7, B 21.6, C 47.7) the offsets come to about 2.85, 9.85,
// 16.85, 24.45, 31.25, 38.05 and 44.85, so digits 4 to 7 lie 6.8 mm apart.
std::array<double, 7> ZipDigitCentreOffsetsMm(const ZipFrameMm &frame)
{
    const double a = frame.widthA;
    const double b = frame.widthB;
    const double c = frame.widthC;
    const double fourth = b + ZipDigitInsetMm;
    const double seventh = c - ZipDigitInsetMm;
    return {ZipDigitInsetMm, a / 2, a - ZipDigitInsetMm, fourth, fourth + (seventh - fourth) / 3,
        fourth + (seventh - fourth) * 2 / 3, seventh};
}

std::array<QPointF, 7> ZipDigitCentresMm(const ZipFrameMm &frame)
{
    const std::array<double, 7> offsets = ZipDigitCentreOffsetsMm(frame);
    std::array<QPointF, 7> centres;
    for (size_t i = 0; i < centres.size(); ++i)
        centres[i] = QPointF(double(frame.left) + offsets[i], frame.top + ZipDigitDropMm);
    return centres;
}

// At 96 dpi this is 37795 / 10000 = 3.7795 pixels per millimetre, taken through the whole-pixel
// page height rather than from 96 / 25.4 directly.
double ReportPixelsPerMm(double logicalDpi)
{
    // The same ratio as the print-image scale, so the designer shows the report's pixel grid.
    const ScreenScale scale = PrintImageScale(logicalDpi);
    return scale.pixelCount / scale.mmCount;
}

ScreenScale PrintImageScale(double logicalDpi)
{
    if (!(logicalDpi > 0))
        logicalDpi = FallbackDpi;
    // Example at 96 dpi: 10000 × 96 / 25.4 = 37795.27…, stored as 37795 pixels.
    return {PrintImagePageMm, qint32(RoundHalfEven(PrintImagePageMm * logicalDpi / MmPerInch))};
}

// The checks run in order: no pixel width falls back to the print-image scale; a known physical
// width is used as it is; otherwise the millimetres come from the DPI, so 1920 pixels at 96 dpi
// give 1920 × 25.4 / 96 = 508 mm.
ScreenScale ActualSizeScale(double physicalWidthMm, qint32 widthPixels, double logicalDpi)
{
    if (widthPixels <= 0)
        return PrintImageScale(logicalDpi);
    if (physicalWidthMm > 0)
        return {physicalWidthMm, widthPixels};
    if (!(logicalDpi > 0))
        logicalDpi = FallbackDpi;
    return {widthPixels * MmPerInch / logicalDpi, widthPixels};
}

// Writes the shared MmCount and PixelCount that px and the other conversions read, so pixel values
// computed before this call no longer match the image after it.
void SetScreenScale(const ScreenScale &scale)
{
    MmCount = scale.mmCount;
    PixelCount = scale.pixelCount;
}

ScreenScale CurrentScreenScale()
{
    return {MmCount, PixelCount};
}

PaperImageLayoutPx PaperImageLayout(const EnvelopeStyleRecord &style)
{
    // The 3 extra pixels in each direction hold the panel border; the label panel sits at the
    // margins and has the size of one label.
    return {QSize(px(style.EnveloWidth) + 3, px(style.EnveloHeight) + 3),
        QRect(px(style.LeftMargin), px(style.TopMargin), px(LabelWidth(style)), px(LabelHeight(style)))};
}

QPoint ItemImagePositionPx(const EnvelopeStyleRecord &style, StyleItem item)
{
    return {px(style.left(item)), px(style.top(item))};
}

QPoint ZipBoxImagePositionPx(const EnvelopeStyleRecord &style)
{
    return {px(style.PostFrameLeft), px(style.PostFrameTop)};
}

// The cells lie 6.8 mm apart but are only 6 mm wide, which leaves a 0.8 mm gap after each cell; px
// truncates each position separately.
ZipBoxImagePx ZipBoxImageLayout()
{
    ZipBoxImagePx image;
    const int width = px(6);
    const int height = px(8.5);
    for (int n = 0; n < 7; ++n)
        image.cells[size_t(n)] = QRect(px(n * 6.8), 0, width, height);
    image.group = QSize(px(4.8) + 7 * width, height);
    return image;
}

double DraggedPositionMm(int imagePx)
{
    // Pixels go back to millimetres at the current scale and are then rounded to a whole
    // millimetre, so a drag never stores a fraction.
    return whole(PixelsToMm(imagePx));
}

QPointF DraggedItemPositionMm(QPoint topLeftPx)
{
    return {DraggedPositionMm(topLeftPx.x()), DraggedPositionMm(topLeftPx.y())};
}

QPointF MovedItemPositionMm(QPointF startMm, QPoint deltaPx)
{
    // Start and delta are rounded separately and then added, so 10.5 moved by 0.5 mm gives 10 + 0
    // = 10, whereas rounding the sum would give 11.
    return {whole(startMm.x()) + DraggedPositionMm(deltaPx.x()), whole(startMm.y()) + DraggedPositionMm(deltaPx.y())};
}

// Width and height travel as a point only so that they get the same rounding as a moved item.
QSizeF DraggedPaperSizeMm(QSizeF startMm, QPoint deltaPx)
{
    const QPointF moved = MovedItemPositionMm(QPointF(startMm.width(), startMm.height()), deltaPx);
    return {moved.x(), moved.y()};
}

QList<QLineF> CutLinesMm(const EnvelopeStyleRecord &style)
{
    QList<QLineF> lines;
    // A single label with all four margins at 0 has nothing to cut, so the list stays empty.
    if (style.TopMargin == 0 && style.BottomMargin == 0 && style.LeftMargin == 0 && style.RightMargin == 0
        && style.ColCount == 1 && style.RowCount == 1)
        return lines;

    const double labelWidth = LabelWidth(style);
    const double labelHeight = LabelHeight(style);
    const double top = style.TopMargin;
    const double bottom = style.EnveloHeight - style.BottomMargin;
    // The right edge of a column runs between whole millimetres.
    const double edgeTop = whole(style.TopMargin);
    // Each term is rounded separately: with EnveloHeight 148.5 and BottomMargin 1.5 this gives 148
    // − 2 = 146, while the unrounded bottom is 147.
    const double edgeBottom = whole(style.EnveloHeight) - whole(style.BottomMargin);

    double x = style.LeftMargin;
    lines.append(QLineF(x, top, x, bottom));
    // Each column adds its right edge, and every column but the last also adds the left edge of
    // the next one; with 2 columns and the first line at LeftMargin, that makes 4 vertical lines.
    for (int column = 1; column <= style.ColCount; ++column) {
        x += labelWidth;
        lines.append(QLineF(x, edgeTop, x, edgeBottom));
        if (column < style.ColCount) {
            x += style.ColumnSpace;
            lines.append(QLineF(x, top, x, bottom));
        }
    }

    const double left = style.LeftMargin;
    const double right = style.EnveloWidth - style.RightMargin;
    double y = style.TopMargin;
    lines.append(QLineF(left, y, right, y));
    // Gives RowCount + 1 horizontal lines, the first at TopMargin.
    for (int row = 0; row < style.RowCount; ++row) {
        y += labelHeight;
        lines.append(QLineF(left, y, right, y));
    }
    return lines;
}

QList<QLine> CutLinesPx(const EnvelopeStyleRecord &style)
{
    QList<QLine> lines;
    for (const QLineF &line : CutLinesMm(style))
        lines.append(QLine(px(line.x1()), px(line.y1()), px(line.x2()), px(line.y2())));
    return lines;
}

QList<GridLinePx> GridLinesPx(QSize imagePx, QSize limitPx, bool panelHasWindowColour)
{
    QList<GridLinePx> lines;
    // A scale that is zero, negative or NaN gives no grid at all.
    if (!(double(PixelCount) / MmCount > 0))
        return lines;
    // Enough for any screen even at a fraction of a pixel per millimetre.
    constexpr int MaxSteps = 100000;
    const QColor major(panelHasWindowColour ? GridMajorColour : GridMajorOnColouredPanel);
    const QColor minor(GridMinorColour);
    QColor lastSolid = minor;

    // k counts centimetres, and k = 0, 5, 10 and so on get the major colour. lastSolid is shared
    // with the dotted pass below.
    auto solid = [&](bool vertical, int limit) {
        for (int k = 0; k < MaxSteps; ++k) {
            const int at = px(10.0 * k);
            if (at >= limit)
                break;
            lastSolid = k % 5 == 0 ? major : minor;
            const QLine line = vertical ? QLine(at, 0, at, imagePx.height()) : QLine(0, at, imagePx.width(), at);
            lines.append({line, lastSolid, false, k});
        }
    };
    // Vertical solid lines come first, then horizontal ones. After both passes lastSolid holds the
    // colour of the last horizontal solid line, and every dotted line takes that single colour.
    solid(true, limitPx.width());
    solid(false, limitPx.height());

    auto dotted = [&](bool vertical, int limit) {
        for (int k = 0; k < MaxSteps; ++k) {
            // Each dotted line lies 5 mm past a solid one and stops at the same limit.
            const int at = px(10.0 * k + 5.0);
            if (at >= limit)
                break;
            const QLine line = vertical ? QLine(at, 0, at, imagePx.height()) : QLine(0, at, imagePx.width(), at);
            lines.append({line, lastSolid, true, -1});
        }
    };
    dotted(true, limitPx.width());
    dotted(false, limitPx.height());
    return lines;
}

double PrintedMm(double mm)
{
    return whole(mm);
}

QPointF PrintedItemPositionMm(const EnvelopeStyleRecord &style, StyleItem item)
{
    return {PrintedMm(style.left(item)), PrintedMm(style.top(item))};
}

// The place is rounded first and then truncated toward zero: 20.5 mm at 3.7795 pixels per
// millimetre becomes 20 × 3.7795 = 75.59, and so 75.
qint64 PrintedReportPixels(double mm, double reportPixelsPerMm)
{
    return qint64(std::trunc(PrintedMm(mm) * reportPixelsPerMm));
}

QSizeF PrintedPageSizeMm(const EnvelopeStyleRecord &style)
{
    return {whole(style.EnveloWidth), whole(style.EnveloHeight)};
}

QMarginsF PrintedMarginsMm(const EnvelopeStyleRecord &style, const PrintCorrectionMm &correction)
{
    // The correction adds to the left and top margins and takes the same amount from the right and
    // bottom ones, so the print area keeps its size apart from the fixed 0.5 mm taken off the
    // bottom.
    return {style.LeftMargin + correction.right, style.TopMargin + correction.down,
        style.RightMargin - correction.right, style.BottomMargin - 0.5 - correction.down};
}

QPointF PrintedLabelOriginMm(const EnvelopeStyleRecord &style, int column, int row, const PrintCorrectionMm &correction)
{
    const QMarginsF margins = PrintedMarginsMm(style, correction);
    // Built on the corrected margins without rounding; only the item offset that
    // PrintedItemOnPageMm adds is rounded.
    return {
        margins.left() + column * (LabelWidth(style) + style.ColumnSpace), margins.top() + row * LabelHeight(style)};
}

QPointF PrintedItemOnPageMm(
    const EnvelopeStyleRecord &style, StyleItem item, int column, int row, const PrintCorrectionMm &correction)
{
    return PrintedLabelOriginMm(style, column, row, correction) + PrintedItemPositionMm(style, item);
}

double StyleBarcodePointSize(const EnvelopeStyleRecord &style)
{
    // A size that is zero, negative or NaN prints at 10 pt; any other size is clamped, so 12 gives
    // 11.5 and 7 gives 8.
    if (!(style.PostBarCodeSize > 0))
        return 10.0;
    return qBound(8.0, style.PostBarCodeSize, 11.5);
}

QRectF StyleBarcodeRectMm(const EnvelopeStyleRecord &style)
{
    // Starts from the whole-millimetre place the printer uses, not from the stored place.
    return BarcodeSymbolRectMm(PrintedItemPositionMm(style, StyleItem::PostBarCode),
        BarcodeGeometryForPointSize(StyleBarcodePointSize(style)), FullSymbolBarCount, BarcodeAngle(style.HoriVerti));
}

bool BarcodeFitsWidth(double pointSize, double widthMm)
{
    const BarcodeGeometry geometry = BarcodeGeometryForPointSize(pointSize);
    // lead is the gap ahead of the first bar. The extra 1 mm allows for the place moving up to
    // half a millimetre either way when it is rounded to a whole millimetre.
    const double lead = geometry.pitch - geometry.barWidth;
    return lead + geometry.width(FullSymbolBarCount) + 2 * BarcodeClearZoneMm + 1 <= widthMm;
}
