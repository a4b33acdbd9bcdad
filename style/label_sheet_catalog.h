#pragma once
// Label sheets sold in Japan for A4 printers, by their geometry: the arrangement, the label size,
// the margins and the space between columns. Rows touch on every sheet here (a style has no
// space between rows); the right and bottom margins are what the labels leave of the paper.

#include "style/style_record.h"

#include <QList>
#include <QString>

#include <optional>

struct LabelSheet
{
    int columns = 1;
    int rows = 1;
    double labelWidth = 0; // mm
    double labelHeight = 0;
    double topMargin = 0;
    double leftMargin = 0;
    double columnGap = 0;
    double paperWidth = 210; // A4
    double paperHeight = 297;

    int labels() const { return columns * rows; }
    // To a hundredth of a millimetre, as the sheets are given.
    double rightMargin() const;
    double bottomMargin() const;
    // "A4 12面 86.4×42.3"; a new style of this sheet starts with this name.
    QString name() const;
    // The line the chooser shows: the name, the arrangement and the margins.
    QString description() const;
    // The largest barcode size, in half points from 10 down to Japan Post's smallest 8, whose
    // symbol keeps its clear zone inside the label; none when the label is too narrow even for 8.
    std::optional<double> barcodePointSize() const;
};

// Said when a new style is made for a sheet whose labels cannot take the barcode.
QString LabelTooSmallForBarcodeMessage(const LabelSheet &sheet);

// The sheets, by number of labels.
const QList<LabelSheet> &LabelSheetCatalog();

// The style's paper, arrangement, margins and barcode size for this sheet (the barcode size
// stays as it was when the labels cannot take one); the other values as they were.
void ApplyLabelSheet(EnvelopeStyleRecord &style, const LabelSheet &sheet);
