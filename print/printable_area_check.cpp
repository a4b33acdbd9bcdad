/*
 * Measures where a report's printed items land on the paper, in millimetres, and compares those
 * boxes with the area a printer can reach. visitInk walks the report's rows, builds one box per
 * visible item from the same fonts and label geometry the report uses, and hands each box to a
 * callback. InkOfPage collects the boxes of one page, while CheckPrintableArea feeds a list, or
 * the whole report, into InkAgainstArea. That class keeps the deepest overrun per item, edge and
 * label row or column, plus the union of all boxes, and from that union derives one shift for the
 * whole job. The message and dialog functions turn the result into the warning and the user's
 * choice.
 */
#include "print/printable_area_check.h"

#include "barcode/customer_barcode_symbol.h"
#include "common/dialogs.h"
#include "print/vertical_text.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <utility>

namespace {

constexpr double MmPerInch = 25.4;
// Ink less than this into a margin is not cut.
constexpr double CutTolerance = 0.005;

// The report's layout resolution, where the ink is measured.
QImage layoutDevice()
{
    // A 1×1 image serves only as the paint device whose resolution the font metrics and the
    // vertical layout measure at.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Dots per metre from dots per inch: for example, 96 dpi gives 96 / 25.4 × 1000 ≈ 3779.5,
    // rounded to 3780.
    const int dotsPerMeter = int(std::lround(ReportLayoutDpi / MmPerInch * 1000));
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

QString edgeName(Qt::Edge edge)
{
    switch (edge) {
    case Qt::TopEdge:
        return QStringLiteral("上端");
    case Qt::BottomEdge:
        return QStringLiteral("下端");
    case Qt::LeftEdge:
        return QStringLiteral("左端");
    case Qt::RightEdge:
        break;
    }
    // Reached for RightEdge through the break, and for any other value.
    return QStringLiteral("右端");
}

QString millimetres(double mm)
{
    return QString::number(mm, 'f', 1) + QStringLiteral(" mm");
}

// Rounded away from zero to a tenth of a millimetre, so the moved ink is really inside.
double roundedOut(double mm)
{
    // Example: 1.23 → ceil(12.3) = 13 → 1.3, and −1.23 → −1.3. The 1e-6 stops a value already on a
    // tenth, whose product by ten lands a hair above the integer, from being pushed up a further
    // tenth.
    return std::copysign(std::ceil(std::abs(mm) * 10 - 1e-6) / 10, mm);
}

// The shift along one axis that brings [low, high] inside [min, max]; centred when it cannot fit.
double shiftInto(double low, double high, double min, double max)
{
    // When the ink is longer than the area, the overhang is split equally between both ends. Ink
    // [2, 112] in area [5, 105] gives ((5−2)+(105−112))/2 = −2, which leaves [0, 110], 5 mm out on
    // each side.
    if (high - low > max - min)
        return ((min - low) + (max - high)) / 2;
    // Otherwise the ink fits and is moved just enough: ink [2, 50] in [4, 100] gives +2.
    if (low < min)
        return min - low;
    if (high > max)
        return max - high;
    return 0;
}

// The shift along one axis and whether it brings all of [low, high] inside [min, max]: rounded
// out to a tenth of a millimetre unless that pushes the far end out of a close fit.
std::pair<double, bool> fixAlong(double low, double high, double min, double max)
{
    const double shift = shiftInto(low, high, min, max);
    // Too long by more than the tolerance, so the shift only centres the ink, and the result
    // reports that not all of it comes inside.
    if (high - low > max - min + CutTolerance)
        return {roundedOut(shift), false};
    const double rounded = roundedOut(shift);
    // Rounding out can overshoot a close fit. Ink [4.96, 104.96] in [5, 105] needs 0.04; rounded
    // to 0.1, the far end would reach 105.06, so the unrounded 0.04 is returned.
    if (low + rounded >= min - CutTolerance && high + rounded <= max + CutTolerance)
        return {rounded, true};
    return {shift, true};
}

// Hands each piece of ink of the report's rows [first, end) to visit, with each item's font and
// its metrics made once for all the rows.
void visitInk(const ReportRenderer &report, qint64 first, qint64 end, const std::function<void(PageInk)> &visit)
{
    const ReportSetup &setup = report.setup();
    const QImage device = layoutDevice();
    // k is layout dots per millimetre; dividing a measure in dots by it gives millimetres.
    const double k = ReportLayoutDpi / MmPerInch;
    // Caches the QFont and its metrics on the layout device per FontItem, so each is built once
    // rather than once per row.
    std::map<FontItem, std::pair<QFont, QFontMetricsF>> fonts;
    auto fontOf = [&](FontItem item) -> const std::pair<QFont, QFontMetricsF> & {
        auto found = fonts.find(item);
        if (found == fonts.end()) {
            const QFont font = ToQFont(FontOf(setup.fonts, item));
            // std::map iterators stay valid as later items are added, so the returned reference
            // remains usable.
            found = fonts.emplace(item, std::make_pair(font, QFontMetricsF(font, &device))).first;
        }
        return found->second;
    };
    for (qint64 i = first; i < end; ++i) {
        const AddressRecord row = report.rowAt(i);
        // Filler rows hold label positions but print nothing.
        if (row.LineNo == FillerLineNo)
            continue;
        // The label's sheet row and column go with each piece, so cuts can be grouped per row or
        // column.
        const ReportPlacement at = report.placementOf(int(i));
        const QPointF origin = report.labelOriginMm(int(i));
        const ReportLabel label = report.labelOf(row);
        auto add = [&](const QString &item, const QRectF &box) {
            // Boxes with no width or height are not reported as ink.
            if (!box.isEmpty())
                visit({item, at.row, at.column, box});
        };
        auto text = [&](const QString &item, const ReportText &t, FontItem fontItem) {
            // Disabled items and items whose text is only whitespace print no ink.
            if (!t.enabled || t.text.trimmed().isEmpty())
                return;
            const auto &[font, metrics] = fontOf(fontItem);
            const QPointF topLeft = origin + t.topLeftMm;
            if (t.vertical) {
                const VerticalTextLayout layout(t.text, font, 0, &device);
                // The vertical layout's width and length come in device dots and are converted to
                // millimetres with k.
                add(item, QRectF(topLeft, QSizeF(layout.width() / k, layout.length() / k)));
                return;
            }
            if (t.wrapped) {
                // Wrapped text counts as its whole wrap box rather than the extent of its lines.
                add(item, QRectF(topLeft, t.wrapBoxMm));
                return;
            }
            // tightBoundingRect is relative to the baseline, so the top-left is turned into dots
            // and moved down by the ascent before the box is placed and converted back to
            // millimetres.
            const QRectF tight = metrics.tightBoundingRect(t.text);
            const QPointF baseline(topLeft.x() * k, topLeft.y() * k + metrics.ascent());
            const QRectF box = tight.translated(baseline);
            add(item, QRectF(box.topLeft() / k, box.size() / k));
        };
        text(QStringLiteral("郵便番号"), label.Zip, FontItem::PostCode);
        text(QStringLiteral("住所1"), label.Add1, FontItem::Add1);
        text(QStringLiteral("住所2"), label.Add2, FontItem::Add2);
        text(QStringLiteral("名前1"), label.Name1, FontItem::Name1);
        text(QStringLiteral("名前2"), label.Name2, FontItem::Name2);
        text(QStringLiteral("お客様コード"), label.CustCode, FontItem::Custcode);
        // Zip digit boxes are added only for a Hagaki style, one per enabled digit that has text.
        if (setup.style.Hagaki) {
            const auto boxes = report.zipDigitBoxesMm();
            for (size_t d = 0; d < label.Z.size(); ++d) {
                if (label.Z[d].enabled && !label.Z[d].text.isEmpty())
                    add(QStringLiteral("郵便番号枠の数字"), boxes[d].translated(origin));
            }
        }
        if (label.barcode) {
            const BarcodeGeometry geometry = BarcodeGeometryForPointSize(label.barcodePointSize);
            // The barcode's length follows the number of bars its code gives at this point size.
            const double length = geometry.width(CustomerBarcodeBars(label.barcodeCode).size());
            const double lead = geometry.pitch - geometry.barWidth;
            const QPointF corner = origin + label.barcodeTopLeftMm;
            // At an angle of 90 the code runs downwards, so height and length swap; in both cases
            // the box starts pitch − barWidth from the corner along the run.
            add(QStringLiteral("バーコード"),
                label.barcodeAngle == 90 ? QRectF(corner + QPointF(0, lead), QSizeF(geometry.height(), length))
                                         : QRectF(corner + QPointF(lead, 0), QSizeF(length, geometry.height())));
        }
        // The sender block counts when the label shows its frame or text and the setup has a
        // sender; its F* rectangle is placed from the label origin.
        if ((label.senderFrame || label.senderText) && setup.sender) {
            const SenderBlock &sender = *setup.sender;
            add(QStringLiteral("署名"),
                QRectF(sender.FLeft, sender.FTop, sender.FWidth, sender.FHeight).translated(origin));
        }
    }
}

} // namespace

QList<PageInk> InkOfPage(const ReportRenderer &report, int page)
{
    QList<PageInk> ink;
    // A page outside 0 … pageCount − 1 gives no ink.
    if (page < 0 || page >= report.pageCount())
        return ink;
    // The page's rows as the report draws them (a sheet of one column holds all its rows).
    const auto [first, end] = report.rowsOfPage(page);
    visitInk(report, first, end, [&ink](PageInk piece) { ink.append(std::move(piece)); });
    return ink;
}

namespace {

// The cuts and the extent of ink, piece by piece.
class InkAgainstArea
{
public:
    // For a 210×297 page with 5 mm margins all round, the area is [5, 205] × [5, 292].
    InkAgainstArea(const QSizeF &pageSizeMm, const QMarginsF &marginsMm)
        : m_area(QPointF(marginsMm.left(), marginsMm.top()),
            QPointF(pageSizeMm.width() - marginsMm.right(), pageSizeMm.height() - marginsMm.bottom()))
    {
    }

    void add(const PageInk &piece)
    {
        // Each depth is positive when the box reaches past that edge: a box top at 3 mm against a
        // top margin of 5 mm gives 2.
        note(piece, Qt::TopEdge, m_area.top() - piece.boxMm.top());
        note(piece, Qt::BottomEdge, piece.boxMm.bottom() - m_area.bottom());
        note(piece, Qt::LeftEdge, m_area.left() - piece.boxMm.left());
        note(piece, Qt::RightEdge, piece.boxMm.right() - m_area.right());
        // m_all grows to the union of every box, the extent the shared shift must move.
        m_all = m_all.isNull() ? piece.boxMm : m_all.united(piece.boxMm);
    }

    PrintableAreaCheck result() const
    {
        PrintableAreaCheck check;
        // No ink at all leaves the default result: no cuts, a zero correction, and fixFitsAll
        // true.
        if (m_all.isNull())
            return check;
        for (const auto &entry : m_deepest)
            check.cuts.append(entry.second);
        // Cuts are re-sorted by edge, then row, then column, in Qt::Edge's value order (top, left,
        // right, bottom). stable_sort keeps the map's item-name order among equal positions.
        std::stable_sort(check.cuts.begin(), check.cuts.end(), [](const MarginCut &a, const MarginCut &b) {
            return std::tie(a.edge, a.row, a.column) < std::tie(b.edge, b.row, b.column);
        });
        check.inkSizeMm = m_all.size();
        check.areaSizeMm = m_area.size();
        // The correction is computed only when something is cut; otherwise it stays zero.
        if (!check.cuts.isEmpty()) {
            // The shift moves every item alike, so it fits them all exactly when the extent of
            // all the ink fits.
            const auto [down, fitsDown] = fixAlong(m_all.top(), m_all.bottom(), m_area.top(), m_area.bottom());
            const auto [right, fitsRight] = fixAlong(m_all.left(), m_all.right(), m_area.left(), m_area.right());
            check.fix.down = down;
            check.fix.right = right;
            check.fixFitsAll = fitsDown && fitsRight;
        }
        return check;
    }

private:
    // The deepest cut of each item on each edge; for label sheets, per row (top and bottom) or
    // per column (left and right), as the user finds them on the sheet.
    void note(const PageInk &piece, Qt::Edge edge, double mm)
    {
        // Ink that stays inside, or reaches out by no more than the tolerance, is not a cut.
        if (mm <= CutTolerance)
            return;
        // Top and bottom cuts are grouped per label row, and left and right cuts per column, so
        // one item cut along a row in several columns is reported once, at its deepest.
        const bool across = edge == Qt::TopEdge || edge == Qt::BottomEdge;
        MarginCut &cut = m_deepest[std::make_tuple(int(edge), piece.item, across ? piece.row : piece.column)];
        // A new entry starts with mm 0, so its first cut is always taken, and later ones only when
        // deeper.
        if (mm > cut.mm)
            cut = {piece.item, piece.row, piece.column, edge, mm};
    }

    QRectF m_area;
    QRectF m_all;
    std::map<std::tuple<int, QString, int>, MarginCut> m_deepest;
};

} // namespace

PrintableAreaCheck CheckPrintableArea(const QList<PageInk> &ink, const QSizeF &pageSizeMm, const QMarginsF &marginsMm)
{
    InkAgainstArea check(pageSizeMm, marginsMm);
    for (const PageInk &piece : ink)
        check.add(piece);
    return check.result();
}

PrintableAreaCheck CheckPrintableArea(const ReportRenderer &report, const QMarginsF &marginsMm)
{
    InkAgainstArea check(report.pageSizeMm(), marginsMm);
    if (report.pageCount() > 0) {
        // Spans the first page's first row to the last page's end, so every page is checked in one
        // pass and the same item on the same row of different pages merges into one cut.
        const qint64 first = report.rowsOfPage(0).first;
        const qint64 end = report.rowsOfPage(report.pageCount() - 1).second;
        visitInk(report, first, end, [&check](const PageInk &piece) { check.add(piece); });
    }
    return check.result();
}

QString UnprintableMarginMessage(
    const QString &printerName, const QMarginsF &marginsMm, const PrintableAreaCheck &check, bool labelSheet)
{
    QString text = QStringLiteral("プリンター「%1」は用紙の端から 上 %2・下 %3・左 %4・右 %5 には印刷できません。\r\n"
                                  "次の印字が欠けます。\r\n")
                       .arg(printerName, millimetres(marginsMm.top()), millimetres(marginsMm.bottom()),
                           millimetres(marginsMm.left()), millimetres(marginsMm.right()));
    for (const MarginCut &cut : check.cuts) {
        QString where = edgeName(cut.edge);
        // On label sheets each cut also names its 1-based row (top and bottom) or column (left and
        // right), matching how note grouped it.
        if (labelSheet) {
            const bool across = cut.edge == Qt::TopEdge || cut.edge == Qt::BottomEdge;
            where = (across ? QStringLiteral("%1段目").arg(cut.row + 1) : QStringLiteral("%1列目").arg(cut.column + 1))
                + QStringLiteral("・") + where;
        }
        text += QStringLiteral("　%1（%2）: %3 はみ出し\r\n").arg(cut.item, where, millimetres(cut.mm));
    }
    // This paragraph appears only when fixAlong found no fit on some axis.
    if (!check.fixFitsAll) {
        text += QStringLiteral("\r\n印字の範囲（幅 %1・高さ %2）が印刷できる範囲（幅 %3・高さ %4）より大きいため、"
                               "位置の補正ではすべてを収められません。補正すると欠ける分を両端に振り分けます。\r\n")
                    .arg(millimetres(check.inkSizeMm.width()), millimetres(check.inkSizeMm.height()),
                        millimetres(check.areaSizeMm.width()), millimetres(check.areaSizeMm.height()));
    }
    // The correction shown is the one the No answer applies.
    text += QStringLiteral("\r\nこのまま印刷しますか？\r\n"
                           "「はい」: このまま印刷　「いいえ」: 位置を補正して印刷（下へ %1・右へ %2）"
                           "　「キャンセル」: 印刷しない")
                .arg(millimetres(check.fix.down), millimetres(check.fix.right));
    return text;
}

MarginAnswer AskUnprintableMargins(Dialogs &dialogs, const QString &printerName, const QMarginsF &marginsMm,
    const PrintableAreaCheck &check, bool labelSheet)
{
    // Cancel is the default button.
    const MsgButton answer
        = dialogs.message(MsgKind::Warning, UnprintableMarginMessage(printerName, marginsMm, check, labelSheet),
            MsgButton::Yes | MsgButton::No | MsgButton::Cancel, MsgButton::Cancel);
    if (answer == MsgButton::Yes)
        return MarginAnswer::GoOn;
    if (answer == MsgButton::No)
        return MarginAnswer::Correct;
    // Any answer other than Yes or No means not printing.
    return MarginAnswer::Cancel;
}
