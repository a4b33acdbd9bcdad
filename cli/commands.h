#pragma once
// The batch commands of lumetta-cli: each takes the arguments after its name and returns the
// exit status.

#include <QStringList>

#include <span>

struct CliCommand
{
    const char *name;
    const char *usage; // one line: arguments
    const char *summary; // one line: what it does
    int (*run)(const QStringList &args);
    bool paints = false; // draws pages: needs the GUI application (without any window)
};

std::span<const CliCommand> CliCommands();
