// lumetta-cli import on a generated Shift-JIS address file of 100,000 rows (fixed seed): the
// wall time of the whole command (start, database, reading, columns, conversion with the
// barcode fields, JSON written) and its rows per second, then the same steps timed in-process.
// usage: bench_cli_import [COUNT] [--write FILE]
//   --write FILE  only writes the generated address file (Shift-JIS) and ends

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "datamodule/atena_db.h"
#include "import/address_import.h"
#include "import/address_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <iconv.h>
#include <sys/resource.h>
#include <time.h>

#include <random>

namespace {

struct Town
{
    const char16_t *prefecture;
    const char16_t *municipality; // as the zip-code table writes it
    const char16_t *town;
};

// Municipalities of designated cities keep the full-width space between city and ward;
// prepareAppDir stores them so, while addressList removes it from the written addresses.
const Town Towns[] = {
    {u"東京都", u"千代田区", u"千代田"},
    {u"東京都", u"千代田区", u"三番町"},
    {u"東京都", u"中央区", u"八丁堀"},
    {u"東京都", u"港区", u"麻布十番"},
    {u"東京都", u"世田谷区", u"若林"},
    {u"北海道", u"札幌市　中央区", u"北一条西"},
    {u"北海道", u"旭川市", u"永山１０条"},
    {u"宮城県", u"仙台市　青葉区", u"一番町"},
    {u"千葉県", u"千葉市　稲毛区", u"緑町"},
    {u"大阪府", u"大阪市　北区", u"梅田"},
    {u"大阪府", u"堺市　堺区", u"中田出井町"},
    {u"兵庫県", u"神戸市　中央区", u"港島中町"},
    {u"京都府", u"京都市　中京区", u"二条殿町"},
    {u"愛知県", u"名古屋市　中区", u"大須"},
    {u"神奈川県", u"横浜市　西区", u"みなとみらい"},
    {u"福岡県", u"福岡市　博多区", u"博多駅前"},
    {u"広島県", u"広島市　中区", u"八丁堀"},
    {u"静岡県", u"静岡市　葵区", u"追手町"},
    {u"沖縄県", u"那覇市", u"久茂地"},
    {u"熊本県", u"熊本市　中央区", u"花畑町"},
};

const char16_t *const Families[] = {u"山田", u"鈴木", u"髙橋", u"佐藤", u"渡邊", u"伊藤", u"中村", u"小林"};
const char16_t *const Givens[] = {u"太郎", u"花子", u"一郎", u"ﾐﾁｺ", u"健①", u"美咲", u"翔太"};
const char16_t *const Buildings[] = {u"郵便ビル", u"ABCビル", u"コーポ山田", u"グランドメゾン", u"第2郵便ハウス"};

struct ZipRow
{
    QString zip;
    const Town *town;
};

// std::mt19937 gives a fixed sequence for a seed, so the data depends on every draw and on the
// order in which the functions draw.
class Generator
{
public:
    explicit Generator(quint32 seed)
        : m_rng(seed)
    {
    }
    // below(n) draws 0..n-1 and num(lo, hi) draws lo..hi with both ends included; n must be at
    // least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    QString num(int lo, int hi) { return QString::number(std::uniform_int_distribution<int>(lo, hi)(m_rng)); }

private:
    std::mt19937 m_rng;
};

// The zip codes the addresses use, each with its town; the same every run.
QList<ZipRow> zipRows(Generator &gen)
{
    QList<ZipRow> rows;
    // Three digits from 100 and four zero-padded ones: 123 and 42 give 1230042. These 2000 draws
    // come before the address list's, so changing the count here changes every address.
    for (int i = 0; i < 2000; ++i) {
        const Town *town = &Towns[gen.below(int(std::size(Towns)))];
        rows.append({QStringLiteral("%1").arg(gen.num(100, 999))
                + QStringLiteral("%1").arg(gen.num(1, 9998).toInt(), 4, 10, QLatin1Char('0')),
            town});
    }
    return rows;
}

QString addressList(Generator &gen, const QList<ZipRow> &zips, int count)
{
    QString text = QStringLiteral("番号,氏名,郵便番号,住所1,住所2,分類,印刷\r\n");
    text.reserve(count * 90);
    for (int n = 1; n <= count; ++n) {
        // Each row takes one of the zip rows above, so its town is one the database was given.
        const ZipRow &zip = zips.at(gen.below(int(zips.size())));
        QString municipality = QString::fromUtf16(zip.town->municipality);
        municipality.remove(u'　');
        // Half of the zip codes are written with a hyphen after the third digit.
        const QString zipText = gen.below(2) ? zip.zip.left(3) + u'-' + zip.zip.mid(3) : zip.zip;
        QString add1 = QString::fromUtf16(zip.town->prefecture) + municipality + QString::fromUtf16(zip.town->town);
        // Four ways of writing the address number: 丁目, 番 and 号 in words, full-width dashes, a lot
        // number with 番地, or ASCII hyphens.
        switch (gen.below(4)) {
        case 0:
            add1 += gen.num(1, 9) + u"丁目" + gen.num(1, 30) + u"番" + gen.num(1, 40) + u"号";
            break;
        case 1:
            add1 += gen.num(1, 9) + u"－" + gen.num(1, 30) + u"－" + gen.num(1, 40);
            break;
        case 2:
            add1 += gen.num(1, 999) + u"番地";
            break;
        default:
            add1 += gen.num(1, 9) + u'-' + gen.num(1, 30) + u'-' + gen.num(1, 40);
            break;
        }
        // About half the rows carry a building and room in the second address field; the others
        // leave it empty.
        const QString add2 = gen.below(2)
            ? QString::fromUtf16(Buildings[gen.below(int(std::size(Buildings)))]) + gen.num(101, 909) + u"号室"
            : QString();
        const QString name = QString::fromUtf16(Families[gen.below(int(std::size(Families)))]) + u'　'
            + QString::fromUtf16(Givens[gen.below(int(std::size(Givens)))]);
        // Some rows quote their fields, as spreadsheet programs write them.
        if (gen.below(4) == 0)
            text += u'"' + QString::number(n) + u"\",\"" + name + u"\",\"" + zipText + u"\",\"" + add1 + u"\",\"" + add2
                + u"\",\"得意先\",\"Y\"\r\n";
        else
            text += QString::number(n) + u',' + name + u',' + zipText + u',' + add1 + u',' + add2 + u",得意先,"
                + (gen.below(10) ? u"Y" : u"N") + u"\r\n";
    }
    return text;
}

QByteArray toCp932(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    // CP932 never needs more bytes for a character than UTF-8, so twice the UTF-8 size is ample; a
    // character iconv cannot convert makes the whole result empty, which main reports.
    QByteArray out(utf8.size() * 2 + 16, Qt::Uninitialized);
    char *in = const_cast<char *>(utf8.constData());
    size_t inLeft = size_t(utf8.size());
    char *outPtr = out.data();
    size_t outLeft = size_t(out.size());
    const size_t converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (converted == size_t(-1))
        return {};
    // Cuts the buffer to the bytes iconv wrote.
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A database in appDir whose address zip-code table knows the generated towns.
bool prepareAppDir(const QString &appDir, const QList<ZipRow> &zips)
{
    // QProcess passes this process's environment on by default, so the lumetta-cli runs started
    // later see the variable as well.
    qputenv("LUMETTA_APPDIR", appDir.toLocal8Bit());
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    TAtenaDB atena;
    bool ok = atena.StartUp();
    if (ok) {
        Database &db = atena.db();
        // All 2000 inserts go in one transaction.
        db.transaction();
        QSqlQuery insert = db.prepare(QStringLiteral(
            "Insert Into PostZipCode (ZipCode, Prefectures, Municipalities, Machi) Values (:z, :p, :m, :t)"));
        for (const ZipRow &row : zips) {
            db.bindParams(insert,
                {{QStringLiteral("z"), row.zip}, {QStringLiteral("p"), QString::fromUtf16(row.town->prefecture)},
                    {QStringLiteral("m"), QString::fromUtf16(row.town->municipality)},
                    {QStringLiteral("t"), QString::fromUtf16(row.town->town)}});
            // After the first failed insert ok stays false and the later inserts are not executed;
            // the commit still runs and its result joins ok.
            ok = ok && insert.exec();
        }
        ok = db.commit() && ok;
    }
    SetAppDialogs(nullptr);
    return ok;
}

double seconds(qint64 ns)
{
    return ns / 1e9;
}

// CPU time of this thread: the figure that other programs sharing the cores do not change.
qint64 threadCpuNs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// CPU time used by finished child processes.
qint64 childCpuNs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    // User and system time together, seconds and microseconds each summed and scaled to
    // nanoseconds.
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000
        + (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    QString writeOnly;
    // --write and its file name are removed, so the first remaining argument, if any, is the row
    // count.
    if (const qsizetype w = args.indexOf(QStringLiteral("--write")); w >= 0 && w + 1 < args.size()) {
        writeOnly = args.at(w + 1);
        args.remove(w, 2);
    }
    const int count = args.isEmpty() ? 100000 : args.first().toInt();

    // The zip rows are drawn before the list from one generator with a fixed seed, so the file is
    // the same on every run.
    Generator gen(20240614);
    const QList<ZipRow> zips = zipRows(gen);
    const QByteArray bytes = toCp932(addressList(gen, zips, count));
    // An empty result means iconv could not be opened or could not convert the list.
    if (bytes.isEmpty()) {
        out << "cannot encode the address list as CP932" << Qt::endl;
        return 2;
    }
    // Write-only mode ends before any database or process is started.
    if (!writeOnly.isEmpty()) {
        if (!writeFile(writeOnly, bytes))
            return 2;
        out << "wrote " << count << " rows, " << bytes.size() << " bytes (Shift-JIS) to " << writeOnly << Qt::endl;
        return 0;
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("addresses.csv"));
    const QString appDir = dir.filePath(QStringLiteral("app"));
    QDir().mkpath(appDir);
    if (!writeFile(file, bytes) || !prepareAppDir(appDir, zips)) {
        out << "cannot prepare " << dir.path() << Qt::endl;
        return 2;
    }
    out << "lumetta-cli import, " << count << " rows, " << QString::number(bytes.size() / 1e6, 'f', 1)
        << " MB Shift-JIS, " << zips.size() << " zip codes with towns\n";

    // The command as a user runs it, three times (the first with a cold file cache for the program).
    const QString json = dir.filePath(QStringLiteral("out.json"));
    // The best wall time and the least CPU time are kept apart and may come from different passes.
    qint64 best = std::numeric_limits<qint64>::max();
    qint64 bestCpu = std::numeric_limits<qint64>::max();
    for (int pass = 0; pass < 3; ++pass) {
        QProcess cli;
        QElapsedTimer timer;
        // RUSAGE_CHILDREN counts children that have ended and been waited for; the difference
        // around the pass is taken as this pass's child.
        const qint64 cpuBefore = childCpuNs();
        timer.start();
        cli.start(QStringLiteral(LUMETTA_CLI),
            {QStringLiteral("import"), file, QStringLiteral("--db"), appDir, QStringLiteral("--json"), json});
        // -1 waits without a time limit.
        cli.waitForFinished(-1);
        const qint64 ns = timer.nsecsElapsed();
        const qint64 cpu = childCpuNs() - cpuBefore;
        best = std::min(best, ns);
        bestCpu = std::min(bestCpu, cpu);
        // The exit code is checked after the times are taken, and a failing run ends the benchmark
        // with 1 before its figures are printed.
        if (cli.exitCode() != 0) {
            out << "lumetta-cli failed:\n" << cli.readAllStandardError() << Qt::endl;
            return 1;
        }
        out << "  run " << pass + 1 << ": " << QString::number(seconds(ns), 'f', 3) << " s, "
            << QString::number(count / seconds(ns), 'f', 0) << " rows/s (CPU time "
            << QString::number(seconds(cpu), 'f', 3) << " s)\n";
        // Only the first pass's error output is shown, each line indented under the run.
        if (pass == 0)
            out << "  "
                << QString::fromUtf8(cli.readAllStandardError()).replace(u'\n', QStringLiteral("\n  ")).trimmed()
                << '\n';
    }
    out << "  best: " << QString::number(seconds(best), 'f', 3) << " s, "
        << QString::number(count / seconds(best), 'f', 0) << " rows/s; least CPU time "
        << QString::number(seconds(bestCpu), 'f', 3) << " s, " << QString::number(count / seconds(bestCpu), 'f', 0)
        << " rows/s (limit 2 s)\n";

    // The same steps in this process, for where the time goes.
    ScriptedDialogs dialogs;
    SetAppDialogs(&dialogs);
    // Each mark is this thread's CPU time since cpuStart, so a step's time is the difference of
    // two marks.
    qint64 started = 0, decoded = 0, split = 0, converted = 0, restarted = 0, barcoded = 0, saved = 0;
    AddressCells cells;
    AddressImportOptions options;
    const qint64 cpuStart = threadCpuNs();
    {
        TAtenaDB atena;
        atena.StartUp();
        started = threadCpuNs() - cpuStart;
        const AddressText text = LoadTextWithEncoding(file);
        decoded = threadCpuNs() - cpuStart;
        cells = SplitAddressText(text.text, ColumnBoxCount);
        split = threadCpuNs() - cpuStart;
        // The columns are guessed from the cells' rows; cells and options are reused in the second
        // block.
        options.columns = AssignColumns(GuessColumnItems(cells.rows));
        atena.CustDataMT->setCalculationRule({}); // the conversion alone first
        ConvertAddressRows(cells.rows, options, *atena.CustDataMT);
        converted = threadCpuNs() - cpuStart;
    }
    {
        TAtenaDB atena;
        atena.StartUp();
        // The second start-up lies between converted and restarted and is left out of every
        // printed step.
        restarted = threadCpuNs() - cpuStart;
        // This instance keeps the calculation rule StartUp gives it, so this conversion is the one
        // printed as with barcodes.
        ConvertAddressRows(cells.rows, options, *atena.CustDataMT);
        barcoded = threadCpuNs() - cpuStart;
        atena.CustDataMT->save(json);
        saved = threadCpuNs() - cpuStart;
    }
    SetAppDialogs(nullptr);
    // Prints a label and the time in milliseconds, rounded to whole numbers.
    auto step = [&out](const char *label, qint64 ns) {
        out << "  " << label << QString::number(ns / 1e6, 'f', 0) << " ms\n";
    };
    out << "in-process steps (CPU time):\n";
    step("database start-up          ", started);
    step("read and decode            ", decoded - started);
    step("records and cells          ", split - decoded);
    step("conversion (no barcodes)   ", converted - split);
    step("conversion with barcodes   ", barcoded - restarted);
    step("JSON written               ", saved - barcoded);
    out.flush();
    return 0;
}
