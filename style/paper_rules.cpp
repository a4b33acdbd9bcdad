/*
 * Finds the paper-list row matching a style's size, turns a chosen paper into a PaperChoice, and
 * works out what that choice changes in a style (size, Hagaki, a free name), which
 * ApplyPaperChange then writes. PlaceZipDigits converts the zip frame from millimetres to report
 * pixels and computes the top and seven lefts of the digits.
 */
#include "style/paper_rules.h"

#include <cmath>

namespace {

constexpr int MaxNameNumber = 256;

qint64 trunc64(double value)
{
    return qint64(std::trunc(value));
}

} // namespace

int PaperRowForStyle(const QList<PaperSize> &papers, double height, double width)
{
    if (papers.isEmpty())
        return -1;
    // Sizes are compared exactly, so only whole-millimetre styles can match: a 148×100 style
    // matches a row Tate 148 Yoko 100 here, and a row Tate 100 Yoko 148 only in the turned pass
    // below.
    for (int i = 0; i < papers.size(); ++i) {
        if (papers[i].Tate == height && papers[i].Yoko == width)
            return i;
    }
    for (int i = 0; i < papers.size(); ++i) {
        if (papers[i].Yoko == height && papers[i].Tate == width)
            return i;
    }
    // With no match the first row is used, so a non-empty list always yields a valid row.
    return 0;
}

PaperChoice TakePaper(const PaperSize &paper, bool turned)
{
    const float tate = float(paper.Tate);
    const float yoko = float(paper.Yoko);
    return turned ? PaperChoice {yoko, tate, paper.EnveShu} : PaperChoice {tate, yoko, paper.EnveShu};
}

std::optional<QString> NewPaperStyleName(const QString &katasiki, const StyleNameExists &nameExists)
{
    for (int n = 1; n <= MaxNameNumber; ++n) {
        // With katasiki "A4" and "A4(1)" taken, this returns "A4(2)".
        const QString name = katasiki + u'(' + QString::number(n) + u')';
        // An empty nameExists counts every name as free, so "(1)" is returned.
        if (!nameExists || !nameExists(name))
            return name;
    }
    return std::nullopt;
}

std::optional<PaperChange> ChoosePaper(
    const EnvelopeStyleRecord &style, const PaperChoice &choice, const StyleNameExists &nameExists)
{
    // Compared in float, so a stored double that differs only beyond single precision counts as
    // unchanged.
    if (float(style.EnveloHeight) == choice.TateSize && float(style.EnveloWidth) == choice.YokoSize)
        return std::nullopt;
    PaperChange change;
    change.EnveloHeight = choice.TateSize;
    change.EnveloWidth = choice.YokoSize;
    change.Hagaki = choice.Katasiki == HagakiPaperName;
    if (style.EnvelopeName.isEmpty())
        change.EnvelopeName = NewPaperStyleName(choice.Katasiki, nameExists);
    return change;
}

void ApplyPaperChange(EnvelopeStyleRecord &style, const PaperChange &change)
{
    style.EnveloHeight = change.EnveloHeight;
    style.EnveloWidth = change.EnveloWidth;
    style.Hagaki = change.Hagaki;
    if (change.EnvelopeName)
        style.EnvelopeName = *change.EnvelopeName;
}

ZipDigitPlacementPx PlaceZipDigits(const ZipFrameMm &frame, double reportPixelsPerMm, QSizeF digitSizePx)
{
    const double k = reportPixelsPerMm;
    const double left = double(frame.left) * k;
    const double halfWidth = digitSizePx.width() / 2;
    const double a = frame.widthA;
    const double b = frame.widthB;
    const double c = frame.widthC;

    ZipDigitPlacementPx placement;
    // The box top plus the drop, in pixels, minus half the digit height so the digit is centred on
    // that line, truncated toward zero.
    placement.top = trunc64(frame.top * k + ZipDigitDropMm * k - digitSizePx.height() / 2);
    auto at = [&](double offsetMm) { return trunc64(left + offsetMm * k - halfWidth); };
    auto &d = placement.lefts;
    // Digits 1–3 sit in box A (inset, centre, far edge minus inset); digit 4 starts box B and
    // digit 7 ends box C.
    d[0] = at(ZipDigitInsetMm);
    d[1] = at(a / 2);
    d[2] = at(a - ZipDigitInsetMm);
    d[3] = at(b + ZipDigitInsetMm);
    d[6] = at(c - ZipDigitInsetMm);
    // Digits 5 and 6 split 4→7 in thirds: d[3]=100, d[6]=190 gives d[4]=130 and d[5]=160.
    d[4] = d[3] + trunc64(double(d[6] - d[3]) / 3);
    d[5] = d[3] + trunc64(double(d[6] - d[3]) / 3 * 2);
    return placement;
}
