// lumetta-cli render on generated address lists (UTF-8 CSV, fixed seed) onto "A4 ラベル 12面":
// the wall time and the peak memory (maximum resident set) of the whole command for each list,
// from reading the file to the last page written.
// usage: bench_cli_render_memory [COUNT …]   (default: 10000 100000; e.g. 1000000 for a million)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// Generates a reproducible address list as UTF-8 CSV for each requested count and times one child
// process rendering it onto the twelve-label sheet, reporting seconds, peak resident memory in
// megabytes and kilobytes per label. main first renders a 12-row list into a fresh database
// folder, and the measured runs then reuse that folder. render forks and execs the program with
// stdout and stderr sent to one shared log, and wait4 returns the child's own peak resident set.
// Every count reuses the same list.csv and list.pdf paths, so each run overwrites the previous
// files.
const QStringList Towns = {QStringLiteral("京都府京都市下京区東塩小路町"), QStringLiteral("東京都千代田区霞が関"),
    QStringLiteral("北海道札幌市中央区北六条東"), QStringLiteral("大阪府大阪市北区梅田")};

// Returns low to high characters inclusive, each drawn uniformly from letters. bounded(low, high +
// 1) excludes its upper bound, so pick(r, s, 2, 9) gives 2 to 9 characters, and a low of 0 can
// give an empty string.
QString pick(QRandomGenerator &random, QStringView letters, int low, int high)
{
    QString text;
    const int length = random.bounded(low, high + 1);
    for (int i = 0; i < length; ++i)
        text += letters.at(random.bounded(int(letters.size())));
    return text;
}

// A list of count addresses with a header row; the same every run.
bool writeList(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A fixed seed with the same calls per row gives identical rows on every run, so a shorter
    // list is exactly the first rows of a longer one.
    QRandomGenerator random(7);
    QByteArray piece = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n").toUtf8();
    for (int i = 1; i <= count; ++i) {
        const QString row = QString::number(i) + QStringLiteral(",宛名") + QString::number(i)
            + QStringLiteral(",600-8216,") + Towns.at(random.bounded(int(Towns.size())))
            + pick(random, u"一二三四五六七八九丁目番地ＡＢ", 0, 14) + pick(random, u"0123456789-", 2, 9) + u','
            + pick(random, u"第ビル号室アイウエオ1234", 0, 26) + QStringLiteral("\r\n");
        piece += row.toUtf8();
        // Rows go to the file in chunks of just over 1 MiB, so the generator's memory stays small
        // even for a million rows.
        if (piece.size() > (1 << 20)) {
            file.write(piece);
            piece.clear();
        }
    }
    // If the last row has just emptied piece, this writes zero bytes, and 0 == 0 still counts as
    // success.
    return file.write(piece) == piece.size() && file.flush();
}

// ok is true only for a normal exit with status 0. seconds and peakKb stay 0 when fork or wait4
// fails.
struct Run
{
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
};

// Runs the command as a child of its own, so its resource use is its alone.
Run render(const QString &appDir, const QString &list, const QString &pdf, const QString &log)
{
    // The program path comes from the LUMETTA_CLI build definition, and the list file is the last
    // argument. The QByteArrays in args own the bytes that the argv pointers refer to, so args
    // must outlive execv.
    const std::vector<QByteArray> args = {LUMETTA_CLI, "render", "--db", appDir.toLocal8Bit(), "--style",
        QStringLiteral("A4 ラベル 12面").toUtf8(), "--out", pdf.toLocal8Bit(), list.toLocal8Bit()};
    std::vector<char *> argv;
    for (const QByteArray &arg : args)
        argv.push_back(const_cast<char *>(arg.constData()));
    // execv needs a null pointer to end the array.
    argv.push_back(nullptr);
    // The log name is converted before fork, so the child only calls open, dup2, execv and _exit.
    const QByteArray logName = log.toLocal8Bit();

    Run run;
    QElapsedTimer timer;
    // Timing starts before fork, so seconds include creating and starting the process as well as
    // reading the list and writing the PDF.
    timer.start();
    const pid_t child = fork();
    if (child == 0) {
        // Each run truncates the shared log, so after a failure it holds only that run's output.
        // If the log cannot be opened, the child keeps the parent's streams.
        const int fd = open(logName.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
        }
        execv(argv.front(), argv.data());
        // Reached only when execv fails. _exit skips the copied parent's exit handlers, and status
        // 127 makes ok false.
        _exit(127);
    }
    if (child < 0)
        return run;
    int status = 0;
    rusage usage {};
    // wait4 blocks until this child ends and reports that child's resource use alone.
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    // On Linux, ru_maxrss is given in kilobytes.
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> counts;
    for (const QString &arg : app.arguments().mid(1)) {
        bool ok = false;
        const int count = arg.toInt(&ok);
        // A count that is not a number, or is below 1, ends the program with status 2.
        if (!ok || count < 1) {
            QTextStream(stderr) << "usage: bench_cli_render_memory [COUNT …]\n";
            return 2;
        }
        counts << count;
    }
    if (counts.isEmpty())
        counts = {10000, 100000};
    // Set before any fork, so every child inherits it and runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir work;
    const QString appDir = work.filePath(QStringLiteral("app"));
    QDir().mkpath(appDir);
    const QString log = work.filePath(QStringLiteral("render.log"));
    // The database is made by a first small run, so the figures are those of the lists alone.
    const QString small = work.filePath(QStringLiteral("small.csv"));
    // A failed warm-up prints the log and exits with status 1 before any figures are printed.
    if (!writeList(small, 12) || !render(appDir, small, work.filePath(QStringLiteral("small.pdf")), log).ok) {
        QFile file(log);
        file.open(QIODevice::ReadOnly);
        QTextStream(stderr) << "lumetta-cli render failed:\n" << file.readAll();
        return 1;
    }
    out << "lumetta-cli render, A4 ラベル 12面\n";
    // The column widths match the data rows printed below.
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("labels"), 10)
               .arg(QStringLiteral("seconds"), 9)
               .arg(QStringLiteral("peak MB"), 9)
               .arg(QStringLiteral("KB/label"), 9);
    out.flush();
    for (const int count : std::as_const(counts)) {
        const QString list = work.filePath(QStringLiteral("list.csv"));
        if (!writeList(list, count)) {
            QTextStream(stderr) << "cannot write " << list << '\n';
            return 1;
        }
        const Run run = render(appDir, list, work.filePath(QStringLiteral("list.pdf")), log);
        if (!run.ok) {
            QFile file(log);
            file.open(QIODevice::ReadOnly);
            QTextStream(stderr) << "lumetta-cli render failed on " << count << " labels:\n" << file.readAll();
            return 1;
        }
        // KB/label divides the whole peak, including the program's base memory, by count. For
        // example, 204800 KB for 10000 labels prints 200.0 MB and 20.48 KB/label.
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(count, 10)
                   .arg(run.seconds, 9, 'f', 1)
                   .arg(double(run.peakKb) / 1024, 9, 'f', 1)
                   .arg(double(run.peakKb) / count, 9, 'f', 2);
        out.flush();
    }
    return 0;
}
