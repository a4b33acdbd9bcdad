#pragma once
// Label sheets sold in Japan for A4 printers, by their geometry: the arrangement, the label size,
// the margins and the space between columns. Rows touch on every sheet here (a style has no
// space between rows); the right and bottom margins are what the labels leave of the paper.

#include "style/style_record.h"

#include <QList>
#include <QString>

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
};

// The sheets, by number of labels.
const QList<LabelSheet> &LabelSheetCatalog();

// The style's paper, arrangement and margins for this sheet; the other values as they were.
void ApplyLabelSheet(EnvelopeStyleRecord &style, const LabelSheet &sheet);
