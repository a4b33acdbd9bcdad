/*
 * Lists the sender blocks for the command "sender list" as tab-separated lines. It parses the
 * arguments, starts the data module read-only if needed, and opens the signature list with the
 * same statement and parameters the render command uses. It then writes a header line and one line
 * per block: the frame and text come through CurrentSenderBlock for the current row, and the
 * creator, flags and date come straight from the dataset.
 */
#include "cli/sender_command.h"

#include "cli/command_line.h"
#include "cli/start_up.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "signature/sender_block.h"
#include "signature/signature_rules.h"

#include <QCommandLineParser>
#include <QTextDocument>
#include <QTextStream>

namespace {

const QString Usage
    = QStringLiteral("usage: lumetta-cli sender list [--db APPDIR]\n"
                     "Lists the sender blocks (署名) that the designer shows to this user, newest first, one a line,\n"
                     "tab-separated: title, frame top, left, width and height (mm), creator, Fixed, 非公開, last\n"
                     "change, and the block's text with its lines joined by \" / \".\n"
                     "  --db APPDIR   the program folder whose database holds the sender blocks\n"
                     "                (default: the folder of this program)\n"
                     "Exit status: 0 listed, 2 the arguments or the database could not be used.\n");

// One decimal, e.g. 12.34 gives "12.3"; a value that is not a number gives "0.0".
QString number(const QVariant &value)
{
    return QString::number(value.toDouble(), 'f', 1);
}

// Renders the block's HTML as plain text. Paragraphs and line breaks inside a paragraph both
// become " / ", and tabs become spaces, so a block always fills exactly one tab-separated column;
// e.g. paragraphs "A" and "B" give "A / B".
QString plainText(const SenderBlock &block)
{
    QTextDocument document;
    document.setHtml(block.Html);
    QStringList lines = document.toPlainText().split(u'\n');
    for (QString &line : lines)
        line.replace(QChar(QChar::LineSeparator), QStringLiteral(" / ")).replace(u'\t', u' ');
    return lines.join(QStringLiteral(" / "));
}

} // namespace

int RunSenderCommand(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    const QCommandLineOption dbOption(QStringLiteral("db"), QString(), QStringLiteral("APPDIR"));
    parser.addPositionalArgument(QStringLiteral("list"), QString());
    if (int status = 0; !ParseCommandLine(parser, QStringLiteral("sender"), args, {dbOption}, Usage, out, err, &status))
        return status;
    // Anything other than the single word "list" prints the usage with status 2.
    if (parser.positionalArguments() != QStringList {QStringLiteral("list")}) {
        err << Usage;
        return 2;
    }

    TAtenaDB atena;
    if (!StartDataModule(atena, parser.value(dbOption), QStringLiteral("sender"), err, DataAccess::ReadOnlyIfNeeded))
        return 2;
    SignatureRules rules(atena);
    Dataset &signatures = *atena.SignatureQ;
    signatures.setSql(atena.SignatureQText);
    signatures.setParams(ListStatementParams());
    if (const DataResult opened = signatures.open(); !opened) {
        err << "sender: the sender blocks cannot be read: " << opened.message << Qt::endl;
        return 2;
    }
    out << "Title\tFTop\tFLeft\tFWidth\tFHeight\tUserName\tFixed\tPrivate\tRegisteredDate\tText\n";
    // Each row is made current so CurrentSenderBlock and value() read that block.
    for (int row = 0; row < signatures.rowCount(); ++row) {
        signatures.setCurrentRow(row);
        const SenderBlock block = CurrentSenderBlock(signatures);
        out << block.Title << '\t' << number(block.FTop) << '\t' << number(block.FLeft) << '\t' << number(block.FWidth)
            << '\t' << number(block.FHeight) << '\t' << signatures.value(QStringLiteral("UserName")).toString() << '\t'
            << (signatures.value(QStringLiteral("Fixed")).toBool() ? "Fixed" : "-") << '\t'
            << (signatures.value(QStringLiteral("Private")).toBool() ? "非公開" : "-") << '\t'
            << signatures.value(QStringLiteral("RegisteredDate"))
                   .toDateTime()
                   .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
            << '\t' << plainText(block) << '\n';
    }
    out.flush();
    return 0;
}
