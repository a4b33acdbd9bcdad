// Reads a generated 100,000-row address file (Shift-JIS, then UTF-8) through encoding
// detection, decoding and cell splitting, and prints the time and the rows per second.
#include "import/address_text.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString makeAddressList(int rows)
{
    const QStringList families = {QStringLiteral("山田"), QStringLiteral("鈴木"), QStringLiteral("髙橋"),
        QStringLiteral("佐藤"), QStringLiteral("渡邊"), QStringLiteral("伊藤")};
    const QStringList givens = {QStringLiteral("太郎"), QStringLiteral("花子"), QStringLiteral("一郎"),
        QStringLiteral("ﾐﾁｺ"), QStringLiteral("健①")};
    const QStringList places = {QStringLiteral("東京都千代田区千代田"), QStringLiteral("大阪府大阪市北区梅田"),
        QStringLiteral("北海道札幌市中央区北一条西"), QStringLiteral("福岡県福岡市博多区博多駅前")};
    QRandomGenerator random(20240611); // fixed seed: the same file every run
    QString text = QStringLiteral("\"番号\",\"氏名\",\"敬称\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\"\r\n");
    text.reserve(rows * 110);
    for (int n = 1; n <= rows; ++n) {
        const int block = random.bounded(1, 50), lot = random.bounded(1, 30);
        text += QStringLiteral("\"") + QString::number(n) + QStringLiteral("\",\"")
            + families[random.bounded(families.size())] + QStringLiteral(" ") + givens[random.bounded(givens.size())]
            + QStringLiteral("\",\"様\",\"") + QString::number(random.bounded(100, 999)) + QStringLiteral("-")
            + QString::number(random.bounded(1000, 9999)) + QStringLiteral("\",\"")
            + places[random.bounded(places.size())] + QString::number(block) + QStringLiteral("－")
            + QString::number(lot) + QStringLiteral("\",\"第") + QString::number(random.bounded(1, 9))
            + QStringLiteral("ビル ３Ｆ\",\"得意先\",\"Y\"\r\n");
    }
    return text;
}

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
    run("Shift-JIS", toShiftJis.encode(list), dir.filePath(QStringLiteral("sjis.csv")));
    return 0;
}
