#pragma once
// The report: pages of envelopes, postcards or label sheets, drawn from plain values on any
// QPainter (printer, preview, PDF, image). Every length is in millimetres on the paper; where
// the report works in pixels (line limits, the zip digits of postcards, hairlines) it uses the
// report pixel grid, the screen's logical resolution, as the designer's print-image mode does.
//
// One print row is one label of a sheet, or one page of an envelope or postcard. Labels fill the
// first column from top to bottom, then the next column, then the next sheet; or, with the label
// order 横, the first row from left to right, then the next row. Items stand at whole
// millimetres from the label corner (style/style_geometry.h); the page margins carry the
// temporary print-position correction.

#include "barcode/address_record.h"
#include "print/print_data.h" // FillerLineNo: a filler row takes a label position and prints nothing
#include "print/vertical_text.h"
#include "signature/sender_block.h"
#include "style/print_options.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"
#include "style/style_record.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

inline const QString ReportSetUpFailedText = QStringLiteral("設定が不適当です ！！");
inline const QString ReportTitle = QStringLiteral("封筒・ハガキ印刷");

// The allowance added to a measured line before it is compared with its limit.
inline constexpr int WrapAllowancePx = 7;
// The seven digits printed into a postcard's zip boxes, whatever the style's fonts.
inline const QString ZipDigitFontFamily = QStringLiteral("Arial");
inline constexpr int ZipDigitPointSize = 17;
// Test-mode frames: 2 report pixels orange around each zip digit, 1 pixel green around the
// print area.
inline constexpr QRgb TestDigitFrameColour = 0xFFFF8000; // red 255, green 128, blue 0
inline constexpr QRgb TestAreaFrameColour = 0xFF008000;
// Pages are laid out at this resolution whatever the device (printer, preview, PDF), so that
// every device places and sizes the text alike; it is QPdfWriter's own.
inline constexpr double ReportLayoutDpi = 1200.0;
// Cut marks are 4 mm long and one report pixel thick.
inline constexpr double CutMarkLengthMm = 4.0;
// Cut marks are left out when the labels start further than this from the paper's edges.
inline constexpr double CutMarkMaxMarginMm = 1.0;

// Everything the report reads, as values.
struct ReportSetup
{
    EnvelopeStyleRecord style;
    ItemFonts fonts; // the six items' fonts as the designer shows them (orientation included)
    PrintOptions options;
    PrintCorrectionMm correction; // "プリント位置補正": down and right, in mm
    std::optional<SenderBlock> sender; // the current Signature row
    bool testMode = false; // "印刷見本プリント"
    QString jobTitle; // the print job's name: "STYLE - FILE" (PrintJobTitle)
    // Report pixels per millimetre; 0 takes the screen's logical resolution (96 dpi without one).
    double reportPixelsPerMm = 0;
};

struct ReportStatus
{
    bool ok = true;
    QString message; // the user's text, empty when ok
    QString reason; // what was wrong, for logs and tests
    int pages = 0;

    explicit operator bool() const { return ok; }
    static ReportStatus failure(const QString &message, const QString &reason) { return {false, message, reason, 0}; }
};

// One text item of a label as it prints.
struct ReportText
{
    bool enabled = false;
    QString text;
    QPointF topLeftMm; // the item's box, from the label corner
    bool vertical = false; // set top to bottom (font orientation 2700)
    // A horizontal line that was wrapped: a box limitPx wide, lineCount one-line heights high.
    bool wrapped = false;
    QSizeF wrapBoxMm;
    int lineCount = 1;
    // "はみ出す行を縮小": the line narrowed along its direction (平体 across, 長体 down) to this.
    double scale = 1.0;
};

// The narrowest a line is condensed to.
inline constexpr double MinimumCondenseScale = 0.6;

// What one print row puts on its label.
struct ReportLabel
{
    ReportText Zip;
    std::array<ReportText, 7> Z; // Z1 … Z7, the digits in a postcard's zip boxes
    ReportText Add1;
    ReportText Add2;
    ReportText Name1;
    ReportText Name2;
    ReportText CustCode;
    bool barcode = false;
    QString barcodeCode; // PostBarCode3
    QPointF barcodeTopLeftMm; // the barcode picture's corner, from the label corner
    int barcodeAngle = 0;
    double barcodePointSize = 10.0; // the style's barcode size, kept within 8 to 11.5 pt
    bool senderFrame = false; // QRShape1
    bool senderText = false; // QRPRichtext1
};

// Where a print row lands.
struct ReportPlacement
{
    int page = 0;
    int column = 0;
    int row = 0;
    bool operator==(const ReportPlacement &) const = default;
};

class ReportRenderer
{
public:
    ReportRenderer();
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer &) = delete;
    ReportRenderer &operator=(const ReportRenderer &) = delete;

    // Sets the report up from the style and takes the print rows. When the style cannot be laid
    // out the result carries "設定が不適当です ！！"; what could be set stays in effect. The print
    // command checks this first (CheckReportSetUp) and stops there.
    ReportStatus setUp(const ReportSetup &setup, QList<AddressRecord> rows);
    // The same with rows read on demand: a page asks for its own rows only when it is drawn.
    ReportStatus setUp(const ReportSetup &setup, PrintRows rows);

    const ReportSetup &setup() const { return m_setup; }
    qint64 rowCount() const { return m_rows.count; }
    AddressRecord rowAt(qint64 index) const { return m_rows.at(index); }
    // The index range [first, end) of the rows printed on a page.
    std::pair<qint64, qint64> rowsOfPage(int page) const;
    double reportPixelsPerMm() const { return m_k; }

    // Page geometry after set-up: R(EnveloWidth) × R(EnveloHeight), and the margins moved by the
    // correction (the bottom one 0.5 mm smaller).
    QSizeF pageSizeMm() const { return m_pageSize; }
    QMarginsF marginsMm() const { return m_margins; }
    // The print area inside the margins, framed in test mode.
    QRectF printAreaMm() const;
    // LimitAdd1W, LimitAdd2W, LimitName1W, LimitName2W: MmToPixels(LabelWidth − Left − 2).
    qint64 lineLimitPx(StyleItem line) const;

    // At least one page: an empty run still prints its (blank) sheet.
    int pageCount() const;
    ReportPlacement placementOf(int rowIndex) const;
    // The corner of the label of that row on its page, in mm from the paper's corner.
    QPointF labelOriginMm(int rowIndex) const;

    // What a print row puts on its label: texts, honorific, one-line joins, wrapping, barcode
    // and sender block, by the print options.
    ReportLabel labelOf(const AddressRecord &row) const;
    // The width of a line in report pixels as the wrapping rule measures it: the text drawn in
    // the item's font on the report pixel grid, plus 7.
    double lineMeasurePx(const QString &text, FontItem font) const;
    // The extent of a text item as it prints, in mm from the item's corner: laid out at
    // ReportLayoutDpi in its font as paintPage lays it out (a vertical line downward, a wrapped
    // line in its box). Blanks at the end of a line are left out: they put no ink on the paper.
    // lineCount is the number of lines (columns for a vertical line), 0 for a line of blanks.
    struct PrintedExtent
    {
        QSizeF sizeMm;
        int lineCount = 0;
    };
    PrintedExtent printedExtentMm(const ReportText &item, FontItem font) const;
    // The seven zip digits' boxes, from the label corner (the size of "9" in Arial 17 at the
    // report pixel grid, placed on whole report pixels).
    std::array<QRectF, 7> zipDigitBoxesMm() const;
    // Cut marks ("トンボ") on the page, in mm from its corner; empty unless asked for on a label
    // sheet whose left and top margins are at most 1 mm.
    QList<QRectF> cutMarksMm() const;

    // Draws one page (from 0), the painter's origin standing for the paper's corner (a printer
    // set to full page). The page is laid out at ReportLayoutDpi and scaled to the device, so
    // every device shows the same layout; fonts keep their physical size.
    void paintPage(QPainter &painter, int page) const;

private:
    struct Canvas;
    void paintLabel(Canvas &canvas, const QPointF &originMm, const AddressRecord &row) const;
    void paintText(Canvas &canvas, const QPointF &labelMm, const ReportText &item, FontItem font) const;
    void paintSender(Canvas &canvas, const QPointF &labelMm) const;

    ReportSetup m_setup;
    PrintRows m_rows {0, {}};
    double m_k = 0;
    QSizeF m_pageSize;
    QMarginsF m_margins;
    QSizeF m_labelSize;
    bool m_singlePerPage = true;
    std::array<QRectF, 7> m_digitBoxes;
    std::array<qint64, 4> m_limits {}; // Add1, Add2, Name1, Name2
    QImage m_measureDevice; // a 1 × 1 image at the report pixel grid, for measuring lines
    double m_measureScale = 1; // point sizes × this measure at exactly m_k pixels per mm
    // Each item's font as lines are measured, made at set-up: a font made anew for every line
    // looks its face up again every time. By FontItem.
    std::vector<QFontMetricsF> m_measureMetrics; // on m_measureDevice
    QImage m_layoutDevice; // a 1 × 1 image at ReportLayoutDpi, where printed extents are measured
    std::array<QFont, FontItemCount> m_layoutFonts; // sized to keep their points on m_layoutDevice
    std::vector<QFontMetricsF> m_layoutMetrics; // m_layoutFonts on m_layoutDevice
    // m_layoutFonts for vertical lines, keeping the measures of their characters from line to
    // line (for printed extents and for pages drawn at ReportLayoutDpi, as a PDF is).
    mutable std::vector<VerticalTextFont> m_verticalFonts;
};

// Renders every page of the report to a PDF file: the page exactly the style's paper, without
// margins, written page by page.
ReportStatus RenderToPdf(const QString &path, const ReportSetup &setup, const QList<AddressRecord> &rows);
ReportStatus RenderToPdf(const QString &path, const ReportSetup &setup, const PrintRows &rows);
