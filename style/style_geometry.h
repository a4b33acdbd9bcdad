#pragma once
// Where things lie on a style's paper, in millimetres, and how those lengths become pixels of
// the designer's paper image or places on the printed page. The designer and the report both
// place items through these functions, so the designer shows what prints.
//
// Millimetre values are named *Mm; pixel values *Px. Pixels always come from MmToPixels and go
// back through PixelsToMm (common/screen_scale.h) at the current screen scale.

#include "common/screen_scale.h"
#include "style/style_record.h"

#include <QColor>
#include <QLine>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <array>

// --- Labels on the sheet (origin: top-left corner of the paper, x right, y down) ---

QSizeF LabelSizeMm(const EnvelopeStyleRecord &style);
// The label in column `column` and row `row`, both from 0:
// x = LeftMargin + column × (LabelWidth + ColumnSpace), y = TopMargin + row × LabelHeight.
QRectF LabelRectMm(const EnvelopeStyleRecord &style, int column, int row);

// The order labels are used in ("ラベルの順番", the item index of its choice): down the first
// column from top to bottom, then the next column ("縦", the default), or across the first row
// from left to right, then the next row ("横").
enum class LabelOrder : qint32 {
    Down = 0,
    Across = 1,
};

// Where the n-th label of a run (from 0) lies, in that order; after the last label of a sheet
// the next sheet begins.
struct LabelCell
{
    qint64 sheet = 0;
    int column = 0;
    int row = 0;
    bool operator==(const LabelCell &) const = default;
};
LabelCell LabelCellOfIndex(const EnvelopeStyleRecord &style, qint64 index, LabelOrder order = LabelOrder::Down);

// --- Items (positions measured from the top-left corner of the label) ---

// x = the item's Left column, y = its Top column.
QPointF ItemPositionMm(const EnvelopeStyleRecord &style, StyleItem item);
QPointF ItemPositionOnSheetMm(const EnvelopeStyleRecord &style, StyleItem item, int column, int row);

// --- Zip-code boxes (printed into when Hagaki is on) ---

// The box geometry: top-left of the inside of the first box, and the widths A, B, C measured
// from `left` to the right inner edge of box 3, the left inner edge of box 4 and the right inner
// edge of box 7. The left and the widths are single precision, as stored.
struct ZipFrameMm
{
    double top = 0;
    float left = 0;
    float widthA = 0;
    float widthB = 0;
    float widthC = 0;
    bool operator==(const ZipFrameMm &) const = default;
};
ZipFrameMm ZipFrameOf(const EnvelopeStyleRecord &style);

// The boxes printed on official postcards.
inline constexpr ZipFrameMm OfficialPostcardZipFrame {12.0, 44.3f, 19.7f, 21.6f, 47.7f};
// Digit centres lie this far below the top of the boxes, and this far inside the outer box edges.
inline constexpr double ZipDigitDropMm = 4.0;
inline constexpr double ZipDigitInsetMm = 2.85;

// Horizontal centres of the seven digits, measured from `left`: 2.85, A ÷ 2, A − 2.85,
// B + 2.85, then 5 and 6 at one and two thirds of the way from digit 4 to digit 7 = C − 2.85.
std::array<double, 7> ZipDigitCentreOffsetsMm(const ZipFrameMm &frame);
// The seven digit centres from the top-left corner of the label.
std::array<QPointF, 7> ZipDigitCentresMm(const ZipFrameMm &frame);

// --- Screen scale of the designer's paper image ---

// PixelCount pixels show MmCount millimetres.
struct ScreenScale
{
    double mmCount = InitialMmCount;
    qint32 pixelCount = InitialPixelCount;
    bool operator==(const ScreenScale &) const = default;
};

// Pixels per millimetre of the report at 100 %: the report works at the screen's logical
// resolution (dots per inch).
double ReportPixelsPerMm(double logicalDpi);
// "印刷イメージ": a 10000 mm report page and its height in report pixels, so the designer shows
// the report's pixel grid.
ScreenScale PrintImageScale(double logicalDpi);
// "用紙サイズを実寸": the screen's physical width in millimetres and its width in pixels. A
// screen that reports no physical size is taken at its logical resolution; one that reports
// no pixel width gets the print-image scale.
ScreenScale ActualSizeScale(double physicalWidthMm, qint32 widthPixels, double logicalDpi);
// Sets or reads MmCount / PixelCount, the scale every conversion of the program uses.
void SetScreenScale(const ScreenScale &scale);
ScreenScale CurrentScreenScale();

// --- The designer's paper image, in pixels at the current scale ---

struct PaperImageLayoutPx
{
    QSize paperPanel; // Px(EnveloWidth) + 3 × Px(EnveloHeight) + 3 (the border)
    QRect envPanel; // the first label: Px of the margins and of the label size
};
PaperImageLayoutPx PaperImageLayout(const EnvelopeStyleRecord &style);
// Top-left of an item image inside the label panel: (Px(Left), Px(Top)).
QPoint ItemImagePositionPx(const EnvelopeStyleRecord &style, StyleItem item);
// Top-left of the zip-box sketch: (Px(PostFrameLeft), Px(PostFrameTop)).
QPoint ZipBoxImagePositionPx(const EnvelopeStyleRecord &style);

// The zip-box sketch: seven equal cells Px(6) × Px(8.5), cell n at Px(n × 6.8); the group is
// Px(4.8) + 7 cell widths wide and one cell high.
struct ZipBoxImagePx
{
    std::array<QRect, 7> cells;
    QSize group;
};
ZipBoxImagePx ZipBoxImageLayout();

// --- Dragging on the paper image (pixels of the label panel → stored millimetres) ---

// An item image dragged to p: R(F(p)), a whole millimetre (R rounds halves to even).
double DraggedPositionMm(int imagePx);
// (Left, Top) of an item image whose top-left is at topLeftPx.
QPointF DraggedItemPositionMm(QPoint topLeftPx);
// The whole layout moved by deltaPx: every item at R(its start) + R(F(delta)).
QPointF MovedItemPositionMm(QPointF startMm, QPoint deltaPx);
// The paper corner dragged by deltaPx: R(start width) + R(F(Δx)), likewise the height.
QSizeF DraggedPaperSizeMm(QSizeF startMm, QPoint deltaPx);

// --- Cut lines and grid of the paper image ---

// Lines between the labels, on the sheet, in drawing order: vertical lines at LeftMargin and
// at both edges of every column (running from TopMargin to EnveloHeight − BottomMargin; the
// right edges from R(TopMargin) to R(EnveloHeight) − R(BottomMargin)), then horizontal lines at
// TopMargin and under every row (from LeftMargin to EnveloWidth − RightMargin). None for a
// single piece whose four margins are 0.
QList<QLineF> CutLinesMm(const EnvelopeStyleRecord &style);
// The same lines with every coordinate converted by Px.
QList<QLine> CutLinesPx(const EnvelopeStyleRecord &style);

inline constexpr QRgb GridMajorColour = 0xFFBEBEBE; // grey (190, 190, 190)
inline constexpr QRgb GridMajorOnColouredPanel = 0xFFFFFFFF; // white
inline constexpr QRgb GridMinorColour = 0xFFE3E3E3; // light grey (227, 227, 227)

struct GridLinePx
{
    QLine line;
    QColor colour;
    bool dotted = false;
    int centimetres = -1; // the number shown beside a solid line; -1 on dotted lines
};
// The grid behind the label: solid lines every 10 mm (each fifth one darker, or white while the
// label panel is not in the window colour) numbered in centimetres, and dotted lines halfway
// between in the colour of the last solid line. Vertical lines run the image's full height
// while x < limitPx.width(), horizontal ones its full width while y < limitPx.height().
QList<GridLinePx> GridLinesPx(QSize imagePx, QSize limitPx, bool panelHasWindowColour);

// --- Printed positions (the report's page) ---

// Every printed item position is rounded to a whole millimetre, halves to even: 20.5 → 20,
// 21.5 → 22.
double PrintedMm(double mm);
QPointF PrintedItemPositionMm(const EnvelopeStyleRecord &style, StyleItem item);
// The report's whole pixel for a position: trunc(R(mm) × pixelsPerMm).
qint64 PrintedReportPixels(double mm, double reportPixelsPerMm);
// The page: R(EnveloWidth) × R(EnveloHeight).
QSizeF PrintedPageSizeMm(const EnvelopeStyleRecord &style);

// The barcode's point size a style prints at: its PostBarCodeSize within Japan Post's 8 to
// 11.5 pt, an empty (0) value the standard 10 pt.
double StyleBarcodePointSize(const EnvelopeStyleRecord &style);
// A full barcode symbol as the style prints it, from the label corner: at the barcode's whole
// millimetre place, in the style's size, upright in vertical writing.
QRectF StyleBarcodeRectMm(const EnvelopeStyleRecord &style);
// Whether a full symbol of this size with its clear zone on both sides fits a label this wide,
// wherever the whole-millimetre rounding of its place puts it.
bool BarcodeFitsWidth(double pointSize, double widthMm);

// The temporary print-position correction: moves the whole print area down and right.
struct PrintCorrectionMm
{
    double down = 0;
    double right = 0;
};
// The style's margins moved by the correction, the bottom one 0.5 mm smaller:
// top + down, bottom − 0.5 − down, left + right, right − right.
QMarginsF PrintedMarginsMm(const EnvelopeStyleRecord &style, const PrintCorrectionMm &correction = {});
// The corner of a label on the printed page, and an item on it at its whole-millimetre place.
QPointF PrintedLabelOriginMm(
    const EnvelopeStyleRecord &style, int column, int row, const PrintCorrectionMm &correction = {});
QPointF PrintedItemOnPageMm(
    const EnvelopeStyleRecord &style, StyleItem item, int column, int row, const PrintCorrectionMm &correction = {});
