/*
 * Turns a data string into the Japan Post customer barcode and draws it. dataCharacters maps the
 * text to 20 values, the check value goes between the start and stop codes, BarPatterns turns each
 * of the 23 values into bars, and the bars are laid out either in millimetres from a
 * BarcodeGeometry or in pixels for the preview image. BarSpan gives every bar kind its vertical
 * extent in sixths of the symbol's height, and the millimetre and pixel drawings both use it.
 * normalAngle brings any angle to a quarter turn before the drawing and image functions turn the
 * symbol.
 */
#include "barcode/customer_barcode_symbol.h"

#include <QPainter>
#include <QTransform>
#include <QVarLengthArray>

namespace {

// Japan Post's bar patterns, by value (0–18), then start and stop.
constexpr const char *BarPatterns[] = {
    "FTT", "FFT", "FDA", "DFA", "FAD", "FTF", "DAF", "AFD", "ADF", "TFF", // 0–9
    "TFT", // -
    "DAT", "DTA", "ADT", "TDA", "ATD", "TAD", "TTF", "FFF", // CC1–CC8
    "FD", // start
    "DF", // stop
};

struct BarSpan
{
    double top; // in units of a sixth of the symbol's height
    double bottom;
};

// The four states as spans out of 6: long 0–6, ascender the upper two thirds 0–4, descender the
// lower two thirds 2–6, timing only the middle 2–4, so every kind covers the middle band.
BarSpan barSpan(BarKind kind)
{
    switch (kind) {
    case BarKind::Long:
        return {0, 6};
    case BarKind::Ascender:
        return {0, 4};
    case BarKind::Descender:
        return {2, 6};
    case BarKind::Timing:
        return {2, 4};
    }
    return {2, 4};
}

// Brings the angle into 0–359 and rounds it down to a multiple of 90: -45 becomes 315 and then
// 270, and 135 becomes 90.
int normalAngle(int angle)
{
    angle %= 360;
    if (angle < 0)
        angle += 360;
    return (angle / 90) * 90;
}

} // namespace

namespace {

// The 20 data characters written into a fixed array; returns how many (always 20).
int dataCharacters(QStringView code, int *data)
{
    int n = 0;
    for (const QChar ch : code) {
        if (n >= BarcodeDataLength)
            break;
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            data[n++] = c - u'0';
        } else if (c == u'-') {
            data[n++] = BarcodeChar::Hyphen;
        } else if (c >= u'A' && c <= u'Z') {
            // A letter is index 0–25, written as CC1 + index / 10 and then the digit index % 10: A
            // gives CC1 0, K gives CC2 0 and Z gives CC3 5.
            const int index = c - u'A';
            data[n++] = BarcodeChar::CC1 + index / 10;
            // With one position left the letter keeps its control code: Japan Post's rule.
            if (n < BarcodeDataLength)
                data[n++] = index % 10;
        } else if (c == u' ') {
            // A blank becomes the filler CC4, as do the positions still empty at the end, so
            // 98300452-11-6 (13 characters) gets seven; any other character takes no position.
            data[n++] = BarcodeChar::CC4;
        }
    }
    while (n < BarcodeDataLength)
        data[n++] = BarcodeChar::CC4;
    return n;
}

// Brings the sum up to the next multiple of 19: a sum of 40 has remainder 2 and gets 17 (57 = 3 ×
// 19); the outer % 19 turns an already divisible sum's 19 into 0.
int checkValue(const int *data, qsizetype n)
{
    int sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += data[i];
    return (19 - sum % 19) % 19;
}

} // namespace

QString BarcodeUnsupportedCharacters(QStringView code)
{
    QString unsupported;
    for (const QChar ch : code) {
        const char16_t c = ch.unicode();
        const bool held = (c >= u'0' && c <= u'9') || c == u'-' || (c >= u'A' && c <= u'Z') || c == u' ';
        if (!held && !unsupported.contains(ch))
            unsupported += ch;
    }
    return unsupported;
}

int BarcodeCheckValue(const QList<int> &data)
{
    return checkValue(data.constData(), data.size());
}

QList<int> BarcodeSymbolCharacters(QStringView code)
{
    // Since n is 20, the check lands at index 21 and the stop code at 22; the check is summed over
    // the data values only, not the start code.
    int symbol[BarcodeDataLength + 3];
    symbol[0] = BarcodeChar::Start;
    const int n = dataCharacters(code, symbol + 1);
    symbol[n + 1] = checkValue(symbol + 1, n);
    symbol[n + 2] = BarcodeChar::Stop;
    return QList<int>(symbol, symbol + n + 3);
}

QString BarcodeCharacterName(int value)
{
    if (value >= 0 && value <= 9)
        return QString::number(value);
    if (value == BarcodeChar::Hyphen)
        return QStringLiteral("-");
    if (value >= BarcodeChar::CC1 && value <= BarcodeChar::CC8)
        return QStringLiteral("CC%1").arg(value - BarcodeChar::CC1 + 1);
    if (value == BarcodeChar::Start)
        return QStringLiteral("STC");
    if (value == BarcodeChar::Stop)
        return QStringLiteral("SPC");
    return QString();
}

namespace {

QString symbolText(const int *symbol, qsizetype n, QStringView control)
{
    QString text;
    text.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const int value = symbol[i];
        // Control codes take positions 2–9 of the control string (CC1 is 'A' in
        // CBarControlString), start and stop positions 0 and 1; a value whose position the string
        // lacks adds nothing.
        if (value >= 0 && value <= 9)
            text += QChar(u'0' + value);
        else if (value == BarcodeChar::Hyphen)
            text += u'-';
        else if (value >= BarcodeChar::CC1 && value <= BarcodeChar::CC8 && control.size() >= 10)
            text += control.at(2 + value - BarcodeChar::CC1);
        else if (value == BarcodeChar::Start && control.size() >= 1)
            text += control.at(0);
        else if (value == BarcodeChar::Stop && control.size() >= 2)
            text += control.at(1);
    }
    return text;
}

} // namespace

QString BarcodeSymbolString(QStringView code, QStringView control)
{
    int symbol[BarcodeDataLength + 3];
    symbol[0] = BarcodeChar::Start;
    const int n = dataCharacters(code, symbol + 1);
    symbol[n + 1] = checkValue(symbol + 1, n);
    symbol[n + 2] = BarcodeChar::Stop;
    return symbolText(symbol, n + 3, control);
}

QList<BarKind> BarcodeBars(const QList<int> &symbol)
{
    QList<BarKind> bars;
    bars.reserve(symbol.size() * 3);
    for (const int value : symbol) {
        // Values outside 0–20 are skipped; the rest index BarPatterns directly, start 19 giving FD
        // and stop 20 DF, so 21 characters of three bars and two of two make 67.
        if (value < 0 || value > BarcodeChar::Stop)
            continue;
        for (const char *p = BarPatterns[value]; *p; ++p)
            bars.append(static_cast<BarKind>(*p));
    }
    return bars;
}

QString BarKindsText(const QList<BarKind> &bars)
{
    QString text;
    text.reserve(bars.size());
    for (const BarKind kind : bars)
        text += QLatin1Char(static_cast<char>(kind));
    return text;
}

QList<BarKind> CustomerBarcodeBars(QStringView code)
{
    return BarcodeBars(BarcodeSymbolCharacters(code));
}

QRectF BarcodeSymbolRectMm(const QPointF &topLeft, const BarcodeGeometry &geometry, qsizetype barCount, int angle)
{
    const double width = geometry.width(barCount);
    // The gap before the first bar, one pitch less one bar width (0.6 mm at 10 pt); at angle 90 it
    // moves the symbol down instead of right.
    const double lead = geometry.pitch - geometry.barWidth;
    const bool turned = angle == 90 || angle == 270;
    const QPointF at = topLeft + (angle == 90 ? QPointF(0, lead) : QPointF(lead, 0));
    return turned ? QRectF(at, QSizeF(geometry.height(), width)) : QRectF(at, QSizeF(width, geometry.height()));
}

BarcodeGeometry BarcodeGeometryForPointSize(double pointSize)
{
    const double a = qBound(8.0, pointSize, 11.5);
    // One unit is 0.06 mm per point: at 10 pt a bar is 0.6 mm, the pitch 1.2 and the long bar 3.6,
    // at 8 pt the bar is 0.48 mm; a 67-bar symbol at 10 pt is 66 × 1.2 + 0.6 = 79.8 mm wide.
    const double unit = 0.6 * a / 10.0;
    BarcodeGeometry g;
    g.pointSize = a;
    g.barWidth = unit;
    g.pitch = 2 * unit;
    g.longBar = 6 * unit;
    g.semiLongBar = 4 * unit;
    g.timingBar = 2 * unit;
    return g;
}

QList<QRectF> BarcodeBarRects(const QList<BarKind> &bars, const BarcodeGeometry &geometry)
{
    const double sixth = geometry.longBar / 6.0;
    QList<QRectF> rects;
    rects.reserve(bars.size());
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const BarSpan span = barSpan(bars.at(i));
        rects.append(QRectF(i * geometry.pitch, span.top * sixth, geometry.barWidth, (span.bottom - span.top) * sixth));
    }
    return rects;
}

QRectF DrawCustomerBarcode(QPainter &painter, const QPointF &topLeft, const QList<BarKind> &bars,
    const BarcodeGeometry &geometry, int angle, const QColor &color)
{
    const double w = geometry.width(bars.size());
    const double h = geometry.height();
    const int turn = normalAngle(angle);
    QTransform t;
    t.translate(topLeft.x(), topLeft.y());
    // Each turn gets the shift that puts the turned box back at topLeft: rotating by 90 sends x to
    // -h..0, which the shift by h brings to 0..h; 180 needs w and h, 270 needs w downwards.
    switch (turn) {
    case 90:
        t.translate(h, 0);
        break;
    case 180:
        t.translate(w, h);
        break;
    case 270:
        t.translate(0, w);
        break;
    default:
        break;
    }
    t.rotate(turn);

    painter.save();
    // Combined with the painter's own transform, so the caller's millimetre units stay; save and
    // restore keep the turn, scale, pen and brush from reaching later drawing.
    painter.setTransform(t, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // One call for all bars: a PDF then holds the symbol as one path instead of 67.
    const double sixth = geometry.longBar / 6.0;
    if (geometry.barWidth > 0 && sixth > 0) {
        // In units of a bar's width across and a sixth of the symbol down, where the bars of
        // Japan Post's sizes have whole-number edges: a PDF writes each bar in a few short numbers.
        painter.scale(geometry.barWidth, sixth);
        // The pitch is twice the bar width at every point size, so step is 2 and every bar edge is
        // a whole number.
        const double step = geometry.pitch / geometry.barWidth;
        QVarLengthArray<QRectF, 72> rects;
        rects.reserve(bars.size());
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const BarSpan span = barSpan(bars.at(i));
            rects.append(QRectF(double(i) * step, span.top, 1.0, span.bottom - span.top));
        }
        painter.drawRects(rects.constData(), int(rects.size()));
    } else {
        const QList<QRectF> rects = BarcodeBarRects(bars, geometry);
        painter.drawRects(rects.constData(), int(rects.size()));
    }
    painter.restore();

    const bool upright = turn == 90 || turn == 270;
    return QRectF(topLeft, upright ? QSizeF(h, w) : QSizeF(w, h));
}

QSize BarcodePixelSymbolSize(qsizetype barCount, int scale)
{
    return QSize(int(2 * barCount * scale), 6 * scale);
}

QImage CustomerBarcodeImage(const QList<BarKind> &bars, const BarImageOptions &options)
{
    const int s = qMax(1, options.Scale);
    const int turn = normalAngle(options.Angle);
    const bool upright = turn == 90 || turn == 270;
    const QSize symbol = BarcodePixelSymbolSize(bars.size(), s);

    QSize canvas;
    if (options.Match) {
        canvas = QSize(options.BarLeft + options.BarSpaceLeft + symbol.width() + options.BarSpaceRight,
            options.BarTop + options.BarSpaceUp + symbol.height() + options.BarSpaceDown);
    } else {
        // The control's size is what is shown, after turning.
        canvas = upright ? options.ControlSize.transposed() : options.ControlSize;
    }
    QImage image(canvas.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(options.BackColor);

    QPainter painter(&image);
    const int left = options.BarLeft + options.BarSpaceLeft + s; // one element before the first bar
    const int top = options.BarTop + options.BarSpaceUp;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const BarSpan span = barSpan(bars.at(i));
        painter.fillRect(QRect(left + int(2 * i * s), top + int(span.top) * s, s, int(span.bottom - span.top) * s),
            options.BarColor);
    }
    painter.end();

    // The bars are drawn unturned and the finished picture is rotated clockwise, which is why the
    // control size was transposed above for 90 and 270.
    if (turn == 0)
        return image;
    return image.transformed(QTransform().rotate(turn));
}
