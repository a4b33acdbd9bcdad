/*
 * Paints the sender block's frame and keeps its rich-text editor inside it at the text margins. A
 * left press on the panel itself starts a drag that moves the panel within its parent, clamped to
 * the parent's size, and emits dragged for each new corner and dragFinished on release. Presses on
 * the editor are seen through an event filter on its viewport, so a press on either one emits
 * activated. The owner sets the frame and the resize state, and each setter repaints.
 */
#include "designer/sender_panel_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TSenderPanel::TSenderPanel(QWidget *paperPanel)
    : QWidget(paperPanel)
{
    setObjectName(QStringLiteral("PanelSign"));
    setContextMenuPolicy(Qt::PreventContextMenu); // the panel shows no context menu
    SignatureMemo = new QTextEdit(this);
    SignatureMemo->setObjectName(QStringLiteral("SignatureMemo"));
    SignatureMemo->setFrameShape(QFrame::NoFrame);
    SignatureMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SignatureMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SignatureMemo->setAcceptRichText(true);
    SignatureMemo->document()->setDocumentMargin(0);
    // The panel's fill shows through the editor.
    SignatureMemo->viewport()->setAutoFillBackground(false);
    SignatureMemo->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    SignatureMemo->viewport()->installEventFilter(this);
}

void TSenderPanel::setFrame(const Frame &frame)
{
    m_frame = frame;
    update();
}

void TSenderPanel::setResizing(bool resizing)
{
    m_resizing = resizing;
    update();
}

void TSenderPanel::setTextMargins(int left, int top)
{
    // Negative margins are clamped to 0, so the editor never starts outside the panel.
    m_textLeft = std::max(0, left);
    m_textTop = std::max(0, top);
    placeEditor();
}

void TSenderPanel::placeEditor()
{
    // The margins apply on both sides. For a panel 200 px wide with a left margin of 10, the
    // editor sits at x 10 and is 180 wide; margins wider than half the panel give a width of 0.
    SignatureMemo->setGeometry(
        m_textLeft, m_textTop, std::max(0, width() - 2 * m_textLeft), std::max(0, height() - 2 * m_textTop));
}

void TSenderPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The editor is placed again after every resize, so the margins hold while the owner resizes
    // the panel from millimetres.
    placeEditor();
}

void TSenderPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill changes to the drag colour both while the panel is moved and while its corner is
    // dragged.
    const bool dragColour = m_resizing || m_dragging;
    painter.setBrush(dragColour ? QColor(SenderDragColour) : palette().color(QPalette::Base));
    QPen pen = Qt::NoPen;
    // The resize pen overrides the frame settings, and it shows even when the frame line is
    // invisible.
    if (m_resizing)
        pen = QPen(Qt::green, 3, Qt::SolidLine);
    else if (m_frame.visible)
        pen = QPen(Qt::black, std::max(1, m_frame.width), m_frame.style);
    painter.setPen(pen);
    // The stroke is centred on the outline, so the box is shrunk by half the pen width to keep the
    // whole line inside the widget. A 3 px pen gives an inset of 1.5.
    const double inset = pen.style() == Qt::NoPen ? 0 : pen.widthF() / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_frame.rounded && !m_resizing) {
        // The factor is clamped to 0..1 and used as a percentage of the box size: 0.4 gives 40 %
        // radii with Qt::RelativeSize.
        const double percent = std::clamp(m_frame.roundFactor, 0.0, 1.0) * 100;
        painter.drawRoundedRect(box, percent, percent, Qt::RelativeSize);
    } else {
        painter.drawRect(box);
    }
}

void TSenderPanel::mousePressEvent(QMouseEvent *event)
{
    // Emitted before the button and drag checks, so a right press or a refused drag still
    // activates the page.
    emit activated();
    // An empty dragAllowed counts as allowed; only a set callback that returns false refuses the
    // drag.
    if (event->button() != Qt::LeftButton || (dragAllowed && !dragAllowed()))
        return;
    m_dragging = true;
    // The grab point is kept in panel coordinates, so the panel does not jump to the mouse.
    m_grab = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    update();
}

void TSenderPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !parentWidget())
        return;
    // The grab point follows the mouse; the panel stays wholly inside the paper panel.
    const QPoint inParent = mapToParent(event->position().toPoint()) - m_grab;
    // If the panel is larger than the paper panel, the limit is negative, and max(0, …) pins the
    // corner at 0.
    const QSize limit = parentWidget()->size() - size();
    const QPoint topLeft(std::clamp(inParent.x(), 0, std::max(0, limit.width())),
        std::clamp(inParent.y(), 0, std::max(0, limit.height())));
    // Moves that clamp to the current place emit nothing, so dragged reports only real changes.
    if (topLeft == pos())
        return;
    move(topLeft);
    emit dragged(topLeft);
}

void TSenderPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release ends only a drag that was started with the left button; other releases are
    // ignored.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    unsetCursor();
    update();
    emit dragFinished();
}

bool TSenderPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The editor takes presses itself, so mousePressEvent never sees them; the filter only emits
    // activated and lets the press go on to the editor.
    if (watched == SignatureMemo->viewport() && event->type() == QEvent::MouseButtonPress)
        emit activated();
    return QWidget::eventFilter(watched, event);
}
