/*
 * Draws the designer's paper preview from the current style of EnvelopeStyleQ. A scroll area holds
 * the sheet, the first label on it with a millimetre grid, one draggable image per style item and
 * the zip-box sketch, all sized and placed in pixels. ActionChangeEnvSize resizes the sheet and
 * the label and then calls ActionChangePrintIchi, which moves the images, recomputes word wrap and
 * restores the resting colours. Mouse presses, moves and releases on the label panel or an item
 * image are handed to the LayoutDrag, and its results come back as paperSizeChanged or
 * positionsChanged. The owner pushes fonts, sample texts, visibility and colours in through the
 * setters.
 */
#include "designer/paper_image_widget.h"

#include "barcode/customer_barcode_symbol.h"
#include "common/color_settings.h"
#include "common/screen_scale.h"
#include "data/dataset.h"
#include "datamodule/atena_db.h"
#include "print/report_renderer.h"
#include "print/vertical_text.h"
#include "style/style_rules.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

// The grid image covers an A3 sheet, whatever the label's size.
constexpr double GridWidthMm = 297;
// A3 portrait in millimetres. The label panel paints only the part of this grid that falls inside
// its own rectangle.
constexpr double GridHeightMm = 420;

int px(double mm)
{
    return int(MmToPixels(mm));
}

} // namespace

// The tag is ten times the item's one-based position in StyleItem: the item with value 0 gets 10,
// the one with value 2 gets 30.
int ItemImageTag(StyleItem item)
{
    return (int(item) + 1) * 10;
}

// The sheet: the paper colour and the cut lines between the labels.
class TPaperImageWidget::SheetPanel : public QWidget
{
public:
    explicit SheetPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("PaperPanel"));
    }
    QColor colour = PaperColor();
    // Dashed lines between the labels, in sheet pixels, replaced from CutLinesPx on every size
    // change.
    QList<QLine> cutLines;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), colour);
        painter.setPen(QPen(Qt::darkGray, 1));
        // The border is drawn one pixel in, so its right and bottom edges stay inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        QPen cut(Qt::gray, 1, Qt::DashDotDotLine);
        painter.setPen(cut);
        painter.drawLines(cutLines);
    }
};

// The first label: its colour and the grid, which is drawn once per scale and colour.
class TPaperImageWidget::LabelPanel : public QWidget
{
public:
    explicit LabelPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("EnvPanel"));
        setToolTip(EnvPanelHint);
    }
    // Starts as the palette's Base colour. drawGrid compares against that colour to choose the
    // grid's line colours.
    QColor colour = QApplication::palette().color(QPalette::Base);
    QPixmap grid;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), colour);
        // Only the damaged rectangle is filled and then covered with the same rectangle of the
        // grid.
        painter.drawPixmap(event->rect(), grid, event->rect());
    }
};

TItemImage::TItemImage(StyleItem item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
    , m_colour(QColor::fromRgb(ItemImageColour))
{
    // The names are indexed by the item's value, so their order must follow StyleItem.
    static const char *const names[] = {"LabelViewPost", "LabelViewAdd1", "LabelViewAdd2", "LabelViewName1",
        "LabelViewName2", "LabelViewCustCode", "LabelViewPostBarCode"};
    setObjectName(QString::fromLatin1(names[size_t(item)]));
    setProperty("tag", ItemImageTag(item));
    if (item != StyleItem::PostBarCode)
        setToolTip(ItemImageHint);
    // paintEvent fills the widget itself, so Qt does not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitToContent();
}

void TItemImage::setFont(const ItemFont &font)
{
    m_qfont = ToQFont(font);
    m_textColour = font.color;
    m_vertical = font.orientation == VerticalOrientation;
    fitToContent();
    update();
}

void TItemImage::setText(const QString &text)
{
    // Unchanged text skips the re-measuring and the repaint.
    if (text == m_text)
        return;
    m_text = text;
    fitToContent();
    update();
}

void TItemImage::setBarcode(const QString &code, int angle)
{
    m_code = code;
    m_angle = angle;
    refreshBarcode();
}

void TItemImage::setBarcodePointSize(double pointSize)
{
    // An unchanged size does not re-render the barcode.
    if (pointSize == m_barcodePointSize)
        return;
    m_barcodePointSize = pointSize;
    refreshBarcode();
}

void TItemImage::refreshBarcode()
{
    renderBarcode();
    // The barcode widget takes the rendered image's size, because fitToContent leaves the barcode
    // alone.
    resize(m_barcode.size());
    update();
}

void TItemImage::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    // The barcode image has its background baked in, so a colour change must render it again. The
    // other items read m_colour when they paint.
    if (m_item == StyleItem::PostBarCode)
        renderBarcode();
    update();
}

void TItemImage::renderBarcode()
{
    // The report draws the symbol one element after the item's corner (turned, below it); the
    // picture spans that lead and the symbol, so it shows the printed length and height.
    const BarcodeGeometry geometry = BarcodeGeometryForPointSize(m_barcodePointSize);
    const QList<BarKind> bars = CustomerBarcodeBars(m_code);
    // The lead is one pitch less one bar width, the space before the first bar.
    const double lead = geometry.pitch - geometry.barWidth;
    const double lengthMm = lead + geometry.width(bars.size());
    // Each side is at least one pixel, so the image is never empty.
    const int length = int(std::max<qint64>(MmToPixels(lengthMm), 1));
    const int thickness = int(std::max<qint64>(MmToPixels(geometry.height()), 1));
    // At 90 or 270 degrees the symbol runs down the label, so length and thickness swap.
    const bool upright = m_angle == 90 || m_angle == 270;
    const QSizeF sizeMm = upright ? QSizeF(geometry.height(), lengthMm) : QSizeF(lengthMm, geometry.height());
    m_barcode
        = QImage(upright ? QSize(thickness, length) : QSize(length, thickness), QImage::Format_ARGB32_Premultiplied);
    m_barcode.fill(m_colour.isValid() ? m_colour : QColor(Qt::white));
    // With no bars or a zero millimetre size only the background is shown. The size check also
    // keeps the scale below from dividing by zero.
    if (bars.isEmpty() || sizeMm.isEmpty())
        return;
    QPainter painter(&m_barcode);
    painter.setRenderHint(QPainter::Antialiasing);
    // After this scaling, painter units are millimetres: on each axis, the image's pixels divided
    // by the symbol's size in mm.
    painter.scale(m_barcode.width() / sizeMm.width(), m_barcode.height() / sizeMm.height());
    // The bars are always drawn in black, whatever the item colour.
    DrawCustomerBarcode(
        painter, m_angle == 90 ? QPointF(0, lead) : QPointF(lead, 0), bars, geometry, m_angle, Qt::black);
}

void TItemImage::fitToContent()
{
    // The barcode is sized by refreshBarcode, not by its text.
    if (m_item == StyleItem::PostBarCode)
        return;
    // An empty image keeps a small size, so that it can still be found and dragged.
    const QFontMetrics metrics(m_qfont, this);
    QSize size;
    if (m_vertical) {
        const VerticalTextLayout layout(m_text, m_qfont, 0, this);
        size = QSize(int(std::ceil(layout.width())), int(std::ceil(layout.length())));
        // A vertical image is at least one line height wide and 4 pixels long.
        size = size.expandedTo(QSize(metrics.height(), 4));
    } else if (m_wrapWidth > 0) {
        // The height is measured by wrapping at the set width against a practically unbounded
        // height (1 << 20 pixels).
        const QRect bounds = metrics.boundingRect(QRect(0, 0, m_wrapWidth, 1 << 20), Qt::TextWordWrap, m_text);
        size = QSize(m_wrapWidth, bounds.height()).expandedTo(QSize(4, metrics.height()));
    } else {
        // A single line is as wide as its advance and at least 4 pixels, so an empty text stays
        // grabbable.
        size = QSize(metrics.horizontalAdvance(m_text), metrics.height()).expandedTo(QSize(4, metrics.height()));
    }
    resize(size);
}

void TItemImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_item == StyleItem::PostBarCode) {
        painter.drawImage(0, 0, m_barcode);
        return;
    }
    painter.fillRect(rect(), m_colour);
    painter.setFont(m_qfont);
    painter.setPen(m_textColour);
    if (m_vertical) {
        const VerticalTextLayout layout(m_text, m_qfont, 0, this);
        layout.draw(painter, QPointF(width(), 0));
    } else if (m_wrapWidth > 0) {
        painter.drawText(rect(), Qt::TextWordWrap, m_text);
    } else {
        // The baseline is placed at the font's ascent, so the text starts at the widget's top
        // edge.
        painter.drawText(QPointF(0, QFontMetricsF(m_qfont, this).ascent()), m_text);
    }
}

void TItemImage::setWrapWidth(int widthPx)
{
    // Negative widths are treated as zero, which turns wrapping off.
    widthPx = std::max(widthPx, 0);
    if (widthPx == m_wrapWidth)
        return;
    m_wrapWidth = widthPx;
    fitToContent();
    update();
}

TZipBoxImage::TZipBoxImage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PostHagakiPanel"));
    // The sketch only shows the boxes; presses go to the label panel beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

void TZipBoxImage::setDigits(const std::array<QString, 7> &digits)
{
    m_digits = digits;
    update();
}

void TZipBoxImage::relayout()
{
    m_layout = ZipBoxImageLayout();
    resize(m_layout.group);
    update();
}

void TZipBoxImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 2));
    // Digits are matched to cells by index. Each box is drawn one pixel inside its cell, so the
    // 2-pixel pen stays within the cell.
    for (size_t n = 0; n < m_layout.cells.size(); ++n) {
        const QRect cell = m_layout.cells[n];
        painter.drawRect(cell.adjusted(1, 1, -1, -1));
        painter.drawText(cell, Qt::AlignCenter, m_digits[n]);
    }
}

TPaperImageWidget::TPaperImageWidget(TAtenaDB &atena, StyleRules &rules, QWidget *parent)
    : QScrollArea(parent)
    , m_atena(atena)
    , m_rules(rules)
    , m_drag(*atena.EnvelopeStyleQ, rules)
{
    setObjectName(QStringLiteral("ScrollBox1"));
    // The canvas keeps the size that ActionChangeEnvSize gives it, so the scroll bars follow the
    // sheet.
    setWidgetResizable(false);
    m_canvas = new QWidget;
    m_paperPanel = new SheetPanel(m_canvas);
    // The sheet sits 3 pixels in. The canvas is made 6 pixels larger than the sheet to leave that
    // margin on every side.
    m_paperPanel->move(3, 3);
    // "用紙背景色" of the settings window shows on the paper at once.
    connect(&AppColors::instance(), &AppColors::applied, this, [this] { setPaperColour(PaperColor()); });
    m_envPanel = new LabelPanel(m_paperPanel);
    m_envPanel->move(0, 0);
    // Presses on the bare label go through eventFilter, the same as presses on the item images.
    m_envPanel->installEventFilter(this);
    m_zipBox = new TZipBoxImage(m_envPanel);
    m_zipBox->hide();
    for (StyleItem item : AllStyleItems) {
        auto *image = new TItemImage(item, m_envPanel);
        image->installEventFilter(this);
        m_items[size_t(item)] = image;
    }
    setWidget(m_canvas);

    connect(&m_rules, &StyleRules::currentStyleChanged, this, &TPaperImageWidget::ActionChangeEnvSize);
    // Builds the zip layout and the grid, then the geometry, once at construction.
    ActionScaleChanged();
}

TPaperImageWidget::~TPaperImageWidget() = default;

EnvelopeStyleRecord TPaperImageWidget::currentStyle() const
{
    return m_rules.CurrentStyle();
}

void TPaperImageWidget::ActionScaleChanged()
{
    // The zip layout and the grid come before ActionChangeEnvSize, which places the images and the
    // zip box.
    m_zipBox->relayout();
    drawGrid();
    ActionChangeEnvSize();
}

void TPaperImageWidget::drawGrid()
{
    const QSize size(px(GridWidthMm), px(GridHeightMm));
    // The pixmap is at least 1×1, so it stays valid even when the scale gives zero pixels.
    QPixmap grid(size.expandedTo(QSize(1, 1)));
    grid.fill(Qt::transparent);
    QPainter painter(&grid);
    QFont numbers(QStringLiteral("ＭＳゴシック"));
    numbers.setPointSize(8);
    painter.setFont(numbers);
    // Whether the label still has the default Base colour decides which line colours GridLinesPx
    // picks.
    const bool windowColour = m_envPanel->colour == QApplication::palette().color(QPalette::Base);
    for (const GridLinePx &line : GridLinesPx(size, size, windowColour)) {
        painter.setPen(QPen(line.colour, 1, line.dotted ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(line.line);
        // Lines with a non-negative centimetre count get a blue number, 2 pixels right of and 10
        // pixels below their start.
        if (line.centimetres >= 0) {
            painter.setPen(Qt::blue);
            painter.drawText(line.line.p1() + QPoint(2, 10), QString::number(line.centimetres));
        }
    }
    painter.end();
    m_envPanel->grid = grid;
    m_envPanel->update();
}

void TPaperImageWidget::ActionChangeEnvSize()
{
    RecordSet &styles = *m_atena.EnvelopeStyleQ;
    // With no open, non-empty style the sheet collapses to nothing and the canvas keeps only its
    // margin. m_hasStyle then makes ActionChangePrintIchi return early and applyWordWrap turn
    // wrapping off.
    m_hasStyle = styles.isActive() && !styles.isEmpty();
    if (!m_hasStyle) {
        m_paperPanel->resize(0, 0);
        m_canvas->resize(6, 6);
        return;
    }
    const EnvelopeStyleRecord style = currentStyle();
    const PaperImageLayoutPx layout = PaperImageLayout(style);
    // A negative size from the layout is clamped to zero.
    m_paperPanel->resize(layout.paperPanel.expandedTo(QSize(0, 0)));
    m_paperPanel->cutLines = CutLinesPx(style);
    m_paperPanel->update();
    // normalized() turns a rectangle with a negative width or height into an upright one.
    m_envPanel->setGeometry(layout.envPanel.normalized());
    m_canvas->resize(m_paperPanel->size() + QSize(6, 6));
    TItemImage *barcode = itemImage(StyleItem::PostBarCode);
    barcode->setBarcodePointSize(StyleBarcodePointSize(style));
    // refreshBarcode runs even when the point size is unchanged, because setBarcodePointSize does
    // nothing in that case and the pixel size may still have changed with the scale.
    barcode->refreshBarcode();
    ActionChangePrintIchi();
}

void TPaperImageWidget::ActionChangePrintIchi()
{
    if (!m_hasStyle)
        return;
    const EnvelopeStyleRecord style = currentStyle();
    for (StyleItem item : AllStyleItems)
        m_items[size_t(item)]->move(ItemImagePositionPx(style, item));
    m_zipBox->move(ZipBoxImagePositionPx(style));
    // Wrap widths depend on each image's x, so they are recomputed after the move.
    applyWordWrap();
    // During a drag the drag colours stay until the release.
    if (!m_drag.isDrawing())
        applyRestColours();
}

void TPaperImageWidget::setFonts(const ItemFonts &fonts)
{
    // Each FontItem indexes m_items by its own value, so its numbering must line up with
    // StyleItem's.
    for (FontItem font : AllFontItems)
        m_items[size_t(font)]->setFont(FontOf(fonts, font));
}

void TPaperImageWidget::setSampleTexts(const SampleTexts &texts)
{
    itemImage(StyleItem::PostCode)->setText(texts.post);
    itemImage(StyleItem::Add1)->setText(texts.add1);
    itemImage(StyleItem::Add2)->setText(texts.add2);
    itemImage(StyleItem::Name1)->setText(texts.name1);
    itemImage(StyleItem::Name2)->setText(texts.name2);
    itemImage(StyleItem::CustCode)->setText(texts.custCode);
    itemImage(StyleItem::PostBarCode)->setBarcode(texts.barcode, texts.barcodeAngle);
    m_zipBox->setDigits(texts.zipCells);
}

void TPaperImageWidget::setVisibility(const ItemVisibility &visibility)
{
    for (StyleItem item : AllStyleItems)
        m_items[size_t(item)]->setVisible(visibility.of(item));
    // The zip-box sketch has its own visibility flag, apart from the items.
    m_zipBox->setVisible(visibility.zipBox);
}

void TPaperImageWidget::setOneLineOptions(bool addressOneLine, bool nameOneLine)
{
    m_addressOneLine = addressOneLine;
    m_nameOneLine = nameOneLine;
    if (!m_drag.isDrawing())
        applyRestColours();
}

void TPaperImageWidget::setWordWrap(const std::array<bool, 4> &wrap)
{
    m_wordWrap = wrap;
    applyWordWrap();
}

void TPaperImageWidget::applyWordWrap()
{
    // Wrapping applies only to horizontal writing with a style loaded.
    const bool horizontal = m_hasStyle && !IsVerticalWriting(currentStyle().HoriVerti);
    const std::array<StyleItem, 4> lines = {StyleItem::Add1, StyleItem::Add2, StyleItem::Name1, StyleItem::Name2};
    for (size_t i = 0; i < lines.size(); ++i) {
        TItemImage *image = m_items[size_t(lines[i])];
        // The wrap width runs from the image's left edge to 2 pixels short of the label's right
        // edge. For example, a 400-pixel label with the image at x 100 gives 298. The wrap flags
        // are read in the order Add1, Add2, Name1, Name2.
        image->setWrapWidth(horizontal && m_wordWrap[i] ? m_envPanel->width() - image->x() - 2 : 0);
    }
}

void TPaperImageWidget::setEnvPanelColour(const QColor &colour)
{
    // An unchanged colour skips redrawing the grid.
    if (colour == m_envPanel->colour)
        return;
    m_envPanel->colour = colour;
    // The grid is rebuilt because its line colours depend on whether the label keeps the Base
    // colour.
    drawGrid();
}

void TPaperImageWidget::setPaperColour(const QColor &colour)
{
    m_paperPanel->colour = colour;
    m_paperPanel->update();
}

QWidget *TPaperImageWidget::paperPanel() const
{
    return m_paperPanel;
}

QWidget *TPaperImageWidget::envPanel() const
{
    return m_envPanel;
}

QRect TPaperImageWidget::itemRect(StyleItem item) const
{
    return itemImage(item)->geometry();
}

ItemSizesMm TPaperImageWidget::itemSizesMm() const
{
    ItemSizesMm sizes;
    for (StyleItem item : AllStyleItems) {
        const QSize size = itemImage(item)->size();
        // Sizes are converted from the images' current pixel sizes, so they follow the fonts,
        // texts and scale last applied.
        sizes.of(item) = QSizeF(PixelsToMm(size.width()), PixelsToMm(size.height()));
    }
    return sizes;
}

void TPaperImageWidget::applyRestColours()
{
    const QColor rest = QColor::fromRgb(ItemImageColour);
    const QColor buttonFace = palette().color(QPalette::Button);
    // Every item is reset first. Then Add2 and Name2 take the button face colour while the address
    // or name one-line option is on.
    for (StyleItem item : AllStyleItems)
        m_items[size_t(item)]->setColour(rest);
    if (m_addressOneLine)
        itemImage(StyleItem::Add2)->setColour(buttonFace);
    if (m_nameOneLine)
        itemImage(StyleItem::Name2)->setColour(buttonFace);
}

void TPaperImageWidget::setDragColours(bool dragging)
{
    if (!dragging) {
        applyRestColours();
        return;
    }
    const QColor drag = QColor::fromRgb(ItemDragColour);
    // An item drag tints only that item and a whole-layout drag tints every item. A paper-corner
    // drag changes no colour.
    if (m_drag.kind() == LayoutDrag::Kind::Item) {
        itemImage(m_drag.item())->setColour(drag);
    } else if (m_drag.kind() == LayoutDrag::Kind::WholeLayout) {
        for (TItemImage *image : m_items)
            image->setColour(drag);
    }
}

bool TPaperImageWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area watches its own content widget too: only the label panel and the item
    // images are ours.
    auto *image = qobject_cast<TItemImage *>(watched);
    // The source is the item image or the label panel. Other watched objects, such as the scroll
    // area's own content, get null.
    QWidget *source = image ? static_cast<QWidget *>(image) : (watched == m_envPanel ? m_envPanel : nullptr);
    const QEvent::Type type = event->type();
    if (!source
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QScrollArea::eventFilter(watched, event);

    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint inSource = mouse->position().toPoint();
    // The point is in label-panel coordinates, whichever widget received the event.
    const QPoint point = source == m_envPanel ? inSource : source->mapTo(m_envPanel, inSource);

    if (type == QEvent::MouseButtonPress) {
        // Only a left press with no drag already running can start one; other presses are
        // swallowed.
        if (mouse->button() != Qt::LeftButton || m_drag.isDrawing())
            return true;
        LayoutDragPress press;
        press.pointPx = point;
        // A press on the bare label leaves the item fields of the press at their defaults.
        if (image) {
            press.item = image->item();
            press.pointInItemPx = inSource;
            press.itemSizePx = image->size();
        }
        press.envPanelSizePx = m_envPanel->size();
        switch (m_drag.press(press)) {
        case LayoutDrag::Kind::Item:
            source->setCursor(Qt::ClosedHandCursor);
            break;
        case LayoutDrag::Kind::WholeLayout:
            source->setCursor(Qt::SizeAllCursor);
            break;
        case LayoutDrag::Kind::PaperCorner:
            source->setCursor(Qt::SizeFDiagCursor);
            break;
        case LayoutDrag::Kind::None:
            // Nothing to drag: no cursor change and no tint.
            return true;
        }
        setDragColours(true);
        return true;
    }

    if (type == QEvent::MouseMove) {
        // Moves without a running drag, such as hovering, are swallowed.
        if (!m_drag.isDrawing())
            return true;
        // The kind is read before move(), and it decides how the step is applied.
        const LayoutDrag::Kind kind = m_drag.kind();
        const LayoutDragStep step = m_drag.move(point);
        if (kind == LayoutDrag::Kind::Item && step.itemImagePx) {
            itemImage(m_drag.item())->move(*step.itemImagePx);
            // A wrapped line keeps its right edge before the label's: its width follows the move.
            applyWordWrap();
        }
        // When the style was not written, no signal is sent.
        if (!step.written)
            return true;
        if (kind == LayoutDrag::Kind::PaperCorner) {
            // A corner drag changed the paper size, so the sheet, the label and the positions are
            // all recomputed before notifying.
            ActionChangeEnvSize();
            emit paperSizeChanged();
        } else {
            // A whole-layout drag moves every item, so all of them are placed again. A single item
            // was already moved above.
            if (kind == LayoutDrag::Kind::WholeLayout)
                ActionChangePrintIchi();
            emit positionsChanged();
        }
        return true;
    }

    // Release.
    if (mouse->button() != Qt::LeftButton || !m_drag.isDrawing())
        return true;
    m_drag.release();
    source->unsetCursor();
    // Releasing puts back the resting colours, including the one-line greying.
    setDragColours(false);
    return true;
}
