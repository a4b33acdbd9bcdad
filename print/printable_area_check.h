#pragma once
// Before a job goes to a printer: the ink of every page (text lines, zip, barcode, sender block)
// compared with the area the printer can print (its unprintable margins). What would be cut is
// named, with how much, and the user chooses to go on, to print with a correction that moves the
// ink inside, or not to print. When the ink is larger than the printable area no shift brings it
// all inside, and the warning says so.

#include "print/report_renderer.h"

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

class Dialogs;

// One piece of ink on a page: a text item, the zip digits, a barcode or the sender block.
struct PageInk
{
    QString item; // "郵便番号", "住所1", "バーコード" …
    int row = 0; // label row and column on the sheet, from 0
    int column = 0;
    QRectF boxMm; // from the paper's corner
};

// The ink of one page as the report draws it.
QList<PageInk> InkOfPage(const ReportRenderer &report, int page = 0);

// Ink that falls into an unprintable margin.
struct MarginCut
{
    QString item;
    int row = 0;
    int column = 0;
    Qt::Edge edge = Qt::TopEdge;
    double mm = 0; // how far the ink reaches into the margin
};

struct PrintableAreaCheck
{
    QList<MarginCut> cuts; // one per item and edge, the deepest one of each kind
    PrintCorrectionMm fix; // the correction that brings the ink inside (or centres it when it cannot fit)
    bool fixFitsAll = true; // fix brings every listed item inside; false when no shift can
    QSizeF inkSizeMm; // the extent of all the ink, and of the printable area
    QSizeF areaSizeMm;
    bool fits() const { return cuts.isEmpty(); }
};

// The ink against the printable area of a page of pageSizeMm with these margins.
PrintableAreaCheck CheckPrintableArea(const QList<PageInk> &ink, const QSizeF &pageSizeMm, const QMarginsF &marginsMm);
// Over every page of the report: each address's own lines are where they may run out.
PrintableAreaCheck CheckPrintableArea(const ReportRenderer &report, const QMarginsF &marginsMm);

// The warning: the printer, its margins, and each cut item with its depth.
QString UnprintableMarginMessage(
    const QString &printerName, const QMarginsF &marginsMm, const PrintableAreaCheck &check, bool labelSheet);

enum class MarginAnswer {
    GoOn, // print as it is
    Correct, // print with check.fix added to the correction
    Cancel, // do not print
};
// Shows the warning (Yes: go on, No: correct, Cancel: do not print).
MarginAnswer AskUnprintableMargins(Dialogs &dialogs, const QString &printerName, const QMarginsF &marginsMm,
    const PrintableAreaCheck &check, bool labelSheet);
