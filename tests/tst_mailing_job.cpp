// The mailing job as an office runs it: a list exported from a spreadsheet in Shift-JIS, with a
// company and a department beside the person, zip codes typed in every way, business offices and
// long buildings, goes through lumetta-cli render with the columns the program proposes; each
// label, postcard and envelope is then read back from the PDF.

#include "cli_run.h"
#include "pdf_words.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One row of the clerk's list, as typed.
struct ListRow
{
    QString person; // 顧客名
    QString zip; // 郵便番号
    QString add1; // 住所1
    QString add2; // 住所2
    QString company; // 会社名
    QString department; // 部署
    QString zipDigits; // the seven digits that must print; empty when the zip cannot be read
};

const QList<ListRow> &clerkRows()
{
    static const QList<ListRow> rows {
        {QStringLiteral("山田 太郎"), QStringLiteral("100-0013"), QStringLiteral("東京都千代田区霞が関1-3-1"), {}, {},
            {}, QStringLiteral("1000013")},
        {QStringLiteral("佐藤 花子"), QStringLiteral("９３９－２２０１"), QStringLiteral("富山県富山市合田123"), {}, {},
            {}, QStringLiteral("9392201")},
        {QStringLiteral("田中 一郎"), QStringLiteral("7530871"), QStringLiteral("山口県山口市朝田456-7"), {}, {}, {},
            QStringLiteral("7530871")},
        {QStringLiteral("鈴木 次郎"), QStringLiteral("〒 604-8142"), QStringLiteral("京都府京都市中京区西魚屋町8"),
            QStringLiteral("錦ビル3階"), QStringLiteral("株式会社京都商事"), QStringLiteral("営業部"),
            QStringLiteral("6048142")},
        // A business office with its own zip code, and no person: the organisation takes 御中.
        {{}, QStringLiteral("060-8624"), QStringLiteral("北海道札幌市中央区大通西3丁目11番地"), {},
            QStringLiteral("北海道キャピタル株式会社"), QStringLiteral("経理課"), QStringLiteral("0608624")},
        {QStringLiteral("高橋 三郎"), QStringLiteral("0600001"), QStringLiteral("北海道札幌市中央区北一条西2丁目1"),
            QStringLiteral("グランドメゾン札幌北一条タワーレジデンス東館2003号室"), {}, {}, QStringLiteral("0600001")},
        // Too few digits: no zip can print, and the check must say so.
        {QStringLiteral("伊藤 四郎"), QStringLiteral("12-345"), QStringLiteral("東京都千代田区霞が関1-1"), {}, {}, {},
            {}},
        // The honorific already typed: it prints once.
        {QStringLiteral("渡辺 五郎 様"), QStringLiteral("１００ー００１３"),
            QStringLiteral("東京都千代田区霞が関2-1-2"), {}, {}, {}, QStringLiteral("1000013")},
        {{}, QStringLiteral("100‐0013"), QStringLiteral("東京都千代田区霞が関3-2-1"), {},
            QStringLiteral("東京商工株式会社"), {}, QStringLiteral("1000013")},
    };
    return rows;
}

// The list as the spreadsheet exports it: Shift-JIS (CP932), CRLF, a header row.
bool writeClerkList(const QString &path)
{
    QString text = QStringLiteral("顧客名,郵便番号,住所1,住所2,会社名,部署\r\n");
    for (const ListRow &row : clerkRows())
        text += QStringList {row.person, row.zip, row.add1, row.add2, row.company, row.department}.join(u',')
            + QStringLiteral("\r\n");
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
        {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"), QStringLiteral("CP932")});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished() || iconv.exitCode() != 0)
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(iconv.readAllStandardOutput()) > 0;
}

// The text without blanks, its full-width digits and hyphen folded to half width: the zip line
// prints in either width by the style.
QString withoutBlanks(QString text)
{
    text.remove(u' ');
    text.remove(QChar(0x3000));
    for (QChar &c : text) {
        if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            c = QChar(c.unicode() - 0xFF10 + u'0');
        else if (c == QChar(0xFF0D))
            c = u'-';
    }
    return text;
}

// What a piece of the run is: where each print row lands and how the zip code prints.
struct Piece
{
    QString style;
    int columns = 1; // labels across the sheet
    int rows = 1; // labels down the sheet
    bool zipBoxes = false; // the seven digits go into the boxes of a postcard or envelope
    bool vertical = false;
};

struct Cell
{
    int page = 0;
    QRectF rectMm;
};

// Labels fill the first column from top to bottom, then the next; a piece is a page.
Cell cellOf(const Piece &piece, const QSizeF &pageMm, int index)
{
    const int perPage = piece.columns * piece.rows;
    const int onPage = index % perPage;
    const QSizeF size(pageMm.width() / piece.columns, pageMm.height() / piece.rows);
    const int column = onPage / piece.rows;
    const int row = onPage % piece.rows;
    return {index / perPage, QRectF(QPointF(column * size.width(), row * size.height()), size)};
}

QSizeF pageSizeMm(const PdfPage &page)
{
    return page.sizePt * (25.4 / 72.0);
}

// The characters of a text that must be found on a vertical piece, where numbers may be set in
// kanji and dashes turned: the letters and kanji only.
QString lettersOf(const QString &text)
{
    QString letters;
    for (const QChar c : text) {
        if (c.isSpace() || c.isDigit() || c.isPunct() || c.isSymbol() || c == u'ー')
            continue;
        letters += c;
    }
    return letters;
}

// Whether every character of needle occurs in haystack at least as often.
bool containsCharacters(const QString &haystack, const QString &needle, QString *missing)
{
    QHash<QChar, int> count;
    for (const QChar c : haystack)
        ++count[c];
    for (const QChar c : needle) {
        if (--count[c] < 0) {
            *missing = c;
            return false;
        }
    }
    return true;
}

// The LineNo of every row that lumetta-cli check reports, with or without its zip-code findings.
QSet<int> checkedLineNos(const QStringList &lines, bool withZipFindings)
{
    QSet<int> lineNos;
    for (const QString &line : lines) {
        bool ok = false;
        const int lineNo = line.section(u'\t', 0, 0).toInt(&ok);
        if (ok && (withZipFindings || line.section(u'\t', 1, 1) != QStringLiteral("郵便番号")))
            lineNos.insert(lineNo);
    }
    return lineNos;
}

} // namespace

Q_DECLARE_METATYPE(Piece)

class TestMailingJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        for (const char *name : {"pdftotext", "iconv"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
                QSKIP("poppler-utils or iconv is not installed");
        }
    }

    // Every label, postcard and envelope of the run carries its row whole: the zip as NNN-NNNN
    // (or its digits in the boxes), every non-empty column's text, 様 after a person and 御中
    // after an organisation alone; nothing leaves its piece unless the check reported that row.
    void everyPieceRight_data()
    {
        QTest::addColumn<Piece>("piece");
        QTest::newRow("A4 12面 labels") << Piece {QStringLiteral("A4 ラベル 12面"), 2, 6, false, false};
        QTest::newRow("はがき 縦書き") << Piece {QStringLiteral("はがき 縦書き"), 1, 1, true, true};
        QTest::newRow("長形3号 横書き") << Piece {QStringLiteral("長形3号 横書き"), 1, 1, false, false};
    }
    void everyPieceRight()
    {
        QFETCH(Piece, piece);
        QTemporaryDir dir;
        const QString list = dir.filePath(QStringLiteral("顧客リスト.csv"));
        QVERIFY(writeClerkList(list));
        CliOptions options;
        options.env.insert(QStringLiteral("LUMETTA_JAPANPOST_DIR"), QStringLiteral(LUMETTA_TEST_DATA "/mailing"));
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        const QStringList common {QStringLiteral("--db"), dir.path(), QStringLiteral("--style"), piece.style};

        const CliRun render
            = RunCli(QStringList {QStringLiteral("render")} + common + QStringList {QStringLiteral("--out"), pdf, list},
                options);
        QVERIFY2(render.exitCode == 0, qPrintable(render.err));
        const CliRun check = RunCli(QStringList {QStringLiteral("check")} + common + QStringList {list}, options);
        // 1: the check has findings.
        QVERIFY2(check.exitCode == 0 || check.exitCode == 1, qPrintable(check.err));
        const QSet<int> reported = checkedLineNos(check.lines(), true);
        const QSet<int> runsOff = checkedLineNos(check.lines(), false);

        const QList<PdfPage> pages = PdfPages(pdf);
        QVERIFY(!pages.isEmpty());
        const QList<ListRow> &rows = clerkRows();
        for (int index = 0; index < rows.size(); ++index) {
            const ListRow &row = rows.at(index);
            const int lineNo = index + 1;
            const Cell cell = cellOf(piece, pageSizeMm(pages.first()), index);
            QVERIFY2(cell.page < pages.size(), qPrintable(QStringLiteral("row %1 has no page").arg(lineNo)));
            const PdfPage &page = pages.at(cell.page);
            const QRectF pageRect(QPointF(0, 0), pageSizeMm(page));

            // The words that start on this piece, in the order pdftotext reads them.
            QString text;
            QList<PdfWord> words;
            for (const PdfWord &word : page.words) {
                if (cell.rectMm.contains(word.boxMm.topLeft() + QPointF(0.05, 0.05))) {
                    words.append(word);
                    text += word.text;
                }
            }
            text = withoutBlanks(text);
            const QString where = QStringLiteral("%1, row %2: ").arg(piece.style).arg(lineNo);

            // The zip code.
            if (row.zipDigits.isEmpty()) {
                QVERIFY2(reported.contains(lineNo), qPrintable(where + QStringLiteral("unreadable zip not reported")));
            } else if (piece.zipBoxes) {
                QList<PdfWord> digits;
                for (const PdfWord &word : words) {
                    if (word.text.size() == 1 && word.text.at(0).isDigit() && word.boxMm.top() < cell.rectMm.top() + 30)
                        digits.append(word);
                }
                std::sort(digits.begin(), digits.end(),
                    [](const PdfWord &a, const PdfWord &b) { return a.boxMm.left() < b.boxMm.left(); });
                QString boxed;
                for (const PdfWord &digit : digits)
                    boxed += digit.text;
                QVERIFY2(boxed == row.zipDigits, qPrintable(where + QStringLiteral("zip boxes hold '%1'").arg(boxed)));
            } else {
                const QString printed = row.zipDigits.left(3) + u'-' + row.zipDigits.mid(3);
                QVERIFY2(
                    text.contains(printed), qPrintable(where + QStringLiteral("no %1 in '%2'").arg(printed, text)));
            }

            // Every non-empty column's text, unless the check warned that the row runs off its piece.
            for (const QString &column : {row.person, row.add1, row.add2, row.company, row.department}) {
                if (column.isEmpty() || runsOff.contains(lineNo))
                    continue;
                QString missing;
                if (piece.vertical) {
                    QVERIFY2(containsCharacters(text, lettersOf(column), &missing),
                        qPrintable(where + QStringLiteral("'%1' lacks %2 in '%3'").arg(column, missing, text)));
                } else {
                    QVERIFY2(text.contains(withoutBlanks(column)),
                        qPrintable(where + QStringLiteral("'%1' missing from '%2'").arg(column, text)));
                }
            }

            // The honorific: 様 after a person, 御中 after an organisation without one; once.
            const bool person = !row.person.isEmpty();
            const int sama = int(text.count(u'様'));
            const int onchu = int(text.count(QStringLiteral("御")));
            if (person) {
                QVERIFY2(sama == 1 && onchu == 0, qPrintable(where + QStringLiteral("honorific in '%1'").arg(text)));
                if (!piece.vertical) {
                    QString name = withoutBlanks(row.person);
                    if (!name.endsWith(u'様'))
                        name += u'様';
                    QVERIFY2(
                        text.contains(name), qPrintable(where + QStringLiteral("no '%1' in '%2'").arg(name, text)));
                }
            } else {
                QVERIFY2(sama == 0 && onchu == 1, qPrintable(where + QStringLiteral("honorific in '%1'").arg(text)));
                if (!piece.vertical)
                    QVERIFY2(text.endsWith(QStringLiteral("御中")) || text.contains(QStringLiteral("御中")),
                        qPrintable(where + text));
            }

            // Nothing leaves the piece or the paper that the check did not report.
            for (const PdfWord &word : words) {
                const QRectF inside = cell.rectMm.intersected(pageRect).adjusted(-0.3, -0.3, 0.3, 0.3);
                if (!inside.contains(word.boxMm))
                    QVERIFY2(runsOff.contains(lineNo),
                        qPrintable(where + QStringLiteral("'%1' leaves its piece unreported").arg(word.text)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestMailingJob)
#include "tst_mailing_job.moc"
