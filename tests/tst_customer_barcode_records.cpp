/*
 * Tests MakePostBarCodes and CalcAddressDerivedFields, which turn a zip code and two address lines
 * into a data word (PostBarCode3) and a parenthesised string (PostBarCode2). A town lookup from a
 * KEN_ALL CSV and office zip codes from a JIGYOSYO CSV are loaded once in initTestCase and shared
 * by every test. Each test builds a CustomerBarcodeBuilder over them. Errors are recognised by
 * Japanese error words, and HasBarcodeError is expected to agree with the presence of "エラー". One
 * test loads office codes from a SQLite table instead, to cover a failed load and a reload after
 * the table changes.
 */
#include "barcode/address_record.h"
#include "barcode/customer_barcode_builder.h"
#include "data/database.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"
#include "zip_written_forms.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Digits = QStringLiteral("桁エラー");
const QString ZipError = QStringLiteral("郵便番号エラー");
const QString NoAddress = QStringLiteral("住所なしエラー");
// Expected data word when the office codes failed to load; the next constant is the string
// expected in that case.
const QString Unknown = QStringLiteral("不明のエラー");
const QString UnknownString = QStringLiteral("不明の桁ラー");

} // namespace

class TestCustomerBarcodeRecords : public QObject
{
    Q_OBJECT

    MemoryZipTownLookup m_towns;
    // Office zip codes; MakePostBarCodes receives them separately as well as through the builder.
    JigyosyoZipCodes m_offices;

private slots:
    void initTestCase()
    {
        QVERIFY(m_towns.loadCsv(QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV")).ok);
        const LoadResult offices = m_offices.loadCsv(QStringLiteral(LUMETTA_TEST_DATA "/postal/JIGYOSYO.CSV"));
        QVERIFY2(offices.ok, qPrintable(offices.error));
        // Guards the rows the cases depend on: 1008792 is an office zip and 2630023 is an ordinary
        // town zip.
        QVERIFY(m_offices.contains(QStringLiteral("1008792")));
        QVERIFY(!m_offices.contains(QStringLiteral("2630023")));
    }

    void makePostBarCodes_data()
    {
        QTest::addColumn<QString>("postCode");
        QTest::addColumn<QString>("add1");
        QTest::addColumn<QString>("add2");
        QTest::addColumn<QString>("data"); // PostBarCode3
        QTest::addColumn<QString>("string"); // PostBarCode2

        const QString midori = QStringLiteral("千葉市稲毛区緑町3丁目30－8");
        // The string is "(", the 17-character data word, 3 D fillers to make 20, check character
        // 5, then ")".
        const QString midoriString = QStringLiteral("(26300233-30-8-403DDD5)");
        QTest::newRow("hyphenated zip") << QStringLiteral("263-0023") << midori << QStringLiteral("郵便ビル403号")
                                        << QStringLiteral("26300233-30-8-403") << midoriString;
        QTest::newRow("plain zip") << QStringLiteral("2630023") << midori << QStringLiteral("郵便ビル403号")
                                   << QStringLiteral("26300233-30-8-403") << midoriString;
        QTest::newRow("blanks around the zip")
            << QStringLiteral(" 263-0023\t") << midori << QStringLiteral("郵便ビル403号")
            << QStringLiteral("26300233-30-8-403") << midoriString;
        QTest::newRow("full-width zip passes")
            << QStringLiteral("２６３００２３") << midori << QStringLiteral("郵便ビル403号")
            << QStringLiteral("26300233-30-8-403") << midoriString;
        // Full-width digits and the dashes typed for a hyphen are folded before the zip test.
        const QString sapporo = QStringLiteral("札幌市中央区南四条西 29丁目1524-23");
        const QString sapporoData = QStringLiteral("064080429-1524-23-2-"); // the 20 characters of the symbol
        const QString sapporoString = QStringLiteral("(064080429-1524-23-2-3)"); // Japan Post p20
        // Each written form of 064-0804: a full-width minus, a long-vowel mark, a hyphen, a minus
        // sign, and full-width digits padded with blanks. All are expected to give the same
        // barcode.
        for (const QString &zip : {QStringLiteral("０６４－０８０４"), QStringLiteral("064ー0804"),
                 QStringLiteral("064‐0804"), QStringLiteral("064−0804"), QStringLiteral(" ０６４０８０４ ")})
            QTest::newRow(qPrintable(QStringLiteral("folded zip ") + zip))
                << zip << sapporo << QStringLiteral("第2郵便ハウス501") << sapporoData << sapporoString;
        // More than one hyphen is not folded into seven digits: it gives the digits error.
        QTest::newRow("two hyphens") << QStringLiteral("123-45-67") << midori << QString() << Digits << Digits;
        QTest::newRow("two full-width hyphens")
            << QStringLiteral("１２３－４５－６７") << midori << QString() << Digits << Digits;
        // A character that could not be read from the file: no barcode from a mangled address.
        const QString unreadable = QStringLiteral("読めない文字エラー");
        // A U+FFFD replacement character in the address, or in the zip below, gives the unreadable
        // error in both columns.
        QTest::newRow("unreadable address") << QStringLiteral("330-0063") << QStringLiteral("埼玉県\ufffdSYA3-15-1")
                                            << QString() << unreadable << unreadable;
        QTest::newRow("unreadable zip") << QStringLiteral("330\ufffd0063") << midori << QString() << unreadable
                                        << unreadable;
        // A blank zip fails the length test like any other wrong count of digits.
        QTest::newRow("blank zip") << QString() << QString() << QString() << Digits << Digits;
        QTest::newRow("six digits") << QStringLiteral("123456") << QString() << QString() << Digits << Digits;
        QTest::newRow("letters") << QStringLiteral("12345A7") << midori << QString() << Digits << Digits;
        // A sign is no digit of a zip code.
        QTest::newRow("leading sign") << QStringLiteral("+123456") << midori << QString() << Digits << Digits;
        // A representative zip (town "以下に掲載がない場合") is refused with the zip error, even though the
        // address has numbers.
        QTest::newRow("representative zip") << QStringLiteral("060-0000") << QStringLiteral("札幌市中央区北1条西2丁目")
                                            << QString() << ZipError << ZipError;
        // Line 1 ends in a number and line 2 begins with one: they stay two numbers.
        QTest::newRow("lines joined with a blank")
            << QStringLiteral("1000013") << QStringLiteral("東京都千代田区霞が関1-2-3") << QStringLiteral("101号室")
            << QStringLiteral("10000131-2-3-101") << QStringLiteral("(10000131-2-3-101DDDDE)");
        QTest::newRow("second line alone")
            << QStringLiteral("1000013") << QString() << QStringLiteral(" 霞が関1-2-3 ")
            << QStringLiteral("10000131-2-3") << QStringLiteral("(10000131-2-3DDDDDDDD9)");
        // An office zip uses the zip alone: the address numbers and "5F" do not appear in the data
        // word.
        QTest::newRow("business office, address ignored")
            << QStringLiteral("100-8792") << QStringLiteral("東京都千代田区大手町2-3-1") << QStringLiteral("5F")
            << QStringLiteral("1008792") << QStringLiteral("(1008792DDDDDDDDDDDDD0)");
        QTest::newRow("business office, no address")
            << QStringLiteral("1008792") << QString() << QString() << QStringLiteral("1008792")
            << QStringLiteral("(1008792DDDDDDDDDDDDD0)");
        // The data word says what is wrong; the string keeps the builder's own result.
        QTest::newRow("no address") << QStringLiteral("2630023") << QStringLiteral("  ") << QString() << NoAddress
                                    << QStringLiteral("(2630023DDDDDDDDDDDDDA)");
        // Without an address, the data word reports the missing address while the string reports
        // the builder's zip error.
        QTest::newRow("no address, representative zip")
            << QStringLiteral("0600000") << QString() << QString() << NoAddress << ZipError;
    }
    void makePostBarCodes()
    {
        QFETCH(QString, postCode);
        QFETCH(QString, add1);
        QFETCH(QString, add2);
        QFETCH(QString, data);
        QFETCH(QString, string);
        // Each row builds its own builder over the shared town and office tables.
        const CustomerBarcodeBuilder builder(&m_towns, &m_offices);
        const QPair<QString, QString> codes = MakePostBarCodes(postCode, add1, add2, builder, m_offices);
        QCOMPARE(codes.first, data);
        QCOMPARE(codes.second, string);
        // For every row, HasBarcodeError must agree with whether the expected data word holds an
        // error word.
        QCOMPARE(HasBarcodeError(codes.first), data.contains(u"エラー"));
    }

    // Every written form of one zip code gives the barcode of the zip code; a form that is no
    // zip code gives the digits error, never a barcode of some other number.
    void writtenZipForms_data() { AddWrittenZipRows(QStringLiteral("0640804")); }
    // AddWrittenZipRows supplies "written" and "digits"; an empty "digits" marks a form that is
    // not this zip code.
    void writtenZipForms()
    {
        QFETCH(QString, written);
        QFETCH(QString, digits);
        const CustomerBarcodeBuilder builder(&m_towns, &m_offices);
        const QString sapporo = QStringLiteral("札幌市中央区南四条西 29丁目1524-23");
        const QPair<QString, QString> codes
            = MakePostBarCodes(written, sapporo, QStringLiteral("第2郵便ハウス501"), builder, m_offices);
        if (digits.isEmpty()) {
            // A form that is not the zip gives the digits error in both columns, never a barcode
            // of another number.
            QCOMPARE(codes, qMakePair(Digits, Digits));
        } else {
            QCOMPARE(codes.first, QStringLiteral("064080429-1524-23-2-"));
            QCOMPARE(codes.second, QStringLiteral("(064080429-1524-23-2-3)"));
        }
        // The builder reads the zip code by the same rules.
        QString raw;
        // GetCBarRaw returns a status code, which is expected to be CBarZipRejected exactly for
        // the forms that MakePostBarCodes refuses.
        QCOMPARE(builder.GetCBarRaw(QStringLiteral("()ABCDEFGH"), written, sapporo, raw),
            int(digits.isEmpty() ? CBarZipRejected : CBarOk));
    }

    // The office codes come from the table; a failed load stands for a failed query.
    void officeCodesFromTheDatabase()
    {
        QTemporaryDir dir;
        Database db(QStringLiteral("tst-offices"));
        QVERIFY(db.createSqlite(dir.filePath(QStringLiteral("AtenaData.db"))));

        JigyosyoZipCodes offices;
        // Reloading before the table exists fails and sets loadFailed.
        QVERIFY(!offices.reload(db).ok); // no table yet
        QVERIFY(offices.loadFailed());
        const CustomerBarcodeBuilder builder(&m_towns, &offices);
        // While the office load has failed, any zip that passes the length test gives the unknown
        // error, whether it is an office zip or a town zip such as 2630023.
        QCOMPARE(
            MakePostBarCodes(QStringLiteral("1008792"), QStringLiteral("大手町2-3-1"), QString(), builder, offices),
            qMakePair(Unknown, UnknownString));
        QCOMPARE(MakePostBarCodes(QStringLiteral("2630023"), QStringLiteral("緑町3-30-8"), QString(), builder, offices),
            qMakePair(Unknown, UnknownString));
        // A zip code that fails the length test never reaches the look-up.
        QCOMPARE(MakePostBarCodes(QStringLiteral("12345"), QString(), QString(), builder, offices),
            qMakePair(Digits, Digits));

        // Creates the office table with its full column list; only JISCode, NameKanji and ZipCode
        // are filled below.
        QVERIFY(db.exec(QStringLiteral(
                            "CREATE TABLE JigyosyoZipCode ( JISCode int, NameKana TEXT(255), NameKanji TEXT(255), "
                            "Prefectures TEXT(255), Municipalities TEXT(255), Town TEXT(255), AddNo TEXT(255), ZipCode "
                            "TEXT(255) )"))
                    .ok);
        QVERIFY(db.exec(QStringLiteral(
                            "INSERT INTO JigyosyoZipCode (JISCode, NameKanji, ZipCode) VALUES (13101, :Name, :Zip)"),
                      {{QStringLiteral("Name"), QStringLiteral("日本郵便")},
                          {QStringLiteral("Zip"), QStringLiteral("1008792")}})
                    .ok);
        const LoadResult loaded = offices.reload(db);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        // One inserted row gives rows == 1 on reload.
        QCOMPARE(loaded.rows, 1);
        QVERIFY(!offices.loadFailed());
        QCOMPARE(MakePostBarCodes(QStringLiteral("1008792"), QStringLiteral("大手町2-3-1"), QString(), builder, offices)
                     .first,
            QStringLiteral("1008792"));
        // 2630023 is not yet an office, and with no address it gives the missing-address error.
        QCOMPARE(MakePostBarCodes(QStringLiteral("2630023"), QString(), QString(), builder, offices).first, NoAddress);

        // Reloaded after the table changed.
        QVERIFY(db.exec(QStringLiteral("INSERT INTO JigyosyoZipCode (JISCode, ZipCode) VALUES (12101, '2630023')")).ok);
        // Only a reload picks up the new row. After it, 2630023 counts as an office and yields its
        // zip alone, even without an address.
        QVERIFY(offices.reload(db).ok);
        QCOMPARE(MakePostBarCodes(QStringLiteral("2630023"), QString(), QString(), builder, offices).first,
            QStringLiteral("2630023"));
    }

    // The same record goes into the list table (CustDataMT) and the print table (CustDataPT); the
    // two fill different derived fields.
    void derivedFields()
    {
        const CustomerBarcodeBuilder builder(&m_towns, &m_offices);
        AddressRecord record;
        record.PostCode = QStringLiteral("100-0013");
        record.Add1 = QStringLiteral("東京都千代田区霞が関1-3-2");
        record.Add2 = QStringLiteral("ＡＢ12");

        AddressRecord listRow = record;
        CalcAddressDerivedFields(listRow, AddressTable::CustDataMT, builder, m_offices);
        // The expected word takes "12" from Add2 and none of its full-width letters.
        QCOMPARE(listRow.PostBarCode3, QStringLiteral("10000131-3-2-12"));
        // 23 characters: the two parentheses, 20 data characters and the check character.
        QCOMPARE(listRow.PostBarCode2.size(), 23);
        // The list table leaves the kanji address fields empty.
        QVERIFY(listRow.Add1Kanji.isEmpty());

        AddressRecord printRow = record;
        CalcAddressDerivedFields(printRow, AddressTable::CustDataPT, builder, m_offices);
        QCOMPARE(printRow.PostBarCode3, QStringLiteral("10000131-3-2-12"));
        // The print table leaves the string empty and fills the kanji forms, where digits become
        // kanji numerals: 1-3-2 becomes 一-三-二 and ＡＢ12 becomes ＡＢ一二.
        QVERIFY(printRow.PostBarCode2.isEmpty());
        QCOMPARE(printRow.Add1Kanji, QStringLiteral("東京都千代田区霞が関一-三-二"));
        QCOMPARE(printRow.Add2Kanji, QStringLiteral("ＡＢ一二"));

        // An unreadable character anywhere in the row marks it like a barcode error.
        for (QString AddressRecord::*field :
            {&AddressRecord::Name1, &AddressRecord::Name2, &AddressRecord::CustCode, &AddressRecord::Bunrui}) {
            // Each pass puts a replacement character in one non-address field through a pointer to
            // member. Both barcode fields must still become BarcodeError::Unreadable.
            AddressRecord mangled = record;
            mangled.*field = QStringLiteral("山\ufffd");
            CalcAddressDerivedFields(mangled, AddressTable::CustDataMT, builder, m_offices);
            QCOMPARE(mangled.PostBarCode3, BarcodeError::Unreadable);
            QCOMPARE(mangled.PostBarCode2, BarcodeError::Unreadable);
            QVERIFY(HasBarcodeError(mangled.PostBarCode3));
        }
    }
};

QTEST_GUILESS_MAIN(TestCustomerBarcodeRecords)
#include "tst_customer_barcode_records.moc"
