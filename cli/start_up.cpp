/*
 * Prepares the data module for a batch command: the --pg server and the --db folder are applied
 * first, then start-up runs with a ScriptedDialogs collector so its messages reach the error
 * stream instead of windows.
 */
#include "cli/start_up.h"

#include "common/dialogs.h"

#include <QDir>
#include <QFileInfo>

QString &CliPgConnection()
{
    static QString connection;
    return connection;
}

bool StartDataModule(
    TAtenaDB &atena, const QString &appDir, const QString &command, QTextStream &err, DataAccess access)
{
    if (!CliPgConnection().isEmpty()) {
        DatabaseSettings settings;
        QString error;
        if (!ParsePgConnectionString(CliPgConnection(), &settings, &error)) {
            err << command << ": --pg: " << error << Qt::endl;
            return false;
        }
        atena.UseDatabaseSettings(settings);
    }
    if (!appDir.isEmpty()) {
        if (!QFileInfo(appDir).isDir()) {
            err << command << ": --db " << appDir << " is not a folder" << Qt::endl;
            return false;
        }
        // ProgramDir reads this variable, so --db takes precedence over the folder of lumetta-cli.
        qputenv("LUMETTA_APPDIR", QDir(appDir).absolutePath().toLocal8Bit());
    }
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    const bool started = atena.StartUp(access);
    for (QString message : dialogs.messages())
        err << command << ": " << message.replace(QStringLiteral("\r\n"), QStringLiteral(" ")) << '\n';
    err.flush();
    // Cleared before returning because dialogs is a local that ends here.
    SetAppDialogs(nullptr);
    return started;
}
