#include "print/print_data_write_back.h"

#include "common/dialogs.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "print/print_data.h"

#include <QHash>
#include <QSet>

#include <utility>

namespace {

struct ColumnPair
{
    int print = -1;
    int list = -1;
};

// Stored columns of both tables by name; LineNo matches the rows and PrintB of a print row is
// always on, so neither is carried back.
QList<ColumnPair> carriedColumns(const RecordSet &print, const RecordSet &list)
{
    QList<ColumnPair> pairs;
    for (int i = 0; i < print.fields().size(); ++i) {
        const FieldDef &def = print.fields().at(i);
        if (def.kind != FieldKind::Data || def.name == u"LineNo" || def.name == u"PrintB")
            continue;
        const int target = list.fields().indexOf(def.name);
        if (target >= 0 && list.fields().at(target).kind == FieldKind::Data)
            pairs.append({i, target});
    }
    return pairs;
}

bool printOnly(int lineNo)
{
    return lineNo == FillerLineNo || lineNo == SenderOnlyLineNo;
}

// Runs body with every row of the list shown in its own order, then puts the filter, the
// current row and the scroll hook back.
template <typename Body> auto overAllRows(RecordSet &list, Body body)
{
    const int current = list.currentRow();
    const bool wasFiltered = list.isFiltered();
    const auto listScroll = std::exchange(list.hooks.afterScroll, nullptr);
    list.beginUpdate();
    list.setFiltered(false);
    auto result = body();
    list.setFiltered(wasFiltered);
    if (current >= 0 && current < list.rowCount())
        list.setCurrentRow(current);
    list.endUpdate();
    list.hooks.afterScroll = listScroll;
    return result;
}

QHash<int, int> listPositionsByLineNo(const RecordSet &list)
{
    QHash<int, int> positions;
    const int lineField = list.fieldIndex(QStringLiteral("LineNo"));
    for (int pos = 0; lineField >= 0 && pos < list.rowCount(); ++pos)
        positions.insert(list.valueAt(pos, lineField).toInt(), pos);
    return positions;
}

// Pairs of (print position, list position) whose carried values differ; the list shows all rows.
QList<std::pair<int, int>> editedPairs(const RecordSet &print, const RecordSet &list, const QList<ColumnPair> &columns)
{
    QList<std::pair<int, int>> edited;
    const int printLine = print.fieldIndex(QStringLiteral("LineNo"));
    if (printLine < 0 || !print.isActive() || !list.isActive())
        return edited;
    const QHash<int, int> listPos = listPositionsByLineNo(list);
    QSet<int> seen;
    for (int pos = 0; pos < print.rowCount(); ++pos) {
        const int lineNo = print.valueAt(pos, printLine).toInt();
        // The first row of a LineNo is the one the user sees and corrects; copies follow it.
        if (printOnly(lineNo) || seen.contains(lineNo))
            continue;
        seen.insert(lineNo);
        const auto target = listPos.constFind(lineNo);
        if (target == listPos.constEnd())
            continue;
        for (const ColumnPair &column : columns) {
            if (print.valueAt(pos, column.print).toString() != list.valueAt(*target, column.list).toString()) {
                edited.append({pos, *target});
                break;
            }
        }
    }
    return edited;
}

} // namespace

QList<int> EditedPrintRows(const RecordSet &print, RecordSet &list)
{
    const QList<ColumnPair> columns = carriedColumns(print, list);
    return overAllRows(list, [&] {
        QList<int> rows;
        for (const auto &pair : editedPairs(print, list, columns))
            rows.append(pair.first);
        return rows;
    });
}

PrintEditsWriteBack WritePrintEditsBack(const RecordSet &print, RecordSet &list)
{
    PrintEditsWriteBack out;
    out.result = list.checkBrowseMode();
    if (!out.result)
        return out;
    const QList<ColumnPair> columns = carriedColumns(print, list);
    return overAllRows(list, [&] {
        for (const auto &[printPos, listPos] : editedPairs(print, list, columns)) {
            out.result = list.setCurrentRow(listPos);
            if (out.result)
                out.result = list.edit();
            for (int i = 0; out.result && i < columns.size(); ++i)
                out.result = list.setValue(columns.at(i).list, print.valueAt(printPos, columns.at(i).print));
            // Posting runs the list's calculation rule: the barcode follows the corrected address.
            if (out.result)
                out.result = list.post();
            if (!out.result) {
                list.cancel();
                break;
            }
            ++out.rows;
        }
        return out;
    });
}

PrintEditsWriteBack OfferPrintEditsBack(TAtenaDB &atena, Dialogs &dialogs, bool ask)
{
    MemTable &print = *atena.CustDataPT;
    MemTable &list = *atena.CustDataMT;
    if (const DataResult posted = print.checkBrowseMode(); !posted)
        return {posted, 0};
    const qsizetype edited = EditedPrintRows(print, list).size();
    if (edited == 0)
        return {DataResult::success(), 0};
    if (ask
        && dialogs.message(MsgKind::Confirmation, PrintEditsBackQuestion(int(edited)), MsgButton::Yes | MsgButton::No)
            != MsgButton::Yes)
        return {DataResult::success(), 0};
    return WritePrintEditsBack(print, list);
}
