// lumetta-cli render as a user runs it: the PDF written, its pages, and the errors for names
// that do not exist.

#include "cli_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString LabelStyle = QStringLiteral("A4 ラベル 12面");
const QString PostcardStyle = QStringLiteral("はがき 縦書き");

CliRun render(const QStringList &args)
{
    return RunCli(QStringList {QStringLiteral("render")} + args);
}

QString tool(const QString &name, const QStringList &args)
{
    QProcess process;
    process.start(name, args);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &path)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(tool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// An address file of count rows in UTF-8 with a header.
QString writeAddresses(const QString &folder, int count)
{
    const QString path = folder + QStringLiteral("/addresses.csv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    QByteArray bytes = QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n").toUtf8();
    for (int n = 1; n <= count; ++n)
        bytes += QStringLiteral("%1,宛名 太郎%1,100-0013,東京都千代田区霞が関1-3-%1,第%1ビル\r\n").arg(n).toUtf8();
    file.write(bytes);
    return path;
}

} // namespace

class TestCliRender : public QObject
{
    Q_OBJECT
private slots:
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
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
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
        const QString html = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>太郎1</word>)re"))
                  .match(html);
        QVERIFY2(m.hasMatch(), qPrintable(html));
        constexpr double PointsPerMm = 72.0 / 25.4;
        const double xMm = m.captured(1).toDouble() / PointsPerMm;
        const double yMm = m.captured(2).toDouble() / PointsPerMm;
        QCOMPARE(int(xMm / 70.0), column);
        QCOMPARE(int(yMm / (297.0 / 8)), row);
    }

    void unknownLabelOrderIsRefused()
    {
        QTemporaryDir dir;
        const CliRun run = render({QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle,
            QStringLiteral("--out"), dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("--order"),
            QStringLiteral("sideways"), writeAddresses(dir.path(), 1)});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("--order takes down or across")), qPrintable(run.err));
    }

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
        QTest::newRow("default") << QStringList {} << 0 << QStringLiteral("霞が関一-三-一二");
        QTest::newRow("kanji with ten and の") << QStringList {QStringLiteral("--vertical-numbers"),
            QStringLiteral("kanji10"), QStringLiteral("--vertical-hyphen"), QStringLiteral("no")}
                                               << 0 << QStringLiteral("霞が関一の三の十二");
        QTest::newRow("arabic") << QStringList {QStringLiteral("--vertical-numbers"), QStringLiteral("arabic")} << 0
                                << QStringLiteral("霞が関１-３-12");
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
        QString text = tool(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-f"), QStringLiteral("12"), pdf, QStringLiteral("-")});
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
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("render-test"));
            db.setDatabaseName(dir.filePath(QStringLiteral("DataBase/AtenaData.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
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

        run = render(base
            + QStringList {QStringLiteral("--sender"), QStringLiteral("支店"), QStringLiteral("--content"),
                QStringLiteral("both"), addresses});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("no sender block titled \"支店\"; the sender blocks are: \"本社\"")),
            qPrintable(run.err));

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
        QProcess import;
        import.start(QStringLiteral(LUMETTA_CLI),
            {QStringLiteral("import"), writeAddresses(dir.path(), 13), QStringLiteral("--json"), json,
                QStringLiteral("--db"), dir.path()});
        QVERIFY(import.waitForFinished(60000) && import.exitCode() == 0);
        const QStringList base {
            QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), LabelStyle, QStringLiteral("--out"), pdf};

        CliRun run = render(base + QStringList {json});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(pdfPages(pdf), 2);
        const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("宛名 太郎13")) && !text.contains(u'{'), qPrintable(text));

        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        const QByteArray before = pdfFile.readAll();
        pdfFile.close();
        const QString unknown = QStringLiteral(LUMETTA_TEST_DATA "/import/unknown_headers.csv");
        run = render(base + QStringList {unknown});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("名前または住所の列を見出しから判別できません")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("--columns")), qPrintable(run.err));
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        QCOMPARE(pdfFile.readAll(), before);
        pdfFile.close();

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
        QCOMPARE(QFile::exists(pdf), exitCode == 0);
        if (exitCode != 0)
            QVERIFY2(run.err.contains(QStringLiteral("--start %1 は用紙のラベル数を超えています").arg(start)),
                qPrintable(run.err));
    }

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
