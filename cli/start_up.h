#pragma once
// The data module's start-up for a batch command: the program folder given with --db (else
// LUMETTA_APPDIR or the folder of lumetta-cli), messages written to the error stream.

#include <QString>
#include <QTextStream>

class TAtenaDB;

// False when the folder is missing or the database cannot be connected; what went wrong has
// been written to err, each line starting with command and ": ".
bool StartDataModule(TAtenaDB &atena, const QString &appDir, const QString &command, QTextStream &err);
