/*
 * Runs the render, print and check commands, which share one path. The arguments become a request.
 * The address file is imported a piece at a time, each piece made into print data and spooled to a
 * temporary file. The named style and sender block are opened, and the options are fitted to label
 * styles. Then the command either runs the error check, or passes the spooled rows through
 * ActionPrintFromSpool to a PDF writer or a printer. commandName is file-wide state that
 * RunReportCommand sets first, and every message uses it. For a PDF without --strict, the check
 * runs on another thread while the pages are drawn.
 */
#include "cli/render_command.h"

#include "cli/command_line.h"
#include "cli/import_command.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/font_substitution.h"
#include "common/ini_file.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "print/print_check.h"
#include "print/print_data.h"
#include "print/print_data_spool.h"
#include "print/print_job.h"
#include "print/printer_device.h"
#include "print/printer_setup.h"
#include "print/report_pdf_progress.h"
#include "print/report_renderer.h"
#include "signature/sender_block.h"
#include "style/style_fonts.h"
#include "style/style_geometry.h"
#include "style/style_lifecycle.h"
#include "style/style_rules.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QPrinter>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <future>

namespace {

// The command running: "render" or "print", for its messages.
QString commandName = QStringLiteral("render");

// usageOf builds each command's usage text from these pieces: the command's own lines, then the
// --strict line for render and print, then the options all three commands share.
const QString PdfUsage
    = QStringLiteral("usage: lumetta-cli render --style NAME --out FILE.pdf [--db APPDIR] [options] ADDRESSFILE\n"
                     "Imports the address file (CSV, or the program's JSON list) as 'lumetta-cli import' does,\n"
                     "makes the print data of its rows marked for printing and draws every page with the style\n"
                     "NAME to FILE.pdf (an existing FILE.pdf is replaced only by a whole new one).\n"
                     "  --style NAME        the style (書式) to print with, by its exact name\n"
                     "  --out FILE.pdf      the PDF file to write\n");
const QString PrinterUsage
    = QStringLiteral("usage: lumetta-cli print --printer NAME --style NAME [--db APPDIR] [options] ADDRESSFILE\n"
                     "Imports the address file as 'lumetta-cli render' does and sends every page to the printer NAME\n"
                     "(a print queue, see 'lumetta-cli printers') on the style's paper, full page, titled\n"
                     "\"STYLE - FILE\"; the print-position correction remembered for the printer is applied.\n"
                     "  --printer NAME      the printer to print on\n"
                     "  --style NAME        the style (書式) to print with, by its exact name\n"
                     "  --margins go|correct|stop  when ink falls into the printer's unprintable margins: print as it\n"
                     "                      is, print moved inside, or print nothing (default: stop)\n");
const QString OptionsUsage
    = QStringLiteral("  --db APPDIR         the program folder whose database holds the styles and sender blocks\n"
                     "                      (default: the folder of this program; created when missing)\n"
                     "  --honorific TEXT    the honorific after the name (default 様; e.g. 御中)\n"
                     "  --barcode, --no-barcode  print the customer barcode (default) or leave it out\n"
                     "  --custcode          print the customer code\n"
                     "  --copies N          each address N times in a row (1 to 30)\n"
                     "  --start N           the first label position used on the first sheet (1 to its labels),\n"
                     "                      counted in the label order\n"
                     "  --order down|across labels used down the columns (default) or across the rows\n"
                     "  --cut-marks         cut marks on label sheets whose labels reach the paper's edge\n"
                     "  --condense          はみ出す行を縮小: a line running past its label is narrowed (to 60 %)\n"
                     "  --vertical-numbers kanji|kanji10|arabic  numbers of addresses in vertical writing: 漢数字\n"
                     "                      digit by digit (二三, default), 漢数字 with 十 (二十三), or upright\n"
                     "                      digits, two-digit numbers side by side in one cell (縦中横)\n"
                     "  --vertical-hyphen line|no  the hyphen between numbers in vertical writing: a line (default)\n"
                     "                      or の\n"
                     "  --sender TITLE      the sender block (署名) to print (default: the newest one)\n"
                     "  --content address|both|sender  what is printed (default: address)\n"
                     "  --header yes|no     the address file's first row is a header (default: recognised)\n"
                     "  --columns LIST      the field of each column as for 'lumetta-cli import'; without it a\n"
                     "                      file whose name or address column is not recognised is refused\n"
                     "Exit status: 0 the PDF was written (the job was sent), 2 the input or the arguments could\n"
                     "not be used, 3 the job was not sent (the printer or its margins).\n");

const QString CheckUsage
    = QStringLiteral("usage: lumetta-cli check --style NAME [--db APPDIR] [options] ADDRESSFILE\n"
                     "Imports the address file as 'lumetta-cli render' does and checks its print data with the\n"
                     "style NAME as the program's エラーチェック does: zip codes missing or unreadable, in\n"
                     "neither zip table or not agreeing with the address, lines running past their label,\n"
                     "wrapped lines of 3 lines or more or running into the items below, the barcode's fit\n"
                     "and clear zone. Prints one line per finding, LINE<TAB>FIELD<TAB>FINDING (LINE 99999:\n"
                     "the style), then the summary as lines starting with '# '. Exit status 1 when there is\n"
                     "any finding.\n"
                     "  --style NAME        the style (書式) to check with, by its exact name\n");
const QString StrictUsage
    = QStringLiteral("  --strict            write nothing while the check before printing has findings (exit 1)\n");

// Check takes no --strict line, so it leaves the switch and uses the common return, which also
// serves any other value.
QString usageOf(ReportOutput output)
{
    switch (output) {
    case ReportOutput::Pdf:
        return PdfUsage + StrictUsage + OptionsUsage;
    case ReportOutput::Printer:
        return PrinterUsage + StrictUsage + OptionsUsage;
    case ReportOutput::Check:
        break;
    }
    return CheckUsage + OptionsUsage;
}

// Each CRLF pair becomes one space, so a dialog or job message fits one line of stderr. A lone \n
// or \r is left as it is.
QString oneLine(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

// The values of one column over the rows of a dataset, in its order.
QStringList columnValues(const RecordSet &set, const QString &column)
{
    QStringList values;
    const int field = set.fieldIndex(column);
    for (int pos = 0; pos < set.rowCount(); ++pos)
        values << set.valueAt(pos, field).toString();
    return values;
}

// Gives the names quoted and comma-separated, e.g. {"A", "B"} gives "A", "B", and an empty list
// gives (none), so a message never ends in a bare colon.
QString nameList(const QStringList &names)
{
    return names.isEmpty() ? QStringLiteral("(none)") : u"\"" + names.join(QStringLiteral("\", \"")) + u"\"";
}

// The summary of the check before printing.
void reportCheck(const PrintCheckResult &check, QTextStream &err)
{
    // The summary goes to stderr and is flushed at once, so it appears between progress lines in
    // the order it was written.
    err << "  check: " << check.findingCount << " findings in " << check.rowsWithFindings << " rows\n";
    for (const QString &line : check.hint)
        err << "  check: " << line << '\n';
    err.flush();
}

// A number option from 1 upward. When the option is not given, *value keeps the default already in
// it. "0", "-2" or "x" is refused. *value is written before it is checked, but a false return ends
// the command, so the bad value is never used.
bool readCount(const QCommandLineParser &parser, const QCommandLineOption &option, int *value, QTextStream &err)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    *value = parser.value(option).toInt(&ok);
    if (!ok || *value < 1) {
        err << commandName << ": --" << option.names().first() << " takes a whole number from 1\n";
        return false;
    }
    return true;
}

// An option that takes one of a few words: the value of the word given, case ignored. An
// unknown word is refused with the list of the words the option takes.
bool readWord(const QCommandLineParser &parser, const QCommandLineOption &option,
    std::initializer_list<std::pair<QStringView, qint32>> words, qint32 *value, QTextStream &err)
{
    if (!parser.isSet(option))
        return true;
    // The given word is lower-cased before the compare, so the words listed must be lower case;
    // e.g. "--order Across" matches "across".
    const QString given = parser.value(option).toLower();
    QStringList names;
    for (const auto &[word, meaning] : words) {
        if (given == word) {
            *value = meaning;
            return true;
        }
        names << word.toString();
    }
    // The refusal lists the words as "a, b or c"; for --order it reads "takes down or across".
    // takeLast needs a non-empty list, and every caller passes at least two words.
    const QString last = names.takeLast();
    err << commandName << ": --" << option.names().first() << " takes " << names.join(QStringLiteral(", ")) << " or "
        << last << '\n';
    return false;
}

// What the arguments ask for.
struct RenderRequest
{
    // Decides which options exist, which are required, and which usage text is shown.
    ReportOutput output = ReportOutput::Pdf;
    QString addressFile;
    QString styleName;
    QString outName; // the PDF file, or the printer
    QString marginsWord; // print: what to do about ink in the unprintable margins
    QString senderTitle; // empty: the newest sender block
    QString contentWord; // as given, for messages
    // Kept apart from options.CutMarkCheckBox because the label settings may clear that box later,
    // and the command then reports that no cut marks are made.
    bool cutMarksAsked = false;
    bool strict = false; // --strict: nothing is printed while the check has findings
    // Filled from the arguments here; RunReportCommand later works on copies of options and run,
    // adjusted for the style.
    PrintOptions options;
    PrintRunSettings run;
    ImportFileSettings import;
};

// The arguments into a request. Returns -1 to go on, or the exit status (0 after --help).
int parseArguments(const QStringList &args, RenderRequest &request, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption styleOption(QStringLiteral("style"), QString(), QStringLiteral("NAME"));
    const bool toPrinter = request.output == ReportOutput::Printer;
    // One option object serves both commands, named --printer for print and --out otherwise, and
    // its value lands in outName.
    const QCommandLineOption outOption(toPrinter ? QStringLiteral("printer") : QStringLiteral("out"), QString(),
        toPrinter ? QStringLiteral("NAME") : QStringLiteral("FILE"));
    const QCommandLineOption marginsOption(QStringLiteral("margins"), QString(), QStringLiteral("WHAT"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    const QCommandLineOption honorificOption(QStringLiteral("honorific"), QString(), QStringLiteral("TEXT"));
    const QCommandLineOption barcodeOption(QStringLiteral("barcode"));
    const QCommandLineOption noBarcodeOption(QStringLiteral("no-barcode"));
    const QCommandLineOption custCodeOption(QStringLiteral("custcode"));
    const QCommandLineOption copiesOption(QStringLiteral("copies"), QString(), QStringLiteral("N"));
    const QCommandLineOption startOption(QStringLiteral("start"), QString(), QStringLiteral("N"));
    const QCommandLineOption orderOption(QStringLiteral("order"), QString(), QStringLiteral("down|across"));
    const QCommandLineOption cutMarksOption(QStringLiteral("cut-marks"));
    const QCommandLineOption condenseOption(QStringLiteral("condense"));
    const QCommandLineOption numbersOption(QStringLiteral("vertical-numbers"), QString(), QStringLiteral("FORM"));
    const QCommandLineOption hyphenOption(QStringLiteral("vertical-hyphen"), QString(), QStringLiteral("FORM"));
    const QCommandLineOption senderOption(QStringLiteral("sender"), QString(), QStringLiteral("TITLE"));
    const QCommandLineOption contentOption(QStringLiteral("content"), QString(), QStringLiteral("KIND"));
    const QCommandLineOption headerOption(QStringLiteral("header"), QString(), QStringLiteral("yes|no"));
    const QCommandLineOption columnsOption(QStringLiteral("columns"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption strictOption(QStringLiteral("strict"));
    const bool checkOnly = request.output == ReportOutput::Check;
    QList<QCommandLineOption> known {styleOption, dbOption, honorificOption, barcodeOption, noBarcodeOption,
        custCodeOption, copiesOption, startOption, cutMarksOption, condenseOption, senderOption, contentOption,
        headerOption, columnsOption, orderOption, numbersOption, hyphenOption};
    // check writes nothing, so it takes neither --out/--printer nor --strict, and only print knows
    // --margins. Any of these given to a command that lacks it is refused by the parser as
    // unknown.
    if (!checkOnly)
        known << outOption << strictOption;
    if (toPrinter)
        known << marginsOption;
    const QString Usage = usageOf(request.output);
    // ParseCommandLine returns false when the command must end now, after --help or on a parse
    // error, and puts the exit status in status.
    if (int status = 0; !ParseCommandLine(parser, commandName, args, known, Usage, out, err, &status))
        return status;
    // Exactly one address file, a style, and an output (except for check) are required; otherwise
    // the full usage is printed with status 2.
    if (parser.positionalArguments().size() != 1 || !parser.isSet(styleOption)
        || (!checkOnly && !parser.isSet(outOption))) {
        err << Usage;
        return 2;
    }
    if (toPrinter) {
        // Without --margins the printer job stops when ink falls into the unprintable margins.
        request.marginsWord
            = parser.isSet(marginsOption) ? parser.value(marginsOption).toLower() : QStringLiteral("stop");
        if (request.marginsWord != u"go" && request.marginsWord != u"correct" && request.marginsWord != u"stop") {
            err << commandName << ": --margins takes go, correct or stop\n";
            return 2;
        }
    }
    if (parser.isSet(barcodeOption) && parser.isSet(noBarcodeOption)) {
        err << commandName << ": --barcode and --no-barcode exclude each other\n";
        return 2;
    }
    request.addressFile = parser.positionalArguments().first();
    request.styleName = parser.value(styleOption);
    request.outName = checkOnly ? QString() : parser.value(outOption);
    request.strict = !checkOnly && parser.isSet(strictOption);
    request.senderTitle = parser.value(senderOption);
    request.contentWord = parser.value(contentOption);
    request.cutMarksAsked = parser.isSet(cutMarksOption);

    PrintOptions &options = request.options;
    if (parser.isSet(honorificOption))
        options.SamaComboBox = parser.value(honorificOption);
    // The barcode is on unless --no-barcode is given; --barcode only repeats the default, and
    // giving both was refused above.
    options.CheckBoxPrintBarCode = !parser.isSet(noBarcodeOption);
    options.CustCodePrintCheckBox = parser.isSet(custCodeOption);
    options.CutMarkCheckBox = request.cutMarksAsked;
    options.CondenseOverflowCheckBox = parser.isSet(condenseOption);
    // The && chain stops at the first bad word, so only that one is reported. An option not given
    // keeps the default in options.
    const bool wordsRead
        = readWord(parser, contentOption,
              {{u"address", qint32(PrintContent::AddressOnly)}, {u"both", qint32(PrintContent::AddressAndSender)},
                  {u"sender", qint32(PrintContent::SenderOnly)}},
              &options.SignPrintRadioGroup, err)
        && readWord(parser, orderOption, {{u"down", qint32(LabelOrder::Down)}, {u"across", qint32(LabelOrder::Across)}},
            &options.LabelOrderRadioGroup, err)
        && readWord(parser, numbersOption,
            {{u"kanji", qint32(VerticalNumbers::Kanji)}, {u"kanji10", qint32(VerticalNumbers::KanjiWithTen)},
                {u"arabic", qint32(VerticalNumbers::Arabic)}},
            &options.VerticalNumbersComboBox, err)
        && readWord(parser, hyphenOption,
            {{u"line", qint32(VerticalHyphen::Line)}, {u"no", qint32(VerticalHyphen::No)}},
            &options.VerticalHyphenComboBox, err);
    if (!wordsRead)
        return 2;
    // Both are checked from 1 upward here. --start's upper bound depends on the style and is
    // checked once the style is open.
    if (!readCount(parser, copiesOption, &request.run.NumberOfCcuts, err)
        || !readCount(parser, startOption, &request.run.PrintPos, err))
        return 2;
    // The upper bound of --copies is checked apart from readCount, which has no maximum.
    if (request.run.NumberOfCcuts > MaxNumberOfCcuts) {
        err << commandName << ": --copies takes at most " << MaxNumberOfCcuts << '\n';
        return 2;
    }

    ImportFileSettings &import = request.import;
    if (parser.isSet(headerOption)) {
        const QString value = parser.value(headerOption).toLower();
        if (value != u"yes" && value != u"no") {
            err << commandName << ": --header takes yes or no\n";
            return 2;
        }
        import.dataStartRow = value == u"yes" ? 1 : 0;
    }
    if (parser.isSet(columnsOption)) {
        QString error;
        if (!ParseColumnList(parser.value(columnsOption), import.columns, import.places, &error)) {
            err << commandName << ": " << error << '\n';
            return 2;
        }
    }
    // Pages without names or addresses are no print: the columns must be known.
    import.requireNameAndAddress = true;
    import.appDir = parser.value(dbOption);
    return -1;
}

// Opens every style this user may print with (own, shared and public ones), as the designer
// opens its list "全て", and goes to the one named.
bool openStyle(TAtenaDB &atena, StyleRules &rules, const QString &styleName, QTextStream &err)
{
    // Loads the list that holds every style the user may print with; a failure there ends the
    // command with the database's message.
    if (const DataResult opened = LoadStyleList(atena, rules, int(StyleListIndex::AllStyles)); !opened) {
        err << commandName << ": the styles cannot be read: " << opened.message << Qt::endl;
        return false;
    }
    // locate makes the named style the current row, and rules.CurrentStyle() later reads that row.
    // An unknown name lists every style name in the database.
    if (!atena.EnvelopeStyleQ->locate(QStringLiteral("EnvelopeName"), styleName)) {
        err << commandName << ": no style named \"" << styleName
            << "\"; the styles are: " << nameList(columnValues(*atena.EnvelopeStyleQ, QStringLiteral("EnvelopeName")))
            << Qt::endl;
        return false;
    }
    return true;
}

// The sender block: the one titled, else the newest (the list's first row).
bool openSenderBlock(TAtenaDB &atena, const RenderRequest &request, QTextStream &err)
{
    Dataset &signatures = *atena.SignatureQ;
    // Closed first so the statement and parameters set below take effect on a fresh open.
    if (signatures.isActive())
        signatures.close();
    signatures.setSql(atena.SignatureQText);
    signatures.setParams(ListStatementParams());
    if (const DataResult opened = signatures.open(); !opened) {
        err << commandName << ": the sender blocks cannot be read: " << opened.message << Qt::endl;
        return false;
    }
    // A title asked for must exist, even when --content address prints no sender block.
    if (!request.senderTitle.isEmpty()) {
        if (!signatures.locate(QStringLiteral("Title"), request.senderTitle)) {
            err << commandName << ": no sender block titled \"" << request.senderTitle
                << "\"; the sender blocks are: " << nameList(columnValues(signatures, QStringLiteral("Title")))
                << Qt::endl;
            return false;
        }
    } else if (request.options.content() != PrintContent::AddressOnly && signatures.isEmpty()) {
        err << commandName << ": --content " << request.contentWord << " needs a sender block; the database has none"
            << Qt::endl;
        return false;
    }
    return true;
}

// The label position to start at must lie on the sheet of the style.
bool checkStartPosition(const EnvelopeStyleRecord &style, const PrintRunSettings &run, QTextStream &err)
{
    // A style that is not a label sheet has one position. A label count under 1 is taken as 1.
    // E.g. with 10 labels, --start 10 passes and --start 11 is refused; on an envelope style, any
    // --start above 1 is refused.
    const int labels = IsLabel(style) ? std::max(1, int(NumOfCut(style))) : 1;
    if (run.PrintPos <= labels)
        return true;
    err << commandName << ": --start " << run.PrintPos << " は用紙のラベル数を超えています（書式「"
        << style.EnvelopeName << "」は1枚に " << labels << " 面）。1 から " << labels << " までで指定してください。"
        << Qt::endl;
    return false;
}

// The print command builds the report rows (copies, fillers, the sender-only row) over the
// spooled print data; nothing is put back, as the command ends after the run. Writing a PDF here is not a print by
// the user, so the run answers "not printed" and nothing is recorded as printed. The PDF
// replaces outName only when it was written whole.
int renderPdf(TAtenaDB &atena, const RenderRequest &request, const PrintOptions &options, PrintRunSettings run,
    PrintDataSpool &spool, const ReportSetup &setup, std::future<PrintCheckResult> &checking, QTextStream &err)
{
    // The summary of a check still running, once it has ended (wait: even if it has not yet).
    const auto reportCheckWhenDone = [&checking, &err](bool wait) {
        // valid() is false once get() has run, so the summary is written once. wait_for(0) only
        // polls and never blocks a page.
        if (checking.valid() && (wait || checking.wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            reportCheck(checking.get(), err);
    };
    ScriptedDialogs dialogs;
    // Starts as a failure, so a run that never reaches the PDF writer still reports "the report
    // did not run".
    ReportStatus status = ReportStatus::failure(QString(), QStringLiteral("the report did not run"));
    qint64 rows = 0;
    const PrintJobResult job = ActionPrintFromSpool(
        atena, options, run, spool,
        [&](const PrintRows &report) {
            rows = report.count;
            // Pages are written one after the other; every hundredth and the last is reported.
            status = RenderToPdfWithProgress(request.outName, setup, report, [&](int done, int pages) {
                reportCheckWhenDone(false);
                if (done % 100 == 0 || done == pages) {
                    err << "  progress: " << done << '/' << pages << " pages\n";
                    err.flush();
                }
            });
            // Answering false means this run does not count as printed.
            return false;
        },
        dialogs);
    // Waits for the check to end, so its summary is written before the result lines and the thread
    // has ended before setup goes out of scope.
    reportCheckWhenDone(true);
    for (const QString &message : dialogs.messages())
        err << commandName << ": " << oneLine(message) << '\n';
    // The callback always answers false, so any outcome other than NotPrinted means the job failed
    // before or around the writing.
    if (job.outcome != PrintJobResult::Outcome::NotPrinted) {
        if (!job.message.isEmpty())
            err << commandName << ": " << oneLine(job.message) << '\n';
        err.flush();
        return 2;
    }
    if (!status) {
        // The message, when present, comes before the reason, separated by one space.
        err << commandName << ": " << (status.message.isEmpty() ? QString() : status.message + u' ') << status.reason
            << Qt::endl;
        return 2;
    }
    err << "  style: " << setup.style.EnvelopeName << '\n'
        << "  report rows: " << rows << '\n'
        << "  pages: " << status.pages << '\n'
        << "  written: " << QFileInfo(request.outName).absoluteFilePath() << '\n';
    err.flush();
    return 0;
}

// The questions of a job on a printer, answered from the command line: a paper the printer
// refuses is sent anyway (and reported); ink in the unprintable margins as --margins says.
class CliPrintDialogs : public ScriptedDialogs
{
public:
    explicit CliPrintDialogs(MsgButton marginAnswer)
        : m_marginAnswer(marginAnswer)
    {
    }
    // A question offering Cancel is taken as the margins question and answered as --margins asks.
    // Any other question, such as a paper the printer refuses, is answered Yes. The answer is
    // queued just before the scripted base handles the question, and the base keeps its text for
    // messages().
    MsgButton message(MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton) override
    {
        answers.enqueue(buttons.testFlag(MsgButton::Cancel) ? m_marginAnswer : MsgButton::Yes);
        return ScriptedDialogs::message(kind, text, buttons, defaultButton);
    }

private:
    MsgButton m_marginAnswer;
};

// The print command with the report sent to a printer: a real print, recorded as the program
// records one.
int printOnPrinter(TAtenaDB &atena, const RenderRequest &request, const PrintOptions &options, PrintRunSettings run,
    PrintDataSpool &spool, ReportSetup setup, QTextStream &err)
{
    const QString printerName = request.outName;
    // An unknown queue is refused before anything is imported into a job, with the list of printer
    // names found.
    if (!PrinterExists(printerName)) {
        QStringList names;
        for (const PrinterDescription &printer : DescribePrinters())
            names << printer.name;
        err << commandName << ": no printer named \"" << printerName << "\"; the printers are: " << nameList(names)
            << Qt::endl;
        return 2;
    }
    // The correction remembered for this printer, under the one asked for this run.
    const IniFile ini(IniFilePath());
    // setup was passed by value, so the combined correction stays inside this job.
    const PrintCorrectionMm remembered = RememberedCorrection(ini, printerName);
    setup.correction = CombinedCorrection(remembered, setup.correction);

    // go answers Yes (print as it is), correct answers No (moved inside), and stop answers Cancel
    // (nothing is sent).
    CliPrintDialogs dialogs(request.marginsWord == u"go" ? MsgButton::Yes
            : request.marginsWord == u"correct"          ? MsgButton::No
                                                         : MsgButton::Cancel);
    // The same printer object is read after the job to report the paper actually used.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(printerName);
    const QString title = PrintJobTitle(setup.style.EnvelopeName, request.addressFile);
    PrinterJobResult sent;
    const PrintJobResult job = ActionPrintFromSpool(
        atena, options, run, spool,
        [&](const PrintRows &rows) {
            sent = PrintOnPrinter(printer, setup, rows, title, dialogs);
            // The run counts as printed, and is recorded, only when the printer took the job.
            return sent.outcome == PrinterJobResult::Outcome::Printed;
        },
        dialogs);
    for (const QString &message : dialogs.messages())
        err << commandName << ": " << oneLine(message) << '\n';
    // A job sent but not recorded still exits 0, because the pages went to the printer; the
    // recording failure is only reported.
    if (job.outcome == PrintJobResult::Outcome::Printed) {
        if (!job.message.isEmpty())
            err << commandName << ": the print was sent but not recorded: " << oneLine(job.message) << '\n';
        const QPageSize paper = printer.pageLayout().pageSize();
        const QSizeF mm = paper.size(QPageSize::Millimeter);
        err << "  style: " << setup.style.EnvelopeName << '\n'
            << "  printer: " << printerName << '\n'
            << "  paper: " << paper.name() << " (" << mm.width() << " x " << mm.height() << " mm)\n"
            << "  title: " << title << '\n'
            << "  correction: down " << setup.correction.down + sent.correctionAdded.down << " mm, right "
            << setup.correction.right + sent.correctionAdded.right << " mm\n"
            << "  sent: " << sent.message << '\n';
        err.flush();
        return 0;
    }
    // Nothing reached the printer: the printer's own failure message, or "nothing was sent" when a
    // margins answer of stop cancelled the job.
    if (job.outcome == PrintJobResult::Outcome::NotPrinted) {
        err << commandName << ": "
            << (sent.outcome == PrinterJobResult::Outcome::Failed ? sent.message : QStringLiteral("nothing was sent"))
            << Qt::endl;
        return 3;
    }
    // Any other outcome is a failure of the run itself: status 2.
    if (!job.message.isEmpty())
        err << commandName << ": " << oneLine(job.message) << '\n';
    err.flush();
    return 2;
}

} // namespace

int RunRenderCommand(const QStringList &args)
{
    return RunReportCommand(args, ReportOutput::Pdf);
}

int RunReportCommand(const QStringList &args, ReportOutput output)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Set before parsing, because the parser's messages already name the command.
    commandName = output == ReportOutput::Pdf ? QStringLiteral("render")
        : output == ReportOutput::Check       ? QStringLiteral("check")
                                              : QStringLiteral("print");

    RenderRequest request;
    request.output = output;
    // A status of 0 or more ends the command (0 after --help); -1 goes on.
    if (const int status = parseArguments(args, request, out, err); status >= 0)
        return status;

    // The list is never held whole: each piece of the file becomes print data, which goes to a
    // temporary file, before the next piece is read.
    TAtenaDB atena;
    PrintDataSpool spool;
    // With --content sender no address is read, and each piece only empties the address table.
    const bool addresses = request.options.content() != PrintContent::SenderOnly;
    // Called after each piece of the file is imported. Returning false stops the import, which
    // then ends the command with status 2.
    const auto takePiece = [&] {
        if (!addresses) {
            atena.CustDataMT->emptyTable(); // the sender block alone reads no address
            return true;
        }
        // Makes the print data of the piece, leaving the address list emptied, and appends the
        // data rows to the spool so the next piece starts fresh.
        const PrintDataResult data = ActionPrintDataSet(atena, std::nullopt, AddressListAfter::Emptied);
        const DataResult taken = data.result ? spool.takeRows(*atena.CustDataPT) : data.result;
        if (!taken)
            err << commandName << ": the print data cannot be made: " << taken.message << Qt::endl;
        return bool(taken);
    };
    if (!ImportAddressFile(request.addressFile, request.import, atena, err, commandName, nullptr, takePiece))
        return 2;
    // The substitutions are installed before any style font is loaded or drawn.
    InstallFontSubstitutions();

    // The import may leave these queries open; they are closed so the style list opens them anew
    // with the calculated columns.
    if (atena.EnvelopeStyleQ->isActive())
        atena.EnvelopeStyleQ->close();
    if (atena.EnvFontQ->isActive())
        atena.EnvFontQ->close();
    StyleRules rules(atena); // before the styles open, so the calculated columns exist
    if (!openStyle(atena, rules, request.styleName, err) || !openSenderBlock(atena, request, err))
        return 2;
    // A copy of the style row taken now, so later moves in the dataset do not change it.
    const EnvelopeStyleRecord style = rules.CurrentStyle();
    if (!checkStartPosition(style, request.run, err))
        return 2;

    PrintOptions options = request.options;
    PrintRunSettings run = request.run;
    // Fits the copies of options and run to the style, e.g. label settings; this may turn off cut
    // marks that were asked for, and the next line reports that.
    ActionIsLabelPrintOptinSet(style, options, run);
    if (request.cutMarksAsked && !options.CutMarkCheckBox)
        err << commandName << ": no cut marks: " << CutMarkNotNeededMessage << '\n';

    ReportSetup setup;
    std::future<PrintCheckResult> checking; // the check before printing, while it runs beside the report
    setup.style = style;
    // The fonts of the current style's items, for its writing direction.
    setup.fonts = LoadItemFonts(rules.CurrentFont(), style.HoriVerti, {}).fonts;
    setup.options = options;
    if (options.content() != PrintContent::AddressOnly)
        setup.sender = CurrentSenderBlock(*atena.SignatureQ);
    // A sender-only run has no address to check, so no check runs for it.
    if (options.content() != PrintContent::SenderOnly) {
        const PrintCheckTables tables {&atena.zipTowns(), &atena.businessZipCodes()};
        // setup is captured by reference. It is not changed after this point, and renderPdf waits
        // for the result before it returns. The rows are captured by value.
        if (output == ReportOutput::Pdf && !request.strict) {
            // Nothing waits for the check: the pages are drawn while it runs on another core, and
            // its summary is written as soon as it is known.
            checking = std::async(std::launch::async, [&setup, rows = spool.printRows(), tables] {
                return RunPrintErrorCheck(setup, rows, tables, PrintFindingsKept::Counted);
            });
        } else {
            // Before printing only the summary is shown: the findings are counted, not kept.
            const PrintCheckResult check = RunPrintErrorCheck(setup, spool.printRows(), tables,
                output == ReportOutput::Check ? PrintFindingsKept::All : PrintFindingsKept::Counted);
            if (output == ReportOutput::Check) {
                for (const PrintFinding &finding : check.findings)
                    out << finding.LineNo << '\t' << finding.field << '\t' << finding.Notes << '\n';
                for (const QString &line : check.hint)
                    out << "# " << line << '\n';
                out.flush();
                // Status 1 when any finding was kept, 0 when there was none.
                return check.findings.isEmpty() ? 0 : 1;
            }
            reportCheck(check, err);
            // --strict stops on any counted finding, after the summary has been shown.
            if (request.strict && check.findingCount > 0) {
                err << commandName << ": --strict: nothing is printed while the check has findings "
                    << "(see lumetta-cli check)" << Qt::endl;
                return 1;
            }
        }
    } else if (output == ReportOutput::Check) {
        out << "# " << NoFindingsHint << '\n';
        return 0;
    }
    // The printer takes its own path; render falls through to the PDF writer with the running
    // check.
    if (output == ReportOutput::Printer)
        return printOnPrinter(atena, request, options, run, spool, setup, err);
    return renderPdf(atena, request, options, run, spool, setup, checking, err);
}
