#pragma once
// Corrections made in the print data ("宛名リスト") carried back to the address list: a print
// row goes back to the address row of the same LineNo, column by column by name (every stored
// column both tables have, except LineNo and PrintB), and the list's calculation rule computes
// the barcode of the rows written. Rows that exist only for one print run never go back: filler
// rows, the sender-only row, and the further copies of a row.

#include "data/record_set.h"

#include <QList>
#include <QString>

class Dialogs;
class TAtenaDB;

// The positions (as shown) of the print rows whose values differ from their address row; one
// per LineNo, rows without an address row left out.
QList<int> EditedPrintRows(const RecordSet &print, RecordSet &list);

struct PrintEditsWriteBack
{
    DataResult result;
    int rows = 0; // address rows written
};
// Writes the edited print rows into the address list. The list's filter, order and current row
// are left as they were.
PrintEditsWriteBack WritePrintEditsBack(const RecordSet &print, RecordSet &list);

inline QString PrintEditsBackQuestion(int rows)
{
    return QStringLiteral("宛名リストで修正した %1 件を宛名データに反映しますか？").arg(rows);
}
// When the designer closes: with edits, asks PrintEditsBackQuestion (Yes/No) and writes them back
// on Yes; asked false writes them back without a question (the program ends unattended).
// Nothing is asked when there is nothing to write back.
PrintEditsWriteBack OfferPrintEditsBack(TAtenaDB &atena, Dialogs &dialogs, bool ask = true);
