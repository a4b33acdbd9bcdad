// lumetta-cli check as a user runs it before a long print: its findings agree with the PDF that
// render writes, and render reports them (and with --strict refuses to print).

#include "cli_run.h"
#include "pdf_words.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString LabelStyle = QStringLiteral("A4 ラベル 12面"); // 2 × 6 labels of 105 × 49.5 mm, no margins
constexpr double LabelWidthMm = 105;
constexpr double LabelHeightMm = 49.5;
constexpr int LabelsPerSheet = 12;
constexpr int LabelsPerColumn = 6;
constexpr double OverflowToleranceMm = 0.01; // as the check allows

CliRun cli(const QString &command, const QStringList &args)
{
    return RunCli(QStringList {command} + args);
}

struct Row
{
    QString add1;
    QString add2;
};

// Addresses of every length around what a label holds: wide and narrow characters, some with a
// second line long enough to run over as well.
QList<Row> generatedRows(int count)
{
    QRandomGenerator random(17);
    const QString towns[] = {QStringLiteral("北海道千歳市東郊"), QStringLiteral("京都府京都市下京区東塩小路町"),
        QStringLiteral("東京都千代田区霞が関")};
    const QString wide = QStringLiteral("一二三四五六七八九丁目番地ＡＢ");
    const QString narrow = QStringLiteral("0123456789-");
    const QString second = QStringLiteral("第ビル号室アイウエオ1234");
    QList<Row> rows;
    for (int i = 0; i < count; ++i) {
        Row row;
        row.add1 = towns[random.bounded(3)];
        for (int k = random.bounded(15); k > 0; --k)
            row.add1 += wide.at(random.bounded(int(wide.size())));
        for (int k = 2 + random.bounded(8); k > 0; --k)
            row.add1 += narrow.at(random.bounded(int(narrow.size())));
        for (int k = random.bounded(27); k > 0; --k)
            row.add2 += second.at(random.bounded(int(second.size())));
        rows << row;
    }
    return rows;
}

QString writeAddresses(const QString &path, const QList<Row> &rows, const QString &zip)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n").toUtf8();
    for (int i = 0; i < rows.size(); ++i)
        bytes += QStringLiteral("%1,宛名%1,%2,%3,%4\r\n").arg(i + 1).arg(zip, rows[i].add1, rows[i].add2).toUtf8();
    file.write(bytes);
    return path;
}

// The rows (from 1) whose text the PDF shows outside their label: a word reaching past the
// label's right or bottom edge, or an address line not found whole (cut at the paper's edge).
QSet<int> rowsOutsideTheirLabel(const QString &pdf, const QList<Row> &rows)
{
    const QList<PdfPage> pages = PdfPages(pdf);
    QSet<int> outside;
    for (int i = 0; i < rows.size(); ++i) {
        const int sheet = i / LabelsPerSheet;
        const int column = (i % LabelsPerSheet) / LabelsPerColumn;
        const int row = i % LabelsPerColumn;
        const QRectF label(column * LabelWidthMm, row * LabelHeightMm, LabelWidthMm, LabelHeightMm);
        QStringList texts;
        bool over = false;
        for (const PdfWord &word : pages.value(sheet).words) {
            if (!label.adjusted(-0.01, -0.01, 0, 0).contains(word.boxMm.topLeft()))
                continue;
            texts << word.text;
            over = over || word.boxMm.right() > label.right() + OverflowToleranceMm
                || word.boxMm.bottom() > label.bottom() + OverflowToleranceMm;
        }
        const bool lost = !texts.contains(rows[i].add1) || (!rows[i].add2.isEmpty() && !texts.contains(rows[i].add2));
        if (over || lost)
            outside.insert(i + 1);
    }
    return outside;
}

} // namespace

class TestCliCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils is not installed");
    }

    void checkReportsExactlyTheLinesOutsideTheirLabel()
    {
        QTemporaryDir dir;
        const QList<Row> rows = generatedRows(300);
        const QString list = writeAddresses(dir.filePath(QStringLiteral("list.csv")), rows, QStringLiteral("066-0021"));
        const CliRun check = cli(
            QStringLiteral("check"), {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle, list});
        QCOMPARE(check.exitCode, 1);
        QSet<int> flagged;
        for (const QString &line : check.out.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.startsWith(u'#'))
                continue;
            const QStringList fields = line.split(u'\t');
            QCOMPARE(fields.size(), 3);
            if (fields[2].contains(QStringLiteral("がはみ出します（")))
                flagged.insert(fields[0].toInt());
        }
        QVERIFY(check.out.contains(QStringLiteral("# 住所、氏名の印刷エラーが ")));

        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        const CliRun render = cli(QStringLiteral("render"),
            {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle, QStringLiteral("--out"), pdf,
                list});
        QVERIFY2(render.exitCode == 0, qPrintable(render.err));
        QVERIFY2(render.err.contains(QStringLiteral("  check: 住所、氏名の印刷エラーが ")), qPrintable(render.err));
        const QSet<int> outside = rowsOutsideTheirLabel(pdf, rows);
        QVERIFY(outside.size() > 20);
        QVERIFY(outside.size() < rows.size() - 20);
        QCOMPARE(flagged, outside);
    }

    // A list longer than one piece of the file is read, checked and numbered as one list: a
    // record whose quote runs over a line break, a row without any address (counted, not kept)
    // and lines too long for their label on either side of the pieces.
    void longListIsCheckedInPieces()
    {
        QTemporaryDir dir;
        constexpr int Rows = 60000; // about 5 MB: several pieces
        const QSet<int> tooLong = {2, 22000, Rows - 1};
        QByteArray bytes = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n").toUtf8();
        for (int i = 1; i <= Rows; ++i) {
            QString row;
            if (i == 30000)
                row = QStringLiteral(",,,,");
            else if (i == 40000)
                row = QStringLiteral("%1,宛名%1,066-0021,北海道千歳市東郊1-1,\"ルメッタビル\r\n3階\"").arg(i);
            else
                row = QStringLiteral("%1,宛名%1,066-0021,北海道千歳市東郊%2,ルメッタビル")
                          .arg(i)
                          .arg(tooLong.contains(i) ? QString(40, QChar(0x4E00)) : QStringLiteral("1-1"));
            bytes += (row + QStringLiteral("\r\n")).toUtf8();
        }
        const QString list = dir.filePath(QStringLiteral("long.csv"));
        QFile file(list);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const CliRun check = cli(
            QStringLiteral("check"), {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle, list});
        QCOMPARE(check.exitCode, 1);
        QSet<int> flagged;
        for (const QString &line : check.out.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList fields = line.split(u'\t');
            if (fields.size() == 3 && fields[2].contains(QStringLiteral("がはみ出します（")))
                flagged.insert(fields[0].toInt());
        }
        QCOMPARE(flagged, tooLong);
        QVERIFY2(check.err.contains(QStringLiteral("records: %1 ").arg(Rows + 1)), qPrintable(check.err));
        QVERIFY2(
            check.err.contains(QStringLiteral("40001行目で開いた引用符が40002行目で閉じ、2行を1件にまとめました。")),
            qPrintable(check.err));
        // More than one piece, each reported as it is read.
        QVERIFY2(check.err.count(QStringLiteral("  progress: ")) > 1, qPrintable(check.err));
        QVERIFY2(check.err.contains(QStringLiteral("  progress: %1/%1 records").arg(Rows + 1)), qPrintable(check.err));
    }

    // With "はみ出す行を縮小" every generated line fits at 60 % or more: nothing outside any label,
    // and the check finds no line that runs over.
    void condensedListPrintsInsideEveryLabel()
    {
        QTemporaryDir dir;
        const QList<Row> rows = generatedRows(300);
        const QString list = writeAddresses(dir.filePath(QStringLiteral("list.csv")), rows, QStringLiteral("066-0021"));
        const QStringList base {
            QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle, QStringLiteral("--condense")};
        const CliRun check = cli(QStringLiteral("check"), base + QStringList {list});
        QVERIFY2(!check.out.contains(QStringLiteral("がはみ出します")), qPrintable(check.out));
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        const CliRun render = cli(QStringLiteral("render"), base + QStringList {QStringLiteral("--out"), pdf, list});
        QVERIFY2(render.exitCode == 0, qPrintable(render.err));
        QCOMPARE(rowsOutsideTheirLabel(pdf, rows), QSet<int>());
    }

    void strictRefusesWhileFindingsExist()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const QList<Row> clean = {{QStringLiteral("北海道千歳市東郊1-2"), QString()}};
        const QString good
            = writeAddresses(dir.filePath(QStringLiteral("good.csv")), clean, QStringLiteral("066-0021"));
        const QString bad = writeAddresses(dir.filePath(QStringLiteral("bad.csv")), clean, QStringLiteral("999-9999"));
        const QStringList base {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle};

        CliRun run = cli(QStringLiteral("check"), base + QStringList {good});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("# ◎ エラーの発生はない見込みです。\n"));

        run = cli(QStringLiteral("check"), base + QStringList {bad});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.startsWith(QStringLiteral("1\t郵便番号\t'999-9999' は郵便番号簿にありません\n")));

        run = cli(QStringLiteral("render"),
            base + QStringList {QStringLiteral("--strict"), QStringLiteral("--out"), pdf, bad});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!QFile::exists(pdf));
        run = cli(QStringLiteral("render"),
            base + QStringList {QStringLiteral("--strict"), QStringLiteral("--out"), pdf, good});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(QFile::exists(pdf));

        // --columns as import takes it: the columns of a file without a header, in another order.
        const QString noHeader = dir.filePath(QStringLiteral("plain.csv"));
        QFile file(noHeader);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("999-9999,宛名,北海道千歳市東郊1-2\r\n").toUtf8());
        file.close();
        run = cli(QStringLiteral("check"),
            base
                + QStringList {QStringLiteral("--header"), QStringLiteral("no"), QStringLiteral("--columns"),
                    QStringLiteral("zip,name1,add1"), noHeader});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("1\t郵便番号\t'999-9999' は郵便番号簿にありません\n")),
            qPrintable(run.out + run.err));
    }

    // The commands read the zip code as the program does: a full-width one with 〒 is no finding,
    // one that cannot be read is the one finding that it will not print.
    void zipCodeAsWrittenInTheList()
    {
        QTemporaryDir dir;
        const QList<Row> rows = {{QStringLiteral("北海道千歳市東郊1-2"), QString()}};
        const QString wide
            = writeAddresses(dir.filePath(QStringLiteral("wide.csv")), rows, QStringLiteral("〒０６６－００２１"));
        const QString shortZip
            = writeAddresses(dir.filePath(QStringLiteral("short.csv")), rows, QStringLiteral("066-002"));
        const QStringList base {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle};

        CliRun run = cli(QStringLiteral("check"), base + QStringList {wide});
        QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
        run = cli(QStringLiteral("check"), base + QStringList {shortZip});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.out.startsWith(QStringLiteral("1\t郵便番号\t郵便番号が読めないため印字されません\n")),
            qPrintable(run.out));
        QVERIFY2(!run.out.contains(QStringLiteral("郵便番号簿にありません")), qPrintable(run.out));
    }

    // Every starter style of a new database places the barcode as Japan Post asks for the sample
    // list: inside its label, 2 mm clear of the edge and of every other item, and on a single
    // piece 10 mm from its edges.
    void starterStylesPassThePlacementCheck_data()
    {
        QTest::addColumn<QString>("style");
        for (const char *name : {"長形3号 縦書き", "長形3号 横書き", "洋形2号 横書き", "はがき 横書き", "はがき 縦書き",
                 "A4 ラベル 12面", "A4 ラベル 24面"})
            QTest::newRow(name) << QString::fromUtf8(name);
    }

    void starterStylesPassThePlacementCheck()
    {
        QFETCH(QString, style);
        QTemporaryDir dir;
        const QString sample = QStringLiteral(LUMETTA_TEST_DATA "/../../resources/testdata/テストデータ2_UTF8.csv");
        QVERIFY(QFile::exists(sample));
        const CliRun check = cli(QStringLiteral("check"),
            {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), style, QStringLiteral("--barcode"),
                sample});
        QVERIFY2(check.exitCode == 0 || check.exitCode == 1, qPrintable(check.err));
        QStringList barcodeFindings;
        for (const QString &line : check.out.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.contains(QStringLiteral("バーコード")))
                barcodeFindings << line;
        }
        QVERIFY2(barcodeFindings.isEmpty(), qPrintable(barcodeFindings.join(u'\n')));
    }
};

QTEST_MAIN(TestCliCheck)
#include "tst_cli_check.moc"
