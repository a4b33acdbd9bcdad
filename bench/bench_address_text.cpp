// Reads a generated 100,000-row address file (Shift-JIS, then UTF-8) through encoding
// detection, decoding and cell splitting, and prints the time and the rows per second.
#include "address_list_rows.h"
#include "import/address_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// AddressListRandom's fixed seed makes the list the same on every run and in every call.
QString makeAddressList(int rows)
{
    QRandomGenerator random = AddressListRandom();
    return AddressListHeader + AddressListRows(random, 1, rows);
}

// The bytes go to a file first, so the timing covers reading the file as well as decoding; a
// failed write ends the run without output.
void run(const char *label, const QByteArray &bytes, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return;
    file.close();

    QElapsedTimer timer;
    timer.start();
    const AddressText text = LoadTextWithEncoding(path);
    const qint64 decoded = timer.elapsed();
    // The split time is the total less the decode time; rows per second counts the records after
    // the split.
    const AddressCells cells = SplitAddressText(text.text);
    const qint64 total = timer.elapsed();
    std::printf("%-10s %6.1f MB  code page %5d  %lld records  bad %lld  decode %lld ms  split %lld ms"
                "  total %lld ms  %.0f rows/s\n",
        label, bytes.size() / 1e6, text.codePage, qlonglong(cells.rows.size()), qlonglong(text.badChars), decoded,
        total - decoded, total, cells.rows.size() / (total > 0 ? total / 1000.0 : 0.001));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString list = makeAddressList(100000);
    QTemporaryDir dir;
    QStringEncoder toShiftJis("Shift_JIS"); // ICU's Shift_JIS is the CP932 table
    run("Shift-JIS", toShiftJis.encode(list), dir.filePath(QStringLiteral("sjis.csv")));
    run("UTF-8", list.toUtf8(), dir.filePath(QStringLiteral("utf8.csv")));
    // The Shift-JIS file is written and read once more after the UTF-8 run, a second set of
    // figures for the same bytes.
    run("Shift-JIS", toShiftJis.encode(list), dir.filePath(QStringLiteral("sjis.csv")));
    return 0;
}
