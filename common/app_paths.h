#pragma once
// The program's folders and the per-user folder with its ini file and JSON files.

#include <QString>

// Program-wide folder names, each ending in "/". The data module sets them at start-up.
extern QString AppDir;
extern QString DataBaseDir;
extern QString SqlDir;
extern QString BackupDir;

// The program's folder with a trailing "/": LUMETTA_APPDIR when set, else the folder of the
// program file.
QString ProgramDir();
// Sets AppDir, DataBaseDir, SqlDir and BackupDir from ProgramDir().
void SetDataFolders();

// ProgramDir() + "UsersFiles/" + computer + "_" + user: the per-user folder, without "/".
QString UserFolder();
// Full path of a name inside the per-user folder; creates the folder that will hold it.
// UserFilePath("") is the per-user folder itself, UserFilePath("Temp/") its Temp subfolder.
QString UserFilePath(const QString &relativeName);
// UserFilePath("Json/" + name), with ".Json" added to a name without extension.
QString UserJsonPath(const QString &name);
QString IniFilePath();
