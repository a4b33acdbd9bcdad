// Reads a generated 1,000,000-row address file (UTF-8, then Shift-JIS) through AddressFileReader,
// splitting each piece into cells and letting it go, and prints the time and the peak memory.
#include "address_list_rows.h"
#include "import/address_file_reader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Writes the list a block of rows at a time, so that making it takes no memory of its own.
qint64 writeList(const QString &path, int rows, const std::function<QByteArray(const QString &)> &encode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QRandomGenerator random = AddressListRandom();
    file.write(encode(AddressListHeader));
    for (int first = 1; first <= rows; first += 10000)
        file.write(encode(AddressListRows(random, first, qMin(rows, first + 9999))));
    return file.size();
}

qlonglong peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void run(const char *label, const QString &path, qint64 size)
{
    QElapsedTimer timer;
    timer.start();
    AddressFileReader reader(path);
    if (!reader.open()) {
        std::printf("%s: %s\n", label, qPrintable(reader.summary().error));
        return;
    }
    const qint64 opened = timer.elapsed();
    qsizetype rows = 0, pieces = 0;
    AddressTextPiece piece;
    while (reader.next(piece)) {
        rows += SplitAddressText(piece.text).rows.size();
        ++pieces;
    }
    const qint64 total = timer.elapsed();
    std::printf("%-10s %6.1f MB  code page %5d  %lld records in %lld pieces  open %lld ms  total %lld ms"
                "  %.0f rows/s  peak memory so far %lld MB\n",
        label, size / 1e6, reader.summary().codePage, qlonglong(rows), qlonglong(pieces), opened, total,
        rows / (total > 0 ? total / 1000.0 : 0.001), peakMemoryKb() / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int Rows = 1000000;
    QTemporaryDir dir;
    std::printf("before reading: peak memory %lld MB\n", peakMemoryKb() / 1024);
    const QString utf8 = dir.filePath(QStringLiteral("utf8.csv"));
    run("UTF-8", utf8, writeList(utf8, Rows, [](const QString &text) { return text.toUtf8(); }));
    QFile::remove(utf8);
    const QString sjis = dir.filePath(QStringLiteral("sjis.csv"));
    QStringEncoder toShiftJis("Shift_JIS"); // ICU's Shift_JIS is the CP932 table
    run("Shift-JIS", sjis,
        writeList(sjis, Rows, [&](const QString &text) -> QByteArray { return toShiftJis.encode(text); }));
    return 0;
}
