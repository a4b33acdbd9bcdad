/*
 * Works out what the catalogued sheets leave unstated: the right and bottom margins, the chooser's
 * name and description line, and the largest barcode size that fits. ApplyLabelSheet then copies a
 * sheet onto a style record, taking both margins and the barcode size from those same methods, so
 * a style always matches the catalog row it was made from.
 */
#include "style/label_sheet_catalog.h"

#include "style/style_geometry.h"

#include <cmath>

namespace {

// Shortest form: 70, 42.3, 15.15.
QString millimetres(double mm)
{
    // Up to six significant digits with trailing zeros dropped, so 70.0 prints as "70" and 15.15
    // as "15.15".
    return QString::number(mm, 'g', 6);
}

double hundredths(double mm)
{
    // The subtractions in the margin methods leave floating-point remainders, and rounding to
    // hundredths gives the sheet's own figure back (15.15, not a value off in a far digit).
    return std::round(mm * 100) / 100;
}

} // namespace

double LabelSheet::rightMargin() const
{
    // The paper left after the left margin, the labels and the gaps between them. For three 63.5
    // mm columns with a 7.25 left margin and 2.5 gaps: 210 − 7.25 − 190.5 − 5 = 7.25.
    return hundredths(paperWidth - leftMargin - columns * labelWidth - (columns - 1) * columnGap);
}

double LabelSheet::bottomMargin() const
{
    return hundredths(paperHeight - topMargin - rows * labelHeight);
}

QString LabelSheet::name() const
{
    return QStringLiteral("A4 %1面 %2×%3").arg(labels()).arg(millimetres(labelWidth), millimetres(labelHeight));
}

QString LabelSheet::description() const
{
    QString text = name() + QStringLiteral(" mm（%1列×%2段").arg(columns).arg(rows);
    // "余白なし" appears only when all four margins are zero. The 4×10 sheet of 52.5×29.7 mm is one
    // such case: its labels fill 210×297 exactly.
    if (topMargin > 0 || leftMargin > 0 || rightMargin() > 0 || bottomMargin() > 0)
        text += QStringLiteral("、余白 上%1・下%2・左%3・右%4 mm")
                    .arg(millimetres(topMargin), millimetres(bottomMargin()), millimetres(leftMargin),
                        millimetres(rightMargin()));
    else
        text += QStringLiteral("、余白なし");
    if (columnGap > 0)
        text += QStringLiteral("、列間 %1 mm").arg(millimetres(columnGap));
    return text + u'）';
}

std::optional<double> LabelSheet::barcodePointSize() const
{
    // Tries 10, 9.5, 9, 8.5 and 8 in turn. Steps of 0.5 are exact in binary, so the last try is
    // exactly 8.
    for (double size = 10; size >= 8; size -= 0.5) {
        if (BarcodeFitsWidth(size, labelWidth))
            return size;
    }
    return std::nullopt;
}

QString LabelTooSmallForBarcodeMessage(const LabelSheet &sheet)
{
    return QStringLiteral("「%1」のラベルは幅 %2 mm で、バーコード（最小の8ポイント）と周囲2mmの余白が入りません。\r\n"
                          "このラベルではバーコードを印刷できないため、バーコードなしで配置しました。\r\n"
                          "印刷するときは「バーコード印刷」を外してください。")
        .arg(sheet.name(), millimetres(sheet.labelWidth));
}

const QList<LabelSheet> &LabelSheetCatalog()
{
    // columns, rows, label width and height, top and left margins, space between columns
    static const QList<LabelSheet> sheets = {
        {2, 5, 86.4, 50.8, 21.5, 18.6, 0},
        {2, 6, 86.4, 42.3, 21.6, 18.6, 0},
        {2, 6, 83.8, 42.3, 21.6, 19.3, 3.8},
        {3, 6, 70, 42.3, 21.6, 0, 0},
        {3, 7, 63.5, 38.1, 15.15, 7.25, 2.5},
        {3, 8, 70, 33.9, 12.9, 0, 0},
        {3, 9, 70, 32, 4.5, 0, 0},
        {4, 10, 52.5, 29.7, 0, 0, 0},
        {4, 11, 48.3, 25.4, 8.8, 8.4, 0},
    };
    return sheets;
}

void ApplyLabelSheet(EnvelopeStyleRecord &style, const LabelSheet &sheet)
{
    style.EnveloWidth = sheet.paperWidth;
    style.EnveloHeight = sheet.paperHeight;
    style.ColCount = sheet.columns;
    style.RowCount = sheet.rows;
    style.TopMargin = sheet.topMargin;
    style.BottomMargin = sheet.bottomMargin();
    style.LeftMargin = sheet.leftMargin;
    style.RightMargin = sheet.rightMargin();
    style.ColumnSpace = sheet.columnGap;
    if (const std::optional<double> size = sheet.barcodePointSize())
        style.PostBarCodeSize = *size;
}
