#pragma once
// Vertical writing (縦書き): sets one line of text top to bottom, as a vertical print style needs.
// Qt has no vertical text layout of its own, so the line is placed grapheme by grapheme:
// - CJK characters stand upright, one em per character;
// - Latin letters, digits and half-width forms are turned 90° clockwise, a run of them as one piece;
// - the long vowel mark, dashes and brackets take their vertical presentation forms where the font
//   has them, and are otherwise turned 90°;
// - hyphens (－ ‐ − and an ASCII '-' between upright characters) become a line down the middle
//   of their cell, as long as the cell;
// - two full-width digits standing alone ("１２") are set side by side in one cell (縦中横);
//   longer runs take a cell per digit;
// - small kana and 、。 move to the upper right of their cell.
// Qt before 6.7 cannot ask HarfBuzz for the fonts' vertical glyphs (the `vert` feature), so the
// vertical shapes come from presentation forms, turning and offsets.
// All lengths are in the units of the paint device the line is laid out for (device pixels for an
// unscaled painter), exactly as QPainter::drawText sizes the same font on that device.

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>

class QPaintDevice;
class QPainter;

// One piece of the laid-out line, with coordinates relative to the top-right corner of the block.
struct VerticalGlyphRun
{
    QString text; // what is drawn: a grapheme, its vertical form, or a run of turned characters
    int sourceStart = 0; // the characters of the laid-out text it stands for (UTF-16 positions)
    int sourceLength = 0;
    int column = 0; // 0 is the first (rightmost) column; later columns lie to the left
    QPointF origin; // baseline origin for drawText; for a turned run, the origin before turning
    QRectF cell; // the part of the column it takes: one em wide, as long as its advance
    bool rotated = false; // drawn turned 90° clockwise about origin
    qreal stretch = 1.0; // drawn scaled by this along its own baseline (before turning)
};

// A font as vertical lines are set in it on one device, with the advances and ink boxes of the
// pieces measured so far: lines that are set again and again in the same few fonts (a report's
// items) measure each character once instead of once per line.
class VerticalTextFont
{
public:
    explicit VerticalTextFont(const QFont &font, const QPaintDevice *device = nullptr);

    const QFont &font() const { return m_font; } // without the "@" of a vertical font name
    const QFontMetricsF &metrics() const { return m_metrics; }
    qreal em() const { return m_em; }
    // The advance of text set horizontally on its own, as QFontMetricsF measures it.
    qreal advance(const QString &text);
    // The ink of text set horizontally on its baseline at the origin, in the device's units.
    QRectF ink(const QString &text);
    const QRawFont &primary() const { return m_primary; } // the chosen face itself, no fallback

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_em = 0;
    qreal m_emWithoutDevice = 0;
    QRawFont m_primary;
    QHash<QString, qreal> m_advances;
    QHash<QString, QRectF> m_inks;
};

class VerticalTextLayout
{
public:
    VerticalTextLayout() = default;
    VerticalTextLayout(
        const QString &text, const QFont &font, qreal maxLength = 0, const QPaintDevice *device = nullptr);

    // Lays out text in font as measured on device (the screen when null). With maxLength above 0,
    // a column that would grow longer continues in a new column to the left; a line break in the
    // text always starts a new column. Closing brackets, 、。, small kana and ー never start a
    // column, and opening brackets never end one, when the column has room to give way.
    void layout(const QString &text, const QFont &font, qreal maxLength = 0, const QPaintDevice *device = nullptr);
    // The same in a font kept between lines (on the device it was made for).
    VerticalTextLayout(const QString &text, VerticalTextFont &font, qreal maxLength = 0);
    void layout(const QString &text, VerticalTextFont &font, qreal maxLength = 0);

    const QList<VerticalGlyphRun> &runs() const { return m_runs; }
    QString text() const { return m_text; }
    QFont font() const { return m_font; }
    qreal em() const { return m_em; } // the font's size: one upright cell
    qreal columnPitch() const { return m_columnPitch; } // distance between column centres
    int columnCount() const { return m_columnCount; }
    qreal length() const { return m_length; } // the longest column, top to bottom
    qreal width() const; // all columns, right to left
    // The block relative to its top-right corner: (−width, 0, width, length).
    QRectF boundingRect() const { return QRectF(-width(), 0, width(), m_length); }

    // Draws the block with its top-right corner at topRight, in the painter's pen. The painter's
    // device should have the resolution the layout was made for.
    void draw(QPainter &painter, const QPointF &topRight) const;

private:
    QString m_text;
    QFont m_font;
    QList<VerticalGlyphRun> m_runs;
    qreal m_em = 0;
    qreal m_columnPitch = 0;
    qreal m_length = 0;
    int m_columnCount = 0;
};

// Length of text set in one vertical column (no wrapping), measured as the layout does.
qreal VerticalTextLength(const QString &text, const QFont &font, const QPaintDevice *device = nullptr);
