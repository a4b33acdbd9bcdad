#pragma once
// The argument parsing every batch command shares: -h/--help, the parser's own errors, and the
// usage text on either stream.

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextStream>

// Parses args of "lumetta-cli command" with options and -h/--help. False when the command is to
// end here: after the usage on out for --help (status 0), or after the parser's error and the
// usage on err (status 2).
bool ParseCommandLine(QCommandLineParser &parser, const QString &command, const QStringList &args,
    const QList<QCommandLineOption> &options, const QString &usage, QTextStream &out, QTextStream &err, int *status);
