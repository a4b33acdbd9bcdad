#pragma once
// A private CUPS server for one test program (tools/cups-sandbox): started in a folder of its
// own on a free loopback port with the queues LumettaPDF (cups-pdf) and LumettaMargin42 (4.2 mm
// unprintable margins), and stopped when the object goes. Should the test program die first,
// the sandbox's watcher stops cupsd. Construct it before anything asks CUPS for printers: the
// client library reads CUPS_SERVER once.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

class CupsSandbox
{
public:
    CupsSandbox()
    {
        QProcess start;
        start.start(
            script(), {QStringLiteral("start"), QString(), QString::number(QCoreApplication::applicationPid())});
        if (!start.waitForFinished(60000) || start.exitCode() != 0) {
            m_error = QString::fromLocal8Bit(start.readAllStandardError());
            return;
        }
        for (const QString &line : QString::fromLocal8Bit(start.readAllStandardOutput()).split(u'\n')) {
            const QString key = line.section(u'=', 0, 0);
            const QString value = line.section(u'=', 1);
            if (key == u"CUPS_SERVER")
                m_server = value;
            else if (key == u"LUMETTA_CUPS_DIR")
                m_dir = value;
            else if (key == u"LUMETTA_CUPS_OUT")
                m_out = value;
        }
        if (!m_server.isEmpty())
            qputenv("CUPS_SERVER", m_server.toLocal8Bit());
    }
    ~CupsSandbox()
    {
        if (!m_dir.isEmpty())
            QProcess::execute(script(), {QStringLiteral("stop"), m_dir});
    }
    CupsSandbox(const CupsSandbox &) = delete;
    CupsSandbox &operator=(const CupsSandbox &) = delete;

    bool isRunning() const { return !m_server.isEmpty() && !m_dir.isEmpty(); }
    QString error() const { return m_error; }
    QString server() const { return m_server; }

    // A job's file as the printer wrote it, its title, and the file as the program spooled it.
    QString outputPdf(int job) const { return m_out + QStringLiteral("/%1.pdf").arg(job); }
    QString title(int job) const
    {
        QFile file(m_out + QStringLiteral("/%1.title").arg(job));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }
    QString spooledFile(int job) const
    {
        return m_dir + QStringLiteral("/spool/d%1-001").arg(job, 5, 10, QLatin1Char('0'));
    }
    // The number of jobs the printers finished so far.
    int finishedJobs() const { return int(QDir(m_out).entryList({QStringLiteral("*.pdf")}, QDir::Files).size()); }
    // Waits until job number `job` is written (up to a minute).
    bool waitForJob(int job) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(outputPdf(job)) || title(job).isEmpty()) {
            if (timer.elapsed() > 60000)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

private:
    static QString script() { return QStringLiteral(LUMETTA_TEST_DATA "/../../tools/cups-sandbox"); }

    QString m_server;
    QString m_dir;
    QString m_out;
    QString m_error;
};
