/*
 * Runs a print over the print data and records it afterwards. ActionPrint snapshots CustDataPT,
 * widens it with ExpandPrintRows, runs the report with one progress step per scrolled row, saves
 * the printed rows through keepLastPrint and then puts the snapshot back. ActionPrintFromSpool
 * makes the same checks and widening over a PrintDataSpool, and uses CustDataPT only to build the
 * sender-only row and the filler row. Both refuse early through refusedRun, detach the scroll hook
 * and the edit-history flag while they change CustDataPT, and restore both afterwards. RecordPrint
 * runs only after a real print.
 */
#include "print/print_job.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/processing.h"
#include "common/save_file.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "print/print_data_spool.h"
#include "print/print_option_store.h"
#include "print/report_renderer.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

LastPrintRecorder &lastPrintRecorder()
{
    // Function-local static, empty until SetLastPrintRecorder replaces it; keepLastPrint checks it
    // before calling.
    static LastPrintRecorder recorder;
    return recorder;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    return SaveFileBytes(path, bytes).ok;
}

QVariantMap storedValues(const RecordSet &set, int pos)
{
    QVariantMap values;
    for (int f = 0; f < set.fields().size(); ++f) {
        // Only stored fields go into the map; other columns are not copied.
        if (set.fields().at(f).isStored())
            values.insert(set.fields().at(f).name, set.valueAt(pos, f));
    }
    return values;
}

QString currentText(const RecordSet &set, const QString &column)
{
    return set.isActive() && !set.isEmpty() ? set.value(column).toString() : QString();
}

// Sets the last use on the current row with every handler of the dataset detached: this is the
// program's own record of a print, not an edit by the user, so neither the creator lock nor the
// registration time apply.
DataResult touchLastUse(Dataset &set, const QDateTime &now, bool withUser)
{
    if (!set.isActive() || set.isEmpty())
        return DataResult::success();
    // The hooks are swapped for an empty set and put back after endUpdate, on failure as well as
    // on success.
    const DatasetHooks hooks = std::exchange(set.hooks, DatasetHooks {});
    set.beginUpdate();
    DataResult result;
    // In Browse the change is made and posted as an edit of its own. In any other state the row is
    // already being edited, so only the time is set and that pending edit is left open.
    if (set.state() == DatasetState::Browse) {
        result = set.edit();
        if (result)
            result = set.setValue(QStringLiteral("LastUseDateTime"), now);
        if (result && withUser)
            result = set.setValue(QStringLiteral("LastUserName"), GetLoginUserName());
        if (result)
            result = set.post();
        // A failed step cancels, so the row is not left half-edited in edit state.
        if (!result)
            set.cancel();
    } else {
        result = set.setValue(QStringLiteral("LastUseDateTime"), now);
    }
    set.endUpdate();
    set.hooks = hooks;
    return result;
}

DataResult appendPrintUserStyle(TAtenaDB &atena, const QDateTime &now)
{
    Dataset &log = *atena.PrintUserStyleQ;
    if (!log.isActive()) {
        const DataResult opened = log.open();
        if (!opened)
            return opened;
    }
    // A closed or empty style leaves PrintEnvID as a null QVariant.
    const QVariant styleId = atena.EnvelopeStyleQ->isActive() && !atena.EnvelopeStyleQ->isEmpty()
        ? atena.EnvelopeStyleQ->value(QStringLiteral("ID"))
        : QVariant();
    DataResult result = log.append();
    // Once one setter fails the rest are skipped, so result holds the first failure.
    auto set = [&](const QString &column, const QVariant &value) {
        if (result)
            result = log.setValue(column, value);
    };
    set(QStringLiteral("ComName"), GetComputerNameText());
    set(QStringLiteral("UserName"), GetLoginUserName());
    set(QStringLiteral("PrintEnvID"), styleId);
    set(QStringLiteral("PrintTime"), now);
    if (result)
        result = log.post();
    // A failed append or post is cancelled and the refresh is skipped.
    if (!result) {
        log.cancel();
        return result;
    }
    return log.refresh();
}

void appendMessage(QString &messages, const DataResult &result)
{
    // Successes and failures without text add nothing; messages are joined with CRLF.
    if (result.ok() || result.message.isEmpty())
        return;
    if (!messages.isEmpty())
        messages += QStringLiteral("\r\n");
    messages += result.message;
}

} // namespace

void SetLastPrintRecorder(LastPrintRecorder recorder)
{
    lastPrintRecorder() = std::move(recorder);
}

namespace {

// A filler row put before the current row of the print data.
DataResult insertFillerRow(MemTable &print)
{
    // The insert goes before the current row, which is why ExpandPrintRows moves to first() before
    // each filler.
    DataResult result = print.insert();
    if (result)
        result = print.setValue(QStringLiteral("LineNo"), FillerLineNo);
    if (result)
        result = print.setValue(QStringLiteral("PrintB"), true);
    if (result)
        result = print.post();
    if (!result)
        print.cancel();
    return result;
}

// What refuses a run before anything changes: no print data (unless only the sender block is
// printed) or a sender block that does not fit the label; the user is told.
std::optional<PrintJobResult::Outcome> refusedRun(
    TAtenaDB &atena, PrintContent content, bool noPrintRows, const EnvelopeStyleRecord &style, Dialogs &dialogs)
{
    // A sender-only run needs no address rows; every other content does.
    if (content != PrintContent::SenderOnly && noPrintRows) {
        dialogs.message(MsgKind::Error, NoPrintDataMessage, MsgButton::Ok);
        return PrintJobResult::Outcome::NoData;
    }
    if (!CheckSignPosition(content, style, SignatureFrame::FromRecordSet(*atena.SignatureQ), dialogs))
        return PrintJobResult::Outcome::SignOutOfPlace;
    return std::nullopt;
}

// After a printed run: the print data as printed, written by save, becomes "最後の印刷.json",
// enters the used-file history and remembers the options.
DataResult keepLastPrint(
    TAtenaDB &atena, const PrintOptions &options, const std::function<DataResult(const QString &path)> &save)
{
    const QString path = UserJsonPath(LastPrintFileName);
    // A failed save stops here, so there is no history entry and no stored options.
    const DataResult saved = save(path);
    if (!saved)
        return saved;
    if (const LastPrintRecorder &record = lastPrintRecorder())
        record(path, options);
    return StorePrintOptions(*atena.PrintOptionMemT, path, options,
        currentText(*atena.EnvelopeStyleQ, QStringLiteral("EnvelopeName")),
        currentText(*atena.SignatureQ, QStringLiteral("Title")));
}

} // namespace

DataResult ExpandPrintRows(TAtenaDB &atena, const EnvelopeStyleRecord &style, const PrintRunSettings &run)
{
    MemTable &print = *atena.CustDataPT;
    // By the header, count and start are clamped here. For example, 10 rows with count 3 and start
    // 4 become 30 rows, each address three times in a row, with 3 fillers in front: 33 in all.
    const PrintRowExpansion expansion = PrintRowExpansion::Of(style, run);
    DataResult result = print.isActive() ? print.checkBrowseMode() : print.open();
    if (!result)
        return result;

    print.beginUpdate();
    // With one copy the rows stay as they are and only fillers are added.
    if (expansion.copies > 1) {
        std::vector<QVariantMap> rows;
        rows.reserve(size_t(print.rowCount()));
        for (int pos = 0; pos < print.rowCount(); ++pos)
            rows.push_back(storedValues(print, pos));
        // The stored values were read out before this, because the table is rebuilt from them.
        print.emptyTable();
        // The copies carry the barcode strings of their address as they are.
        print.setCalculationEnabled(false);
        for (const QVariantMap &row : rows) {
            for (int c = 0; result && c < expansion.copies; ++c)
                result = print.appendRecord(row);
        }
        // Calculation is turned back on, keeping the rows just appended as they are.
        print.setCalculationEnabled(true, RecordSet::PendingRows::Keep);
    }
    // Each filler is inserted at the first row, so all fillers end up ahead of the addresses.
    for (int i = 0; result && i < expansion.fillers; ++i) {
        print.first();
        result = insertFillerRow(print);
    }
    print.endUpdate();
    print.first();
    return result;
}

DataResult ActionPrintDataToJson(TAtenaDB &atena, const PrintOptions &options)
{
    MemTable &print = *atena.CustDataPT;
    if (!print.isActive() || print.isEmpty())
        return DataResult::success();
    return keepLastPrint(atena, options, [&print](const QString &path) { return print.save(path); });
}

DataResult RecordPrint(TAtenaDB &atena, PrintContent content, const QDateTime &now)
{
    const DataResult logged = appendPrintUserStyle(atena, now);
    const DataResult style = touchLastUse(*atena.EnvelopeStyleQ, now, true);
    DataResult sender;
    if (content != PrintContent::AddressOnly)
        sender = touchLastUse(*atena.SignatureQ, now, false);
    // All three are attempted; the first failure in the order log, style, sender is returned.
    return !logged ? logged : !style ? style : sender;
}

PrintJobResult ActionPrint(TAtenaDB &atena, const PrintOptions &options, const PrintRunSettings &run,
    const ReportRun &report, Dialogs &dialogs, AfterPrintRun after)
{
    MemTable &print = *atena.CustDataPT;
    const PrintContent content = options.content();
    PrintJobResult out;

    const EnvelopeStyleRecord style = CurrentEnvelopeStyle(*atena.EnvelopeStyleQ);
    if (const auto refused = refusedRun(atena, content, !print.isActive() || print.isEmpty(), style, dialogs)) {
        out.outcome = *refused;
        return out;
    }

    // The snapshot that puts the print data back afterwards. It is kept in memory as well, so a
    // file that cannot be written or read back never costs the user's print data.
    if (print.isActive()) {
        // Pending edits are posted first so the snapshot and the widening see them; a failure ends
        // the run before anything has changed.
        const DataResult posted = print.checkBrowseMode();
        if (!posted) {
            out.outcome = PrintJobResult::Outcome::Failed;
            out.message = posted.message;
            return out;
        }
    }
    const bool putBack = after == AfterPrintRun::PutBack;
    // With PutBack the snapshot is kept in memory and also written to the file; with Leave only
    // the file is written, through print.save.
    const QByteArray before = putBack ? print.toJson() : QByteArray();
    const int currentRow = print.currentRow();
    const QString snapshotPath = UserJsonPath(BeforePrintSnapshotName);
    const bool snapshotWritten = putBack ? writeFile(snapshotPath, before) : bool(print.save(snapshotPath));

    // The rows added for this run are not edits of the user's.
    const bool recording = std::exchange(atena.CustDataPTEditHistryRecord, false);
    const auto afterScroll = std::exchange(print.hooks.afterScroll, nullptr);

    DataResult prepared = DataResult::success();
    // The sender-only row is made before widening, so its copies and fillers are added like those
    // of any address.
    if (content == PrintContent::SenderOnly)
        prepared = ActionMake1DummyRec(atena);
    if (prepared)
        prepared = ExpandPrintRows(atena, style, run);

    bool printed = false;
    if (prepared) {
        out.reportRows = print.rowCount();
        // Every row the report visits moves the progress bar.
        print.hooks.afterScroll = [](RecordSet &) { StepProcessing(1); };
        ShowProcessing(
            QString::number(out.reportRows) + QStringLiteral("件の印刷レイアウトを作成中！！ しばらくお待ちください"),
            out.reportRows, false);
        // Lets the progress window paint before the report takes over the thread.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // An empty ReportRun counts as not printed.
        printed = report && report();
        CloseProcessing();
        // Cleared as soon as the report returns, so nothing that scrolls later steps the closed
        // progress bar.
        print.hooks.afterScroll = nullptr;
        // Saved as printed: copies, fillers and the sender-only row included.
        if (printed)
            appendMessage(out.message, ActionPrintDataToJson(atena, options));
    } else {
        out.outcome = PrintJobResult::Outcome::Failed;
        out.message = prepared.message;
    }

    // Back to the print data as it was before the run.
    print.hooks.afterScroll = afterScroll;
    if (putBack) {
        // The file is tried first and the in-memory copy second; a snapshot that was never written
        // goes straight to the in-memory copy.
        DataResult restored = snapshotWritten ? print.load(snapshotPath) : DataResult::failure(QString());
        if (!restored)
            restored = print.fromJson(before);
        if (print.isActive() && !print.isEmpty())
            print.setCurrentRow(std::max(0, currentRow));
    }
    atena.CustDataPTEditHistryRecord = recording;
    out.showPreviewBarcode
        = print.isActive() && !print.isEmpty() && options.CheckBoxPrintBarCode && content != PrintContent::SenderOnly;

    // Printed records the print; prepared but unprinted is NotPrinted; a failed preparation
    // already set Failed above.
    if (printed) {
        out.outcome = PrintJobResult::Outcome::Printed;
        appendMessage(out.message, RecordPrint(atena, content, QDateTime::currentDateTime()));
    } else if (prepared) {
        out.outcome = PrintJobResult::Outcome::NotPrinted;
    }
    return out;
}

bool CheckReportSetUp(const ReportSetup &setup, Dialogs &dialogs)
{
    ReportRenderer report;
    // Only the status of setting up is used; the renderer is thrown away.
    const ReportStatus status = report.setUp(setup, {});
    if (status)
        return true;
    dialogs.message(MsgKind::Error, status.message, MsgButton::Abort);
    return false;
}

PrintJobResult ActionPrintFromSpool(TAtenaDB &atena, const PrintOptions &options, const PrintRunSettings &run,
    PrintDataSpool &spool, const std::function<bool(const PrintRows &rows)> &report, Dialogs &dialogs)
{
    MemTable &print = *atena.CustDataPT;
    const PrintContent content = options.content();
    PrintJobResult out;
    const EnvelopeStyleRecord style = CurrentEnvelopeStyle(*atena.EnvelopeStyleQ);
    if (const auto refused = refusedRun(atena, content, spool.printRowCount() == 0, style, dialogs)) {
        out.outcome = *refused;
        return out;
    }

    // The sender-only row and a filler row come from CustDataPT, as the program makes them.
    const auto afterScroll = std::exchange(print.hooks.afterScroll, nullptr);
    const bool recording = std::exchange(atena.CustDataPTEditHistryRecord, false);
    // CustDataPT is opened if it was closed, since the sender-only and filler rows are built in
    // it.
    DataResult prepared = print.isActive() ? print.checkBrowseMode() : print.open();
    if (prepared && content == PrintContent::SenderOnly) {
        // Sender-only drops any spooled address rows and spools the single row made in CustDataPT.
        spool.clear();
        prepared = ActionMake1DummyRec(atena);
        if (prepared)
            prepared = spool.takeRows(print);
    }
    if (prepared) {
        // Emptied so that the filler becomes its only row, which is read back at row 0.
        print.emptyTable();
        prepared = insertFillerRow(print);
    }
    if (prepared) {
        QVariantList filler;
        for (int f = 0; f < print.fields().size(); ++f)
            filler.append(print.valueAt(0, f));
        spool.expand(PrintRowExpansion::Of(style, run), filler);
        // spool.rowCount is a qint64, so reportRows is capped at the largest int.
        out.reportRows = int(std::min<qint64>(spool.rowCount(), std::numeric_limits<int>::max()));
    }
    // CustDataPT is left empty on every path past the refusal, whether preparation succeeded or
    // failed.
    print.emptyTable();
    print.hooks.afterScroll = afterScroll;
    atena.CustDataPTEditHistryRecord = recording;
    if (!prepared) {
        out.outcome = PrintJobResult::Outcome::Failed;
        out.message = prepared.message;
        return out;
    }

    // spool.rows() reads through the widening set by expand just above.
    if (!(report && report(spool.rows()))) {
        out.outcome = PrintJobResult::Outcome::NotPrinted;
        return out;
    }
    out.outcome = PrintJobResult::Outcome::Printed;
    // Saved as printed: copies, fillers and the sender-only row included.
    appendMessage(out.message, keepLastPrint(atena, options, [&spool](const QString &path) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return DataResult::failure(SaveFileOpenFailure(file).message);
        // A failed write with no device error is cancelled, so QSaveFile discards the output and
        // the commit reports failure instead of keeping a partial file.
        if (!spool.writeJson(file) && file.error() == QFileDevice::NoError)
            file.cancelWriting();
        const SaveResult saved = CommitSaveFile(file);
        return saved ? DataResult::success() : DataResult::failure(saved.message);
    }));
    // Recorded only after the report printed, like ActionPrint.
    appendMessage(out.message, RecordPrint(atena, content, QDateTime::currentDateTime()));
    return out;
}
