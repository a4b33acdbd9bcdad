#pragma once
// Choosing a style's paper from the list of known sizes, and placing the seven zip-code digits
// into the boxes printed on postcards and envelopes.

#include "style/style_geometry.h"
#include "style/style_record.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The paper named this is the postcard: choosing it turns Hagaki on.
inline const QString HagakiPaperName = QStringLiteral("はがき");

// A row of EnvSize, whole millimetres: Tate the height, Yoko the width.
struct PaperSize
{
    QString EnveShu;
    qint32 Tate = 0;
    qint32 Yoko = 0;
};

// The row the paper-size window starts on: the paper of the style's size upright, else turned
// (Yoko = height, Tate = width), else the first row; -1 for an empty list.
int PaperRowForStyle(const QList<PaperSize> &papers, double height, double width);

// What the paper-size window hands back (single precision, as it keeps it).
struct PaperChoice
{
    float TateSize = 0;
    float YokoSize = 0;
    QString Katasiki;
};
// "サイズ取込み" takes the paper upright; "縦横変換" (turned) exchanges height and width.
PaperChoice TakePaper(const PaperSize &paper, bool turned = false);

// Whether a style name is taken by any style of the table (all users, private ones included).
using StyleNameExists = std::function<bool(const QString &name)>;

// The values a paper choice assigns to the style.
struct PaperChange
{
    double EnveloHeight = 0;
    double EnveloWidth = 0;
    bool Hagaki = false;
    std::optional<QString> EnvelopeName; // set only for a style that had no name
};
// Choosing a paper for a style: nothing when the chosen size equals the style's (compared in
// single precision); otherwise the new size, Hagaki exactly when the paper is "はがき", and for
// a style without a name the first free name 用紙名(n).
std::optional<PaperChange> ChoosePaper(
    const EnvelopeStyleRecord &style, const PaperChoice &choice, const StyleNameExists &nameExists);
// katasiki + "(" + n + ")" for the first n of 1 … 256 whose name is free; none when all are taken.
std::optional<QString> NewPaperStyleName(const QString &katasiki, const StyleNameExists &nameExists);
void ApplyPaperChange(EnvelopeStyleRecord &style, const PaperChange &change);

// The seven zip digits placed on the report, in report pixels from the label corner: the top of
// every digit and the left of each, so that each digit (digitSizePx, the size of "9" in the
// digit font at the report's scale) is centred 4 mm below the box tops and on its box centre
// (ZipDigitCentreOffsetsMm); digits 5 and 6 divide the space between 4 and 7 evenly.
struct ZipDigitPlacementPx
{
    qint64 top = 0;
    std::array<qint64, 7> lefts {};
    bool operator==(const ZipDigitPlacementPx &) const = default;
};
ZipDigitPlacementPx PlaceZipDigits(const ZipFrameMm &frame, double reportPixelsPerMm, QSizeF digitSizePx);
