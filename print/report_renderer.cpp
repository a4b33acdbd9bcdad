/*
 * Lays out and paints the address report. setUp takes the style, fonts, options and rows; it
 * measures each font both at the report's pixel scale and at a fixed layout resolution, works out
 * the wrap limits and the postcard digit boxes, checks the style's numbers and returns the page
 * count. paintPage maps a page to its rows and builds a per-page Canvas that scales the painter
 * and the fonts to the device. For each row it asks labelOf for the label, which decides wrapping,
 * condensing, the honorific, the sender block and the barcode, and paintLabel then draws it,
 * followed by cut marks and test frames. RenderToPdfWithProgress paints only after setUp succeeds,
 * and DrawReportPages runs paintPage page by page with progress after each.
 */
#include "print/report_renderer.h"
#include "common/save_file.h"
#include "print/report_pdf_progress.h"
#include "print/text_advance.h"

#include "barcode/addressee.h"
#include "barcode/customer_barcode_symbol.h"
#include "common/processing.h"
#include "common/screen_scale.h"
#include "common/text_functions.h"
#include "common/zip_code.h"
#include "print/vertical_text.h"
#include "style/paper_rules.h"
#include "style/vertical_address.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double MmPerInch = 25.4;
// A condensed line ends this far inside its label's edge.
constexpr double CondenseMarginMm = 0.05;
constexpr double PointsPerInch = 72.0;

// Falls back to 96 DPI when the application is not a QGuiApplication, as in a console program, or
// when there is no primary screen.
double screenLogicalDpi()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->logicalDotsPerInch();
    }
    return 96.0;
}

// Blank as the report tests names and barcode data: nothing left once the blanks and control
// characters at both ends are gone.
bool isBlank(const QString &text)
{
    // The whole string is tested, so "" and " \t" are blank, and any character above U+0020
    // anywhere makes the text non-blank.
    return std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return ch.unicode() <= 0x20; });
}

// The order here matches lineIndex 0–3, which is also the index into m_limits.
constexpr std::array<StyleItem, 4> WrappedLines
    = {StyleItem::Add1, StyleItem::Add2, StyleItem::Name1, StyleItem::Name2};

// Items other than the four wrapped lines give -1, which lineLimitPx turns into a limit of 0.
int lineIndex(StyleItem item)
{
    switch (item) {
    case StyleItem::Add1:
        return 0;
    case StyleItem::Add2:
        return 1;
    case StyleItem::Name1:
        return 2;
    case StyleItem::Name2:
        return 3;
    default:
        return -1;
    }
}

FontItem fontOfLine(StyleItem item)
{
    switch (item) {
    case StyleItem::Add1:
        return FontItem::Add1;
    case StyleItem::Add2:
        return FontItem::Add2;
    case StyleItem::Name1:
        return FontItem::Name1;
    case StyleItem::Name2:
        return FontItem::Name2;
    default:
        // Every item without a line font of its own falls to Custcode; labelOf only passes the
        // four wrapped lines here.
        return FontItem::Custcode;
    }
}

bool wrapOptionOf(const PrintOptions &options, StyleItem item)
{
    switch (item) {
    case StyleItem::Add1:
        return options.CheckBoxAdd1WordWrap;
    case StyleItem::Add2:
        return options.CheckBoxAdd2WordWrap;
    case StyleItem::Name1:
        return options.CheckBoxName1WordWrap;
    case StyleItem::Name2:
        return options.CheckBoxName2WordWrap;
    default:
        return false;
    }
}

QFont zipDigitFont()
{
    QFont font(ZipDigitFontFamily);
    font.setPointSize(ZipDigitPointSize);
    return font;
}

bool isFiniteLength(double value)
{
    return std::isfinite(value);
}

} // namespace

// The painter and the device's scale while one page is drawn. Text is drawn in device units
// with unscaled fonts, so points stay points; shapes are drawn through the millimetre transform.
struct ReportRenderer::Canvas
{
    explicit Canvas(QPainter &p)
        : painter(p)
    {
    }

    QPainter &painter;
    // Set by paintPage to the painter's device; its logical DPI drives every scale on the Canvas.
    QPaintDevice *device = nullptr;
    QTransform base; // the caller's transform
    QTransform mm; // millimetres on top of it
    double kx = 1; // layout units per mm
    double ky = 1;
    double fontScale = 1; // point sizes × this keep their size under the layout transform
    QImage layoutDevice; // the sender block is laid out on it, at the layout resolution
    std::array<QFont, FontItemCount> fonts;
    std::array<double, FontItemCount> ascent {};
    std::array<double, FontItemCount> lineHeight {};
    // Items with equal fonts share the first one's slot; setting the painter's font makes a new
    // font object that looks its face up again, so it is set only when the slot changes.
    std::array<int, FontItemCount> fontSlot {};
    int paintedSlot = -1; // the slot the painter's font is in, -1 for any other font
    // Whether an item's font on this device is the one printed extents are measured in: its
    // vertical lines are then set with the measures kept there.
    std::array<bool, FontItemCount> layoutFont {};
    QFont digitFont;
    double digitAscent = 0;
    std::unique_ptr<QTextDocument> sender;

    // Converts millimetres to layout units with no offset, for drawing under canvas.base rather
    // than canvas.mm.
    QPointF at(const QPointF &mmPoint) const { return {mmPoint.x() * kx, mmPoint.y() * ky}; }
};

ReportRenderer::ReportRenderer() = default;
ReportRenderer::~ReportRenderer() = default;

ReportStatus ReportRenderer::setUp(const ReportSetup &setup, QList<AddressRecord> rows)
{
    return setUp(setup, PrintRows::of(std::move(rows)));
}

ReportStatus ReportRenderer::setUp(const ReportSetup &setup, PrintRows rows)
{
    m_setup = setup;
    m_rows = std::move(rows);
    if (!m_rows.at)
        m_rows.count = 0;
    const EnvelopeStyleRecord &style = m_setup.style;

    // A positive report pixel scale in the setup wins; otherwise the scale is derived from the
    // screen's logical DPI.
    m_k = setup.reportPixelsPerMm > 0 ? setup.reportPixelsPerMm : ReportPixelsPerMm(screenLogicalDpi());
    // Fonts are measured on an image at the nearest whole resolution, their sizes scaled so
    // that the pixels come out at exactly m_k per millimetre.
    m_measureDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Dots per metre must be a whole number: m_k = 3.78 px/mm gives 3780. The value is kept at
    // least 1 so that a tiny m_k still yields a usable image.
    const int dotsPerMeter = std::max(1, int(std::lround(m_k * 1000)));
    m_measureDevice.setDotsPerMeterX(dotsPerMeter);
    m_measureDevice.setDotsPerMeterY(dotsPerMeter);
    // The image reports a whole DPI, which may differ from m_k × 25.4, so point sizes are scaled
    // by the ratio. A millimetre then measures exactly m_k pixels.
    m_measureScale = m_k * MmPerInch / m_measureDevice.logicalDpiY();
    m_layoutDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int layoutDotsPerMeter = int(std::lround(ReportLayoutDpi / MmPerInch * 1000));
    m_layoutDevice.setDotsPerMeterX(layoutDotsPerMeter);
    m_layoutDevice.setDotsPerMeterY(layoutDotsPerMeter);
    // The lists are cleared so that a second setUp does not leave old metrics in front. The
    // emplace_back order then keeps each list's index equal to the FontItem value.
    m_measureMetrics.clear();
    m_layoutMetrics.clear();
    m_verticalFonts.clear();
    for (size_t i = 0; i < size_t(FontItemCount); ++i) {
        const QFont font = ToQFont(FontOf(m_setup.fonts, FontItem(i)));
        QFont measure = font;
        measure.setPointSizeF(font.pointSizeF() * m_measureScale);
        m_measureMetrics.emplace_back(measure, &m_measureDevice);
        m_layoutFonts[i] = font;
        m_layoutFonts[i].setPointSizeF(font.pointSizeF() * ReportLayoutDpi / m_layoutDevice.logicalDpiY());
        m_layoutMetrics.emplace_back(m_layoutFonts[i], &m_layoutDevice);
        m_verticalFonts.emplace_back(m_layoutFonts[i], &m_layoutDevice);
    }

    m_pageSize = PrintedPageSizeMm(style);
    m_margins = PrintedMarginsMm(style, setup.correction);
    m_labelSize = LabelSizeMm(style);
    // Envelopes and postcards take a page each; a label sheet of one column flows down its rows.
    m_singlePerPage = !IsLabel(style);

    const double labelWidth = m_labelSize.width();
    // Each limit is the label width less the item's left position less 2 mm, in report pixels: a
    // 90 mm label with the line at 10 mm allows 78 mm. A line starting beyond the label gets a
    // zero or negative limit, which labelOf skips.
    for (StyleItem line : WrappedLines)
        m_limits[size_t(lineIndex(line))] = MmToPixels(labelWidth - style.left(line) - 2);

    QFont digit = zipDigitFont();
    digit.setPointSizeF(ZipDigitPointSize * m_measureScale);
    const QFontMetricsF digitMetrics(digit, &m_measureDevice);
    // A digit box is sized from the advance of '9' and the line height at the measuring scale.
    const QSizeF digitPx(digitMetrics.horizontalAdvance(u'9'), digitMetrics.height());
    const ZipDigitPlacementPx digits = PlaceZipDigits(ZipFrameOf(style), m_k, digitPx);
    // PlaceZipDigits places the boxes in report pixels; dividing by m_k turns each box back into
    // millimetres.
    for (size_t i = 0; i < m_digitBoxes.size(); ++i)
        m_digitBoxes[i]
            = QRectF(digits.lefts[i] / m_k, digits.top / m_k, digitPx.width() / m_k, digitPx.height() / m_k);

    auto fail = [](const QString &reason) { return ReportStatus::failure(ReportSetUpFailedText, reason); };
    // The checks run after the members are filled, so on failure they hold this setup's values and
    // only the returned status marks it unusable. NaN and infinite lengths are rejected; negative
    // margins are not caught by this test.
    const double lengths[] = {style.EnveloHeight, style.EnveloWidth, style.TopMargin, style.BottomMargin,
        style.LeftMargin, style.RightMargin, style.ColumnSpace, setup.correction.down, setup.correction.right};
    if (!std::all_of(std::begin(lengths), std::end(lengths), isFiniteLength))
        return fail(QStringLiteral("a paper length or margin is not a number"));
    if (style.ColCount < 1 || style.RowCount < 1)
        return fail(QStringLiteral("ColCount %1, RowCount %2").arg(style.ColCount).arg(style.RowCount));
    if (m_pageSize.width() <= 0 || m_pageSize.height() <= 0)
        return fail(QStringLiteral("page %1 × %2 mm").arg(m_pageSize.width()).arg(m_pageSize.height()));
    // Written as !(x > 0) so that a NaN size also fails.
    if (!(m_labelSize.width() > 0) || !(m_labelSize.height() > 0))
        return fail(QStringLiteral("label %1 × %2 mm").arg(m_labelSize.width()).arg(m_labelSize.height()));
    for (StyleItem item : AllStyleItems) {
        if (!isFiniteLength(style.top(item)) || !isFiniteLength(style.left(item)))
            return fail(ItemTopColumn(item) + QStringLiteral(" is not a number"));
    }
    ReportStatus ok;
    // The page count is reported only on success.
    ok.pages = pageCount();
    return ok;
}

QRectF ReportRenderer::printAreaMm() const
{
    // The rectangle is in millimetres from the paper's corner, inside the style's margins with the
    // correction applied.
    return QRectF(QPointF(m_margins.left(), m_margins.top()),
        QPointF(m_pageSize.width() - m_margins.right(), m_pageSize.height() - m_margins.bottom()));
}

qint64 ReportRenderer::lineLimitPx(StyleItem line) const
{
    const int index = lineIndex(line);
    return index >= 0 ? m_limits[size_t(index)] : 0;
}

int ReportRenderer::pageCount() const
{
    // An empty report still has one page.
    const qint64 rows = m_rows.count;
    if (m_singlePerPage)
        return int(std::max<qint64>(1, rows));
    // For a 3 × 8 sheet there are 24 labels per sheet, so 50 rows give (50 + 23) / 24 = 3 pages.
    const qint64 perSheet = qint64(std::max(m_setup.style.ColCount, 1)) * std::max(m_setup.style.RowCount, 1);
    return int(std::max<qint64>(1, (rows + perSheet - 1) / perSheet));
}

std::pair<qint64, qint64> ReportRenderer::rowsOfPage(int page) const
{
    // Both ends are clamped to the row count, so the single page of an empty report gets the empty
    // range [0, 0).
    const qint64 perPage = m_singlePerPage ? 1 : qint64(m_setup.style.ColCount) * m_setup.style.RowCount;
    const qint64 first = std::min<qint64>(qint64(page) * perPage, m_rows.count);
    return {first, std::min<qint64>(first + perPage, m_rows.count)};
}

ReportPlacement ReportRenderer::placementOf(int rowIndex) const
{
    // With one piece per page, the sheet is the row's own index and the cell is always column 0,
    // row 0.
    if (m_singlePerPage)
        return {rowIndex, 0, 0};
    // The order of cells on the sheet comes from the options' label-order choice.
    const LabelCell cell = LabelCellOfIndex(m_setup.style, rowIndex, LabelOrder(m_setup.options.LabelOrderRadioGroup));
    return {int(cell.sheet), cell.column, cell.row};
}

QPointF ReportRenderer::labelOriginMm(int rowIndex) const
{
    const ReportPlacement at = placementOf(rowIndex);
    return PrintedLabelOriginMm(m_setup.style, at.column, at.row, m_setup.correction);
}

double ReportRenderer::lineMeasurePx(const QString &text, FontItem font) const
{
    // The width allowance is added to the measured advance before it is compared with the line
    // limit.
    return TextAdvance(m_measureMetrics[size_t(font)], text) + WrapAllowancePx;
}

ReportRenderer::PrintedExtent ReportRenderer::printedExtentMm(const ReportText &item, FontItem font) const
{
    PrintedExtent extent;
    // Blanks at the end of a line (the joining blank of a pair printed on one line whose second
    // line is empty) put no ink on the paper.
    QString inked = item.text;
    // Trailing characters up to U+0020 and Unicode spaces such as the ideographic space are
    // removed, including the blank left after one-line joining with an empty second line.
    while (!inked.isEmpty() && (inked.back().unicode() <= 0x20 || inked.back().isSpace()))
        inked.chop(1);
    // A disabled item or one with no ink has zero size and zero lines.
    if (!item.enabled || inked.isEmpty())
        return extent;
    const QFont &qfont = m_layoutFonts[size_t(font)];
    // k is layout pixels per millimetre; every result is divided by it to give millimetres.
    const double k = ReportLayoutDpi / MmPerInch;
    const QFontMetricsF &metrics = m_layoutMetrics[size_t(font)];
    // For vertical text, the width runs across the columns, and only the length along the columns
    // takes the condensing scale.
    if (item.vertical) {
        const VerticalTextLayout layout(inked, m_verticalFonts[size_t(font)]);
        extent.sizeMm = QSizeF(layout.width() / k, layout.length() * item.scale / k);
        extent.lineCount = layout.columnCount();
        return extent;
    }
    // An unwrapped line is its advance times the scale by one line height.
    if (!item.wrapped) {
        extent.sizeMm = QSizeF(TextAdvance(metrics, inked) * item.scale / k, metrics.height() / k);
        extent.lineCount = 1;
        return extent;
    }
    // A wrapped line is laid out, untrimmed, into its wrap box's width with the same wrap mode
    // paintText uses. The extent is the widest line by the line count times the line height.
    QTextLayout layout(item.text, qfont, &m_layoutDevice);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    double widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(item.wrapBoxMm.width() * k);
        widest = std::max(widest, line.naturalTextWidth());
        ++extent.lineCount;
    }
    layout.endLayout();
    extent.sizeMm = QSizeF(widest / k, extent.lineCount * metrics.height() / k);
    return extent;
}

std::array<QRectF, 7> ReportRenderer::zipDigitBoxesMm() const
{
    return m_digitBoxes;
}

ReportLabel ReportRenderer::labelOf(const AddressRecord &row) const
{
    const EnvelopeStyleRecord &style = m_setup.style;
    const PrintOptions &options = m_setup.options;
    const bool verticalStyle = IsVerticalWriting(style.HoriVerti);

    auto item = [&](StyleItem at, FontItem font, const QString &text, bool enabled = true) {
        ReportText t;
        t.enabled = enabled;
        t.text = text;
        t.topLeftMm = PrintedItemPositionMm(style, at);
        t.vertical = FontOf(m_setup.fonts, font).orientation == VerticalOrientation;
        return t;
    };

    ReportLabel label;
    // The postcode prints full-width; on a postcard it is disabled, because its digits go into the
    // boxes instead.
    const ZipCode zip = ZipCode::fromText(row.PostCode);
    label.Zip = item(StyleItem::PostCode, FontItem::PostCode, ToFullWidth(zip.printed()), !style.Hagaki);

    QString add1 = row.Add1;
    QString add2 = row.Add2;
    if (verticalStyle) {
        // The numbers as the options ask; rows that were not through the print data's
        // calculation print the same.
        add1 = VerticalAddressText(row.Add1, row.Add1Kanji, options);
        add2 = VerticalAddressText(row.Add2, row.Add2Kanji, options);
    }
    // The second address line is appended after a blank and then emptied. When it was already
    // empty, a trailing blank remains, which printedExtentMm ignores.
    if (options.AddOneLineCheckBox) {
        add1 = add1 + u' ' + add2;
        add2.clear();
    }
    // The honorific as the row or the options ask; a name that already ends in one ("総務部 御中")
    // gets no second one.
    const AddresseeLines names
        = ComposeAddressee(row.Name1, row.Name2, row.Keisho, options.SamaComboBox, options.NameOneLineCheckBox);

    if (style.Hagaki) {
        const QString &digits = zip.digits();
        // Digit i goes into box i. Boxes beyond the number of digits get empty text, which
        // paintLabel skips.
        for (size_t i = 0; i < label.Z.size(); ++i) {
            ReportText &z = label.Z[i];
            z.enabled = true;
            z.text = qsizetype(i) < digits.size() ? QString(digits.at(qsizetype(i))) : QString();
            z.topLeftMm = m_digitBoxes[i].topLeft();
        }
    }

    // The sender block is printed only when the content option is not address-only, the row is not
    // a filler, and the setup has a sender block. The frame also needs FPrint.
    const bool withSender = options.SignPrintRadioGroup != qint32(PrintContent::AddressOnly)
        && row.LineNo != FillerLineNo && m_setup.sender.has_value();
    label.senderFrame = withSender && m_setup.sender->FPrint;
    label.senderText = withSender;

    // The barcode prints only when the option is on, the data has no error and is not blank.
    label.barcode = options.CheckBoxPrintBarCode && !HasBarcodeError(row.PostBarCode3) && !isBlank(row.PostBarCode3);
    label.barcodeCode = row.PostBarCode3;
    label.barcodeTopLeftMm = PrintedItemPositionMm(style, StyleItem::PostBarCode);
    label.barcodeAngle = BarcodeAngle(style.HoriVerti);
    label.barcodePointSize = StyleBarcodePointSize(style);

    label.Add1 = item(StyleItem::Add1, FontItem::Add1, add1);
    label.Add2 = item(StyleItem::Add2, FontItem::Add2, add2);
    label.Name1 = item(StyleItem::Name1, FontItem::Name1, names.name1);
    label.Name2 = item(StyleItem::Name2, FontItem::Name2, names.name2);
    label.CustCode = item(StyleItem::CustCode, FontItem::Custcode, row.CustCode, options.CustCodePrintCheckBox);

    // Vertical styles never wrap; horizontal lines wrap by their own option when they run past
    // the label's right edge (less 2 mm).
    if (!verticalStyle) {
        const std::pair<StyleItem, ReportText *> lines[] = {{StyleItem::Add1, &label.Add1},
            {StyleItem::Add2, &label.Add2}, {StyleItem::Name1, &label.Name1}, {StyleItem::Name2, &label.Name2}};
        for (const auto &[line, wrapped] : lines) {
            ReportText &text = *wrapped;
            const qint64 limit = lineLimitPx(line);
            // A line that starts beyond its limit has no width to wrap into; it prints as it is.
            if (!wrapOptionOf(options, line) || limit <= 0)
                continue;
            // If a line measures 500 px against a 200 px limit, it gets ceil(2.5) = 3 lines. Its
            // box is 200 / m_k mm wide and three measured line heights tall. The count is an
            // estimate from the ratio; paintText makes the real line breaks.
            const double measure = lineMeasurePx(text.text, fontOfLine(line));
            if (measure > limit) {
                const double lineHeightPx = m_measureMetrics[size_t(fontOfLine(line))].height();
                text.wrapped = true;
                text.lineCount = int(std::ceil(measure / double(limit)));
                text.wrapBoxMm = QSizeF(limit / m_k, text.lineCount * lineHeightPx / m_k);
            }
        }
    }
    // "はみ出す行を縮小": a line that is not wrapped and runs past its label is narrowed to fit,
    // down to 60 %, a hair inside the edge.
    if (options.CondenseOverflowCheckBox) {
        const QSizeF labelSize = m_labelSize;
        const std::pair<FontItem, ReportText *> lines[] = {{FontItem::Add1, &label.Add1}, {FontItem::Add2, &label.Add2},
            {FontItem::Name1, &label.Name1}, {FontItem::Name2, &label.Name2}};
        for (const auto &[font, text] : lines) {
            if (text->wrapped || !text->enabled || text->text.isEmpty())
                continue;
            // The length is measured at the layout resolution, and the room runs from the item's
            // position to the label's far edge.
            const double length = text->vertical ? printedExtentMm(*text, font).sizeMm.height()
                                                 : printedExtentMm(*text, font).sizeMm.width();
            const double room = text->vertical ? labelSize.height() - text->topLeftMm.y() - CondenseMarginMm
                                               : labelSize.width() - text->topLeftMm.x() - CondenseMarginMm;
            // A 90 mm label with the line at x = 10 mm gives 79.95 mm of room, so a 100 mm line
            // scales to 0.7995. A much longer line stops at MinimumCondenseScale and may still run
            // past the edge. Zero or negative room leaves the line as it is.
            if (length > room && room > 0)
                text->scale = std::max(MinimumCondenseScale, room / length);
        }
    }
    return label;
}

QList<QRectF> ReportRenderer::cutMarksMm() const
{
    const EnvelopeStyleRecord &style = m_setup.style;
    QList<QRectF> marks;
    // No marks are drawn unless the option is on, the style is a label sheet with left and top
    // margins within CutMarkMaxMarginMm, and it has at least one column and row.
    if (!m_setup.options.CutMarkCheckBox || !IsLabel(style) || style.LeftMargin > CutMarkMaxMarginMm
        || style.TopMargin > CutMarkMaxMarginMm || style.ColCount < 1 || style.RowCount < 1)
        return marks;

    const int columns = style.ColCount;
    const int rows = style.RowCount;
    const double width = m_pageSize.width();
    const double length = m_pageSize.height();
    // The pitches split the whole page evenly; they do not come from the label size or the
    // margins. Each mark is one report pixel thick.
    const double columnPitch = width / columns;
    const double rowPitch = length / rows;
    const double pixel = 1.0 / m_k;
    auto horizontal = [&](double left, double top) { marks.append(QRectF(left, top, CutMarkLengthMm, pixel)); };
    auto vertical = [&](double left, double top) { marks.append(QRectF(left, top, pixel, CutMarkLengthMm)); };

    // Horizontal ticks go at each inner row boundary, near both side edges of the page.
    if (rows >= 2) {
        for (int j = 1; j < rows; ++j)
            horizontal(5, j * rowPitch);
        for (int j = 1; j < rows; ++j)
            horizontal(width - 9, j * rowPitch);
    }
    // With two or more columns, a horizontal tick goes at each inner column-and-row crossing. Each
    // inner column line also gets vertical ticks near the top, at each inner row and near the
    // bottom.
    if (columns >= 2) {
        for (int i = 1; i < columns; ++i) {
            for (int j = 1; j < rows; ++j)
                horizontal(i * columnPitch - 1.5, j * rowPitch);
        }
        for (int i = 1; i < columns; ++i) {
            for (int k = 0; k <= rows; ++k) {
                const double top = k == 0 ? 5.0 : k == rows ? length - 9 : k * rowPitch - 2;
                vertical(i * columnPitch + 1, top);
            }
        }
    }
    return marks;
}

void ReportRenderer::paintPage(QPainter &painter, int page) const
{
    // A page outside the range paints nothing.
    if (page < 0 || page >= pageCount())
        return;
    // Saved and restored around the page so that the caller's transform, pen, brush and font come
    // back unchanged.
    painter.save();
    Canvas canvas(painter);
    canvas.device = painter.device();
    // The page is laid out at one resolution on every device, so that a printer, the preview
    // and the PDF place and size every glyph alike: the painter is scaled to the device, and
    // the fonts by the inverse, so that they keep their physical size.
    const double deviceDpiX = canvas.device->logicalDpiX();
    const double deviceDpiY = canvas.device->logicalDpiY();
    // On a device at twice the layout DPI, the painter is scaled by 2 and the fonts by 1/2, so
    // text keeps its physical size while every position is computed in layout units.
    canvas.base
        = QTransform::fromScale(deviceDpiX / ReportLayoutDpi, deviceDpiY / ReportLayoutDpi) * painter.transform();
    canvas.fontScale = ReportLayoutDpi / deviceDpiY;
    canvas.kx = ReportLayoutDpi / MmPerInch;
    canvas.ky = ReportLayoutDpi / MmPerInch;
    canvas.mm = QTransform::fromScale(canvas.kx, canvas.ky) * canvas.base;
    for (FontItem item : AllFontItems) {
        QFont font = ToQFont(FontOf(m_setup.fonts, item));
        font.setPointSizeF(font.pointSizeF() * canvas.fontScale);
        const QFontMetricsF metrics(font, canvas.device);
        canvas.fonts[size_t(item)] = font;
        canvas.ascent[size_t(item)] = metrics.ascent();
        canvas.lineHeight[size_t(item)] = metrics.height();
        // find_if stops at the item's own position when no earlier font matches, so a font with no
        // twin gets its own index as its slot.
        const auto same = std::find_if(canvas.fonts.cbegin(), canvas.fonts.cbegin() + qsizetype(item),
            [&](const QFont &other) { return other == font && other.resolveMask() == font.resolveMask(); });
        canvas.fontSlot[size_t(item)] = int(same - canvas.fonts.cbegin());
        // When this is true, the vertical layouts reuse the layout-resolution fonts kept in
        // m_verticalFonts instead of measuring on the device.
        canvas.layoutFont[size_t(item)] = canvas.device->logicalDpiY() == m_layoutDevice.logicalDpiY()
            && font == m_layoutFonts[size_t(item)] && font.resolveMask() == m_layoutFonts[size_t(item)].resolveMask();
    }
    canvas.digitFont = zipDigitFont();
    canvas.digitFont.setPointSizeF(canvas.digitFont.pointSizeF() * canvas.fontScale);
    canvas.digitAscent = QFontMetricsF(canvas.digitFont, canvas.device).ascent();

    // A single Canvas serves every label on the page, so the font slots and the sender document
    // are set up once per page.
    const auto [first, end] = rowsOfPage(page);
    for (qint64 i = first; i < end; ++i)
        paintLabel(canvas, labelOriginMm(int(i)), m_rows.at(i));

    // Cut marks and the test frame are drawn after the labels, in millimetres.
    painter.setTransform(canvas.mm);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const QRectF &mark : cutMarksMm())
        painter.drawRect(mark);
    if (m_setup.testMode) {
        painter.setBrush(Qt::NoBrush);
        // The pen is 1 / m_k mm wide, one report pixel.
        painter.setPen(QPen(QColor(TestAreaFrameColour), 1.0 / m_k));
        painter.drawRect(printAreaMm());
    }
    painter.restore();
}

void ReportRenderer::paintLabel(Canvas &canvas, const QPointF &originMm, const AddressRecord &row) const
{
    QPainter &painter = canvas.painter;
    const ReportLabel label = labelOf(row);

    // The sender block is drawn first, so the address text lies on top of it.
    if (label.senderFrame || label.senderText)
        paintSender(canvas, originMm);

    paintText(canvas, originMm, label.Zip, FontItem::PostCode);
    paintText(canvas, originMm, label.Add1, FontItem::Add1);
    paintText(canvas, originMm, label.Add2, FontItem::Add2);
    paintText(canvas, originMm, label.Name1, FontItem::Name1);
    paintText(canvas, originMm, label.Name2, FontItem::Name2);
    paintText(canvas, originMm, label.CustCode, FontItem::Custcode);

    if (m_setup.style.Hagaki) {
        painter.setTransform(canvas.base);
        painter.setFont(canvas.digitFont);
        // The digit font bypasses the slots, so the slot is reset to force the next paintText to
        // set its font again.
        canvas.paintedSlot = -1;
        painter.setPen(Qt::black);
        for (const ReportText &digit : label.Z) {
            if (digit.enabled && !digit.text.isEmpty()) {
                const QPointF at = canvas.at(originMm + digit.topLeftMm);
                // The ascent is added because drawText takes a baseline, while each box gives its
                // top-left.
                painter.drawText(QPointF(at.x(), at.y() + canvas.digitAscent), digit.text);
            }
        }
        if (m_setup.testMode) {
            painter.setTransform(canvas.mm);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(TestDigitFrameColour), 2.0 / m_k));
            // Test frames show the digit boxes with a two-pixel pen.
            for (const QRectF &box : m_digitBoxes)
                painter.drawRect(box.translated(originMm));
        }
    }

    if (label.barcode) {
        const BarcodeGeometry geometry = BarcodeGeometryForPointSize(label.barcodePointSize);
        // The picture starts one element before its first bar; turned, that element is on top.
        const double lead = geometry.pitch - geometry.barWidth;
        const QPointF offset = label.barcodeAngle == 90 ? QPointF(0, lead) : QPointF(lead, 0);
        painter.setTransform(canvas.mm);
        DrawCustomerBarcode(painter, originMm + label.barcodeTopLeftMm + offset, CustomerBarcodeBars(label.barcodeCode),
            geometry, label.barcodeAngle, Qt::black);
    }
}

void ReportRenderer::paintText(Canvas &canvas, const QPointF &labelMm, const ReportText &item, FontItem font) const
{
    if (!item.enabled || item.text.isEmpty())
        return;
    QPainter &painter = canvas.painter;
    const size_t f = size_t(font);
    painter.setTransform(canvas.base);
    // The font is set only when the slot changes, so runs of items with equal fonts keep the same
    // font object.
    if (canvas.paintedSlot != canvas.fontSlot[f]) {
        painter.setFont(canvas.fonts[f]);
        canvas.paintedSlot = canvas.fontSlot[f];
    }
    // The pen colour comes from each item's own font settings.
    painter.setPen(FontOf(m_setup.fonts, font).color);
    const QPointF topLeft = canvas.at(labelMm + item.topLeftMm);

    if (item.vertical) {
        // The cached layout-resolution fonts are used only when they match this device; otherwise
        // the text is measured with the device font.
        const VerticalTextLayout layout = canvas.layoutFont[f]
            ? VerticalTextLayout(item.text, m_verticalFonts[f])
            : VerticalTextLayout(item.text, canvas.fonts[f], 0, canvas.device);
        // The layout is drawn from an origin one layout width right of the item's top-left. The
        // scale of (1, item.scale) condenses only along the columns.
        painter.translate(topLeft.x() + layout.width(), topLeft.y());
        painter.scale(1, item.scale);
        layout.draw(painter, QPointF(0, 0));
        return;
    }
    if (!item.wrapped) {
        // The baseline is the top plus the font's ascent, and only x is scaled, so a condensed
        // line keeps its height.
        painter.translate(topLeft.x(), topLeft.y() + canvas.ascent[f]);
        painter.scale(item.scale, 1);
        painter.drawText(QPointF(0, 0), item.text);
        return;
    }
    // Lines are stacked by the device font's line height within the wrap box's width converted to
    // layout units. The actual number of lines can differ from labelOf's estimate.
    QTextLayout layout(item.text, canvas.fonts[f], canvas.device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const double width = item.wrapBoxMm.width() * canvas.kx;
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += canvas.lineHeight[f];
    }
    layout.endLayout();
    layout.draw(&painter, topLeft);
}

void ReportRenderer::paintSender(Canvas &canvas, const QPointF &labelMm) const
{
    // Only reached when labelOf found a sender block in the setup, so the dereference has a value.
    const SenderBlock &block = *m_setup.sender;
    QPainter &painter = canvas.painter;
    // The frame is in millimetres from the label's origin.
    const QRectF frame = QRectF(block.FLeft, block.FTop, block.FWidth, block.FHeight).translated(labelMm);

    if (m_setup.sender->FPrint && SenderFramePenStyle(block.FPenStyle) != Qt::NoPen) {
        painter.setTransform(canvas.mm);
        // The width is FPenWidth report pixels, at least one, expressed in millimetres.
        QPen pen(Qt::black, std::max(block.FPenWidth, 1) / m_k, SenderFramePenStyle(block.FPenStyle));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (block.FRoundRect) {
            // Each corner takes RoundFactor of the frame's width and of its height.
            const double percent = std::clamp(block.RoundFactor, 0.0, 1.0) * 100;
            painter.drawRoundedRect(frame, percent, percent, Qt::RelativeSize);
        } else {
            painter.drawRect(frame);
        }
    }

    if (block.Html.isEmpty())
        return;
    // The document is created by the first sender on the page and reused for the page's other
    // labels.
    if (!canvas.sender) {
        // Laid out once per page at the layout resolution, so its point sizes stay physical.
        canvas.sender = std::make_unique<QTextDocument>();
        canvas.layoutDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = int(std::lround(ReportLayoutDpi / MmPerInch * 1000));
        canvas.layoutDevice.setDotsPerMeterX(dotsPerMeter);
        canvas.layoutDevice.setDotsPerMeterY(dotsPerMeter);
        canvas.sender->documentLayout()->setPaintDevice(&canvas.layoutDevice);
        canvas.sender->setDocumentMargin(0);
        canvas.sender->setHtml(block.Html);
        // The text width is the frame width less TLeft on each side, never negative, in layout
        // units.
        canvas.sender->setTextWidth(std::max(0.0, block.FWidth - 2 * block.TLeft) * canvas.kx);
    }
    painter.setTransform(canvas.base);
    // The text starts at the frame's top-left moved by TLeft and TTop.
    painter.translate(canvas.at(frame.topLeft() + QPointF(block.TLeft, block.TTop)));
    canvas.sender->drawContents(&painter);
}

ReportStatus RenderToPdf(const QString &path, const ReportSetup &setup, const QList<AddressRecord> &rows)
{
    return RenderToPdfWithProgress(path, setup, PrintRows::of(rows), {});
}

ReportStatus RenderToPdf(const QString &path, const ReportSetup &setup, const PrintRows &rows)
{
    return RenderToPdfWithProgress(path, setup, rows, {});
}

ReportStatus RenderToPdfWithProgress(
    const QString &path, const ReportSetup &setup, const PrintRows &rows, const ReportPageProgress &progress)
{
    ReportRenderer report;
    ReportStatus status = report.setUp(setup, rows);
    if (!status)
        return status;

    // QSaveFile keeps the output away from path until it is committed, so the early returns below
    // leave any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return ReportStatus::failure(SaveFileOpenFailure(file).message, QString());

    QPdfWriter writer(&file);
    writer.setTitle(ReportTitle);
    writer.setCreator(QCoreApplication::applicationName());
    const QSizeF size = report.pageSizeMm();
    // QPageSize keeps sizes upright; a wide paper is the same size turned.
    const bool landscape = size.width() > size.height();
    // A 148 × 100 mm page becomes an upright 100 × 148 size with landscape orientation.
    const QPageSize pageSize(
        landscape ? size.transposed() : size, QPageSize::Millimeter, setup.style.EnvelopeName, QPageSize::ExactMatch);
    // Zero margins put the painter's origin at the paper's corner, where the report's millimetre
    // positions start.
    writer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));

    QPainter painter;
    // A failure here is reported with a Japanese message naming the path and an English reason.
    if (!painter.begin(&writer))
        return ReportStatus::failure(
            QStringLiteral("%1 に書き込めません").arg(path), QStringLiteral("cannot paint on the PDF writer"));
    // The painter is ended before the commit so that the writer has finished the PDF.
    const int pages = DrawReportPages(painter, writer, report, progress);
    painter.end();
    // If the commit fails, that message is returned and no page count is reported.
    if (const SaveResult saved = CommitSaveFile(file); !saved)
        return ReportStatus::failure(saved.message, QString());
    status.pages = pages;
    return status;
}

int DrawReportPages(
    QPainter &painter, QPagedPaintDevice &device, const ReportRenderer &report, const ReportPageProgress &progress)
{
    const int pages = report.pageCount();
    for (int page = 0; page < pages; ++page) {
        // The device starts with one page, so a new page is added only before the second and later
        // pages.
        if (page > 0)
            device.newPage();
        report.paintPage(painter, page);
        // Progress is called after a page is painted, with pages done counted from 1.
        if (progress)
            progress(page + 1, pages);
    }
    return pages;
}

ReportPageProgress ProcessingPageProgress(const QString &what)
{
    return [what](int done, int pages) {
        // The first page opens the dialog with the total; each page steps it by one, and the last
        // closes it. A one-page run does all three in one call.
        if (done == 1)
            ShowProcessing(QString::number(pages) + what, pages, false);
        StepProcessing(1);
        if (done == pages)
            CloseProcessing();
    };
}
