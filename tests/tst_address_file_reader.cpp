#include "import/address_file_reader.h"

#include "import/address_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Pass
{
    QList<AddressTextPiece> pieces;
    QString text; // the pieces joined
};

// Every piece of one pass, checking each as it comes: it starts at the line that follows the
// one before, and splits on its own into the records it holds (no quote open at its end,
// unless the file ends so).
Pass readPass(AddressFileReader &reader, qsizetype *longestPiece = nullptr)
{
    Pass pass;
    AddressTextPiece piece;
    qsizetype line = 1;
    bool quoteOpenAtEnd = false;
    while (reader.next(piece)) {
        if (piece.firstLine != line || quoteOpenAtEnd) {
            qWarning() << "piece at line" << piece.firstLine << "expected" << line << "open" << quoteOpenAtEnd;
            return {};
        }
        const AddressCells cells = SplitAddressText(piece.text, 0);
        line += cells.lineCount;
        quoteOpenAtEnd = cells.quoteOpenAtEnd();
        if (longestPiece)
            *longestPiece = qMax(*longestPiece, piece.text.size());
        pass.text += piece.text;
        pass.pieces.append(piece);
    }
    return pass;
}

QByteArray repeated(const QByteArray &line, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

// 東京都　千代田区　丸の内 in Shift-JIS.
const QByteArray SjisAddress(
    "\x93\x8C\x8B\x9E\x93\x73\x81\x40\x90\xE7\x91\xE3\x93\x63\x8B\xE6\x81\x40\x8A\xDB\x82\xCC\x93\xE0");

} // namespace

class TestAddressFileReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Files the fixtures of tests/data lack: line breaks of each kind, records over lines at the
    // edges of reads, text past the detector's sample and past its window, lines in two
    // encodings past the sample.
    QStringList madeFiles()
    {
        const QByteArray utf8Line = QStringLiteral("山田 太郎,100-0005,東京都千代田区丸の内1-1\r\n").toUtf8();
        const QByteArray asciiLine("Taro Yamada,100-0005,1-1 Marunouchi Chiyoda-ku Tokyo\r\n");
        const QByteArray sjisLine = "Yamada," + SjisAddress + "\r\n";
        QByteArray loneCr = "name,zip\r" + sjisLine + "\"a\rb\",c\rd\r";
        loneCr.replace("\r\n", "\r");
        QByteArray lf = utf8Line + "\"open\nstill,\"\"x\"\"\nclosed\",y\n" + utf8Line;
        lf.replace("\r\n", "\n");
        return {
            write(QStringLiteral("empty.csv"), {}),
            write(QStringLiteral("lone_cr_sjis.csv"), loneCr),
            write(QStringLiteral("lf_utf8.csv"), lf),
            write(QStringLiteral("crlf_mixed_breaks.csv"), "a,b\r\nc\rd\n\r\n\n\re,f"),
            // A CR LF split between two reads of the file, and a record over lines across them.
            write(QStringLiteral("crlf_at_read_edge.csv"),
                QByteArray(65535, 'x') + "\r\n\"one\r\n" + QByteArray(70000, 'y') + "\r\ntwo\",z\r\nlast"),
            // The detector decides only past its sample, and past its window of the file.
            write(QStringLiteral("sjis_past_window.csv"), repeated(asciiLine, 20000) + sjisLine + asciiLine),
            write(QStringLiteral("utf8_past_sample.csv"), repeated(asciiLine, 20) + utf8Line + "\"x\r\ny\"\r\n"),
            // A UTF-8 list with a Shift-JIS line far down, and a Shift-JIS list with a UTF-8 line.
            write(QStringLiteral("utf8_bom_then_sjis.csv"),
                "\xEF\xBB\xBF" + repeated(utf8Line, 40) + sjisLine + utf8Line + "broken \xE6\x9D\r\n"),
            // A later piece of a file with a mark is checked whole, not from its fourth byte.
            write(QStringLiteral("utf8_bom_sjis_line.csv"), "\xEF\xBB\xBF" + utf8Line + "a\x82\xA0\r\n"),
            write(QStringLiteral("sjis_then_utf8.csv"), repeated(sjisLine, 40) + utf8Line + sjisLine + "\x82\r\n"),
            // U+FFFD written in the file is no unreadable character; beside one it counts.
            write(QStringLiteral("utf8_replacement_char.csv"), QStringLiteral("\uFFFD東京,a\r\n").toUtf8()),
            write(QStringLiteral("utf8_replacement_and_bad.csv"),
                QStringLiteral("\uFFFD東京,a\r\n").toUtf8() + "b\xFF\r\n" + QStringLiteral("\uFFFD\r\n").toUtf8()),
            // Many unreadable lines: only the first few are listed.
            write(QStringLiteral("sjis_many_bad_lines.csv"), repeated(sjisLine + "\x85\x40\r\n", 30)),
            // A quote open over many lines and never closed.
            write(QStringLiteral("quote_open_to_end.csv"), utf8Line + "\"" + repeated(utf8Line, 50)),
            // Text in UTF-16 without a mark and ISO-2022-JP come whole.
            write(QStringLiteral("utf16le_long.csv"),
                QByteArray("\xFF\xFE", 2)
                    + QByteArray(reinterpret_cast<const char *>(QStringLiteral("東京,a\r\n").repeated(300).utf16()),
                        300 * 6 * 2)),
        };
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void piecesMatchWholeFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qsizetype>("pieceBytes");
        QStringList files;
        for (const QString &folder : {QStringLiteral("import"), QStringLiteral("fuzz"), QStringLiteral("startup")}) {
            const QDir dir(QStringLiteral(LUMETTA_TEST_DATA "/") + folder);
            for (const QString &name : dir.entryList({QStringLiteral("*.csv"), QStringLiteral("*.txt")}, QDir::Files))
                files << dir.filePath(name);
        }
        files << madeFiles();
        for (const QString &file : std::as_const(files)) {
            for (const qsizetype size : {qsizetype(1), qsizetype(7), qsizetype(64), AddressPieceBytes}) {
                const QString name = QFileInfo(file).fileName() + QLatin1Char('/') + QString::number(size);
                QTest::newRow(qPrintable(name)) << file << size;
            }
        }
    }
    void piecesMatchWholeFile()
    {
        QFETCH(QString, file);
        QFETCH(qsizetype, pieceBytes);
        const AddressText whole = LoadTextWithEncoding(file);

        AddressFileReader reader(file, pieceBytes);
        QVERIFY(reader.open());
        const AddressText &summary = reader.summary();
        QCOMPARE(summary.codePage, whole.codePage);
        QCOMPARE(summary.undecided, whole.undecided);

        const Pass first = readPass(reader);
        QVERIFY(reader.summaryComplete());
        QCOMPARE(summary.error, whole.error);
        if (whole.ok())
            QCOMPARE(first.text, whole.text);
        QCOMPARE(summary.badChars, whole.badChars);
        QCOMPARE(summary.unreadableLineCount, whole.unreadableLineCount);
        QCOMPARE(summary.firstUnreadableLines, whole.firstUnreadableLines);
        QCOMPARE(summary.otherEncodingLines, whole.otherEncodingLines);

        // The records of the pieces are the records of the whole text.
        QList<QStringList> rows;
        for (const AddressTextPiece &piece : first.pieces)
            rows += SplitAddressText(piece.text).rows;
        if (whole.ok())
            QCOMPARE(rows, SplitAddressText(whole.text).rows);

        // A second pass gives the same pieces and leaves the summary as it was; a file found
        // mostly unreadable gives none.
        if (!whole.ok()) {
            QVERIFY(!reader.rewind());
            AddressTextPiece piece;
            QVERIFY(!reader.next(piece));
            return;
        }
        QVERIFY(reader.rewind());
        const Pass second = readPass(reader);
        QCOMPARE(second.text, first.text);
        QCOMPARE(second.pieces.size(), first.pieces.size());
        QCOMPARE(summary.badChars, whole.badChars);
        QCOMPARE(summary.unreadableLineCount, whole.unreadableLineCount);
        QCOMPARE(summary.otherEncodingLines, whole.otherEncodingLines);
    }

    // A piece is about pieceBytes of the file: a long list comes in many small pieces, a record
    // over lines stays in one, and files that cannot be cut come whole.
    void piecesStayNearTheirSize_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<qsizetype>("longestRecord"); // characters, line break included
        QTest::addColumn<bool>("onePiece");

        const QByteArray utf8Line = QStringLiteral("山田 太郎,100-0005,東京都千代田区丸の内1-1\r\n").toUtf8();
        const qsizetype lineChars = QString::fromUtf8(utf8Line).size();
        QTest::newRow("utf8") << repeated(utf8Line, 5000) << int(CodePageUtf8) << lineChars << false;
        QTest::newRow("sjis") << repeated("Yamada," + SjisAddress + "\r\n", 5000) << int(CodePageShiftJis)
                              << qsizetype(33) << false;
        QTest::newRow("record over 100 lines")
            << repeated(utf8Line, 2000) + "\"" + repeated(utf8Line, 99) + "\"\r\n" + repeated(utf8Line, 2000)
            << int(CodePageUtf8) << 100 * lineChars + 3 << false;
        const QString text = QStringLiteral("東京,a\r\n").repeated(5000);
        QTest::newRow("utf16") << QByteArray("\xFF\xFE", 2)
                + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)
                               << int(CodePageUtf16Le) << text.size() << true;
        const QByteArray jisLine("\x1B$B5~ET\x1B(B,a\r\n");
        QTest::newRow("iso-2022-jp") << repeated(jisLine, 5000) << int(CodePageJis) << qsizetype(5000 * 7) << true;
    }
    void piecesStayNearTheirSize()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(qsizetype, longestRecord);
        QFETCH(bool, onePiece);
        const QString file = write(QStringLiteral("sized.csv"), bytes);
        constexpr qsizetype PieceBytes = 4096;
        AddressFileReader reader(file, PieceBytes);
        QVERIFY(reader.open());
        QCOMPARE(reader.summary().codePage, codePage);
        qsizetype longest = 0;
        const Pass pass = readPass(reader, &longest);
        QCOMPARE(pass.text, LoadTextWithEncoding(file).text);
        if (onePiece) {
            QCOMPARE(pass.pieces.size(), 1);
        } else {
            // No more characters than bytes in these encodings; a piece ends at the first line
            // or record end past its size.
            QVERIFY2(longest <= PieceBytes + longestRecord, qPrintable(QString::number(longest)));
            QVERIFY(pass.pieces.size() >= bytes.size() / (PieceBytes + longestRecord * 4));
        }
    }

    void errors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("nothing.csv")) << false;
        QTest::newRow("folder") << m_dir.path() << false;
        QTest::newRow("binary") << QStringLiteral(LUMETTA_TEST_DATA "/import/binary.csv") << true;
    }
    void errors()
    {
        QFETCH(QString, file);
        QFETCH(bool, opens);
        const AddressText whole = LoadTextWithEncoding(file);
        AddressFileReader reader(file);
        QCOMPARE(reader.open(), opens);
        QCOMPARE(reader.summary().error, whole.error);
        QCOMPARE(reader.summary().codePage, whole.codePage);
        AddressTextPiece piece;
        QVERIFY(!reader.next(piece));
        QCOMPARE(reader.rewind(), opens);
        QVERIFY(!reader.next(piece));
    }

    // Going back before the first pass has ended counts nothing twice.
    void rewindInFirstPass()
    {
        const QString file = QStringLiteral(LUMETTA_TEST_DATA "/import/cp932_invalid.csv");
        const AddressText whole = LoadTextWithEncoding(file);
        QVERIFY(whole.badChars > 0);
        AddressFileReader reader(file, 1);
        QVERIFY(reader.open());
        AddressTextPiece piece;
        QVERIFY(reader.next(piece));
        QVERIFY(reader.next(piece));
        QVERIFY(!reader.summaryComplete());
        QVERIFY(reader.rewind());
        QCOMPARE(readPass(reader).text, whole.text);
        QCOMPARE(reader.summary().badChars, whole.badChars);
        QCOMPARE(reader.summary().firstUnreadableLines, whole.firstUnreadableLines);
    }
};

QTEST_GUILESS_MAIN(TestAddressFileReader)
#include "tst_address_file_reader.moc"
