// lumetta-cli render as a user runs it: the PDF written, its pages, and the errors for names
// that do not exist.

#include "cli_run.h"
#include "pdf_raster.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Style names the program offers; several tests use them, and the unknown-style test expects them
// in its list.
const QString LabelStyle = QStringLiteral("A4 ラベル 12面");
const QString PostcardStyle = QStringLiteral("はがき 縦書き");

// Every render run goes through RunCli with the arguments alone; the tests that need a database
// pass --db with their own temporary folder.
CliRun render(const QStringList &args)
{
    return RunCli(QStringList {QStringLiteral("render")} + args);
}

// Runs an external program, waits for it with QProcess's default of 30 seconds, and returns its
// standard output as UTF-8; a program that cannot start yields an empty string.
QString tool(const QString &name, const QStringList &args)
{
    QProcess process;
    process.start(name, args);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the "Pages: N" line of pdfinfo; -1 when there is none, as for a missing PDF, so it never
// equals an expected count.
int pdfPages(const QString &path)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// An address file of count rows in UTF-8 with a header.
QString writeAddresses(const QString &folder, int count)
{
    // When the file cannot be opened it returns an empty path, which the command then receives as
    // its input.
    const QString path = folder + QStringLiteral("/addresses.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n").toUtf8();
    // Row n has code n, the name 宛名 太郎n, one zip for all, and an address ending 1-3-n; the 12th
    // row's "1-3-12" is what verticalNumberOptions looks for.
    for (int n = 1; n <= count; ++n)
        bytes += QStringLiteral("%1,宛名 太郎%1,100-0013,東京都千代田区霞が関1-3-%1,第%1ビル\r\n").arg(n).toUtf8();
    file.write(bytes);
    return path;
}

// A customer barcode found on a rasterised page: the box of its bars and the bars of its
// timing band (every bar crosses it), in pixels.
struct FoundSymbol
{
    // Inclusive pixel box of the bars together with their ascenders and descenders.
    QRect box;
    // The largest number of bars side by side found on any one pixel row of the band.
    int bars = 0;
    // Width of the first bar on the row that started the symbol.
    int barWidth = 0;
};

// The longest chain of runs of one width (±3 px) at one pitch (±3 px): bars side by side.
QList<QPair<int, int>> longestBarChain(const QList<QPair<int, int>> &runs)
{
    // runs are (start x, width) pairs along one pixel row. A run extends the chain when its width
    // is within 3 px of the previous run's and, from the third run on, its step from the previous
    // start is within 3 px of the chain's first step; otherwise a new chain starts with it.
    // Example: starts 0, 10, 20, 31 of width 4 make one chain; a next start at 45 (step 14) begins
    // another.
    QList<QPair<int, int>> best;
    QList<QPair<int, int>> chain;
    for (const auto &run : runs) {
        const bool continues = !chain.isEmpty() && std::abs(run.second - chain.last().second) <= 3
            && (chain.size() < 2
                || std::abs((run.first - chain.last().first) - (chain.at(1).first - chain.at(0).first)) <= 3);
        if (!continues)
            chain = {};
        chain.append(run);
        // Only a strictly longer chain replaces the best, so of equal chains the first is kept.
        if (chain.size() > best.size())
            best = chain;
    }
    return best;
}

// Reads one byte per pixel, so the image must be 8-bit grey; an area wholly off the image clips to
// nothing and yields false.
bool anyDark(const QImage &image, const QRect &area)
{
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            // Bytes below 128 count as ink, so antialiased edges lighter than mid-grey do not.
            if (line[x] < 128)
                return true;
        }
    }
    return false;
}

// The symbols inside a label: rows of ten or more bars side by side (the longest of them the
// timing band, which every bar crosses); the symbol reaches up and down from them as far as its
// columns hold ink.
QList<FoundSymbol> symbolsIn(const QImage &image, const QRect &cell)
{
    // Scans the cell's pixel rows top to bottom; each row that holds a symbol's bars starts a
    // symbol, which is grown over its band and then its ink before the scan goes on below it.
    QList<FoundSymbol> symbols;
    int y = cell.top();
    while (y <= cell.bottom()) {
        const QList<QPair<int, int>> chain = longestBarChain(DarkRuns(image, y, cell.left(), cell.right()));
        // A row with fewer than ten bars side by side is no part of a symbol; the scan moves one
        // pixel down.
        if (chain.size() < 10) {
            ++y;
            continue;
        }
        FoundSymbol symbol;
        symbol.bars = int(chain.size());
        symbol.barWidth = chain.first().second;
        // Left is the first bar's first pixel, right the last bar's last pixel.
        int left = chain.first().first;
        int right = chain.last().first + chain.last().second - 1;
        int top = y;
        int bottom = y;
        // The rows below with bars side by side (ascenders, the band, descenders).
        while (bottom + 1 <= cell.bottom()) {
            const QList<QPair<int, int>> next = longestBarChain(DarkRuns(image, bottom + 1, cell.left(), cell.right()));
            if (next.size() < 10)
                break;
            // The box widens to the outermost bars of every band row.
            symbol.bars = std::max(symbol.bars, int(next.size()));
            left = std::min(left, next.first().first);
            right = std::max(right, next.last().first + next.last().second - 1);
            ++bottom;
        }
        const int bandBottom = bottom;
        // Ascenders and descenders: any ink in the symbol's columns right above and below.
        while (top - 1 >= cell.top() && anyDark(image, QRect(left, top - 1, right - left + 1, 1)))
            --top;
        while (bottom + 1 <= cell.bottom() && anyDark(image, QRect(left, bottom + 1, right - left + 1, 1)))
            ++bottom;
        symbol.box = QRect(QPoint(left, top), QPoint(right, bottom));
        symbols.append(symbol);
        // Scanning resumes below the symbol, so its rows are not found again as another symbol.
        y = std::max(bottom, bandBottom) + 1;
    }
    return symbols;
}

} // namespace

class TestCliRender : public QObject
{
    Q_OBJECT
private slots:
    // Without pdfinfo and pdftotext no test here can read a PDF, so the whole case is skipped.
    void initTestCase()
    {
        for (const char *name : {"pdfinfo", "pdftotext"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
                QSKIP("poppler-utils is not installed");
        }
    }

    // Labels fill the sheets of 12; copies repeat each address, a later start leaves the first
    // positions of the first sheet empty.
    void labelSheetPages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("pages");
        // Worked counts: 13 labels need two sheets of 12; 6 rows × 2 copies fill exactly 12 and 7
        // × 2 = 14 spill over; starting at label 4 leaves three empty, so 3 + 9 = 12 fit and 3 +
        // 10 = 13 do not.
        QTest::newRow("12 rows: one sheet") << 12 << QStringList {} << 1;
        QTest::newRow("13 rows: two sheets") << 13 << QStringList {} << 2;
        QTest::newRow("30 rows: three sheets") << 30 << QStringList {} << 3;
        QTest::newRow("6 rows, 2 copies: one sheet")
            << 6 << QStringList {QStringLiteral("--copies"), QStringLiteral("2")} << 1;
        QTest::newRow("7 rows, 2 copies: two sheets")
            << 7 << QStringList {QStringLiteral("--copies"), QStringLiteral("2")} << 2;
        QTest::newRow("9 rows from label 4: one sheet")
            << 9 << QStringList {QStringLiteral("--start"), QStringLiteral("4")} << 1;
        QTest::newRow("10 rows from label 4: two sheets")
            << 10 << QStringList {QStringLiteral("--start"), QStringLiteral("4")} << 2;
    }
    void labelSheetPages()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, options);
        QFETCH(int, pages);
        // Each row uses its own folder, so the database is made anew and its file can be checked
        // at the end.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        const CliRun run = render(QStringList {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
                                      LabelStyle, QStringLiteral("--out"), pdf}
            + options + QStringList {writeAddresses(dir.path(), rows)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(pdfPages(pdf), pages);
        QVERIFY2(run.err.contains(QStringLiteral("pages: %1\n").arg(pages)), qPrintable(run.err));
        // Progress as the pages are written: the last page is always reported.
        QVERIFY2(run.err.contains(QStringLiteral("  progress: %1/%1 pages\n").arg(pages)), qPrintable(run.err));
        // The database was created in the folder as the program creates it.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("DataBase/AtenaData.db"))));
    }

    // --start 5 on the 3 × 8 sheet: row 2, column 2 across the rows; row 5, column 1 down the
    // columns (the default). The one address's name shows where its label lies.
    void labelOrder_data()
    {
        // Column and row are 0-based cell indexes on the sheet.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        // Down the columns, position 5 is the fifth row of the first column; across rows of three,
        // it is the middle of the second row.
        QTest::newRow("default") << QStringList {} << 0 << 4;
        QTest::newRow("down") << QStringList {QStringLiteral("--order"), QStringLiteral("down")} << 0 << 4;
        QTest::newRow("across") << QStringList {QStringLiteral("--order"), QStringLiteral("across")} << 1 << 1;
    }
    void labelOrder()
    {
        QFETCH(QStringList, options);
        QFETCH(int, column);
        QFETCH(int, row);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
        const CliRun run = render(QStringList {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
                                      QStringLiteral("A4 ラベル 24面"), QStringLiteral("--out"), pdf,
                                      QStringLiteral("--start"), QStringLiteral("5")}
            + options + QStringList {writeAddresses(dir.path(), 1)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // pdftotext -bbox writes each word with its box in points from the page's top-left corner.
        const QString html = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>太郎1</word>)re"))
                  .match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html));
        // 72 points to the inch of 25.4 mm; the 210 mm sheet has three 70 mm columns and the 297
        // mm height eight rows of 37.125 mm, so dividing the word's corner in mm and truncating
        // gives its cell.
        constexpr double PointsPerMm = 72.0 / 25.4;
        const double xMm = m.captured(1).toDouble() / PointsPerMm;
        const double yMm = m.captured(2).toDouble() / PointsPerMm;
        QCOMPARE(int(xMm / 70.0), column);
        QCOMPARE(int(yMm / (297.0 / 8)), row);
    }

    // An order word other than down or across stops the run with status 2.
    void unknownLabelOrderIsRefused()
    {
        QTemporaryDir dir;
        const CliRun run = render({QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle,
            QStringLiteral("--out"), dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("--order"),
            QStringLiteral("sideways"), writeAddresses(dir.path(), 1)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("--order takes down or across")), qPrintable(run.err));
    }

    // The horizontal postcard prints one address per page, so two addresses make two pages; with
    // 御中 given, 様 must not appear anywhere in the text.
    void printOptionsReachThePage()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("postcards.pdf"));
        const CliRun run = render({QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
            QStringLiteral("はがき 横書き"), QStringLiteral("--out"), pdf, QStringLiteral("--honorific"),
            QStringLiteral("御中"), QStringLiteral("--no-barcode"), writeAddresses(dir.path(), 2)});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(pdfPages(pdf), 2);
        const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("御中")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("様")), qPrintable(text));
    }

    // The numbers of the vertical postcard's address, as the options ask ("1-3-12" of the 12th).
    void verticalNumberOptions_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expected"); // in the page's text, or in the message
        // By default each digit is its own kanji, 12 as 一二, and hyphens stay; kanji10 writes 12 as
        // 十二, and --vertical-hyphen no puts の for each hyphen.
        QTest::newRow("default") << QStringList {} << 0 << QStringLiteral("霞が関一-三-一二");
        QTest::newRow("kanji with ten and の") << QStringList {QStringLiteral("--vertical-numbers"),
            QStringLiteral("kanji10"), QStringLiteral("--vertical-hyphen"), QStringLiteral("no")}
                                               << 0 << QStringLiteral("霞が関一の三の十二");
        // arabic gives single digits in full width and the two-digit 12 in half width.
        QTest::newRow("arabic") << QStringList {QStringLiteral("--vertical-numbers"), QStringLiteral("arabic")} << 0
                                << QStringLiteral("霞が関１-３-12");
        // An unknown word exits with status 2 and its message, and no PDF is written.
        QTest::newRow("unknown numbers") << QStringList {QStringLiteral("--vertical-numbers"), QStringLiteral("roman")}
                                         << 2 << QStringLiteral("--vertical-numbers takes kanji, kanji10 or arabic");
        QTest::newRow("unknown hyphen") << QStringList {QStringLiteral("--vertical-hyphen"), QStringLiteral("dot")} << 2
                                        << QStringLiteral("--vertical-hyphen takes line or no");
    }
    void verticalNumberOptions()
    {
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("vertical.pdf"));
        const CliRun run = render(QStringList {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
                                      PostcardStyle, QStringLiteral("--out"), pdf}
            + options + QStringList {writeAddresses(dir.path(), 12)});
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode != 0) {
            QVERIFY2(run.err.contains(expected), qPrintable(run.err));
            QVERIFY(!QFile::exists(pdf));
            return;
        }
        // One postcard per address, so page 12 (-f 12) holds the 12th address; -raw keeps the text
        // in content order.
        QString text = tool(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-f"), QStringLiteral("12"), pdf, QStringLiteral("-")});
        // Vertical text comes out with breaks between characters, so all white space is removed
        // before searching.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        QVERIFY2(text.contains(expected), qPrintable(text));
    }

    void unknownStyleListsTheStyles()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("none.pdf"));
        const CliRun run = render({QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
            QStringLiteral("B5 ラベル 99面"), QStringLiteral("--out"), pdf, writeAddresses(dir.path(), 3)});
        QCOMPARE(run.exitCode, 2);
        // The message quotes the unknown name, then lists the styles there are, each in double
        // quotes.
        QVERIFY2(run.err.contains(QStringLiteral("no style named \"B5 ラベル 99面\"")), qPrintable(run.err));
        for (const QString &name : {LabelStyle, PostcardStyle, QStringLiteral("A4 ラベル 24面")})
            QVERIFY2(run.err.contains(u'"' + name + u'"'), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
    }

    // The sender-only page carries the sender block alone, whatever the address file holds;
    // a title that does not exist is answered with the titles there are.
    void senderBlocks()
    {
        QTemporaryDir dir;
        const QString addresses = writeAddresses(dir.path(), 5);
        const QString pdf = dir.filePath(QStringLiteral("sender.pdf"));
        const QStringList base {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
            QStringLiteral("はがき 横書き"), QStringLiteral("--out"), pdf};

        // A new database has the sample block.
        CliRun run = render(base + QStringList {QStringLiteral("--content"), QStringLiteral("sender"), addresses});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("見本 太郎")));

        {
            // Edits the program's database through a separate SQLite connection; the inner block
            // ends db and q before removeDatabase, since Qt warns when a connection is removed
            // while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("render-test"));
            db.setDatabaseName(dir.filePath(QStringLiteral("DataBase/AtenaData.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // With every sender block gone, sender content has nothing to print and the run is
            // refused.
            QVERIFY(q.exec(QStringLiteral("DELETE FROM Signature")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("render-test"));
        // Without any sender block.
        run = render(base + QStringList {QStringLiteral("--content"), QStringLiteral("sender"), addresses});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("has none")), qPrintable(run.err));

        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("render-test"));
            db.setDatabaseName(dir.filePath(QStringLiteral("DataBase/AtenaData.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // One block titled 本社; the layout numbers fill the table's columns and are not checked
            // here.
            QVERIFY(q.prepare(QStringLiteral(
                "INSERT INTO Signature (Title, SignatureImage, FTop, FLeft, FWidth, FHeight, FPrint, FPenStyle, "
                "FPenWidth, FRoundRect, TTop, TLeft, RegisteredDate) "
                "VALUES (:title, :text, 90, 10, 80, 40, 1, 0, 1, 0, 3, 5, '2024-06-01 10:00:00.000')")));
            q.bindValue(QStringLiteral(":title"), QStringLiteral("本社"));
            // RTF as rich-text editors write it: Shift-JIS bytes and \u characters.
            q.bindValue(QStringLiteral(":text"),
                QByteArray("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 MS Mincho;}}\\f0 "
                           "\\'93\\'8c\\'8b\\'9e\\uc1\\u37117?\\u21315? Lumetta\\par 03-1234-5678}"));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("render-test"));

        // An unknown title is refused with the titles that exist.
        run = render(base
            + QStringList {QStringLiteral("--sender"), QStringLiteral("支店"), QStringLiteral("--content"),
                QStringLiteral("both"), addresses});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("no sender block titled \"支店\"; the sender blocks are: \"本社\"")),
            qPrintable(run.err));

        // Sender content makes one page though there are five addresses, and no address name, all
        // of which start with 宛名, is printed.
        run = render(base
            + QStringList {QStringLiteral("--sender"), QStringLiteral("本社"), QStringLiteral("--content"),
                QStringLiteral("sender"), addresses});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(pdfPages(pdf), 1);
        const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("東京都千 Lumetta")) && text.contains(QStringLiteral("03-1234-5678")),
            qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("宛名")), qPrintable(text));
    }

    // The program's JSON list prints its addresses; a list whose name and address columns are
    // not recognised is refused unless --columns names them; a refused run keeps the old PDF.
    void listsThatAreNotPlainCsv()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        const QString json = dir.filePath(QStringLiteral("list.json"));
        // Runs import directly, waiting up to 60 seconds, to make a JSON list of 13 addresses; it
        // also makes the database in the folder.
        QProcess import;
        import.start(QStringLiteral(LUMETTA_CLI),
            {QStringLiteral("import"), writeAddresses(dir.path(), 13), QStringLiteral("--json"), json,
                QStringLiteral("--db"), dir.path()});
        QVERIFY(import.waitForFinished(60000) && import.exitCode() == 0);
        const QStringList base {
            QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle, QStringLiteral("--out"), pdf};

        // 13 labels on sheets of 12 make two pages; the last address must be printed and no brace,
        // so the JSON was not printed as text.
        CliRun run = render(base + QStringList {json});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(pdfPages(pdf), 2);
        const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("宛名 太郎13")) && !text.contains(u'{'), qPrintable(text));

        // The PDF's bytes are kept to show the refused run leaves it untouched.
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        const QByteArray before = pdfFile.readAll();
        pdfFile.close();
        const QString unknown = QStringLiteral(LUMETTA_TEST_DATA "/import/unknown_headers.csv");
        run = render(base + QStringList {unknown});
        QCOMPARE(run.exitCode, 2);
        // The refusal names the problem and points to --columns.
        QVERIFY2(run.err.contains(QStringLiteral("名前または住所の列を見出しから判別できません")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("--columns")), qPrintable(run.err));
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        QCOMPARE(pdfFile.readAll(), before);
        pdfFile.close();

        // With the columns named, the same file prints, and its 宛名 花子 is on the page.
        run = render(base + QStringList {QStringLiteral("--columns"), QStringLiteral("code,name1,zip,add1"), unknown});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY(tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("宛名 花子")));
    }

    // The first label position must lie on the sheet of the style.
    void startBeyondTheSheet_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("exitCode");
        // 12 is the last position on the 12-label sheet; a postcard has a single position.
        QTest::newRow("last label of 12") << LabelStyle << QStringLiteral("12") << 0;
        QTest::newRow("13 of 12") << LabelStyle << QStringLiteral("13") << 2;
        QTest::newRow("2 on a postcard") << PostcardStyle << QStringLiteral("2") << 2;
    }
    void startBeyondTheSheet()
    {
        QFETCH(QString, style);
        QFETCH(QString, start);
        QFETCH(int, exitCode);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("start.pdf"));
        const CliRun run = render({QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), style,
            QStringLiteral("--out"), pdf, QStringLiteral("--start"), start, writeAddresses(dir.path(), 1)});
        QVERIFY2(run.exitCode == exitCode, qPrintable(run.err));
        // The PDF exists exactly when the run succeeds; each row has a fresh folder, so no earlier
        // file interferes.
        QCOMPARE(QFile::exists(pdf), exitCode == 0);
        if (exitCode != 0)
            QVERIFY2(run.err.contains(QStringLiteral("--start %1 は用紙のラベル数を超えています").arg(start)),
                qPrintable(run.err));
    }

    // No row names --db, an existing style or an existing file, yet each expects the message for
    // its bad option.
    void badArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("no style") << QStringList {QStringLiteral("--out"), QStringLiteral("x.pdf"),
            QStringLiteral("a.csv")}
                                  << QStringLiteral("usage:");
        QTest::newRow("bad content") << QStringList {QStringLiteral("--style"), QStringLiteral("s"),
            QStringLiteral("--out"), QStringLiteral("x.pdf"), QStringLiteral("--content"), QStringLiteral("all"),
            QStringLiteral("a.csv")} << QStringLiteral("--content takes address, both or sender");
        // --copies takes 1 to 30; 0 and a word share one message, 31 has its own.
        QTest::newRow("copies 0") << QStringList {QStringLiteral("--style"), QStringLiteral("s"),
            QStringLiteral("--out"), QStringLiteral("x.pdf"), QStringLiteral("--copies"), QStringLiteral("0"),
            QStringLiteral("a.csv")}
                                  << QStringLiteral("--copies takes a whole number from 1");
        QTest::newRow("copies 31") << QStringList {QStringLiteral("--style"), QStringLiteral("s"),
            QStringLiteral("--out"), QStringLiteral("x.pdf"), QStringLiteral("--copies"), QStringLiteral("31"),
            QStringLiteral("a.csv")}
                                   << QStringLiteral("--copies takes at most 30");
        QTest::newRow("copies not a number") << QStringList {QStringLiteral("--style"), QStringLiteral("s"),
            QStringLiteral("--out"), QStringLiteral("x.pdf"), QStringLiteral("--copies"), QStringLiteral("two"),
            QStringLiteral("a.csv")} << QStringLiteral("--copies takes a whole number from 1");
        QTest::newRow("unknown column word") << QStringList {QStringLiteral("--style"), QStringLiteral("s"),
            QStringLiteral("--out"), QStringLiteral("x.pdf"), QStringLiteral("--columns"),
            QStringLiteral("code,street"), QStringLiteral("a.csv")}
                                             << QStringLiteral("unknown field 'street'");
    }
    // The 24-label starter sheet with the sample list, measured at 600 dpi: each symbol whole
    // (67 bars, as high as six bar widths), inside its label with 2 mm clear of the label's
    // edges and of all other ink.
    void labelSymbolsClearAt600Dpi()
    {
        // pdftoppm is checked here, since initTestCase checks only the other two tools.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("pdftoppm is not installed");
        QTemporaryDir dir;
        // The sample address list kept with the program's resources.
        const QString sample = QStringLiteral(LUMETTA_TEST_DATA "/../../resources/testdata/テストデータ2_UTF8.csv");
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        const CliRun run = render({QStringLiteral("--db"), dir.path(), QStringLiteral("--style"),
            QStringLiteral("A4 ラベル 24面"), QStringLiteral("--barcode"), QStringLiteral("--out"), pdf, sample});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        const int pages = pdfPages(pdf);
        QVERIFY(pages >= 1);

        // k ≈ 23.62 px per mm, so clear = floor(47.24) − 1 = 46 px.
        const double k = 600 / 25.4; // pixels per mm
        const int clear = int(std::floor(2.0 * k)) - 1; // 2 mm, less a pixel of antialiasing
        // Each label is 70 × 37.125 mm.
        const QSizeF label(70, 297.0 / 8); // 3 × 8 labels, no margins
        int labelsWithInk = 0;
        int found = 0;
        for (int page = 1; page <= pages; ++page) {
            const QString prefix = dir.filePath(QStringLiteral("page%1").arg(page));
            const QImage image = RasterisedPdfPage(pdf, page, k, prefix);
            QVERIFY(!image.isNull());
            for (int column = 0; column < 3; ++column) {
                for (int row = 0; row < 8; ++row) {
                    // Each label cell in pixels, grown to whole pixels and clipped to the page.
                    const QRect cell = QRectF(column * label.width() * k, row * label.height() * k, label.width() * k,
                                           label.height() * k)
                                           .toAlignedRect()
                        & image.rect();
                    // Labels without ink are skipped and not counted.
                    if (!anyDark(image, cell))
                        continue;
                    ++labelsWithInk;
                    const QString where
                        = QStringLiteral("page %1, column %2, row %3").arg(page).arg(column + 1).arg(row + 1);
                    for (const FoundSymbol &symbol : symbolsIn(image, cell)) {
                        ++found;
                        QVERIFY2(symbol.bars == 67, qPrintable(where + QStringLiteral(": %1 bars").arg(symbol.bars)));
                        // The box may be at most six bar widths high plus a tenth.
                        QVERIFY2(symbol.box.height() <= 6.6 * symbol.barWidth, qPrintable(where));
                        // The box grown by clear pixels on every side must still fit inside its
                        // label.
                        const QRect zone = symbol.box.adjusted(-clear, -clear, clear, clear);
                        QVERIFY2(cell.contains(zone),
                            qPrintable(where + QStringLiteral(": closer than 2 mm to the label's edge")));
                        // The ring around the symbol holds no ink.
                        const QRect box = symbol.box;
                        // Four strips between box and zone: full width above and below, and left
                        // and right only over the box's height, so together they cover the ring
                        // once.
                        const QRect ring[] = {QRect(zone.left(), zone.top(), zone.width(), box.top() - zone.top()),
                            QRect(zone.left(), box.bottom() + 1, zone.width(), zone.bottom() - box.bottom()),
                            QRect(zone.left(), box.top(), box.left() - zone.left(), box.height()),
                            QRect(box.right() + 1, box.top(), zone.right() - box.right(), box.height())};
                        for (const QRect &part : ring)
                            QVERIFY2(!anyDark(image, part), qPrintable(where + QStringLiteral(": ink within 2 mm")));
                    }
                }
            }
        }
        // Every label with an address but the few whose barcode cannot be made carries a symbol.
        QVERIFY2(found >= labelsWithInk * 3 / 4,
            qPrintable(QStringLiteral("%1 symbols on %2 labels").arg(found).arg(labelsWithInk)));
    }

    // Each row must be refused with status 2 and its message.
    void badArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const CliRun run = render(args);
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliRender)
#include "tst_cli_render.moc"
