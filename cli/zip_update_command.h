#pragma once
// lumetta-cli zip-update: refills the zip-code tables of a program folder from Japan Post's
// archives (files, a download address, or the archives shipped with the program).

#include <QStringList>

int RunZipUpdateCommand(const QStringList &args);
