#pragma once
// The designer's paper image: the sheet ("PaperPanel") at the current screen scale with its cut
// lines, the first label ("EnvPanel") with the grid, and on it one image per printed item
// showing the current print row as it will print. The mouse drags single items, the whole
// layout, or the paper corner of a single piece (LayoutDrag).
//
// The style is read from StyleRules::CurrentStyle() and written to atena's EnvelopeStyleQ; the
// widget lays itself out again whenever StyleRules reports another current style. After every
// accepted mouse move it only moves the images (no text is measured again), then emits
// positionsChanged() or paperSizeChanged() so the window can refresh its fields.

#include "style/layout_commands.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QScrollArea>

#include <array>

class StyleRules;
class TAtenaDB;

// The item images at rest: red 160, green 222, blue 209.
inline constexpr QRgb ItemImageColour = 0xFFA0DED1;
// While dragged (the inactive caption gradient colour of the usual desktop theme).
inline constexpr QRgb ItemDragColour = 0xFFD7E4F2;
inline const QString ItemImageHint = QStringLiteral("ドラッグで位置変更");
inline const QString EnvPanelHint
    = QStringLiteral("背景をドラッグすると印字位置全体が移動\r\n各ラベルをドラッグすると個別に異動\r\n\r\n"
                     "署名をドラッグすると署名が移動\r\n署名右下をドラッグすると、署名サイスが変更");

// The tag of an item image: 10 (zip code), 20, …, 70 (barcode).
int ItemImageTag(StyleItem item);

// One item image: a text sized to itself in its font (set top to bottom for orientation 2700),
// or the barcode picture at its angle.
class TItemImage : public QWidget
{
    Q_OBJECT
public:
    TItemImage(StyleItem item, QWidget *parent);

    StyleItem item() const { return m_item; }
    void setFont(const ItemFont &font);
    void setText(const QString &text);
    // The barcode picture as it prints: from the item's corner to the symbol's end, at the
    // style's point size and the current screen scale.
    void setBarcode(const QString &code, int angle);
    void setBarcodePointSize(double pointSize);
    void setColour(const QColor &colour);
    // Horizontal text wrapped inside widthPx (0: one line, sized to the text).
    void setWrapWidth(int widthPx);
    int wrapWidth() const { return m_wrapWidth; }
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }
    QString code() const { return m_code; }
    int angle() const { return m_angle; }
    double barcodePointSize() const { return m_barcodePointSize; }
    // Draws the barcode picture again, after a change of the screen scale.
    void refreshBarcode();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void fitToContent();
    void renderBarcode();

    StyleItem m_item;
    QString m_text;
    QFont m_qfont;
    QColor m_textColour = Qt::black;
    bool m_vertical = false;
    int m_wrapWidth = 0;
    QColor m_colour;
    QString m_code;
    int m_angle = 0;
    double m_barcodePointSize = 10.0;
    QImage m_barcode;
};

// The seven-cell zip-box sketch with the digits of the current address; it ignores the mouse.
class TZipBoxImage : public QWidget
{
    Q_OBJECT
public:
    explicit TZipBoxImage(QWidget *parent);
    void setDigits(const std::array<QString, 7> &digits);
    void relayout(); // after a change of the screen scale

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::array<QString, 7> m_digits;
    ZipBoxImagePx m_layout;
};

class TPaperImageWidget : public QScrollArea
{
    Q_OBJECT
public:
    TPaperImageWidget(TAtenaDB &atena, StyleRules &rules, QWidget *parent = nullptr);
    ~TPaperImageWidget() override;

    // ActionChangeEnvSize / ActionshowPapersizeSet: the sheet, the label, the cut lines and
    // the item places from the current style. ActionChangePrintIchi: the item places only.
    void ActionChangeEnvSize();
    void ActionChangePrintIchi();
    // After SetScreenScale: every pixel size again, the grid included.
    void ActionScaleChanged();

    void setFonts(const ItemFonts &fonts);
    void setSampleTexts(const SampleTexts &texts);
    void setVisibility(const ItemVisibility &visibility);
    // The one-line options grey out the second address or name line.
    void setOneLineOptions(bool addressOneLine, bool nameOneLine);
    // "自動改行" of address 1, address 2, name 1 and name 2: in horizontal writing such a line
    // wraps at 2 pixels before the label's right edge.
    void setWordWrap(const std::array<bool, 4> &wrap);
    // The label panel's colour: the window colour, or the editing / Fixed colour of the window.
    void setEnvPanelColour(const QColor &colour);
    // The sheet's colour; PaperColor() of the settings by default.
    void setPaperColour(const QColor &colour);

    QWidget *paperPanel() const;
    QWidget *envPanel() const;
    TItemImage *itemImage(StyleItem item) const { return m_items[size_t(item)]; }
    TZipBoxImage *zipBoxImage() const { return m_zipBox; }
    // An item image's rectangle in label panel pixels.
    QRect itemRect(StyleItem item) const;
    // The item images' sizes in millimetres, for "整列" and the label arrangement.
    ItemSizesMm itemSizesMm() const;
    const LayoutDrag &drag() const { return m_drag; }

signals:
    void positionsChanged();
    void paperSizeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class SheetPanel;
    class LabelPanel;

    void drawGrid();
    void setDragColours(bool dragging);
    void applyRestColours();
    EnvelopeStyleRecord currentStyle() const;

    TAtenaDB &m_atena;
    StyleRules &m_rules;
    LayoutDrag m_drag;
    QWidget *m_canvas = nullptr;
    SheetPanel *m_paperPanel = nullptr;
    LabelPanel *m_envPanel = nullptr;
    std::array<TItemImage *, 7> m_items {};
    TZipBoxImage *m_zipBox = nullptr;
    void applyWordWrap();

    std::array<bool, 4> m_wordWrap {};
    bool m_addressOneLine = false;
    bool m_nameOneLine = false;
    bool m_hasStyle = false;
};
