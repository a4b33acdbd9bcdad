/*
 * Checks the customer barcode: from a zip code and an address, CustomerBarcodeBuilder forms the
 * data, which is the zip plus the address number in at most 20 characters, and the 23-character
 * string written with a ten-character control string. Cases come from a tab-separated file of
 * worked examples and from rows written here for points the builder decides itself. A zip-to-town
 * table, loaded once in initTestCase, lets the builder drop town names that hold numbers. Rows run
 * with and without that table, and a list of office zip codes decides which codes ending in 00
 * pass.
 */
#include "barcode/address_number.h"
#include "barcode/customer_barcode_builder.h"
#include "barcode/customer_barcode_symbol.h"
#include "common/address_folding.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Index 0 stands for the start character, 1 for the stop character and 2 to 9 for CC1 to CC8, as
// symbolWithControl maps them; controlString shows that a five-character string is refused.
const QString Control = QStringLiteral("()ABCDEFGH");

// Reads a test-data table: carriage returns are removed, empty lines and lines starting with # are
// skipped, the first line left is the header, and every other line is split at tabs. An unreadable
// file ends the run through qFatal.
QList<QStringList> readTsv(const QString &name)
{
    QFile file(QStringLiteral(LUMETTA_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    QList<QStringList> rows;
    bool header = true;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).remove(u'\r');
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (header) { // the column names
            header = false;
            continue;
        }
        rows.append(line.split(u'\t'));
    }
    return rows;
}

// Zip code + address number cut to 20 barcode characters, a letter counting two and staying
// when one position is left: written here again so the test does not lean on the builder.
QString cutTo20(const QString &data)
{
    QString out;
    int used = 0;
    // Worked example: 1234567A1B2C3D4E5 uses 7 for the digits, then A brings 9, 1 10, B 12, 2 13,
    // C 15, 3 16, D 18, 4 19; E is still taken at 19 and brings 21, so 5 is dropped.
    for (const QChar c : data) {
        if (used >= 20)
            break;
        out += c;
        used += c.isUpper() ? 2 : 1;
    }
    return out;
}

// "STC 2 6 … CC4 5 SPC" written with the control string.
QString symbolWithControl(const QString &names)
{
    QString text;
    // STC becomes the control string's index 0, SPC index 1 and CCn index 1 + n, so CC4 is D; any
    // other name is copied as it stands.
    for (const QString &name : names.split(u' ', Qt::SkipEmptyParts)) {
        if (name == u"STC")
            text += Control.at(0);
        else if (name == u"SPC")
            text += Control.at(1);
        else if (name.startsWith(u"CC"))
            text += Control.at(1 + name.mid(2).toInt());
        else
            text += name;
    }
    return text;
}

// Writes the symbol characters of the data as their names joined by spaces, the form the table's
// symbol column is compared in.
QString symbolNames(const QString &code)
{
    QStringList names;
    for (const int value : BarcodeSymbolCharacters(code))
        names.append(BarcodeCharacterName(value));
    return names.join(u' ');
}

} // namespace

class TestCustomerBarcode : public QObject
{
    Q_OBJECT

    MemoryZipTownLookup m_towns;

private slots:
    void initTestCase()
    {
        const LoadResult loaded = m_towns.loadCsv(QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV"));
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        // More than 200 zip codes shows the table was read through, not cut short.
        QVERIFY(m_towns.zipCount() > 200);
    }

    // Every worked example of Japan Post's manual and of the peers that quote it.
    void japanPostCases_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expectedData");
        QTest::addColumn<QString>("expectedSymbol");
        const QList<QStringList> rows = readTsv(QStringLiteral("jp-barcode-cases.tsv"));
        QVERIFY(rows.size() >= 35);
        int n = 0;
        for (const QStringList &r : rows) {
            QVERIFY2(r.size() == 5, qPrintable(r.join(u'|')));
            // Each tag holds a running number, the zip, and the address or, when that is empty,
            // the expected data.
            QTest::addRow("%d %s %s", ++n, qPrintable(r[0]), qPrintable(r[1].isEmpty() ? r[2] : r[1]))
                << r[0] << r[1] << r[2] << r[3];
        }
    }
    void japanPostCases()
    {
        QFETCH(QString, zip);
        QFETCH(QString, address);
        QFETCH(QString, expectedData);
        QFETCH(QString, expectedSymbol);

        if (zip.isEmpty() && !address.isEmpty()) { // a part after the town name alone
            QCOMPARE(ExtractAddressNumber(FoldAddressText(address)), expectedData);
            return;
        }
        // Three kinds of row: an address without a zip tests only the address number; a zip with
        // an address, or with data that is the zip alone or empty, runs the builder; any other row
        // checks only the symbol of the expected data.
        QString data = expectedData;
        if (!zip.isEmpty() && (!address.isEmpty() || expectedData == zip || expectedData.isEmpty())) {
            const CustomerBarcodeBuilder builder(&m_towns);
            QString raw;
            // The builder cuts its output to 20 characters, so the raw data is compared with
            // cutTo20 of the expected data.
            QCOMPARE(builder.GetCBarRaw(Control, zip, address, raw), int(CBarOk));
            QVERIFY(raw.size() <= 20);
            if (!expectedData.isEmpty())
                QCOMPARE(raw, cutTo20(expectedData));
            QString string;
            QCOMPARE(builder.GetCBarString(Control, zip, address, string), int(CBarOk));
            // The string holds the start, 20 symbol characters, the check character and the stop,
            // as the controlString output shows.
            QCOMPARE(string.size(), 23);
            if (!expectedSymbol.isEmpty())
                QCOMPARE(string, symbolWithControl(expectedSymbol));
            data = raw;
        }
        // The symbol of the data: characters, check character and bars.
        if (!expectedSymbol.isEmpty())
            QCOMPARE(symbolNames(data), expectedSymbol);
        // Positions 1 to 21, all but the start and stop, must sum to a multiple of 19.
        const QList<int> symbol = BarcodeSymbolCharacters(data);
        QCOMPARE(symbol.size(), 23);
        int sum = 0;
        for (qsizetype i = 1; i <= 21; ++i)
            sum += symbol.at(i);
        QCOMPARE(sum % 19, 0);
        QCOMPARE(BarcodeBars(symbol).size(), 67);
    }

    // The points Japan Post's manual leaves open, as this program decides them, and the town
    // names that the zip-code table keeps out of the address number.
    void decidedPoints_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<QString>("expected");

        // Zips and expected data are Latin-1 and addresses UTF-16; expected is the zip followed by
        // the address number.
        auto row = [](const char *tag, const char *zip, const char16_t *address, bool table, const char *expected) {
            QTest::newRow(tag) << QString::fromLatin1(zip) << QString::fromUtf16(address) << table
                               << QString::fromLatin1(expected);
        };
        // Kanji numerals: 十/百/千 forms, digit by digit, at the very end.
        row("十一丁目", "1980088", u"青梅市十一丁目六番地一号", false, "198008811-6-1");
        row("二十一地割", "1234567", u"第二十一地割大淵川480", false, "123456721-480");
        row("百二番", "1234567", u"百二番地", false, "1234567102");
        row("二〇三号", "1234567", u"5番 二〇三号", false, "12345675-203");
        row("千二百三十四番地", "1234567", u"千二百三十四番地", false, "12345671234");
        row("trailing numeral", "1234567", u"一番地の二", false, "12345671-2");
        row("numeral not before a trigger", "1234567", u"三好ビル5", false, "12345675");
        // Width and hyphen look-alikes, nothing wider than that.
        row("full-width", "1234567", u"３－２０－５　Ａ棟", false, "12345673-20-5A");
        row("U+2010", "1234567", u"1‐2", false, "12345671-2");
        row("U+2011", "1234567", u"1‑2", false, "12345671-2");
        row("U+2012", "1234567", u"1‒2", false, "12345671-2");
        row("U+2013", "1234567", u"1–2", false, "12345671-2");
        row("U+2014", "1234567", u"1—2", false, "12345671-2");
        row("U+2015", "1234567", u"1―2", false, "12345671-2");
        row("U+2212", "1234567", u"1−2", false, "12345671-2");
        row("ー after a digit", "1234567", u"1ー2", false, "12345671-2");
        row("half-width ｰ", "1234567", u"1ｰ2", false, "12345671-2");
        row("ー in a word", "1234567", u"コーポ2", false, "12345672");
        row("① is no digit", "1234567", u"ビル①-5", false, "12345675");
        row("Ⅱ is no letter", "1234567", u"ハイツⅡ 101", false, "1234567101");
        row("lower-case letter", "1234567", u"3-b", false, "12345673B");
        row("deleted signs join a run", "1234567", u"2 A&bコーポ", false, "12345672");
        row("other punctuation", "1234567", u"2#3、4(5)", false, "12345672-3-4-5");
        // Hyphens at the ends.
        row("trailing hyphen", "1234567", u"3-4-", false, "12345673-4");
        row("trailing hyphen before words", "1234567", u"3-4- 号室", false, "12345673-4");
        row("leading hyphen", "1234567", u"-3-4", false, "12345673-4");
        row("repeated hyphens", "1234567", u"3--4", false, "12345673-4");
        // Floors and letters.
        row("floor at the end", "1234567", u"5-1 ビル3F", false, "12345675-1-3");
        row("floor before a number", "1234567", u"5-1 1F1号", false, "12345675-1-1-1");
        row("F as a letter", "1234567", u"5-1 F棟", false, "12345675-1F");
        row("letter run", "1234567", u"5-1 ABC", false, "12345675-1");
        // The 20-character cut.
        row("cut at 20", "1234567", u"1-2-3-4-5-6-7-8-9", false, "12345671-2-3-4-5-6-7");
        // With the zip's 7, 1-2-3-4-5-67 reaches 19, so A is kept though it ends at 21; after 678
        // the count is already 20 and A is dropped.
        row("letter straddling 20", "1234567", u"1-2-3-4-5-67A", false, "12345671-2-3-4-5-67A");
        row("letter after 20", "1234567", u"1-2-3-4-5-678A", false, "12345671-2-3-4-5-678");
        row("letters count two", "1234567", u"A1B2C3D4E5", false, "1234567A1B2C3D4E");
        // Town names holding numbers, cut off with the table.
        row("三番町", "1020075", u"東京都千代田区三番町6-3", true, "10200756-3");
        // Without the table the numeral in the town name stays: 三番町6-3 gives 3-6-3 instead of 6-3.
        row("三番町 without the table", "1020075", u"東京都千代田区三番町6-3", false, "10200753-6-3");
        row("八丁堀", "1040032", u"東京都中央区八丁堀三丁目5番1号", true, "10400323-5-1");
        row("八丁堀 without prefecture", "1040032", u"中央区八丁堀3-5-1", true, "10400323-5-1");
        row("八丁堀 alone", "1040032", u"八丁堀3-5-1", true, "10400323-5-1");
        row("北六条東", "0600906", u"北海道札幌市東区北六条東2丁目", true, "06009062");
        row("北三条西 with arabic 3", "0600003", u"北海道札幌市中央区北3条西4丁目1-1", true, "06000034-1-1");
        row("北三条西 in full width", "0600003", u"札幌市中央区北３条西４丁目１－１", true, "06000034-1-1");
        row("北三条西 as listed", "0600003", u"札幌市中央区北三条西4-1-1", true, "06000034-1-1");
        row("北三条西 without the table", "0600003", u"札幌市中央区北3条西4-1-1", false, "06000033-4-1-1");
        row("一番町 in a designated city", "9800811", u"宮城県仙台市青葉区一番町四丁目7-17", true, "98008114-7-17");
        row("麻布十番", "1060045", u"東京都港区麻布十番2-3-4", true, "10600452-3-4");
        row("大字 before the town", "0270203", u"岩手県宮古市大字津軽石第二十一地割大淵川480", true, "027020321-480");
        row("地割 kept from a listed 地割", "0295514", u"岩手県和賀郡西和賀町湯川52地割12", true, "029551452-12");
        row("丁目 kept from a listed 丁目", "9600624", u"福島県伊達市保原町1丁目12", true, "96006241-12");
        row("lot number kept", "4070311", u"山梨県北杜市大泉町西井出8240-1", true, "40703118240-1");
        row("town over three rows", "0660005", u"北海道千歳市協和88-2", true, "066000588-2");
        row("number after the municipality", "3060433", u"茨城県猿島郡境町123", true, "3060433123");
        row("一円", "1000301", u"東京都利島村248", true, "1000301248");
        row("municipality differs", "0140113", u"秋田県仙北郡仙北町堀見内 南田茂木 添60－1", true, "014011360-1");
        row("ward name holds the town", "1100016", u"東京都台東区台東5-6-3", true, "11000165-6-3");
        row("town name only in the building", "1000013", u"東京都千代田区3-2-1 霞が関ビル", true, "10000133-2-1");
        row("unknown zip", "2280024", u"神奈川県座間市入谷6丁目3454", true, "22800246-3454");
    }
    void decidedPoints()
    {
        QFETCH(QString, zip);
        QFETCH(QString, address);
        QFETCH(bool, withTable);
        QFETCH(QString, expected);
        // With withTable false no lookup is passed, so town names are not recognised and their
        // numerals stay in the number.
        const CustomerBarcodeBuilder builder(withTable ? &m_towns : nullptr);
        QString raw;
        QCOMPARE(builder.GetCBarRaw(Control, zip, address, raw), int(CBarOk));
        QCOMPARE(raw, expected);
    }

    // A zip ending in 00 is rejected when the table marks it representative or, with no table,
    // unless the office list holds it; a table entry for a town lets 1000000 through. Full-width
    // digits pass, while any other length, a sign or a hyphen is rejected.
    void rejectedZipCodes_data()
    {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("withTable");
        QTest::addColumn<QStringList>("offices");
        QTest::addColumn<int>("expected");
        QTest::newRow("representative, table")
            << QStringLiteral("0600000") << true << QStringList() << int(CBarZipRejected);
        QTest::newRow("ends in 00 but a town") << QStringLiteral("1000000") << true << QStringList() << int(CBarOk);
        QTest::newRow("representative, no table")
            << QStringLiteral("1234500") << false << QStringList() << int(CBarZipRejected);
        QTest::newRow("office ending in 00, no table")
            << QStringLiteral("1518600") << false << QStringList {QStringLiteral("1518600")} << int(CBarOk);
        QTest::newRow("full-width digits") << QStringLiteral("２６３００２３") << true << QStringList() << int(CBarOk);
        QTest::newRow("six digits") << QStringLiteral("263002") << true << QStringList() << int(CBarZipRejected);
        QTest::newRow("eight digits") << QStringLiteral("26300234") << true << QStringList() << int(CBarZipRejected);
        QTest::newRow("sign") << QStringLiteral("+263002") << true << QStringList() << int(CBarZipRejected);
        QTest::newRow("hyphen") << QStringLiteral("263-002") << true << QStringList() << int(CBarZipRejected);
    }
    void rejectedZipCodes()
    {
        QFETCH(QString, zip);
        QFETCH(bool, withTable);
        QFETCH(QStringList, offices);
        QFETCH(int, expected);
        JigyosyoZipCodes officeCodes;
        officeCodes.setCodes(offices);
        const CustomerBarcodeBuilder builder(withTable ? &m_towns : nullptr, &officeCodes);
        // Both outputs start as stale text, so a rejection shows that they are cleared and not
        // left as they were.
        QString raw = QStringLiteral("stale");
        QString string = QStringLiteral("stale");
        QCOMPARE(builder.GetCBarRaw(Control, zip, QStringLiteral("1-2"), raw), expected);
        QCOMPARE(builder.GetCBarString(Control, zip, QStringLiteral("1-2"), string), expected);
        if (expected == CBarOk) {
            QVERIFY(raw.endsWith(u"1-2"));
            QCOMPARE(string.size(), 23);
        } else {
            QVERIFY(raw.isEmpty());
            QVERIFY(string.isEmpty());
        }
    }

    void controlString()
    {
        const CustomerBarcodeBuilder builder;
        QString out;
        // A control string of five characters is refused with CBarFailed.
        QCOMPARE(builder.GetCBarRaw(QStringLiteral("()ABC"), QStringLiteral("1234567"), QStringLiteral("1-2"), out),
            int(CBarFailed));
        QCOMPARE(
            builder.GetCBarString(QStringLiteral("<>abcdefgh"), QStringLiteral("1234567"), QStringLiteral("A-2"), out),
            int(CBarOk));
        // A = CC1 0; the sum 181 asks for the check character 9.
        QCOMPARE(out, QStringLiteral("<1234567a02dddddddddd9>"));
    }

    void townTable()
    {
        // Split rows are joined, notes dropped, numerals written both ways.
        const QList<ZipTown> kyowa = m_towns.townsFor(QStringLiteral("0660005")).rows();
        QCOMPARE(kyowa.size(), 1);
        QCOMPARE(kyowa.first().towns, QStringList {QStringLiteral("協和")});
        const QList<ZipTown> kita3 = m_towns.townsFor(QStringLiteral("0600003")).rows();
        QCOMPARE(kita3.size(), 1);
        QVERIFY(kita3.first().towns.contains(QStringLiteral("北三条西")));
        QVERIFY(kita3.first().towns.contains(QStringLiteral("北3条西")));
        QVERIFY(kita3.first().municipalities.contains(QStringLiteral("札幌市中央区")));
        QVERIFY(kita3.first().municipalities.contains(QStringLiteral("中央区")));
        // 0600000 is marked representative, while a zip the table lacks gives an empty result.
        QVERIFY(m_towns.townsFor(QStringLiteral("0600000")).isRepresentative());
        QVERIFY(!m_towns.townsFor(QStringLiteral("0600003")).isRepresentative());
        QVERIFY(m_towns.townsFor(QStringLiteral("9999999")).isEmpty());

        // KEN_ALL's own layout in UTF-8 reads the same.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("KEN_ALL.CSV")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One KEN_ALL row in UTF-8 with a note in brackets after the town; the address writes the
        // town with an arabic 3, so the loaded row must also hold that form for 4-1-1 to come out.
        file.write(QStringLiteral(
            "01101,\"060  \",\"0600003\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｷﾀ3ｼﾞｮｳﾆｼ\",\"北海道\",\"札幌市中央区\","
            "\"北三条西（１～１９丁目）\",0,0,1,0,0,0\r\n")
                       .toUtf8());
        file.close();
        MemoryZipTownLookup kenAll;
        QVERIFY(kenAll.loadCsv(file.fileName()).ok);
        const CustomerBarcodeBuilder builder(&kenAll);
        QCOMPARE(builder.addressNumber(QStringLiteral("0600003"), QStringLiteral("北海道札幌市中央区北3条西4丁目1-1")),
            QStringLiteral("4-1-1"));

        // Builds a table from rows of zip, prefecture, municipality and town.
        const ZipTownLookup &lookup = ZipTownLookupFromRows({{QStringLiteral("1040032"), QStringLiteral("東京都"),
            QStringLiteral("中央区"), QStringLiteral("八丁堀")}});
        QCOMPARE(lookup.townsFor(QStringLiteral("1040032")).rows().size(), 1);
        // A missing file gives a result whose ok is false.
        QVERIFY(!MemoryZipTownLookup().loadCsv(dir.filePath(QStringLiteral("missing.csv"))).ok);
    }
};

QTEST_GUILESS_MAIN(TestCustomerBarcode)
#include "tst_customer_barcode.moc"
