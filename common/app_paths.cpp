/*
 * Derives the program's folders from LUMETTA_APPDIR or the program file's folder, and builds paths
 * inside a per-user folder named after computer and login user, creating folders as needed.
 */
#include "common/app_paths.h"

#include "common/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AppDir;
QString DataBaseDir;
QString SqlDir;
QString BackupDir;

namespace {

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

QString ProgramDir()
{
    const QString fromEnv = qEnvironmentVariable("LUMETTA_APPDIR");
    if (!fromEnv.isEmpty())
        return withSlash(QDir(fromEnv).absolutePath());
    return withSlash(QCoreApplication::applicationDirPath());
}

void SetDataFolders()
{
    AppDir = ProgramDir();
    DataBaseDir = AppDir + QStringLiteral("DataBase/");
    SqlDir = DataBaseDir + QStringLiteral("SQL/");
    BackupDir = DataBaseDir + QStringLiteral("DBBackUp/");
}

QString UserFolder()
{
    // Calls ProgramDir on each use, so it follows LUMETTA_APPDIR even after SetDataFolders ran.
    return ProgramDir() + QStringLiteral("UsersFiles/") + GetComputerNameText() + u'_' + GetLoginUserName();
}

QString UserFilePath(const QString &relativeName)
{
    QString relative = relativeName;
    relative.replace(u'\\', u'/');
    const QString full = UserFolder() + u'/' + relative;
    const qsizetype cut = full.lastIndexOf(u'/');
    const QString folder = full.left(cut);
    const QString name = full.mid(cut + 1);
    QDir().mkpath(folder);
    // A name ending in / leaves name empty: "Temp/" gives the Temp folder itself, and "" the
    // per-user folder.
    return name.isEmpty() ? folder : folder + u'/' + name;
}

QString UserJsonPath(const QString &name)
{
    QString file = name;
    // "Styles" becomes "Styles.Json"; a name with any extension, such as "a.txt", is kept as it
    // is.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".Json");
    return UserFilePath(QStringLiteral("Json/") + file);
}

QString IniFilePath()
{
    return UserFilePath(QStringLiteral("Lumetta.Ini"));
}
