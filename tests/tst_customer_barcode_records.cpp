#include "barcode/address_record.h"
#include "barcode/customer_barcode_builder.h"
#include "data/database.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Digits = u"桁エラー"_qs;
const QString ZipError = u"郵便番号エラー"_qs;
const QString NoAddress = u"住所なしエラー"_qs;
const QString Unknown = u"不明のエラー"_qs;
const QString UnknownString = u"不明の桁ラー"_qs;

} // namespace

class TestCustomerBarcodeRecords : public QObject
{
    Q_OBJECT

    MemoryZipTownLookup m_towns;
    JigyosyoZipCodes m_offices;

private slots:
    void initTestCase()
    {
        QVERIFY(m_towns.loadCsv(QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV")).ok);
        const LoadResult offices = m_offices.loadCsv(QStringLiteral(LUMETTA_TEST_DATA "/postal/JIGYOSYO.CSV"));
        QVERIFY2(offices.ok, qPrintable(offices.error));
        QVERIFY(m_offices.contains(u"1008792"_qs));
        QVERIFY(!m_offices.contains(u"2630023"_qs));
    }

    void makePostBarCodes_data()
    {
        QTest::addColumn<QString>("postCode");
        QTest::addColumn<QString>("add1");
        QTest::addColumn<QString>("add2");
        QTest::addColumn<QString>("data"); // PostBarCode3
        QTest::addColumn<QString>("string"); // PostBarCode2

        const QString midori = u"千葉市稲毛区緑町3丁目30－8"_qs;
        const QString midoriString = u"(26300233-30-8-403DDD5)"_qs;
        QTest::newRow("hyphenated zip") << u"263-0023"_qs << midori << u"郵便ビル403号"_qs << u"26300233-30-8-403"_qs
                                        << midoriString;
        QTest::newRow("plain zip") << u"2630023"_qs << midori << u"郵便ビル403号"_qs << u"26300233-30-8-403"_qs
                                   << midoriString;
        QTest::newRow("blanks around the zip")
            << u" 263-0023\t"_qs << midori << u"郵便ビル403号"_qs << u"26300233-30-8-403"_qs << midoriString;
        QTest::newRow("full-width zip passes")
            << u"２６３００２３"_qs << midori << u"郵便ビル403号"_qs << u"26300233-30-8-403"_qs << midoriString;
        QTest::newRow("two hyphens") << u"123-45-67"_qs << midori << QString() << Digits << Digits;
        QTest::newRow("blank zip") << QString() << QString() << QString() << Digits << Digits;
        QTest::newRow("six digits") << u"123456"_qs << QString() << QString() << Digits << Digits;
        QTest::newRow("letters") << u"12345A7"_qs << midori << QString() << Digits << Digits;
        // +123456 passes the number test; the builder then rejects it.
        QTest::newRow("leading sign") << u"+123456"_qs << midori << QString() << ZipError << ZipError;
        QTest::newRow("representative zip")
            << u"060-0000"_qs << u"札幌市中央区北1条西2丁目"_qs << QString() << ZipError << ZipError;
        // Line 1 ends in a number and line 2 begins with one: they stay two numbers.
        QTest::newRow("lines joined with a blank") << u"1000013"_qs << u"東京都千代田区霞が関1-2-3"_qs << u"101号室"_qs
                                                   << u"10000131-2-3-101"_qs << u"(10000131-2-3-101DDDDE)"_qs;
        QTest::newRow("second line alone")
            << u"1000013"_qs << QString() << u" 霞が関1-2-3 "_qs << u"10000131-2-3"_qs << u"(10000131-2-3DDDDDDDD9)"_qs;
        QTest::newRow("business office, address ignored") << u"100-8792"_qs << u"東京都千代田区大手町2-3-1"_qs
                                                          << u"5F"_qs << u"1008792"_qs << u"(1008792DDDDDDDDDDDDD0)"_qs;
        QTest::newRow("business office, no address")
            << u"1008792"_qs << QString() << QString() << u"1008792"_qs << u"(1008792DDDDDDDDDDDDD0)"_qs;
        // The data word says what is wrong; the string keeps the builder's own result.
        QTest::newRow("no address") << u"2630023"_qs << u"  "_qs << QString() << NoAddress
                                    << u"(2630023DDDDDDDDDDDDDA)"_qs;
        QTest::newRow("no address, representative zip")
            << u"0600000"_qs << QString() << QString() << NoAddress << ZipError;
    }
    void makePostBarCodes()
    {
        QFETCH(QString, postCode);
        QFETCH(QString, add1);
        QFETCH(QString, add2);
        QFETCH(QString, data);
        QFETCH(QString, string);
        const CustomerBarcodeBuilder builder(&m_towns, &m_offices);
        const QPair<QString, QString> codes = MakePostBarCodes(postCode, add1, add2, builder, m_offices);
        QCOMPARE(codes.first, data);
        QCOMPARE(codes.second, string);
        QCOMPARE(HasBarcodeError(codes.first), data.contains(u"エラー"));
    }

    void normalizedPostCode()
    {
        QCOMPARE(NormalizedPostCode(u" 123-4567 "_qs), u"1234567"_qs);
        QCOMPARE(NormalizedPostCode(u"123-45-67"_qs), u"12345-67"_qs);
        QCOMPARE(NormalizedPostCode(u"１２３４５６７"_qs), u"１２３４５６７"_qs);
    }

    // The office codes come from the table; a failed load stands for a failed query.
    void officeCodesFromTheDatabase()
    {
        QTemporaryDir dir;
        Database db(u"tst-offices"_qs);
        QVERIFY(db.createSqlite(dir.filePath(u"AtenaData.db"_qs)));

        JigyosyoZipCodes offices;
        QVERIFY(!offices.reload(db).ok); // no table yet
        QVERIFY(offices.loadFailed());
        const CustomerBarcodeBuilder builder(&m_towns, &offices);
        QCOMPARE(MakePostBarCodes(u"1008792"_qs, u"大手町2-3-1"_qs, QString(), builder, offices),
            qMakePair(Unknown, UnknownString));
        QCOMPARE(MakePostBarCodes(u"2630023"_qs, u"緑町3-30-8"_qs, QString(), builder, offices),
            qMakePair(Unknown, UnknownString));
        // A zip code that fails the length test never reaches the look-up.
        QCOMPARE(MakePostBarCodes(u"12345"_qs, QString(), QString(), builder, offices), qMakePair(Digits, Digits));

        QVERIFY(
            db.exec(
                  u"CREATE TABLE JigyosyoZipCode ( JISCode int, NameKana TEXT(255), NameKanji TEXT(255), "
                  "Prefectures TEXT(255), Municipalities TEXT(255), Town TEXT(255), AddNo TEXT(255), ZipCode TEXT(255) )"_qs)
                .ok);
        QVERIFY(db.exec(u"INSERT INTO JigyosyoZipCode (JISCode, NameKanji, ZipCode) VALUES (13101, :Name, :Zip)"_qs,
                      {{u"Name"_qs, u"日本郵便"_qs}, {u"Zip"_qs, u"1008792"_qs}})
                    .ok);
        const LoadResult loaded = offices.reload(db);
        QVERIFY2(loaded.ok, qPrintable(loaded.error));
        QCOMPARE(loaded.rows, 1);
        QVERIFY(!offices.loadFailed());
        QCOMPARE(MakePostBarCodes(u"1008792"_qs, u"大手町2-3-1"_qs, QString(), builder, offices).first, u"1008792"_qs);
        QCOMPARE(MakePostBarCodes(u"2630023"_qs, QString(), QString(), builder, offices).first, NoAddress);

        // Reloaded after the table changed.
        QVERIFY(db.exec(u"INSERT INTO JigyosyoZipCode (JISCode, ZipCode) VALUES (12101, '2630023')"_qs).ok);
        QVERIFY(offices.reload(db).ok);
        QCOMPARE(MakePostBarCodes(u"2630023"_qs, QString(), QString(), builder, offices).first, u"2630023"_qs);
    }

    void derivedFields()
    {
        const CustomerBarcodeBuilder builder(&m_towns, &m_offices);
        AddressRecord record;
        record.PostCode = u"100-0013"_qs;
        record.Add1 = u"東京都千代田区霞が関1-3-2"_qs;
        record.Add2 = u"ＡＢ12"_qs;

        AddressRecord listRow = record;
        CalcAddressDerivedFields(listRow, AddressTable::CustDataMT, builder, m_offices);
        QCOMPARE(listRow.PostBarCode3, u"10000131-3-2-12"_qs);
        QCOMPARE(listRow.PostBarCode2.size(), 23);
        QVERIFY(listRow.Add1Kanji.isEmpty());

        AddressRecord printRow = record;
        CalcAddressDerivedFields(printRow, AddressTable::CustDataPT, builder, m_offices);
        QCOMPARE(printRow.PostBarCode3, u"10000131-3-2-12"_qs);
        QVERIFY(printRow.PostBarCode2.isEmpty());
        QCOMPARE(printRow.Add1Kanji, u"東京都千代田区霞が関一-三-二"_qs);
        QCOMPARE(printRow.Add2Kanji, u"ＡＢ一二"_qs);
    }
};

QTEST_GUILESS_MAIN(TestCustomerBarcodeRecords)
#include "tst_customer_barcode_records.moc"
