#pragma once
// The sender block on the designer's paper image ("PanelSign"): the frame shape
// ("ShapeSignFrame") and, inside it at the text margins, the rich-text editor ("SignatureMemo")
// in which the user types and formats the block. A press on the frame (outside the editor)
// drags the panel within its parent, the paper panel; the owner converts the place to
// millimetres and refuses the drag of a Fixed block.

#include <QColor>
#include <QTextEdit>
#include <QWidget>

#include <functional>

// The frame while it is dragged or resized (the inactive caption gradient colour of the usual
// desktop theme), and the resize frame: solid, green, 3 pixels.
inline constexpr QRgb SenderDragColour = 0xFFD7E4F2;

class TSenderPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TSenderPanel(QWidget *paperPanel);

    QTextEdit *SignatureMemo = nullptr;

    // The frame line: invisible (no pen), or the pen style and width, square or rounded.
    struct Frame
    {
        bool visible = true;
        Qt::PenStyle style = Qt::SolidLine;
        int width = 1;
        bool rounded = false;
        double roundFactor = 0.4;
    };
    void setFrame(const Frame &frame);
    const Frame &frame() const { return m_frame; }
    // While the corner is dragged: solid, green, 3 pixels, filled with the drag colour.
    void setResizing(bool resizing);
    bool resizing() const { return m_resizing; }
    // The editor's place inside the panel: its left and top margins in pixels.
    void setTextMargins(int left, int top);
    // Whether a press on the frame may start a drag (false for a Fixed block).
    std::function<bool()> dragAllowed;

signals:
    // Any press on the panel or the editor: the designer shows the page "署名".
    void activated();
    // The panel was dragged to a new top-left corner (pixels of the paper panel).
    void dragged(QPoint topLeft);
    void dragFinished();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeEditor();

    Frame m_frame;
    bool m_resizing = false;
    bool m_dragging = false;
    QPoint m_grab;
    int m_textLeft = 0;
    int m_textTop = 0;
};
