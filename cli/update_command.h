#pragma once
// lumetta-cli update-check: compares the program's version with the one its download page
// publishes.

#include <QStringList>

int RunUpdateCheckCommand(const QStringList &args);
