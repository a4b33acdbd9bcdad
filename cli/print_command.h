#pragma once
// lumetta-cli print: the render command's pages sent to a printer with the job set-up of the
// program's print command (the style's paper, full page, "STYLE - FILE"); and lumetta-cli
// printers: the print queues with their papers and unprintable margins.

#include <QStringList>

// The arguments after "print". 0 when the job was sent, 2 when the input or the arguments could
// not be used, 3 when nothing was sent (the printer, or ink in its margins with --margins stop).
int RunPrintCommand(const QStringList &args);
// The arguments after "printers" (none). 0, or 2 for arguments.
int RunPrintersCommand(const QStringList &args);
