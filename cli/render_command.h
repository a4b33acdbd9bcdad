#pragma once
// lumetta-cli render: an address file imported as the import command does, made into print
// data with the print command's rules and drawn with one style of the database to a PDF file.
// The file is read a piece at a time and its print data kept in a temporary file, so a list of
// any length is printed in the same memory.

#include <QStringList>

// The arguments after the word "render". Returns 0 when the PDF was written, 2 when the file,
// the style, the sender block or the arguments could not be used.
int RunRenderCommand(const QStringList &args);

// What render, print and check share; Printer sends the pages to a print queue instead of a PDF
// file, Check only reports what would not print well.
enum class ReportOutput { Pdf, Printer, Check };
int RunReportCommand(const QStringList &args, ReportOutput output);
