#pragma once
// lumetta-cli check: the check before printing over an address file's print data with a style.

#include <QStringList>

// The arguments after "check". 0 when nothing was found, 1 when there are findings, 2 when the
// input or the arguments could not be used.
int RunCheckCommand(const QStringList &args);
