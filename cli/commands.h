#pragma once
// The batch commands of lumetta-cli: each takes the arguments after its name and returns the
// exit status.

#include <QStringList>

#include <span>

struct CliCommand
{
    const char *name;
    const char *usage;   // one line: arguments
    const char *summary; // one line: what it does
    int (*run)(const QStringList &args);
};

std::span<const CliCommand> CliCommands();
