/*
 * Tests the import side of address files: encoding detection on small byte samples, decoding with
 * counting of unreadable characters, file loading errors, the joining of quoted records that span
 * lines, and splitting records into cells. Each layer is checked on its own: DetectEncoding on raw
 * samples, DecodeAddressBytes on byte arrays, LoadTextWithEncoding on files, and AddressRecords,
 * SplitAddressRecord and SplitAddressText on decoded text. Table-driven cases feed expected
 * results through QFETCH, with fixtures_data building its rows from a JSON file.
 */
#include "import/address_text.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// Registers JoinedLines so QList<JoinedLines> can serve as a QTest data column.
Q_DECLARE_METATYPE(JoinedLines)

using Rows = QList<QStringList>;

namespace {

// The build must define LUMETTA_TEST_DATA as a string literal, since it is pasted into
// QStringLiteral.
QString fixturePath(const QString &name)
{
    return QStringLiteral(LUMETTA_TEST_DATA "/import/") + name;
}

// Builds raw bytes from integers so high bytes and zero bytes can be written without escape
// sequences that would run into following hex digits; each value is narrowed to char.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

class TestAddressText : public QObject
{
    Q_OBJECT
private slots:
    // One address file per encoding and layout, written by make_fixtures.py with Python's
    // codecs; expected.json beside them holds the code page and the cells of every record.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<bool>("undecided");
        QTest::addColumn<qsizetype>("badChars");
        QTest::addColumn<qsizetype>("lineCount");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<JoinedLines>>("joined");
        QTest::addColumn<QList<qsizetype>>("unreadableLines");
        QTest::addColumn<qsizetype>("otherEncodingLines");

        QFile json(fixturePath(QStringLiteral("expected.json")));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const QJsonObject all = QJsonDocument::fromJson(json.readAll()).object();
        // A missing or unparsable file gives an empty object, so this floor stops the test from
        // passing with few or no rows.
        QVERIFY(all.size() >= 18);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject e = it.value().toObject();
            Rows rows;
            for (const QJsonValue &row : e[u"rows"].toArray())
                rows.append(row.toVariant().toStringList());
            QList<JoinedLines> joined;
            for (const QJsonValue &j : e[u"joined"].toArray())
                joined.append({j[0].toInt(), j[1].toInt(), j[2].toBool()});
            QList<qsizetype> unreadable;
            for (const QJsonValue &line : e[u"unreadableLines"].toArray())
                unreadable.append(line.toInt());
            // The JSON key is both the row name and the fixture's file name.
            QTest::newRow(qPrintable(it.key()))
                << it.key() << e[u"codePage"].toInt() << e[u"undecided"].toBool() << qsizetype(e[u"badChars"].toInt())
                << qsizetype(e[u"lineCount"].toInt()) << rows << joined << unreadable
                << qsizetype(e[u"otherEncodingLines"].toInt());
        }
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(int, codePage);
        QFETCH(bool, undecided);
        QFETCH(qsizetype, badChars);
        QFETCH(qsizetype, lineCount);
        QFETCH(Rows, rows);
        QFETCH(QList<JoinedLines>, joined);
        QFETCH(QList<qsizetype>, unreadableLines);
        QFETCH(qsizetype, otherEncodingLines);

        const AddressText text = LoadTextWithEncoding(fixturePath(file));
        QVERIFY2(text.ok(), qPrintable(text.error));
        QCOMPARE(text.codePage, codePage);
        QCOMPARE(text.undecided, undecided);
        QCOMPARE(text.badChars, badChars);
        // Decoded text is empty exactly for files detected as binary.
        QCOMPARE(text.text.isEmpty(), codePage == CodePageBinary);
        QCOMPARE(text.firstUnreadableLines, unreadableLines);
        // The count must match the listed lines, so each fixture's expectation lists all its
        // unreadable lines.
        QCOMPARE(text.unreadableLineCount, unreadableLines.size());
        QCOMPARE(text.otherEncodingLines, otherEncodingLines);

        const AddressCells cells = SplitAddressText(text.text);
        QCOMPARE(cells.lineCount, lineCount);
        QCOMPARE(cells.rows.size(), rows.size());
        for (qsizetype r = 0; r < rows.size(); ++r)
            QCOMPARE(cells.rows[r], rows[r]);
        QCOMPARE(cells.joined, joined);
    }

    // Joined records are told with the line the quote opened on and how many lines it took.
    void joinedLinesMessages()
    {
        const AddressCells cells
            = SplitAddressText(LoadTextWithEncoding(fixturePath(QStringLiteral("unbalanced_quote.csv"))).text);
        // The quote opened in the file is never closed, so the last record is still open when the
        // text ends.
        QVERIFY(cells.quoteOpenAtEnd());
        QCOMPARE(JoinedLinesMessages(cells.joined),
            QStringList {QStringLiteral(
                "2行目で開いた引用符がファイルの終わりまで閉じていません（30行を1件にまとめました）。")});
        // Seven identical joins with a limit of 5 give five detailed messages plus one summary for
        // the remaining two, six in all.
        const QList<JoinedLines> many(7, JoinedLines {3, 2, true});
        const QStringList messages = JoinedLinesMessages(many, 5);
        QCOMPARE(messages.size(), 6);
        QCOMPARE(messages.first(), QStringLiteral("3行目で開いた引用符が4行目で閉じ、2行を1件にまとめました。"));
        QCOMPARE(messages.last(), QStringLiteral("ほかに2件、複数行を1件にまとめました。"));
        // A quote closed on the following line leaves nothing open at the end.
        QVERIFY(!SplitAddressText(QStringLiteral("\"a\r\nb\"\r\n")).quoteOpenAtEnd());
    }

    // Random bytes decode into about as many unreadable characters as letters, whatever the
    // encoding taken: the file is refused rather than read as an empty list.
    void mostlyUnreadableFileIsRefused()
    {
        QTemporaryDir dir;
        QByteArray noise;
        // A fixed-seed linear congruential generator with 32-bit wraparound gives the same noise
        // on every run; the top byte of each state is used.
        quint32 state = 12345;
        for (int i = 0; i < 20000; ++i) {
            state = state * 1664525u + 1013904223u;
            noise.append(char(state >> 24));
        }
        noise[0] = char(0xF1); // decides EUC-JP before any control byte is seen
        QFile file(dir.filePath(QStringLiteral("noise.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(noise);
        file.close();
        // Detection alone picks EUC-JP; the refusal comes from the amount of unreadable text after
        // decoding.
        QCOMPARE(DecodeAddressBytes(noise).codePage, int(CodePageEucJp));
        const AddressText text = LoadTextWithEncoding(file.fileName());
        QVERIFY(!text.ok());
        QVERIFY2(
            text.error.startsWith(QStringLiteral("ファイルの大部分が文字として読めません")), qPrintable(text.error));
        QVERIFY(text.text.isEmpty());

        // A few broken characters in an address list are no reason to refuse it.
        QVERIFY(!IsMostlyUnreadable(QStringLiteral("1,山田\ufffd,100-0001,東京都\r\n")));
        QVERIFY(IsMostlyUnreadable(QStringLiteral("\ufffd\u0001a\ufffd \r\n")));
    }

    // The detector's steps on small samples, at the boundaries of its byte ranges.
    void detectEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        // Padding keeps the bytes under test away from the sample's start and end, where the
        // detector treats bytes differently.
        const QByteArray pad("abc,def\r\n");
        QTest::newRow("empty") << QByteArray() << int(CodePageBinary);
        QTest::newRow("UTF-16 LE mark") << bytesOf({0xFF, 0xFE, 0x41}) << int(CodePageUtf16Le);
        QTest::newRow("UTF-16 BE mark") << bytesOf({0xFE, 0xFF, 0x00}) << int(CodePageUtf16Be);
        QTest::newRow("UTF-8 mark") << bytesOf({0xEF, 0xBB, 0xBF, 0x41}) << int(CodePageUtf8Bom);
        // Three bytes of mark with nothing after them are not enough to decide.
        QTest::newRow("UTF-8 mark alone is too short") << bytesOf({0xEF, 0xBB, 0xBF}) << int(CodePageUndecided);
        QTest::newRow("ESC $ B") << QByteArray("ab\x1b$B0!") << int(CodePageJis);
        QTest::newRow("ESC $ @") << QByteArray("\x1b$@0!xx") << int(CodePageJis);
        QTest::newRow("ESC ( I is not JIS kanji") << QByteArray("\x1b(I12xx") << int(CodePageAscii);
        QTest::newRow("0x07 is binary") << QByteArray("ab\x07xx") << int(CodePageBinary);
        QTest::newRow("0x08 is text") << QByteArray("ab\x08xx") << int(CodePageAscii);
        QTest::newRow("0xFF is binary") << (pad + bytesOf({0xFF}) + pad) << int(CodePageBinary);
        // The detector does not look at the sample's final two bytes, so this pair decides nothing
        // and the text counts as ASCII.
        QTest::newRow("last two bytes are not looked at") << QByteArray("ab\x81\x40") << int(CodePageAscii);
        QTest::newRow("Shift-JIS lead 0x81") << (pad + bytesOf({0x81, 0x40}) + pad) << int(CodePageShiftJis);
        QTest::newRow("8E + kana range is undecided") << (pad + bytesOf({0x8E, 0xB1}) + pad) << int(CodePageUndecided);
        QTest::newRow("8E + 0x40 is Shift-JIS") << (pad + bytesOf({0x8E, 0x40}) + pad) << int(CodePageShiftJis);
        QTest::newRow("A1-DF pair is undecided") << (pad + bytesOf({0xB1, 0xB2}) + pad) << int(CodePageUndecided);
        QTest::newRow("A1-DF then E0-EF is EUC") << (pad + bytesOf({0xB0, 0xEC}) + pad) << int(CodePageEucJp);
        QTest::newRow("A1-DF then 0x9F is Shift-JIS") << (pad + bytesOf({0xB0, 0x9F}) + pad) << int(CodePageShiftJis);
        QTest::newRow("A1-DF then 0xA0 decides nothing") << (pad + bytesOf({0xB0, 0xA0}) + pad) << int(CodePageAscii);
        QTest::newRow("F0 lead is EUC") << (pad + bytesOf({0xF0, 0xA1}) + pad) << int(CodePageEucJp);
        QTest::newRow("E0 + 0x40 is Shift-JIS") << (pad + bytesOf({0xE0, 0x40}) + pad) << int(CodePageShiftJis);
        QTest::newRow("E0 + 0xFD is EUC") << (pad + bytesOf({0xE0, 0xFD}) + pad) << int(CodePageEucJp);
        QTest::newRow("E1 + 0xA1 is undecided") << (pad + bytesOf({0xE1, 0xA1}) + pad) << int(CodePageUndecided);
        // An undecided pair does not stop the scan; the later pair decides Shift-JIS.
        QTest::newRow("undecided goes on to a deciding byte")
            << (pad + bytesOf({0xB1, 0xB2, 0x81, 0x40}) + pad) << int(CodePageShiftJis);
        QTest::newRow("UTF-16 LE without mark, kanji with a zero low byte")
            << bytesOf({0x00, 0x4E, 0x2C, 0x00, 0x31, 0x00, 0x0D, 0x00, 0x0A, 0x00}) << int(CodePageUtf16Le);
        QTest::newRow("UTF-16 BE without mark")
            << bytesOf({0x5C, 0x71, 0x00, 0x2C, 0x00, 0x31, 0x00, 0x0A}) << int(CodePageUtf16Be);
        // Zero bytes at both even and odd offsets fit neither UTF-16 order, so the sample is
        // binary.
        QTest::newRow("zero bytes at both places are binary")
            << QByteArray("a\0\0b,\0c\0\0d,e\0f\0\0", 16) << int(CodePageBinary);
        QTest::newRow("UTF-16 LE of control characters is binary")
            << QByteArray("a\0\x01\0b\0c\0", 8) << int(CodePageBinary);
        QTest::newRow("three-byte UTF-8 first") << QByteArray("a,東京,b\r\n") << int(CodePageUtf8);
        // Only a three-byte UTF-8 sequence is taken as UTF-8; here the earlier two-byte sequence
        // is read by the Shift-JIS rules first.
        QTest::newRow("two-byte UTF-8 first is not recognised")
            << QByteArray("Jos\xc3\xa9,東京\r\n") << int(CodePageShiftJis);
    }
    void detectEncoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        // The size is passed separately, so embedded zero bytes count as data.
        QCOMPARE(DetectEncoding(bytes.constData(), bytes.size()), codePage);
    }

    // Cells split on commas only; ASCII blanks around a comma are dropped, blanks inside a cell
    // kept, and neither tab nor ideographic space ever separates or is trimmed. Quoted cells lose
    // their quotes, doubled quotes become one, text after a closing quote stays in the cell, and
    // an unclosed quote keeps the rest of the record.
    void splitRecord_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("blank inside an unquoted record")
            << QStringLiteral("山田,太郎 花子,東京")
            << QStringList {QStringLiteral("山田"), QStringLiteral("太郎 花子"), QStringLiteral("東京")};
        QTest::newRow("blank in an unquoted cell of a quoted record")
            << QStringLiteral("\"山田\",太郎 花子,東京")
            << QStringList {QStringLiteral("山田"), QStringLiteral("太郎 花子"), QStringLiteral("東京")};
        QTest::newRow("address with a blank keeps its second half")
            << QStringLiteral("\"1\",山田 太郎,273-0102,千葉県鎌ケ谷市右京塚 東3丁目-20-5")
            << QStringList {QStringLiteral("1"), QStringLiteral("山田 太郎"), QStringLiteral("273-0102"),
                   QStringLiteral("千葉県鎌ケ谷市右京塚 東3丁目-20-5")};
        QTest::newRow("ideographic space never separates") << QStringLiteral(
            "\"山田\",太郎　花子") << QStringList {QStringLiteral("山田"), QStringLiteral("太郎　花子")};
        QTest::newRow("tab never separates")
            << QStringLiteral("\"a\tb\",c\td") << QStringList {QStringLiteral("a\tb"), QStringLiteral("c\td")};
        QTest::newRow("tab stays in an unquoted record")
            << QStringLiteral("a\tb,c") << QStringList {QStringLiteral("a\tb"), QStringLiteral("c")};
        QTest::newRow("blanks around commas dropped")
            << QStringLiteral(" a , b c ") << QStringList {QStringLiteral("a"), QStringLiteral("b c")};
        // An empty record still yields one empty cell.
        QTest::newRow("empty record") << QString() << QStringList {QString()};
        QTest::newRow("unquoted empty cells and trailing comma") << QStringLiteral(
            ",a,,b,") << QStringList {QString(), QStringLiteral("a"), QString(), QStringLiteral("b"), QString()};
        QTest::newRow("quoted: blanks around commas skipped")
            << QStringLiteral("  \"a\" ,  \"b\"  ") << QStringList {QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("quoted: doubled quotes") << QStringLiteral("\"say \"\"hi\"\"\",\"\"\"\"")
                                                << QStringList {QStringLiteral("say \"hi\""), QStringLiteral("\"")};
        QTest::newRow("quoted: text after the closing quote stays in the cell")
            << QStringLiteral("\"ab\"cd,\"佐藤\" 次郎 ,e")
            << QStringList {QStringLiteral("abcd"), QStringLiteral("佐藤 次郎"), QStringLiteral("e")};
        QTest::newRow("quoted: comma inside quotes after a blank") << QStringLiteral(
            "a, \"b, c\" ,d") << QStringList {QStringLiteral("a"), QStringLiteral("b, c"), QStringLiteral("d")};
        QTest::newRow("quoted: empty cells")
            << QStringLiteral("\"a\",,\"\",b,")
            << QStringList {QStringLiteral("a"), QString(), QString(), QStringLiteral("b"), QString()};
        QTest::newRow("quoted: comma then blanks at the end")
            << QStringLiteral("\"a\", ") << QStringList {QStringLiteral("a"), QString()};
        QTest::newRow("quoted: comma inside quotes") << QStringLiteral(
            "\"東京都,千代田区\",1") << QStringList {QStringLiteral("東京都,千代田区"), QStringLiteral("1")};
        QTest::newRow("quoted: quote inside an unquoted cell is kept")
            << QStringLiteral("ab\"c d\",e") << QStringList {QStringLiteral("ab\"c d\""), QStringLiteral("e")};
        QTest::newRow("quoted: a quote never closed runs to the end, nothing lost")
            << QStringLiteral("1,\"東京 都") << QStringList {QStringLiteral("1"), QStringLiteral("東京 都")};
    }
    void splitRecord()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, cells);
        QCOMPARE(SplitAddressRecord(record), cells);
    }

    // The second argument caps the number of cells, dropping the rest; 0 means no cap.
    void splitRecordLimit()
    {
        QCOMPARE(
            SplitAddressRecord(QStringLiteral("1,2,3,4"), 2), (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
        QCOMPARE(SplitAddressRecord(QStringLiteral("\"1\",\"2\",3,"), 3),
            (QStringList {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(SplitAddressText(QStringLiteral("1,2,3\r\n"), 0).rows.first().size(), 3);
    }

    // The count is of physical lines; a quoted field spanning lines becomes one record with each
    // line break turned into a blank.
    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<qsizetype>("lines");
        QTest::newRow("no text") << QString() << QStringList() << qsizetype(0);
        QTest::newRow("final break starts no line")
            << QStringLiteral("a\r\nb\r\n") << QStringList {QStringLiteral("a"), QStringLiteral("b")} << qsizetype(2);
        QTest::newRow("empty lines are records")
            << QStringLiteral("a\r\n\r\nb") << QStringList {QStringLiteral("a"), QString(), QStringLiteral("b")}
            << qsizetype(3);
        QTest::newRow("CR, LF and CR LF")
            << QStringLiteral("a\rb\nc\r\nd")
            << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}
            << qsizetype(4);
        QTest::newRow("quoted field over three lines")
            << QStringLiteral("\"a\r\nb\r\nc\",d\r\ne")
            << QStringList {QStringLiteral("\"a b c\",d"), QStringLiteral("e")} << qsizetype(4);
        QTest::newRow("two open quotes on one line close it")
            << QStringLiteral("\"a\",\"b\r\nc\"") << QStringList {QStringLiteral("\"a\",\"b c\"")} << qsizetype(2);
        QTest::newRow("open quote on the last line keeps the record")
            << QStringLiteral("x\r\n\"a\r\nb\r\n") << QStringList {QStringLiteral("x"), QStringLiteral("\"a b")}
            << qsizetype(3);
    }
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, records);
        QFETCH(qsizetype, lines);
        // Starts at -1 so the comparison shows the function wrote the count.
        qsizetype lineCount = -1;
        QCOMPARE(AddressRecords(text, &lineCount), records);
        QCOMPARE(lineCount, lines);
    }

    // Nothing is dropped silently: each unreadable character becomes one U+FFFD and is counted,
    // and the characters around it (commas and quotes above all) survive.
    void unreadableCharacters_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("badChars");
        // A lead byte with no valid trail becomes one U+FFFD, and the comma after it survives as a
        // separator.
        QTest::newRow("CP932 lead byte before a comma")
            << (QByteArray("\x94\xd4\x8d\x86,") + bytesOf({0x81}) + QByteArray(",x\r\n")) << int(CodePageShiftJis)
            << QStringLiteral("番号,\ufffd,x\r\n") << qsizetype(1);
        QTest::newRow("CP932 unassigned double byte")
            << (QByteArray("\x94\xd4\x8d\x86,") + bytesOf({0x85, 0x40}) + QByteArray("\"\r\n")) << int(CodePageShiftJis)
            << QStringLiteral("番号,\ufffd\"\r\n") << qsizetype(1);
        QTest::newRow("UTF-8 cut off before a comma") << QByteArray("東京,\xe4\xba,x\r\n") << int(CodePageUtf8)
                                                      << QStringLiteral("東京,\ufffd,x\r\n") << qsizetype(1);
        QTest::newRow("UTF-8 with a mark, cut off at the end")
            << QByteArray("\xef\xbb\xbf"
                          "ab\xe4\xba")
            << int(CodePageUtf8Bom) << QStringLiteral("ab\ufffd") << qsizetype(1);
        // The leftover odd byte becomes one replacement character.
        QTest::newRow("UTF-16 of odd length") << (bytesOf({0xFF, 0xFE}) + QByteArray("a\0b\0c", 5))
                                              << int(CodePageUtf16Le) << QStringLiteral("ab\ufffd") << qsizetype(1);
        QTest::newRow("UTF-16 lone surrogate") << (bytesOf({0xFE, 0xFF, 0x00, 0x61, 0xD8, 0x00, 0x00, 0x62}))
                                               << int(CodePageUtf16Be) << QStringLiteral("a\ufffdb") << qsizetype(1);
        QTest::newRow("EUC-JP pair that is no character")
            << (QByteArray("\xbb\xe1\xcc\xbe,") + bytesOf({0xA9, 0xA1}) + QByteArray(",x")) << int(CodePageEucJp)
            << QStringLiteral("氏名,\ufffd,x") << qsizetype(1);
        // A line break inside a two-byte JIS pair yields one replacement character and the CR LF
        // is kept.
        QTest::newRow("JIS pair cut by a line end")
            << QByteArray("\x1b$B;a\x1b(B,\x1b$B;\r\n\x1b(Bx") << int(CodePageJis) << QStringLiteral("氏,\ufffd\r\nx")
            << qsizetype(1);
    }
    void unreadableCharacters()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QString, text);
        QFETCH(qsizetype, badChars);
        const AddressText result = DecodeAddressBytes(bytes);
        QCOMPARE(result.codePage, codePage);
        QCOMPARE(result.text, text);
        QCOMPARE(result.badChars, badChars);
    }

    // What lies beyond the 512-byte sample decides when the sample cannot.
    void beyondTheSample()
    {
        // 60 copies of 9 bytes make 540 bytes, past the 512-byte sample, so anything appended lies
        // outside it.
        const QByteArray ascii = QByteArray("abc,def\r\n").repeated(60);
        QVERIFY(ascii.size() > EncodingSampleSize);

        // Half-width kana pairs fit Shift-JIS and EUC-JP; an EUC kanji later decides.
        const QByteArray kanaPairs = QByteArray("\xb1\xb2,").repeated(200);
        const AddressText euc = DecodeAddressBytes(kanaPairs + QByteArray("\xc5\xec\xb5\xfe\r\n"));
        QCOMPARE(euc.codePage, int(CodePageEucJp));
        QVERIFY(!euc.undecided);
        QVERIFY(euc.text.endsWith(QStringLiteral("東京\r\n")));
        QCOMPARE(euc.badChars, 0);

        // ISO-2022-JP whose first escape comes late.
        const AddressText jis = DecodeAddressBytes(ascii + QByteArray("\x1b$B;3ED\x1b(B"));
        QCOMPARE(jis.codePage, int(CodePageJis));
        QVERIFY(jis.text.endsWith(QStringLiteral("山田")));

        // A stray control byte late in a text file does not make it binary.
        const AddressText late = DecodeAddressBytes(ascii + QByteArray("x\x01y"));
        QCOMPARE(late.codePage, int(CodePageAscii));
        QVERIFY(late.text.endsWith(QStringLiteral("x\u0001y")));
    }

    void lineBreaksBecomeCrLf()
    {
        // CR, LF and CR LF all become CR LF, and two LFs in a row keep the empty line between
        // them.
        const AddressText t = DecodeAddressBytes(QByteArray("a,b\rc,d\ne\r\n\nf"));
        QCOMPARE(t.text, QStringLiteral("a,b\r\nc,d\r\ne\r\n\r\nf"));
    }

    void jisDesignationsOutsideCp932()
    {
        // JIS X 0213 and JIS X 0212 are read by glibc's decoders for them.
        const AddressText x0213 = DecodeAddressBytes(QByteArray("\x1b$B;3\x1b(B,\x1b$(Q-!\x1b(B\r\n"));
        QCOMPARE(x0213.codePage, int(CodePageJis));
        QCOMPARE(x0213.text, QStringLiteral("山,①\r\n"));
        const AddressText x0212 = DecodeAddressBytes(QByteArray("\x1b$B;3\x1b(B,\x1b$(D0!\x1b(B\r\n"));
        QCOMPARE(x0212.text, QStringLiteral("山,丂\r\n"));
        // Half-width katakana after ESC ( I and between SO and SI.
        const AddressText kana = DecodeAddressBytes(QByteArray("\x1b$B;3\x1b(B,\x1b(I12\x1b(B,\x0e"
                                                               "34\x0f!"));
        QCOMPARE(kana.text, QStringLiteral("山,ｱｲ,ｳｴ!"));
    }

    void fileErrors()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        // A missing file yields an error naming the file, with no text.
        const AddressText missing = LoadTextWithEncoding(dir.filePath(QStringLiteral("なし.csv")));
        QVERIFY(!missing.ok());
        QVERIFY(missing.error.startsWith(QStringLiteral("ファイルが見つかりません。")));
        QVERIFY(missing.error.contains(QStringLiteral("なし.csv")));
        QVERIFY(missing.text.isEmpty());

        // A folder gets its own message, distinct from a missing file.
        const AddressText folder = LoadTextWithEncoding(dir.path());
        QVERIFY(!folder.ok());
        QVERIFY(folder.error.startsWith(QStringLiteral("ファイルではなくフォルダーです。")));

        // Opens, but every read fails (and root cannot read it either).
        const AddressText unreadable = LoadTextWithEncoding(QStringLiteral("/proc/self/mem"));
        QVERIFY(!unreadable.ok());
        QVERIFY2(
            unreadable.error.startsWith(QStringLiteral("ファイルを読み込めません。")), qPrintable(unreadable.error));
        QVERIFY(unreadable.text.isEmpty());

        // Binary and empty files are no error: they simply hold no records.
        const AddressText binary = LoadTextWithEncoding(fixturePath(QStringLiteral("binary.csv")));
        QVERIFY(binary.ok());
        QCOMPARE(binary.codePage, int(CodePageBinary));
        QVERIFY(binary.text.isEmpty());
        QFile empty(dir.filePath(QStringLiteral("empty.csv")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        const AddressText none = LoadTextWithEncoding(empty.fileName());
        QVERIFY(none.ok());
        QCOMPARE(none.codePage, int(CodePageBinary));
        QCOMPARE(SplitAddressText(none.text).rows.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAddressText)
#include "tst_address_text.moc"
