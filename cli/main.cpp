#include "cli/commands.h"
#include "common/platform.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

void printHelp(QTextStream &out)
{
    out << "Usage: lumetta-cli COMMAND [ARGUMENTS]\n"
           "       lumetta-cli --help | --version\n\n"
           "Batch commands over the address-printing program's data.\n";
    const auto commands = CliCommands();
    if (commands.empty()) {
        out << "\nNo commands yet.\n";
        return;
    }
    out << "\nCommands:\n";
    for (const CliCommand &command : commands)
        out << "  " << command.name << ' ' << command.usage << "\n      " << command.summary << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumetta-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QLatin1String("--version")) {
        out << "lumetta-cli " << ProgramVersionText() << '\n';
        return 0;
    }
    const QString name = args.takeFirst();
    for (const CliCommand &command : CliCommands()) {
        if (name == QLatin1String(command.name))
            return command.run(args);
    }
    err << "lumetta-cli: unknown command '" << name << "' (see --help)\n";
    return 2;
}
