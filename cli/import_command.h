#pragma once
// lumetta-cli import: an address file through encoding detection, column assignment and
// conversion into the address list, written as a JSON snapshot or as the address CSV.

#include <QStringList>

// The arguments after the word "import". Returns 0 when the list was written, 2 when the file
// or the arguments could not be used (nothing is written then).
int RunImportCommand(const QStringList &args);
