/*
 * Builds and reads the print data. ActionPrintDataSet copies the marked rows of CustDataMT into
 * CustDataPT while the scroll handlers of both sets are detached. It then restores the list's
 * filter and current row and lets the print set's handler see its first row once. The style
 * helpers work out the designer's option state, whether cut marks are allowed and whether the
 * sender block fits on the label. PrintRowColumns resolves the thirteen address columns once, so
 * PrintRowsOf, PrintRowAt and PrintRowsReader can turn rows into AddressRecord values by index.
 */
#include "print/print_data.h"

#include "common/dialogs.h"
#include "common/processing.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// The columns of an address row that the print data takes over from the address list.
const QStringList CopiedColumns = {
    QStringLiteral("LineNo"),
    QStringLiteral("CustCode"),
    QStringLiteral("Name1"),
    QStringLiteral("Name2"),
    QStringLiteral("PostCode"),
    QStringLiteral("Add1"),
    QStringLiteral("Add2"),
    QStringLiteral("Bunrui"),
    QStringLiteral("Keisho"),
};

// A column that is missing or null counts as 0, so an empty field of the sender row gives a zero
// edge.
double numberOf(const RecordSet &set, const QString &column)
{
    const QVariant v = set.value(column);
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

} // namespace

PrintDataResult ActionPrintDataSet(TAtenaDB &atena, const std::optional<QString> &category, AddressListAfter after)
{
    MemTable &list = *atena.CustDataMT;
    MemTable &print = *atena.CustDataPT;
    PrintDataResult out;

    // The print set's scroll handler is taken off so that the close, the emptying and every append
    // below leave it uncalled. It is put back at the end.
    const auto afterScroll = std::exchange(print.hooks.afterScroll, nullptr);
    print.close();

    // An inactive list gives 0 rows and no dialog, and the print data is then left open and empty.
    const int total = list.isActive() ? list.recordCount() : 0;
    // With the threshold of 500, a list of 500 rows shows no dialog and one of 501 does.
    const bool progress = total > PrintDataProgressThreshold;
    if (progress)
        ShowProcessing(
            QString::number(total) + QStringLiteral("件の宛名データ編集中！！ しばらくお待ちください。"), total, false);

    print.open();
    print.emptyTable();
    // The barcode strings are computed once at the end, not for every row appended.
    print.setCalculationEnabled(false);
    print.beginUpdate();

    if (list.isActive()) {
        // Every later step runs only while out.result holds. The first failure ends the loop and
        // keeps the rows copied so far.
        out.result = list.checkBrowseMode();
        const int printB = list.fieldIndex(QStringLiteral("PrintB"));
        const int bunrui = list.fieldIndex(QStringLiteral("Bunrui"));
        QList<int> columns;
        QList<int> targets;
        for (const QString &name : CopiedColumns) {
            columns.append(list.fieldIndex(name));
            targets.append(print.fieldIndex(name));
        }

        // The rows are read past the list's own filter (the category shown in the main window)
        // in the order the list shows; that filter is put back afterwards.
        const int current = list.currentRow();
        const bool wasFiltered = list.isFiltered();
        // The list's own scroll handler is detached as well, so removing and restoring the filter
        // and the current row do not call it.
        const auto listScroll = std::exchange(list.hooks.afterScroll, nullptr);
        list.beginUpdate();
        if (out.result)
            out.result = list.setFiltered(false);
        // Rows are taken out of the list only when removing the filter succeeded and the caller
        // asked for Emptied.
        const bool take = out.result && after == AddressListAfter::Emptied;
        std::vector<QVariantList> taken;
        if (take)
            taken = list.takeRows();
        const int count = take ? int(taken.size()) : list.rowCount();
        // A field index outside a taken row gives an invalid QVariant, which reads as false or as
        // an empty text. A row without PrintB is therefore never copied.
        const auto valueOf = [&](int pos, int field) {
            if (!take)
                return list.valueAt(pos, field);
            const QVariantList &row = taken[size_t(pos)];
            return field >= 0 && field < row.size() ? row.at(field) : QVariant();
        };
        for (int pos = 0; out.result && pos < count; ++pos) {
            // An exact comparison: with the category "A", a row whose Bunrui is "a" or "A " is
            // skipped.
            const bool copied
                = valueOf(pos, printB).toBool() && (!category || valueOf(pos, bunrui).toString() == *category);
            if (copied) {
                // Column by column by place: a long list is copied without a lookup by name.
                out.result = print.append();
                for (int i = 0; out.result && i < columns.size(); ++i)
                    out.result = print.setValue(targets.at(i), valueOf(pos, columns.at(i)));
                if (out.result)
                    out.result = print.post();
                if (out.result)
                    ++out.rows;
                else
                    print.cancel();
                if (progress)
                    StepProcessing(1);
            }
            // Each taken row is released once it has been read, so the list's memory shrinks as
            // the print data grows.
            if (take)
                taken[size_t(pos)] = QVariantList();
        }
        // The filter is put back even after a failure. The current row is restored only while it
        // still exists, which it never does once the list has been emptied.
        list.setFiltered(wasFiltered);
        if (current >= 0 && current < list.rowCount())
            list.setCurrentRow(current);
        list.endUpdate();
        list.hooks.afterScroll = listScroll;
    }

    print.endUpdate();
    // The barcode strings that were held back by the call above are computed now for the rows that
    // are pending.
    print.setCalculationEnabled(true, RecordSet::PendingRows::Recalculate);
    if (progress)
        CloseProcessing();

    // The undo images refer to the print data just replaced, so they are dropped.
    if (!atena.CustDataPEditHistoryT->isActive())
        atena.CustDataPEditHistoryT->open();
    atena.CustDataPEditHistoryT->emptyTable();
    atena.CustDataPTEditHistryRecord = true;

    // Back on the first row with the handler attached, which then sees that row once.
    print.hooks.afterScroll = afterScroll;
    // If first() leaves the current row where it already was, for example on the first row or on
    // an empty table, the handler is called directly. A null handler is skipped.
    const int before = print.currentRow();
    print.first();
    if (print.currentRow() == before && afterScroll)
        afterScroll(print);
    return out;
}

DataResult ActionMake1DummyRec(TAtenaDB &atena)
{
    MemTable &print = *atena.CustDataPT;
    // The set is opened only when needed. An open failure is returned before anything is emptied.
    if (!print.isActive()) {
        const DataResult opened = print.open();
        if (!opened)
            return opened;
    }
    print.emptyTable();
    // Only LineNo and PrintB are set, and every other column keeps the table's default.
    return print.appendRecord({{QStringLiteral("LineNo"), SenderOnlyLineNo}, {QStringLiteral("PrintB"), true}});
}

EnvelopeStyleRecord CurrentEnvelopeStyle(const RecordSet &styles)
{
    if (!styles.isActive() || styles.isEmpty())
        return {};
    QVariantMap row;
    // The current row is mapped from field name to value so that FromMap can read it by name.
    for (int f = 0; f < styles.fields().size(); ++f)
        row.insert(styles.fields().at(f).name, styles.value(f));
    return EnvelopeStyleRecord::FromMap(row);
}

bool CutMarksAllowed(const EnvelopeStyleRecord &style)
{
    // Margins are in millimetres: a left margin of 1 with a top margin of 0.5 allows cut marks,
    // while a left margin of 1.2 does not.
    return style.LeftMargin <= 1 && style.TopMargin <= 1;
}

LabelOptionState ActionIsLabelPrintOptinSet(
    const EnvelopeStyleRecord &style, PrintOptions &options, PrintRunSettings &run)
{
    LabelOptionState state;
    // A result of NumOfCut below 1 is raised to 1, so the maximum start position is never 0.
    state.printPosMaximum = std::max(1, NumOfCut(style));
    // A single piece has one column and at most one row. A style of 1×1 or 0×0 is single, while
    // 2×1 or 1×2 is a label sheet.
    state.labelSheet = !(style.ColCount <= 1 && style.RowCount < 2);
    if (!state.labelSheet) {
        run.NumberOfCcuts = 1;
        run.PrintPos = 1;
        options.CutMarkCheckBox = false;
        // Only a single piece enables these two. On a sheet they stay off, while the count and
        // margin groups turn on.
        state.postFrameBoxEnabled = true;
        state.hagakiCommandsEnabled = true;
        return state;
    }
    state.countGroupEnabled = true;
    state.marginGroupEnabled = true;
    if (!CutMarksAllowed(style))
        options.CutMarkCheckBox = false;
    return state;
}

bool CutMarkCheckBoxClicked(const EnvelopeStyleRecord &style, bool checked, Dialogs &dialogs)
{
    // Clearing the box, or checking it while the margins allow cut marks, is accepted without a
    // message.
    if (!checked || CutMarksAllowed(style))
        return checked;
    dialogs.message(MsgKind::Information, CutMarkNotNeededMessage, MsgButton::Ok);
    return false;
}

SignatureFrame SignatureFrame::FromRecordSet(const RecordSet &signatures)
{
    SignatureFrame frame;
    if (!signatures.isActive() || signatures.isEmpty())
        return frame;
    frame.FTop = numberOf(signatures, QStringLiteral("FTop"));
    frame.FLeft = numberOf(signatures, QStringLiteral("FLeft"));
    frame.FWidth = numberOf(signatures, QStringLiteral("FWidth"));
    frame.FHeight = numberOf(signatures, QStringLiteral("FHeight"));
    frame.TTop = numberOf(signatures, QStringLiteral("TTop"));
    frame.TLeft = numberOf(signatures, QStringLiteral("TLeft"));
    return frame;
}

bool SignPositionFits(PrintContent content, const EnvelopeStyleRecord &style, const SignatureFrame &frame)
{
    if (content == PrintContent::AddressOnly)
        return true;
    // With FTop 20, FHeight 80 and TTop 5, the result 20+80−5−10 = 85 mm fits a label 90 mm high
    // but not one 80 mm high.
    if (frame.FTop + frame.FHeight - frame.TTop - 10 > LabelHeight(style))
        return false;
    if (frame.FLeft + frame.FWidth - frame.TLeft - 10 > LabelWidth(style))
        return false;
    return true;
}

bool CheckSignPosition(
    PrintContent content, const EnvelopeStyleRecord &style, const SignatureFrame &frame, Dialogs &dialogs)
{
    if (SignPositionFits(content, style, frame))
        return true;
    dialogs.message(MsgKind::Error, SignPositionMessage, MsgButton::Ok);
    return false;
}

namespace {

// make reads these by position: 0 is LineNo and 12 is Keisho. Reordering this list means
// reordering make.
constexpr std::array<const char *, 13> PrintRowColumnNames = {"LineNo", "CustCode", "Name1", "Name2", "PostCode",
    "Add1", "Add2", "Bunrui", "PrintB", "PostBarCode3", "Add1Kanji", "Add2Kanji", "Keisho"};

} // namespace

PrintRowExpansion PrintRowExpansion::Of(const EnvelopeStyleRecord &style, const PrintRunSettings &run)
{
    PrintRowExpansion expansion;
    // With this clamp, 0 copies become 1 and 45 become 30.
    expansion.copies = std::clamp(run.NumberOfCcuts, 1, MaxNumberOfCcuts);
    // On a sheet of 12 labels, a PrintPos of 5 gives 4 fillers and a PrintPos of 20 is clamped to
    // 12, giving 11 fillers.
    expansion.fillers = IsLabel(style) ? std::clamp(run.PrintPos, 1, std::max(1, NumOfCut(style))) - 1 : 0;
    return expansion;
}

PrintRowColumns::PrintRowColumns(const FieldList &fields)
{
    for (size_t i = 0; i < PrintRowColumnNames.size(); ++i)
        m_fields[i] = fields.indexOf(QString::fromLatin1(PrintRowColumnNames[i]));
}

// value maps a field index to its value, so at and of share the one conversion to AddressRecord.
template <typename Value> AddressRecord PrintRowColumns::make(Value &&value) const
{
    const auto text = [&](size_t column) { return value(m_fields[column]).toString(); };
    AddressRecord row;
    row.LineNo = value(m_fields[0]).toInt();
    row.CustCode = text(1);
    row.Name1 = text(2);
    row.Name2 = text(3);
    row.PostCode = text(4);
    row.Add1 = text(5);
    row.Add2 = text(6);
    row.Bunrui = text(7);
    row.PrintB = value(m_fields[8]).toBool();
    row.PostBarCode3 = text(9);
    row.Add1Kanji = text(10);
    row.Add2Kanji = text(11);
    row.Keisho = text(12);
    return row;
}

AddressRecord PrintRowColumns::at(const RecordSet &print, int pos) const
{
    return make([&](int field) { return print.valueAt(pos, field); });
}

AddressRecord PrintRowColumns::of(const QVariantList &values) const
{
    // QList::value returns a default QVariant for an index out of range, so a short list reads as
    // empty texts, 0 and false.
    return make([&](int field) { return values.value(field); });
}

AddressRecord PrintRowAt(const RecordSet &print, int pos)
{
    return PrintRowColumns(print.fields()).at(print, pos);
}

QList<AddressRecord> PrintRowsOf(const RecordSet &print)
{
    if (!print.isActive())
        return {};
    const PrintRowColumns columns(print.fields());
    QList<AddressRecord> rows;
    rows.reserve(print.rowCount());
    for (int pos = 0; pos < print.rowCount(); ++pos)
        rows.append(columns.at(print, pos));
    return rows;
}

PrintRows PrintRows::of(QList<AddressRecord> rows)
{
    const qint64 count = rows.size();
    // The lambda owns the list. at goes through QList::at, so its index must lie between 0 and
    // count − 1.
    return {count, [rows = std::move(rows)](qint64 index) { return rows.at(index); }};
}

PrintRows PrintRowsReader(const RecordSet &print)
{
    if (!print.isActive())
        return PrintRows::of({});
    // The column indexes are resolved once, when the reader is made. The lambda holds print by
    // reference, so the reader must not outlive the record set.
    return {print.rowCount(),
        [&print, columns = PrintRowColumns(print.fields())](qint64 index) { return columns.at(print, int(index)); }};
}
