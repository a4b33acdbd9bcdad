#pragma once
// The data module's start-up for a batch command: the program folder given with --db (else
// LUMETTA_APPDIR or the folder of lumetta-cli), messages written to the error stream.

#include "datamodule/atena_db.h"

#include <QString>
#include <QTextStream>

// False when the folder is missing or the database cannot be connected; what went wrong has
// been written to err, each line starting with command and ": ". Commands that only read pass
// DataAccess::ReadOnlyIfNeeded, so that a program folder that cannot be written still serves.
// The server given with --pg (a libpq connection string without password, "service=NAME"),
// taken out of the arguments before the command sees them; empty when none was given.
QString &CliPgConnection();

bool StartDataModule(TAtenaDB &atena, const QString &appDir, const QString &command, QTextStream &err,
    DataAccess access = DataAccess::ReadWrite);
