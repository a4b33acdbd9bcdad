#include "cli/commands.h"
#include "cli/start_up.h"
#include "common/platform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstring>
#include <memory>

namespace {

void printHelp(QTextStream &out)
{
    out << "Usage: lumetta-cli COMMAND [ARGUMENTS]\n"
           "       lumetta-cli --help | --version\n\n"
           "Every command that opens the database takes --pg \"service=NAME\" (or host=… port=… dbname=…\n"
           "user=…, never a password: libpq reads it from ~/.pgpass) to use a PostgreSQL server.\n\n"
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
    // Commands that draw pages need fonts, which come with the GUI application; they run on the
    // offscreen platform unless one is chosen, so no display is needed. The GUI application is
    // shown the program name only: it would take options such as --style for itself.
    bool paints = false;
    for (const CliCommand &command : CliCommands())
        paints = paints || (argc > 1 && std::strcmp(argv[1], command.name) == 0 && command.paints);
    if (paints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int guiArgc = 1;
    [[maybe_unused]] const std::unique_ptr<QCoreApplication> application
        = paints ? std::make_unique<QGuiApplication>(guiArgc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args;
    for (int k = 1; k < argc; ++k)
        args << QString::fromLocal8Bit(argv[k]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    if (args.first() == QStringLiteral("--version")) {
        out << "lumetta-cli " << ProgramVersionText() << '\n';
        return 0;
    }
    const QString name = args.takeFirst();
    // --pg names the server for every command that opens the database.
    const qsizetype pg = args.indexOf(QStringLiteral("--pg"));
    if (pg >= 0) {
        if (pg + 1 >= args.size()) {
            err << name << ": --pg needs a connection string such as \"service=NAME\"" << Qt::endl;
            return 2;
        }
        CliPgConnection() = args.at(pg + 1);
        args.remove(pg, 2);
    }
    for (const CliCommand &command : CliCommands()) {
        if (name == QLatin1String(command.name))
            return command.run(args);
    }
    err << "lumetta-cli: unknown command '" << name << "' (see --help)\n";
    return 2;
}
