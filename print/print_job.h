#pragma once
// The print command ("印刷"): the print data is saved, widened for one report run by copies,
// filler labels before the start position or the sender-only row, handed to the report, and
// put back afterwards whether or not anything was printed (unless the caller is about to end).
// Only a real print is recorded: the PrintUserStyle row, the last use of the style and the
// sender block, "最後の印刷.json" in the used-file history and the options remembered for it.

#include "data/record_set.h"
#include "print/print_data.h"
#include "style/print_options.h"

#include <QDateTime>
#include <QString>

#include <functional>

class Dialogs;
class PrintDataSpool;
class TAtenaDB;
struct ReportSetup;

inline const QString BeforePrintSnapshotName = QStringLiteral("TempBeforPrintData.json");
inline const QString LastPrintFileName = QStringLiteral("最後の印刷.json");
inline const QString NoPrintDataMessage = QStringLiteral("印刷対象データがありません！！");

// Runs the report over CustDataPT: sets it up from the style, shows the preview modally and
// returns whether the user really printed from it (closing the preview is not printing).
using ReportRun = std::function<bool()>;

// Enters a printed file in the used-file history. The program wires it to the history at
// start-up; without it nothing is entered. The options are those the file was printed with.
using LastPrintRecorder = std::function<void(const QString &path, const PrintOptions &options)>;
void SetLastPrintRecorder(LastPrintRecorder recorder);

struct PrintJobResult
{
    enum class Outcome {
        NoData, // no print rows and not "署名だけ"; the user was told
        SignOutOfPlace, // the sender block does not fit the label; the user was told
        Failed, // the print data could not be prepared; message says why
        NotPrinted, // the preview closed without printing
        Printed,
    };
    Outcome outcome = Outcome::NotPrinted;
    int reportRows = 0; // rows the report ran over, copies and fillers included
    bool showPreviewBarcode = false; // the designer's barcode item after the run
    QString message; // why it failed, or what could not be recorded after a print
};

// What becomes of the print data after a run. The snapshot file is written either way.
enum class AfterPrintRun {
    PutBack, // the print data as it was before the run, on the same row
    Leave, // as the run left it (copies, fillers): for a caller that is about to end, which
           // then holds no second copy of the rows and reads nothing back
};

// The print command with the options and the per-run controls of the designer; the style and
// sender block are the current rows of EnvelopeStyleQ and SignatureQ. Messages go to dialogs.
PrintJobResult ActionPrint(TAtenaDB &atena, const PrintOptions &options, const PrintRunSettings &run,
    const ReportRun &report, Dialogs &dialogs, AfterPrintRun after = AfterPrintRun::PutBack);

// The print command of the command line, over print data kept in a spool (the address rows taken
// in already; 署名だけ puts its sender-only row there itself): the same checks, widening and
// records of a print as ActionPrint, with no snapshot (nothing is put back: the command ends)
// and CustDataPT left empty. report gets the rows of the run.
PrintJobResult ActionPrintFromSpool(TAtenaDB &atena, const PrintOptions &options, const PrintRunSettings &run,
    PrintDataSpool &spool, const std::function<bool(const PrintRows &rows)> &report, Dialogs &dialogs);

// The rows a run adds to the print data (CustDataPT must already hold the addresses or the
// sender-only row): each row count times in a row, then start − 1 filler rows at the front of a
// label sheet. count and start are brought into their ranges first.
DataResult ExpandPrintRows(TAtenaDB &atena, const EnvelopeStyleRecord &style, const PrintRunSettings &run);

// After a printed report: saves the print data as it was printed to "最後の印刷.json", enters
// that file in the used-file history and remembers the options for it. Nothing happens when
// the print data is closed or empty.
DataResult ActionPrintDataToJson(TAtenaDB &atena, const PrintOptions &options);

// Records a print: one PrintUserStyle row (this computer, this user, the style's ID, now), the
// style's LastUseDateTime and LastUserName, and the sender block's LastUseDateTime unless only
// addresses were printed. A style or sender block that is being edited only takes the time;
// the pending edit is left to the designer.
DataResult RecordPrint(TAtenaDB &atena, PrintContent content, const QDateTime &now);

// The report set up from the style before its preview opens. When the style cannot be laid out
// (no paper, no label, a length that is not a number) the user is told "設定が不適当です ！！"
// (error, Abort) and false is returned: such a setting prints nothing usable, so neither the
// preview nor the print goes on.
bool CheckReportSetUp(const ReportSetup &setup, Dialogs &dialogs);
