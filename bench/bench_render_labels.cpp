// Renders addresses onto A4 sheets of 12 labels (2 × 6) to a PDF file, with barcode, customer code
// and cut marks, and prints the time, the pages and the peak memory of each run; then runs the
// check before printing over the same rows and prints its time.
#include "common/font_substitution.h"
#include "common/text_functions.h"
#include "print/print_check.h"
#include "print/report_renderer.h"
#include "style/style_fonts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// A small generator of fixed numbers per row (splitmix64): seeding a Mersenne twister for every
// row took a fair share of the time the benchmark is meant to give to the report.
class RowRandom
{
public:
    explicit RowRandom(quint64 seed)
        : m_state(seed)
    {
    }
    // A number in [low, high).
    int bounded(int low, int high) { return low + int(next() % quint64(high - low)); }
    int bounded(int high) { return bounded(0, high); }

private:
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    quint64 m_state;
};

// Address number n (from 1) of the list, the same every run: rows are made as the report asks for
// them, as the print data is read, so the list itself takes no memory.
AddressRecord makeRow(qint64 n)
{
    static const QStringList families = {QStringLiteral("山田"), QStringLiteral("鈴木"), QStringLiteral("髙橋"),
        QStringLiteral("佐藤"), QStringLiteral("渡邊"), QStringLiteral("伊藤")};
    static const QStringList givens = {QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("一郎"),
        QStringLiteral("美智子"), QStringLiteral("健")};
    static const QStringList places = {QStringLiteral("東京都千代田区千代田"), QStringLiteral("大阪府大阪市北区梅田"),
        QStringLiteral("北海道札幌市中央区北一条西"), QStringLiteral("福岡県福岡市博多区博多駅前")};
    RowRandom random(quint64(20240611 + n)); // fixed seed per row
    AddressRecord row;
    row.LineNo = qint32(n);
    row.CustCode = QStringLiteral("K%1").arg(n, 7, 10, QChar(u'0'));
    row.Name1 = families[random.bounded(int(families.size()))] + u' ' + givens[random.bounded(int(givens.size()))];
    if (n % 5 == 0)
        row.Name2 = QStringLiteral("株式会社ルメッタ 営業部");
    const QString zip = QString::number(random.bounded(1000000, 9999999));
    row.PostCode = zip.left(3) + u'-' + zip.mid(3);
    const int block = random.bounded(1, 50), lot = random.bounded(1, 30);
    row.Add1 = places[random.bounded(int(places.size()))] + QString::number(block) + QStringLiteral("－")
        + QString::number(lot);
    row.Add2 = QStringLiteral("第") + QString::number(random.bounded(1, 9)) + QStringLiteral("ビル ３Ｆ");
    row.Add1Kanji = DigitsToKanji(row.Add1);
    row.Add2Kanji = DigitsToKanji(row.Add2);
    row.PostBarCode3 = n % 50 == 0 ? QStringLiteral("住所なしエラー")
                                   : zip + QString::number(block) + u'-' + QString::number(lot) + QStringLiteral("-3");
    return row;
}

ReportSetup labelSetup()
{
    ReportSetup setup;
    EnvelopeStyleRecord &style = setup.style;
    style.EnvelopeName = QStringLiteral("A4 12面");
    style.EnveloWidth = 210;
    style.EnveloHeight = 297;
    style.ColCount = 2;
    style.RowCount = 6;
    style.PostTop = 4;
    style.PostLeft = 8;
    style.CustCodeTop = 4;
    style.CustCodeLeft = 75;
    style.Add1Top = 11;
    style.Add1Left = 10;
    style.Add2Top = 17;
    style.Add2Left = 14;
    style.Name1Top = 25;
    style.Name1Left = 16;
    style.Name2Top = 32;
    style.Name2Left = 16;
    style.PostBarCodeTop = 42;
    style.PostBarCodeLeft = 10;
    setup.fonts = LoadItemFonts(std::nullopt, style.HoriVerti, {}).fonts;
    ApplyDefaultFonts(setup.fonts, style);
    setup.options.CustCodePrintCheckBox = true;
    setup.options.CutMarkCheckBox = true;
    setup.options.CheckBoxAdd1WordWrap = true;
    return setup;
}

// The process's peak resident memory so far, in MB (VmHWM).
double peakMemoryMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// Usage: bench_render_labels [OUT.pdf] [LABELS]
//   without LABELS: 10,000 then 100,000 labels, each into a fresh PDF; 1,000,000 is asked for by
//   name (it takes minutes). The peak memory is the process's, so the runs go from small to large.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();

    QTemporaryDir dir;
    const QStringList args = app.arguments();
    const QString out = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("labels.pdf"));
    QList<qint64> counts = {10000, 100000};
    if (args.size() > 2)
        counts = {args.at(2).toLongLong()};
    const ReportSetup setup = labelSetup();

    int failed = 0;
    for (const qint64 count : counts) {
        const PrintRows rows(count, [](qint64 index) { return makeRow(index + 1); });
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const ReportStatus status = RenderToPdf(out, setup, rows);
        const qint64 elapsed = timer.elapsed();
        const double cpu = processCpuSeconds() - cpuBefore;
        const double peak = peakMemoryMb();
        if (!status) {
            std::printf("failed: %s (%s)\n", qPrintable(status.message), qPrintable(status.reason));
            return 1;
        }
        // Targets: 150 MB at any count; 100,000 labels in 12 s and 1,000,000 in 2 minutes.
        const double timeTarget = 12.0 * count / 100000;
        const bool met = peak < 150 && elapsed / 1000.0 < timeTarget;
        // Processor time as well: on a shared machine the wall time also counts other programs' turns.
        std::printf("%lld labels, %d pages of 2 x 6: %lld ms (%.0f labels/s; process CPU %.2f s), PDF %.1f MB,"
                    " peak memory %.1f MB (targets: under %.1f s and 150 MB)%s\n",
            qlonglong(count), status.pages, qlonglong(elapsed), count / (elapsed > 0 ? elapsed / 1000.0 : 0.001), cpu,
            QFileInfo(out).size() / 1e6, peak, timeTarget, met ? "" : " MISSED");
        std::fflush(stdout);
        failed += met ? 0 : 1;

        // The check measures every line of every label as the report lays it out; without zip
        // tables every row has its zip finding, so the findings are only counted.
        const double checkCpuBefore = processCpuSeconds();
        timer.restart();
        const PrintCheckResult check = RunPrintErrorCheck(setup, rows, {}, PrintFindingsKept::Counted);
        const qint64 checkElapsed = timer.elapsed();
        std::printf("  check of %lld rows: %lld ms (process CPU %.2f s), %lld findings in %d rows\n",
            qlonglong(check.rowsChecked), qlonglong(checkElapsed), processCpuSeconds() - checkCpuBefore,
            qlonglong(check.findingCount), check.rowsWithFindings);
        std::fflush(stdout);
    }
    return failed ? 2 : 0;
}
