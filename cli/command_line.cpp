#include "cli/command_line.h"

// Adds -h/--help in front of the caller's options. The command name is prepended to args because
// QCommandLineParser treats the first element as the program name, so the parser's messages show
// "lumetta-cli command".
bool ParseCommandLine(QCommandLineParser &parser, const QString &command, const QStringList &args,
    const QList<QCommandLineOption> &options, const QString &usage, QTextStream &out, QTextStream &err, int *status)
{
    const QCommandLineOption helpOption(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(helpOption);
    parser.addOptions(options);
    if (!parser.parse(QStringList {QStringLiteral("lumetta-cli ") + command} + args)) {
        err << command << ": " << parser.errorText() << "\n" << usage;
        *status = 2;
        return false;
    }
    if (parser.isSet(helpOption)) {
        out << usage;
        *status = 0;
        return false;
    }
    return true;
}
