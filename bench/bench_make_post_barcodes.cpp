// MakePostBarCodes over 100,000 generated addresses: addresses per second and total time.
// usage: bench_make_post_barcodes [COUNT] [KEN_ALL_ROME.CSV]
// With a zip-code file the towns come from it; otherwise from a built-in list.

#include "barcode/address_record.h"
#include "barcode/customer_barcode_builder.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextStream>

#include <random>

#include <time.h>

namespace {

// CPU time of this thread: the figure for "on one core" even when other programs share it.
qint64 threadCpuNs()
{
    // CLOCK_THREAD_CPUTIME_ID counts only the CPU time of the calling thread.
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // For example, 2 s and 500 ns give 2000000500.
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Prefecture, municipality and town as the zip-code table writes them.
const char16_t *const BuiltInTowns[][3] = {
    {u"東京都", u"千代田区", u"霞が関（次のビルを除く）"},
    {u"東京都", u"千代田区", u"三番町"},
    {u"東京都", u"中央区", u"八丁堀"},
    {u"東京都", u"港区", u"麻布十番"},
    {u"東京都", u"台東区", u"台東"},
    {u"東京都", u"世田谷区", u"若林"},
    {u"北海道", u"札幌市　中央区", u"北三条西（１～１９丁目）"},
    {u"北海道", u"札幌市　中央区", u"南四条西（１０～１９丁目）"},
    {u"北海道", u"札幌市　東区", u"北六条東（１～７丁目）"},
    {u"北海道", u"旭川市", u"永山１０条"},
    {u"宮城県", u"仙台市　青葉区", u"一番町"},
    {u"千葉県", u"千葉市　稲毛区", u"緑町"},
    {u"千葉県", u"鎌ケ谷市", u"右京塚"},
    {u"大阪府", u"堺市　堺区", u"中田出井町"},
    {u"大阪府", u"大阪市　北区", u"梅田"},
    {u"茨城県", u"日立市", u"宮田町"},
    {u"茨城県", u"猿島郡　境町", u"境町の次に番地がくる場合"},
    {u"兵庫県", u"神戸市　中央区", u"港島中町"},
    {u"京都府", u"綾部市", u"青野町"},
    {u"京都府", u"京都市　中京区", u"二条殿町"},
    {u"福井県", u"福井市", u"新田塚"},
    {u"愛知県", u"名古屋市　中区", u"大須"},
    {u"岩手県", u"宮古市", u"津軽石"},
    {u"岩手県", u"和賀郡　西和賀町", u"湯川５２地割、湯川５３地割"},
    {u"秋田県", u"大仙市", u"堀見内"},
    {u"神奈川県", u"横浜市　西区", u"みなとみらい"},
    {u"神奈川県", u"座間市", u"入谷東"},
    {u"福岡県", u"福岡市　博多区", u"博多駅前"},
    {u"広島県", u"広島市　中区", u"八丁堀"},
    {u"静岡県", u"静岡市　葵区", u"追手町"},
    {u"新潟県", u"新潟市　中央区", u"万代"},
    {u"埼玉県", u"さいたま市　大宮区", u"桜木町"},
    {u"沖縄県", u"那覇市", u"久茂地"},
    {u"熊本県", u"熊本市　中央区", u"花畑町"},
    {u"福島県", u"伊達市", u"保原町１丁目"},
    {u"山梨県", u"北杜市", u"大泉町西井出（その他）"},
};

// building() picks one of these ten names uniformly.
const char16_t *const Buildings[] = {u"郵便ビル", u"ABCビル", u"郵便ハイツ", u"コーポ山田", u"サンシャイン",
    u"グランドメゾン", u"LプラザB", u"第2郵便ハウス", u"A&bコーポ", u"センタービル"};

// Every value depends on the order of calls, so one seed and one count always produce the same
// inputs.
class Generator
{
public:
    explicit Generator(quint32 seed)
        : m_rng(seed)
    {
    }

    // Uniform in 0 to n-1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    QString num(int lo, int hi) { return QString::number(between(lo, hi)); }

    // Writes 0–99 in kanji numerals. 23 gives 二十三 (tens digit 2 > 1, then 十, then 三), 10 gives 十
    // (remainder 0 returns early), and 15 gives 十五.
    static QString kanji(int n)
    {
        static const char16_t digits[] = u"〇一二三四五六七八九";
        QString s;
        if (n >= 10) {
            if (n / 10 > 1)
                s += QChar(digits[n / 10]);
            s += u'十';
            n %= 10;
            if (n == 0)
                return s;
        }
        return s + QChar(digits[n]);
    }

    // Shifts printable ASCII 0x21–0x7E by 0xFEE0 into the full-width block, so '1' (0x31) becomes
    // '１' (0xFF11). Spaces and other characters stay as they are.
    static QString fullWidth(const QString &s)
    {
        QString out = s;
        for (QChar &c : out)
            if (c.unicode() >= 0x21 && c.unicode() <= 0x7E)
                c = QChar(c.unicode() + 0xFEE0);
        return out;
    }

    // One of the numbering styles of Japan Post's rules.
    QString number()
    {
        // Fourteen equally likely forms. Value 13 falls to default and gives a bare number.
        switch (below(14)) {
        case 0:
            return num(1, 9) + u"丁目" + num(1, 40) + u'-' + num(1, 30);
        case 1:
            return kanji(between(1, 9)) + u"丁目" + kanji(between(1, 30)) + u"番" + kanji(between(1, 40)) + u"号";
        case 2:
            return num(1, 9) + u'-' + num(1, 30) + u'-' + num(1, 40);
        case 3:
            return num(1, 9) + u"丁目" + num(1, 30) + u"番" + num(1, 40) + u"号";
        case 4:
            return u"字南田茂木 添" + num(1, 999) + u"－" + num(1, 9);
        case 5:
            return u"第" + kanji(between(1, 30)) + u"地割" + num(1, 999);
        case 6:
            return fullWidth(num(1, 9) + u'-' + num(1, 30) + u'-' + num(1, 40));
        case 7:
            return num(1, 9) + u"丁目" + num(1, 30) + u"ー" + num(1, 40);
        case 8:
            return num(1, 9999) + u"番地";
        case 9:
            return kanji(between(1, 99)) + u"番地の" + kanji(between(1, 9));
        case 10:
            return num(1, 9) + u"－" + num(1, 9) + u"－" + num(1, 9);
        case 11:
            return num(1, 30) + u"-" + num(1, 30) + u" " + QChar(u'A' + below(6)) + u"棟";
        case 12:
            return num(100, 3999) + u"－" + num(1, 40);
        default:
            return num(1, 999);
        }
    }

    // A uniformly chosen name with one of five equally likely room or floor suffixes.
    QString building()
    {
        const QString name = QString::fromUtf16(Buildings[below(int(std::size(Buildings)))]);
        switch (below(5)) {
        case 0:
            return name + num(101, 1210) + u"号室";
        case 1:
            return name + num(2, 15) + u'F';
        case 2:
            return name + u" " + num(1, 9) + u"－" + num(101, 1108);
        case 3:
            return name + u"B" + num(101, 909);
        default:
            return name + num(1, 9) + u"F" + num(1, 9) + u"号";
        }
    }

private:
    std::mt19937 m_rng;
};

// Cuts from the first full-width parenthesis to the end, so 霞が関（次のビルを除く） becomes 霞が関.
QString withoutNotes(QString machi)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression note(QStringLiteral("（.*$"));
    return machi.remove(note);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    Generator gen(20240613);

    // The towns the addresses are written with, and the zip-code table that knows them.
    QList<ZipTownRow> rows;
    if (argc > 2) {
        const CsvRows csv = ReadPostalCsv(QString::fromLocal8Bit(argv[2]));
        if (!csv.result) {
            out << "cannot read " << argv[2] << ": " << csv.result.error << Qt::endl;
            return 2;
        }
        rows = ZipTownRowsFromCsv(csv.rows);
    } else {
        // Builds 5000 rows from the built-in towns. between(10000, 999999) * 10 + below(10) spans
        // 100000–9999999 and is zero-padded to seven digits, so 10000 * 10 + 3 gives 0100003. Zips
        // can repeat.
        for (int i = 0; i < 5000; ++i) {
            const auto &t = BuiltInTowns[gen.below(int(std::size(BuiltInTowns)))];
            const QString zip
                = QStringLiteral("%1").arg(gen.between(10000, 999999) * 10 + gen.below(10), 7, 10, QLatin1Char('0'));
            rows.append({zip, QString::fromUtf16(t[0]), QString::fromUtf16(t[1]), QString::fromUtf16(t[2])});
        }
    }
    // Only building the lookup is timed, not reading or generating the rows.
    QElapsedTimer loadTimer;
    loadTimer.start();
    const MemoryZipTownLookup towns = ZipTownLookupFromRows(rows);
    const qint64 townLoadMs = loadTimer.elapsed();

    // Business-office codes: about 2% of the addresses use one.
    QStringList officeCodes;
    // Every office code ends in 8 and always has seven digits, 1000008 to 9999998.
    for (int i = 0; i < 20000; ++i)
        officeCodes.append(QStringLiteral("%1").arg(gen.between(100000, 999999) * 10 + 8, 7, 10, QLatin1Char('0')));
    JigyosyoZipCodes offices;
    offices.setCodes(officeCodes);

    struct Input
    {
        QString zip, add1, add2;
    };
    QList<Input> inputs;
    inputs.reserve(count);
    for (int i = 0; i < count; ++i) {
        Input in;
        // kind 0–1 (2 %) uses an office code. kind 2 makes the zip full-width, kind 3 cuts it to
        // five characters, and the rest use it unchanged.
        const int kind = gen.below(100);
        if (kind < 2) {
            in.zip = officeCodes.at(gen.below(int(officeCodes.size())));
            in.add1 = u"東京都千代田区大手町" + gen.num(1, 2) + u"-" + gen.num(1, 9) + u"-" + gen.num(1, 9);
        } else {
            const ZipTownRow &row = rows.at(gen.below(int(rows.size())));
            // Half of the zips are written with a hyphen after the third digit.
            in.zip = gen.below(2) ? row.zipCode : row.zipCode.left(3) + u'-' + row.zipCode.mid(3);
            if (kind == 2)
                in.zip = Generator::fullWidth(in.zip);
            // For example, 123-4567 becomes 123-4, and 1234567 becomes 12345.
            if (kind == 3)
                in.zip = in.zip.left(5); // a wrong zip code
            QString town = withoutNotes(row.machi);
            // Entries that describe a rule rather than a town contribute no town name.
            if (town.contains(u"の次に") || town.startsWith(u"以下に"))
                town.clear();
            QString municipality = row.municipalities;
            municipality.remove(u'　');
            // The prefecture is kept two times in three, and only the part of the town before the
            // first 、 is used.
            in.add1 = (gen.below(3) ? row.prefectures : QString()) + municipality + town.section(u'、', 0, 0)
                + gen.number();
            if (gen.below(2))
                in.add2 = gen.building();
        }
        inputs.append(in);
    }

    // Receives the addresses of towns and offices, both of which live until main returns.
    const CustomerBarcodeBuilder builder(&towns, &offices);
    int errors = 0;
    qint64 best = std::numeric_limits<qint64>::max();
    qint64 first = 0;
    qint64 bestCpu = std::numeric_limits<qint64>::max();
    qint64 firstCpu = 0;
    // Three passes over the same inputs. first holds the first pass, best is the minimum, and
    // errors is reset each pass, so it reports the last pass.
    for (int pass = 0; pass < 3; ++pass) {
        errors = 0;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        for (const Input &in : inputs) {
            const QPair<QString, QString> codes = MakePostBarCodes(in.zip, in.add1, in.add2, builder, offices);
            if (HasBarcodeError(codes.first))
                ++errors;
        }
        const qint64 ns = timer.nsecsElapsed();
        const qint64 cpu = threadCpuNs() - cpuStart;
        if (pass == 0) {
            first = ns;
            firstCpu = cpu;
        }
        best = qMin(best, ns);
        bestCpu = qMin(bestCpu, cpu);
    }

    out << "MakePostBarCodes, " << count << " addresses (" << towns.zipCount() << " zip codes with towns"
        << (argc > 2 ? " from the file" : ", generated") << "; loaded in " << townLoadMs << " ms; " << offices.size()
        << " business-office codes)\n";
    // Rates are count divided by seconds. For example, 100000 addresses in 0.5 s print 200000
    // addresses/s.
    auto figures = [&](const char *label, qint64 wall, qint64 cpu) {
        out << label << QString::number(wall / 1e9, 'f', 3) << " s, " << QString::number(count / (wall / 1e9), 'f', 0)
            << " addresses/s (CPU time " << QString::number(cpu / 1e9, 'f', 3) << " s, "
            << QString::number(count / (cpu / 1e9), 'f', 0) << " addresses/s)\n";
    };
    figures("  first pass: ", first, firstCpu);
    figures("  best of 3:  ", best, bestCpu);
    out << "  rows with an error word: " << errors << "\n";
    // Reads input 7, so it needs a count of at least 8.
    out << "  sample: " << inputs.at(7).zip << " | " << inputs.at(7).add1 << " " << inputs.at(7).add2 << " → "
        << MakePostBarCodes(inputs.at(7).zip, inputs.at(7).add1, inputs.at(7).add2, builder, offices).first << Qt::endl;
    return 0;
}
