#include "cli/barcode_command.h"
#include "common/platform.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("barcode"))
        return RunBarcodeCommand(args.mid(1));
    QTextStream(stdout) << "lumetta-cli " << ProgramVersionText() << Qt::endl;
    return 0;
}
