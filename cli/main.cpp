#include "common/platform.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "lumetta-cli " << ProgramVersionText() << Qt::endl;
    return 0;
}
