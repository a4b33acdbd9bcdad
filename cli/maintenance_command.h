#pragma once
// lumetta-cli backup, restore and compact: the database maintenance of a program folder.

#include <QStringList>

int RunBackupCommand(const QStringList &args);
int RunRestoreCommand(const QStringList &args);
int RunCompactCommand(const QStringList &args);
