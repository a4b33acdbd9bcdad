#pragma once
// The Japan Post customer barcode symbol, in steps that can be used and tested one by one:
// data string → symbol characters with the check character → bar kinds → geometry in
// millimetres → drawing on a painter, or the pixel picture of the designer's preview.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringView>

class QPainter;

// Symbol characters by their value: digits 0–9, the hyphen 10, the control codes CC1–CC8
// 11–18; the start and stop codes carry no value.
namespace BarcodeChar {
constexpr int Hyphen = 10;
constexpr int CC1 = 11;
constexpr int CC4 = 14; // the filler
constexpr int CC8 = 18;
constexpr int Start = 19;
constexpr int Stop = 20;
} // namespace BarcodeChar

constexpr int BarcodeDataLength = 20; // zip code 7 + address number 13

// The characters of a data string that the symbol cannot hold (each once, in order of first
// appearance): anything but digits, "-", capital letters A–Z and the blank.
QString BarcodeUnsupportedCharacters(QStringView code);
// The check value (0–18) that makes the sum of the data and check values a multiple of 19.
int BarcodeCheckValue(const QList<int> &data);
// Start code, the 20 data characters, the check character, stop code: 23 characters.
QList<int> BarcodeSymbolCharacters(QStringView code);
// "0"…"9", "-", "CC1"…"CC8", "STC", "SPC".
QString BarcodeCharacterName(int value);
// The symbol of a data string written with a control string.
QString BarcodeSymbolString(QStringView code, QStringView control);

// The four bar kinds of the 4-state symbol, written with these letters.
enum class BarKind : char {
    Long = 'F', // full height
    Ascender = 'A', // upper semi-long: the timing part and the upper extension
    Descender = 'D', // lower semi-long: the timing part and the lower extension
    Timing = 'T', // the middle part only
};

// Three bars per character, two for the start and the stop code (67 for a full symbol).
QList<BarKind> BarcodeBars(const QList<int> &symbol);
QString BarKindsText(const QList<BarKind> &bars);
// The bars of a data string.
QList<BarKind> CustomerBarcodeBars(QStringView code);

// Japan Post's dimensions for a point size a (8 ≤ a ≤ 11.5; 10 is the reference): every
// length is a/10 of its size at 10 pt.
struct BarcodeGeometry
{
    double pointSize = 10.0;
    double barWidth = 0.6; // mm
    double pitch = 1.2; // from one bar's left edge to the next one's
    double longBar = 3.6; // the symbol's height
    double semiLongBar = 2.4;
    double timingBar = 1.2;

    double width(qsizetype barCount) const { return barCount > 0 ? (barCount - 1) * pitch + barWidth : 0.0; }
    double height() const { return longBar; }
};

// Point sizes outside 8–11.5 are taken as the nearest allowed one.
BarcodeGeometry BarcodeGeometryForPointSize(double pointSize = 10.0);

// Japan Post's rules for the barcode discount: at least 2 mm blank all round the symbol, and on
// a single piece at least 10 mm from its edges.
inline constexpr double BarcodeClearZoneMm = 2.0;
inline constexpr double BarcodePieceEdgeMm = 10.0;
// A full symbol: start, 20 data characters, the check character and stop.
inline constexpr qsizetype FullSymbolBarCount = 67;
// The drawn symbol of barCount bars whose picture has its corner at topLeft: the picture's first
// pitch begins with the space before the first bar. Angle 90 or 270 turns it upright.
QRectF BarcodeSymbolRectMm(const QPointF &topLeft, const BarcodeGeometry &geometry, qsizetype barCount, int angle);
// Each bar's rectangle in millimetres, from the top-left corner of the first bar.
QList<QRectF> BarcodeBarRects(const QList<BarKind> &bars, const BarcodeGeometry &geometry);
// Draws the bars on a painter whose units are millimetres, the bounding box of the drawn
// symbol having its top-left corner at topLeft; angle 90, 180 or 270 turns it clockwise
// (90 for vertical writing). Returns the bounding box.
QRectF DrawCustomerBarcode(QPainter &painter, const QPointF &topLeft, const QList<BarKind> &bars,
    const BarcodeGeometry &geometry, int angle = 0, const QColor &color = Qt::black);

// The pixel picture of the designer's preview: every bar and gap Scale pixels wide, the
// symbol 6 × Scale high, starting one element to the left of its first bar, inside blank
// margins; with Match the picture is just large enough for symbol and margins, otherwise it
// has the control's size. Angle turns the finished picture clockwise.
struct BarImageOptions
{
    int Scale = 2;
    int BarSpaceUp = 3;
    int BarSpaceDown = 3;
    int BarSpaceLeft = 2;
    int BarSpaceRight = 2;
    int BarLeft = 0;
    int BarTop = 0;
    bool Match = false;
    QSize ControlSize {300, 20}; // the control's size as shown (used without Match)
    int Angle = 0; // 0, 90, 180 or 270
    QColor BackColor = Qt::white;
    QColor BarColor = Qt::black;
};

// The symbol's own size in pixels, before margins and turning.
QSize BarcodePixelSymbolSize(qsizetype barCount, int scale);
QImage CustomerBarcodeImage(const QList<BarKind> &bars, const BarImageOptions &options);
