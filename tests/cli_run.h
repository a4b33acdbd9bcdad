#pragma once
// Runs lumetta-cli in a child process and keeps its exit status and what it wrote. While it runs,
// this test program's event loop keeps turning, so a loopback server of the test can answer it.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

struct CliRun
{
    int exitCode = -1; // -1: the program did not start, crashed or ran out of time
    QByteArray outBytes;
    QString out;
    QString err;

    // The lines of standard output, empty ones left out.
    QStringList lines() const { return out.split(u'\n', Qt::SkipEmptyParts); }
};

struct CliOptions
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QByteArray input; // written to standard input, which is then closed
    int timeoutMs = 300000;
};

inline CliRun RunCli(const QStringList &args, const CliOptions &options = {})
{
    QProcess process;
    process.setProcessEnvironment(options.env);
    process.start(QStringLiteral(LUMETTA_CLI), args);
    CliRun run;
    if (!process.waitForStarted())
        return run;
    process.write(options.input);
    process.closeWriteChannel();
    for (int waited = 0; process.state() != QProcess::NotRunning && waited < options.timeoutMs; waited += 20)
        QTest::qWait(20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.outBytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.outBytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Options for a child that finds its program folder by --db or beside itself, not by the test's
// own LUMETTA_APPDIR.
inline CliOptions WithoutAppDir()
{
    CliOptions options;
    options.env.remove(QStringLiteral("LUMETTA_APPDIR"));
    return options;
}
