/*
 * Tests of the address import, built with Qt Test. Rows go through GuessColumnItems to pick a
 * field for each column box, then AssignColumns (with GuessJoinPlaces when a field joins several
 * columns) turns the boxes into a ColumnAssignment. ConvertAddressRows then writes the data rows
 * into a CustDataMT table and reports how many rows were kept and dropped. Further tests cover the
 * column warnings and their dialog, the processing dialog for long lists, editing of the import
 * grid, and the barcode fields with a round trip through SaveAddressCsv. Each test builds its own
 * list; the only global state is the processing view, which one test installs and then clears.
 */
#include "import/address_import.h"

#include "barcode/address_record.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/processing.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "datamodule/memory_tables.h"
#include "import/address_csv.h"
#include "import/address_text.h"
#include "import/import_grid.h"

#include "test_support.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

// Registers the two types so data-driven tests can pass them through QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(ColumnItem)
Q_DECLARE_METATYPE(ColumnAssignment)

// "名前 1行目=A+B …" in a failed comparison.
char *toString(const ColumnAssignment &assignment)
{
    // Collects one "field=letters" entry for each field that has columns. Fields with no column
    // are left out, so an empty assignment prints as an empty string.
    QStringList fields;
    for (int f = 0; f < ColumnItemCount; ++f) {
        QString letters;
        // Column numbers become letters by offset from 'A', so columns {0, 1} print as "A+B". A
        // '+' goes only between letters, never before the first.
        for (const int column : assignment.columns(ColumnItem(f)))
            letters += (letters.isEmpty() ? QString() : QStringLiteral("+")) + QChar(u'A' + column);
        if (!letters.isEmpty())
            fields << ColumnItemNames().at(f) + u'=' + letters;
    }
    // QTest frees the returned buffer after printing, so the text is copied out with qstrdup.
    return qstrdup(fields.join(u' ').toUtf8().constData());
}

namespace {

// Lets a test write table({...}) with auto and still get a QList<QStringList>, the type the import
// functions take.
QList<QStringList> table(std::initializer_list<QStringList> rows)
{
    return QList<QStringList>(rows);
}

// An address list with the columns of CustDataMT and no barcode rule.
std::unique_ptr<MemTable> addressList()
{
    // The table name and field list match the CustDataMT that the database module uses. The table
    // has to be opened before rows can be written to it.
    auto list = std::make_unique<MemTable>(QStringLiteral("CustDataMT"));
    list->setFields(CustDataMTFields());
    list->open();
    return list;
}

// Reads one field of row pos as text, so a null or absent value compares equal to an empty
// QString.
QString text(const MemTable &list, int pos, const char *field)
{
    return list.valueAt(pos, QString::fromLatin1(field)).toString();
}

// Builds options the way the dialog would: boxes and join places are both guessed from the same
// rows. The default dataStartRow of 1 treats row 0 as the header, and the Number format pads
// customer codes.
AddressImportOptions optionsFor(
    const QList<QStringList> &rows, int dataStartRow = 1, CodeFormat format = CodeFormat::Number)
{
    AddressImportOptions options;
    options.columns = AssignColumns(GuessColumnItems(rows), GuessJoinPlaces(rows));
    options.dataStartRow = dataStartRow;
    options.codeFormat = format;
    return options;
}

// Records what the processing dialog would show.
struct ProcessingRecorder : ProcessingView
{
    // Every message that showProgress received, in order, so a test can tell whether the dialog
    // appeared and how often.
    QStringList messages;
    int maximum = 0;
    int lastPosition = 0;
    bool closed = false;
    void showProgress(const QString &message, int max, bool abortVisible) override
    {
        messages << message;
        maximum = max;
        // The import dialog must not offer an abort button; inside this void override a failed
        // QVERIFY only ends the callback.
        QVERIFY(!abortVisible);
    }
    void setPosition(int position) override { lastPosition = position; }
    void closeProgress() override { closed = true; }
};

} // namespace

class TestAddressImport : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs one cell, either a header word or a data value, with the item GuessColumnItem
    // must return for it alone.
    void guessColumnItem_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<ColumnItem>("item");
        QTest::newRow("zip header") << QStringLiteral("郵便番号") << ColumnItem::PostCode; // not a code column
        QTest::newRow("zip with hyphen") << QStringLiteral("100-0001") << ColumnItem::PostCode;
        QTest::newRow("zip of seven digits") << QStringLiteral(" 1000001 ") << ColumnItem::PostCode;
        QTest::newRow("full-width zip") << QStringLiteral("１００－０００１") << ColumnItem::PostCode;
        // A seven-digit zip that starts with 000 is not taken as a zip, and nothing else claims
        // it.
        QTest::newRow("zip starting 000") << QStringLiteral("000-0001") << ColumnItem::None;
        // Ending in 0000 keeps the value from being a zip, so it falls through to the integer
        // rule, like the "positive integer" row.
        QTest::newRow("zip ending 0000") << QStringLiteral("1000000") << ColumnItem::CustCode; // rule 8
        QTest::newRow("ID") << QStringLiteral("顧客ID") << ColumnItem::CustCode;
        // The ID match is case-sensitive: "Id" is not recognised.
        QTest::newRow("Id is not ID") << QStringLiteral("Id") << ColumnItem::None;
        QTest::newRow("number") << QStringLiteral("番号") << ColumnItem::CustCode;
        QTest::newRow("name 2") << QStringLiteral("氏名2") << ColumnItem::Name2;
        // The "2" must be tested before the plain name words, or 名前2 would come back as Name1.
        QTest::newRow("name 2 before name") << QStringLiteral("名前2") << ColumnItem::Name2;
        QTest::newRow("name") << QStringLiteral("お名前") << ColumnItem::Name1;
        QTest::newRow("TRUE") << QStringLiteral("TRUE") << ColumnItem::PrintB;
        QTest::newRow("false") << QStringLiteral("false") << ColumnItem::PrintB;
        QTest::newRow("print") << QStringLiteral("印刷") << ColumnItem::PrintB;
        QTest::newRow("address 1") << QStringLiteral("住所1") << ColumnItem::Add1;
        QTest::newRow("town in data") << QStringLiteral("大阪府大阪市北区梅田") << ColumnItem::Add1;
        // The city note in parentheses outweighs the trailing "2", so this header feeds Add1, not
        // Add2.
        QTest::newRow("city before address 2") << QStringLiteral("住所2（市区町村）") << ColumnItem::Add1;
        QTest::newRow("address 2") << QStringLiteral("住所2") << ColumnItem::Add2;
        QTest::newRow("positive integer") << QStringLiteral("12") << ColumnItem::CustCode;
        QTest::newRow("zero") << QStringLiteral("0") << ColumnItem::None;
        QTest::newRow("category") << QStringLiteral("分類") << ColumnItem::Bunrui;
        // The barcode column of the program's own list is marked Ignore, so it is recognised but
        // feeds nothing.
        QTest::newRow("barcode column") << QStringLiteral("ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ") << ColumnItem::Ignore;
        QTest::newRow("a plain name") << QStringLiteral("山田太郎") << ColumnItem::None;
        QTest::newRow("empty") << QString() << ColumnItem::None;
    }
    void guessColumnItem()
    {
        QFETCH(QString, cell);
        QFETCH(ColumnItem, item);
        QCOMPARE(GuessColumnItem(cell), item);
    }

    // Header rows of older systems and the columns each feeds (-1: none). Headers the rules
    // above already know keep their meaning.
    void olderHeaderRows_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<ColumnAssignment>("expected");
        // The expected assignment is given as one column per field, with -1 leaving the field
        // unset. Organisation defaults to -1 because most rows have no such column.
        const auto assignment
            = [](int id, int name1, int name2, int zip, int add1, int add2, int bunrui, int organisation = -1) {
                  ColumnAssignment a;
                  a.setColumn(ColumnItem::CustCode, id);
                  a.setColumn(ColumnItem::Name1, name1);
                  a.setColumn(ColumnItem::Name2, name2);
                  a.setColumn(ColumnItem::PostCode, zip);
                  a.setColumn(ColumnItem::Add1, add1);
                  a.setColumn(ColumnItem::Add2, add2);
                  a.setColumn(ColumnItem::Bunrui, bunrui);
                  a.setColumn(ColumnItem::Organisation, organisation);
                  return a;
              };
        QTest::newRow("customer list") << QStringList {QStringLiteral("顧客番号"), QStringLiteral("顧客名"),
            QStringLiteral("〒"), QStringLiteral("住所"), QStringLiteral("建物名"), QStringLiteral("区分")}
                                       << assignment(0, 1, -1, 2, 3, 4, 5);
        QTest::newRow("company with person") << QStringList {QStringLiteral("会社名"), QStringLiteral("担当者"),
            QStringLiteral("ＺＩＰ"), QStringLiteral("所在地"), QStringLiteral("ビル名"), QStringLiteral("グループ")}
                                             << assignment(-1, 1, -1, 2, 3, 4, 5, 0);
        QTest::newRow("half-width kana") << QStringList {QStringLiteral("ｼﾒｲ"), QStringLiteral("ﾕｳﾋﾞﾝ"),
            QStringLiteral("ｼﾞｭｳｼｮ1"), QStringLiteral("ｼﾞｭｳｼｮ2")}
                                         << assignment(-1, 0, -1, 1, 2, 3, -1);
        QTest::newRow("addressee, department, building") << QStringList {QStringLiteral("宛名"), QStringLiteral("部署"),
            QStringLiteral("郵便"), QStringLiteral("住所"), QStringLiteral("建物"), QStringLiteral("分類")}
                                                         << assignment(-1, 0, -1, 2, 3, 4, 5, 1);
        QTest::newRow("full-width digits, zip in lower case") << QStringList {QStringLiteral("氏名"),
            QStringLiteral("zip"), QStringLiteral("住所１"), QStringLiteral("住所２")}
                                                              << assignment(-1, 0, -1, 1, 2, 3, -1);
        QTest::newRow("known headers unchanged") << QStringList {QStringLiteral("番号"), QStringLiteral("氏名"),
            QStringLiteral("氏名2"), QStringLiteral("郵便番号"), QStringLiteral("住所1"), QStringLiteral("住所2"),
            QStringLiteral("分類")} << assignment(0, 1, 2, 3, 4, 5, 6);
        // A long company name in the header row is treated as data, not as a header, so only the
        // 氏名 column gets a field.
        QTest::newRow("long data cells are not headers")
            << QStringList {QStringLiteral("株式会社山田ホールディングスグループ"), QStringLiteral("氏名")}
            << assignment(-1, 1, -1, -1, -1, -1, -1);
    }
    void olderHeaderRows()
    {
        QFETCH(QStringList, header);
        QFETCH(ColumnAssignment, expected);
        // No join places are passed, so each field takes a single column.
        QCOMPARE(AssignColumns(GuessColumnItems({header})), expected);
    }

    // Below the header the same words are data: "宛名 太郎" names no column.
    void olderHeadersCountInTheFirstRowOnly()
    {
        // Row 0 holds header words and row 1 the data. "No" over "1" still gives CustCode through
        // the integer rule on the data row.
        const QList<QStringList> rows = {
            {QStringLiteral("No"), QStringLiteral("宛先"), QStringLiteral("〒"), QStringLiteral("所在地")},
            {QStringLiteral("1"), QStringLiteral("宛名 太郎"), QStringLiteral("100-0013"), QStringLiteral("住所不定")}};
        const ColumnAssignment assigned = AssignColumns(GuessColumnItems(rows));
        QCOMPARE(assigned.column(ColumnItem::Name1), -1);
        QCOMPARE(assigned.column(ColumnItem::PostCode), 2);
        QCOMPARE(assigned.column(ColumnItem::Add1), 3);
        QCOMPARE(assigned.column(ColumnItem::CustCode), 0);
        // An older header word counts in row 0 even when the cell next to it is empty.
        QCOMPARE(AssignColumns(GuessColumnItems({{QString(), QStringLiteral("所在地")}})).column(ColumnItem::Add1), 1);
        // The same word in row 1 is ignored, so Add1 stays unassigned.
        QCOMPARE(AssignColumns(GuessColumnItems({{QString(), QString()}, {QString(), QStringLiteral("所在地")}}))
                     .column(ColumnItem::Add1),
            -1);
    }

    // Header rows as offices export them: each field with its columns in join order, and the
    // columns that hold text but feed nothing. Every column is written in the data row, so each
    // one is either used or named as unused.
    void officeHeaderRows_data()
    {
        QTest::addColumn<QStringList>("header");
        // For example "org=EF" means Organisation joins column E and then column F.
        QTest::addColumn<QString>("fields"); // field=columns in join order, blank-separated
        QTest::addColumn<QString>("unused"); // the letters of the unused columns
        QTest::newRow("customer list with company and department")
            << QStringList {QStringLiteral("顧客名"), QStringLiteral("郵便番号"), QStringLiteral("住所1"),
                   QStringLiteral("住所2"), QStringLiteral("会社名"), QStringLiteral("部署")}
            << QStringLiteral("name1=A zip=B add1=C add2=D org=EF") << QString();
        QTest::newRow("split name and address with readings")
            << QStringList {QStringLiteral("姓"), QStringLiteral("名"), QStringLiteral("セイ"), QStringLiteral("メイ"),
                   QStringLiteral("〒"), QStringLiteral("都道府県"), QStringLiteral("市区町村"),
                   QStringLiteral("町域・番地"), QStringLiteral("建物名")}
            << QStringLiteral("name1=AB zip=E add1=FGH add2=I") << QStringLiteral("CD");
        QTest::newRow("business contacts") << QStringList {QStringLiteral("会社名"), QStringLiteral("部署"),
            QStringLiteral("役職"), QStringLiteral("担当者"), QStringLiteral("郵便番号(勤務先)"),
            QStringLiteral("住所"), QStringLiteral("敬称")}
                                           << QStringLiteral("org=AB name1=CD zip=E add1=F keisho=G") << QString();
        QTest::newRow("parts in reverse column order")
            << QStringList {QStringLiteral("番地"), QStringLiteral("町域"), QStringLiteral("市区町村"),
                   QStringLiteral("都道府県"), QStringLiteral("名"), QStringLiteral("姓"),
                   QStringLiteral("勤務先郵便番号"), QStringLiteral("所属"), QStringLiteral("勤務先")}
            << QStringLiteral("add1=DCBA name1=FE zip=G org=IH") << QString();
        QTest::newRow("readings, zip number, flat, workplace")
            << QStringList {QStringLiteral("氏名フリガナ"), QStringLiteral("氏名"), QStringLiteral("〒番号"),
                   QStringLiteral("住所"), QStringLiteral("マンション名"), QStringLiteral("勤務先名"),
                   QStringLiteral("ﾌﾘｶﾞﾅ"), QStringLiteral("メモ")}
            << QStringLiteral("name1=B zip=C add1=D add2=E org=F") << QStringLiteral("AGH");
        QTest::newRow("the program's own columns") << QStringList {QStringLiteral("番号"), QStringLiteral("氏名"),
            QStringLiteral("郵便番号"), QStringLiteral("住所1"), QStringLiteral("住所2")}
                                                   << QStringLiteral("code=A name1=B zip=C add1=D add2=E") << QString();
        QTest::newRow("the address CSV the program writes")
            << QStringList {QStringLiteral("ID"), QStringLiteral("名前1"), QStringLiteral("名前2"),
                   QStringLiteral("郵便番号"), QStringLiteral("住所1"), QStringLiteral("住所2"), QStringLiteral("分類"),
                   QStringLiteral("印刷"), QStringLiteral("敬称")}
            << QStringLiteral("code=A name1=B name2=C zip=D add1=E add2=F category=G print=H keisho=I") << QString();
    }
    void officeHeaderRows()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, fields);
        QFETCH(QString, unused);
        static const QMap<QString, ColumnItem> words
            = {{QStringLiteral("code"), ColumnItem::CustCode}, {QStringLiteral("name1"), ColumnItem::Name1},
                {QStringLiteral("name2"), ColumnItem::Name2}, {QStringLiteral("zip"), ColumnItem::PostCode},
                {QStringLiteral("add1"), ColumnItem::Add1}, {QStringLiteral("add2"), ColumnItem::Add2},
                {QStringLiteral("category"), ColumnItem::Bunrui}, {QStringLiteral("print"), ColumnItem::PrintB},
                {QStringLiteral("org"), ColumnItem::Organisation}, {QStringLiteral("keisho"), ColumnItem::Keisho}};
        ColumnAssignment expected;
        // Builds the expected assignment from the text: "add1=DCBA" gives Add1 the columns {3, 2,
        // 1, 0} in that order.
        for (const QString &field : fields.split(u' ')) {
            const QStringList parts = field.split(u'=');
            QList<int> columns;
            for (const QChar letter : parts.at(1))
                columns.append(letter.unicode() - u'A');
            expected.setColumns(words.value(parts.at(0)), columns);
        }

        // A data row with "値" in every column makes each column count as filled, so any column
        // left unassigned must show up in the unused messages.
        const QList<QStringList> rows = {header, QStringList(header.size(), QStringLiteral("値"))};
        const QList<ColumnItem> boxes = GuessColumnItems(rows);
        const ColumnAssignment assigned = AssignColumns(boxes, GuessJoinPlaces(rows));
        QCOMPARE(assigned, expected);

        // FilledColumns(rows, 1) looks only at the rows from the data start onward. Each message
        // names one column that holds text but feeds no field.
        const QStringList messages = UnusedColumnMessages(boxes, assigned, FilledColumns(rows, 1), header);
        QString named;
        for (const QString &message : messages)
            named += message.at(2); // "列 X…"
        QCOMPARE(named, unused);
        // Each column must be either used or listed as unused, never both and never neither. The
        // != on the two booleans checks exactly that.
        for (int k = 0; k < header.size(); ++k)
            QVERIFY2(assigned.uses(k) != unused.contains(QChar(u'A' + k)), qPrintable(header.at(k)));
    }

    // What the rows of an office list become: the organisation on the first name line, the person
    // on the second, and the honorific each row takes.
    void organisationAndPerson_data()
    {
        // Cells follow the header in rows below: company, department, title, person, zip, address,
        // honorific.
        QTest::addColumn<QStringList>("cells"); // 会社名, 部署, 役職, 担当者, 郵便番号, 住所, 敬称
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QString>("keisho");
        const QString zip = QStringLiteral("100-0001");
        const QString address = QStringLiteral("東京都千代田区千代田1-1");
        // Company and department join on the first name line and title and person on the second,
        // each pair with a single blank.
        QTest::newRow("organisation and person")
            << QStringList {QStringLiteral("株式会社ルメッタ"), QStringLiteral("営業部"), QStringLiteral("部長"),
                   QStringLiteral("山田 太郎"), zip, address, QString()}
            << QStringLiteral("株式会社ルメッタ 営業部") << QStringLiteral("部長 山田 太郎") << QString();
        // With no person, the organisation line takes 御中 as its honorific.
        QTest::newRow("organisation alone takes 御中")
            << QStringList {QStringLiteral("株式会社ルメッタ"), QStringLiteral("経理課"), QString(), QString(), zip,
                   address, QString()}
            << QStringLiteral("株式会社ルメッタ 経理課") << QString() << QStringLiteral("御中");
        QTest::newRow("department alone")
            << QStringList {QString(), QStringLiteral("総務部"), QString(), QString(), zip, address, QString()}
            << QStringLiteral("総務部") << QString() << QStringLiteral("御中");
        // A person alone leaves Keisho empty, so the print style's own honorific applies.
        QTest::newRow("person alone takes the style's")
            << QStringList {QString(), QString(), QString(), QStringLiteral("佐藤 花子"), zip, address, QString()}
            << QStringLiteral("佐藤 花子") << QString() << QString();
        // The row's honorific is trimmed and used even when there is a person.
        QTest::newRow("the row's honorific wins")
            << QStringList {QStringLiteral("ルメッタ医院"), QString(), QString(), QStringLiteral("鈴木 一郎"), zip,
                   address, QStringLiteral(" 先生 ")}
            << QStringLiteral("ルメッタ医院") << QStringLiteral("鈴木 一郎") << QStringLiteral("先生");
        QTest::newRow("the row's honorific for an organisation")
            << QStringList {QStringLiteral("ルメッタ会"), QString(), QString(), QString(), zip, address,
                   QStringLiteral("各位")}
            << QStringLiteral("ルメッタ会") << QString() << QStringLiteral("各位");
    }
    void organisationAndPerson()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        QFETCH(QString, keisho);
        const QList<QStringList> rows
            = {{QStringLiteral("会社名"), QStringLiteral("部署"), QStringLiteral("役職"), QStringLiteral("担当者"),
                   QStringLiteral("郵便番号"), QStringLiteral("住所"), QStringLiteral("敬称")},
                cells};
        // These options use the default data start row. The row count of 1 below shows that the
        // header row is not converted.
        AddressImportOptions options;
        options.columns = AssignColumns(GuessColumnItems(rows), GuessJoinPlaces(rows));
        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, options, *list).ok());
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(text(*list, 0, "Name1"), name1);
        QCOMPARE(text(*list, 0, "Name2"), name2);
        QCOMPARE(text(*list, 0, "Keisho"), keisho);
    }

    // A list of persons only: nobody gets an honorific of the row, and a second name column
    // follows on the second line as before.
    void listWithoutOrganisationKeepsItsNameLines()
    {
        // With no organisation column, the 氏名2 column keeps its own meaning as the second name
        // line.
        const auto rows = table({{QStringLiteral("氏名"), QStringLiteral("氏名2"), QStringLiteral("住所")},
            {QStringLiteral("山田 太郎"), QStringLiteral("山田 花子"), QStringLiteral("東京都")}});
        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *list).ok());
        QCOMPARE(text(*list, 0, "Name1"), QStringLiteral("山田 太郎"));
        QCOMPARE(text(*list, 0, "Name2"), QStringLiteral("山田 花子"));
        QCOMPARE(text(*list, 0, "Keisho"), QString());
    }

    void headerRowAssignsTheColumnsInOrder()
    {
        // Read through the file reader, as the dialog and the command-line tool do.
        const AddressText read = LoadTextWithEncoding(QStringLiteral(LUMETTA_TEST_DATA "/import/utf8.csv"));
        QVERIFY(read.ok());
        const AddressCells cells = SplitAddressText(read.text);
        const QList<ColumnItem> boxes = GuessColumnItems(cells.rows);
        // One box is always returned for each grid column box (ColumnBoxCount), however few
        // columns the file has.
        QCOMPARE(boxes.size(), ColumnBoxCount);
        QCOMPARE(boxes.mid(0, 6),
            (QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Name1, ColumnItem::PostCode, ColumnItem::Add1,
                ColumnItem::Add2, ColumnItem::None}));
        const ColumnAssignment columns = AssignColumns(boxes);
        ColumnAssignment expected;
        expected.setColumn(ColumnItem::CustCode, 0);
        expected.setColumn(ColumnItem::Name1, 1);
        expected.setColumn(ColumnItem::PostCode, 2);
        expected.setColumn(ColumnItem::Add1, 3);
        expected.setColumn(ColumnItem::Add2, 4);
        QCOMPARE(columns, expected);
        // Name, zip and address columns are all present, so there is nothing to warn about.
        QVERIFY(ColumnCheckMessages(boxes).isEmpty());

        auto list = addressList();
        const AddressImportResult result = ConvertAddressRows(cells.rows, optionsFor(cells.rows), *list);
        QVERIFY(result.ok());
        // All three data rows of the fixture are kept.
        QCOMPARE(result.kept, 3);
        QCOMPARE(text(*list, 1, "Name1"), QStringLiteral("髙橋花子"));
        QCOMPARE(text(*list, 1, "Add2"), QStringLiteral("梅田①号室"));
        // With the Number format the code "1" is padded to five digits.
        QCOMPARE(text(*list, 0, "CustCode"), QStringLiteral("00001"));
    }

    void dataRowIsRecognisedWhereTheHeaderIsMissing()
    {
        // With no header row, the plain name cell matches no rule and stays None, while the code,
        // zip and address are recognised from their values.
        const auto rows = table({{QStringLiteral("1"), QStringLiteral("山田太郎"), QStringLiteral("100-0001"),
                                     QStringLiteral("東京都千代田区千代田町1"), QStringLiteral("皇居前ビル")},
            {QStringLiteral("2"), QStringLiteral("髙橋花子"), QStringLiteral("530-0001"),
                QStringLiteral("大阪市北区梅田"), QStringLiteral("梅田①号室")}});
        QCOMPARE(GuessColumnItems(rows).mid(0, 5),
            (QList<ColumnItem> {
                ColumnItem::CustCode, ColumnItem::None, ColumnItem::PostCode, ColumnItem::Add1, ColumnItem::None}));
        // A box the first row leaves empty is tried with the second row.
        const auto second = table({{QStringLiteral("住所"), QStringLiteral("氏名")},
            {QStringLiteral("大阪府大阪市北区梅田"), QStringLiteral("山田")}});
        // The second argument sets how many boxes come back; the result has exactly two entries
        // here.
        QCOMPARE(GuessColumnItems(second, 2), (QList<ColumnItem> {ColumnItem::Add1, ColumnItem::Name1}));
        // The data rows of the fixture: the address column is recognised from its second row.
        const AddressText read = LoadTextWithEncoding(QStringLiteral(LUMETTA_TEST_DATA "/import/no_header.csv"));
        // The fixture has no header, so the guess has to come from its data rows.
        QCOMPARE(GuessColumnItems(SplitAddressText(read.text).rows).mid(0, 5),
            (QList<ColumnItem> {
                ColumnItem::CustCode, ColumnItem::None, ColumnItem::PostCode, ColumnItem::Add1, ColumnItem::None}));
    }

    // Two boxes of a field that joins feed it both, in column order; of a field that takes one
    // column the leftmost wins and the other is named as unused.
    void twoBoxesOfOneField()
    {
        const auto rows = table({{QStringLiteral("氏名"), QStringLiteral("氏名"), QStringLiteral("郵便番号"),
                                     QStringLiteral("住所1"), QStringLiteral("郵便番号")},
            {QStringLiteral("山田"), QStringLiteral("太郎"), QStringLiteral("100-0001"), QStringLiteral("東京都"),
                QStringLiteral("530-0001")}});
        // Five boxes, one for each column. PostCode appears twice, at C and at E.
        const QList<ColumnItem> boxes = GuessColumnItems(rows, 5);
        QCOMPARE(boxes,
            (QList<ColumnItem> {
                ColumnItem::Name1, ColumnItem::Name1, ColumnItem::PostCode, ColumnItem::Add1, ColumnItem::PostCode}));
        const ColumnAssignment assigned = AssignColumns(boxes);
        // Name1 joins both of its columns in column order. PostCode takes only the leftmost,
        // column C.
        QCOMPARE(assigned.columns(ColumnItem::Name1), (QList<int> {0, 1}));
        QCOMPARE(assigned.columns(ColumnItem::PostCode), QList<int> {2});
        // Only fields that join more than one column get a join text, so PostCode has none.
        QCOMPARE(ColumnJoinTexts(assigned), QStringList {QStringLiteral("名前 1行目 = A + B")});
        // FilledColumns(rows, 1, 5) checks data rows from row 1 across five columns. Column E is
        // reported and names the column C that is used instead.
        QCOMPARE(UnusedColumnMessages(boxes, assigned, FilledColumns(rows, 1, 5), rows.first()),
            QStringList {QStringLiteral("列 E「郵便番号」は使われません（郵便番号は列 C を使います）")});

        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *list).ok());
        QCOMPARE(list->rowCount(), 1);
        // The joined name parts are separated by one blank, and the second name line stays empty.
        QCOMPARE(text(*list, 0, "Name1"), QStringLiteral("山田 太郎"));
        QCOMPARE(text(*list, 0, "Name2"), QString());
        QCOMPARE(text(*list, 0, "PostCode"), QStringLiteral("100-0001"));
        // "(無視)" and empty boxes feed nothing.
        ColumnAssignment add2Only;
        add2Only.setColumn(ColumnItem::Add2, 2);
        // Ignore and None at positions 0 and 1 produce nothing, so only Add2 at column 2 is set.
        QCOMPARE(AssignColumns({ColumnItem::Ignore, ColumnItem::None, ColumnItem::Add2}), add2Only);
    }

    void customerCodes_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("asText");
        // Each row gives the cell, then its result under CodeFormat::Number, then under
        // CodeFormat::Text.
        QTest::newRow("7") << QStringLiteral("7") << QStringLiteral("00007") << QStringLiteral("7");
        QTest::newRow("0007") << QStringLiteral("0007") << QStringLiteral("00007") << QStringLiteral("0007");
        // Padded to five digits, never cut: a longer code keeps every digit.
        QTest::newRow("123456") << QStringLiteral("123456") << QStringLiteral("123456") << QStringLiteral("123456");
        // Full-width digits count as digits and are padded with ASCII zeros up to five characters.
        QTest::newRow("full-width 12") << QStringLiteral("１２") << QStringLiteral("000１２") << QStringLiteral("１２");
        // Signed and non-numeric values pass through unchanged in both formats. Text only trims
        // the blanks.
        QTest::newRow("signed stays") << QStringLiteral("-12") << QStringLiteral("-12") << QStringLiteral("-12");
        QTest::newRow("blanks around") << QStringLiteral(" 12 ") << QStringLiteral("00012") << QStringLiteral("12");
        QTest::newRow("not a number") << QStringLiteral("A-12") << QStringLiteral("A-12") << QStringLiteral("A-12");
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void customerCodes()
    {
        QFETCH(QString, cell);
        QFETCH(QString, number);
        QFETCH(QString, asText);
        const auto rows = table({{QStringLiteral("番号"), QStringLiteral("氏名")}, {cell, QStringLiteral("山田")}});
        // Both formats run on the same rows, each into a fresh list, so the results cannot mix.
        for (const auto &[format, expected] :
            {std::pair {CodeFormat::Number, number}, std::pair {CodeFormat::Text, asText}}) {
            auto list = addressList();
            QVERIFY(ConvertAddressRows(rows, optionsFor(rows, 1, format), *list).ok());
            QCOMPARE(text(*list, 0, "CustCode"), expected);
        }
    }

    void customerCodesOfAFile()
    {
        const AddressText read = LoadTextWithEncoding(QStringLiteral(LUMETTA_TEST_DATA "/import/long_codes.csv"));
        QVERIFY(read.ok());
        const QList<QStringList> rows = SplitAddressText(read.text).rows;
        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, optionsFor(rows, 1, CodeFormat::Number), *list).ok());
        QStringList codes;
        for (int pos = 0; pos < list->rowCount(); ++pos)
            codes << text(*list, pos, "CustCode");
        // The four file codes show padding below five digits, longer codes kept whole, and a sign
        // left as it is.
        QCOMPARE(codes,
            (QStringList {
                QStringLiteral("00007"), QStringLiteral("123456"), QStringLiteral("1234567"), QStringLiteral("-12")}));
    }

    void printFlags_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("printB");
        // Y and N in either case, with blanks trimmed, set the flag. FALSE also clears it.
        QTest::newRow("Y") << QStringLiteral("Y") << true;
        QTest::newRow("y") << QStringLiteral("y") << true;
        QTest::newRow("N") << QStringLiteral("N") << false;
        QTest::newRow("n with blanks") << QStringLiteral(" n ") << false;
        QTest::newRow("FALSE of a true/false column") << QStringLiteral("FALSE") << false;
        // Any other text, including an empty cell, leaves the row marked for printing.
        QTest::newRow("other text") << QStringLiteral("済") << true;
        QTest::newRow("empty") << QString() << true;
    }
    void printFlags()
    {
        QFETCH(QString, cell);
        QFETCH(bool, printB);
        // The third row has only one cell, so its print column does not exist at all.
        const auto rows = table({{QStringLiteral("氏名"), QStringLiteral("印刷")}, {QStringLiteral("山田"), cell},
            {QStringLiteral("鈴木")}});
        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *list).ok());
        QCOMPARE(list->valueAt(0, QStringLiteral("PrintB")).toBool(), printB);
        QCOMPARE(list->valueAt(1, QStringLiteral("PrintB")).toBool(), true); // the row has no such cell
    }

    void conversionTrimsDropsAndCountsLines()
    {
        // Row 2 has a category but no name, zip or address, so it is dropped. Row 3 is shorter
        // than the header.
        const auto rows = table({
            {QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("郵便番号"), QStringLiteral("住所1"),
                QStringLiteral("分類")},
            {QStringLiteral("1"), QStringLiteral(" \t山田 太郎\x01 "), QStringLiteral("100-0001"),
                QStringLiteral("　東京都　"), QStringLiteral("得意先")},
            {QStringLiteral("2"), QStringLiteral("  "), QString(), QString(),
                QStringLiteral("得意先")}, // no name, zip or address: dropped
            {QStringLiteral("3"), QStringLiteral("\"引用\"\t付き")}, // shorter than the header
        });
        auto list = addressList();
        // A leftover record and an active filter are set up first, to show that conversion
        // replaces the whole list and turns the filter off.
        list->appendRecord({{QStringLiteral("Name1"), QStringLiteral("前のリスト")}});
        list->setFilterPredicate(
            [](const RecordRef &row) { return row.value(QStringLiteral("Bunrui")).toString() == u"x"; });
        list->setFiltered(true);

        const AddressImportResult result = ConvertAddressRows(rows, optionsFor(rows), *list);
        QVERIFY(result.ok());
        QCOMPARE(result.kept, 2);
        QCOMPARE(result.dropped, 1);
        QVERIFY(!list->isFiltered());
        // Two records, not three: the earlier record is gone and the dropped row adds none.
        QCOMPARE(list->recordCount(), 2); // the earlier list is gone
        QCOMPARE(list->currentRow(), 0);
        // LineNo is the grid row index minus dataStartRow plus one. Rows 1 and 3 give 1 and 3, and
        // dropped row 2 still uses up number 2.
        QCOMPARE(list->valueAt(0, QStringLiteral("LineNo")).toInt(), 1);
        QCOMPARE(list->valueAt(1, QStringLiteral("LineNo")).toInt(), 3);
        // Blanks and control characters go at both ends; the full-width blank is text.
        QCOMPARE(text(*list, 0, "Name1"), QStringLiteral("山田 太郎"));
        // Only ASCII blanks and control characters are trimmed, so the full-width blank around 東京都
        // stays.
        QCOMPARE(text(*list, 0, "Add1"), QStringLiteral("　東京都　"));
        QCOMPARE(text(*list, 0, "Bunrui"), QStringLiteral("得意先"));
        // Quotes and the inner tab are part of the text, since trimming only touches the two ends.
        QCOMPARE(text(*list, 1, "Name1"), QStringLiteral("\"引用\"\t付き"));
        QCOMPARE(text(*list, 1, "PostCode"), QString());
        // Cells beyond a short row's end become empty fields.
        QCOMPARE(text(*list, 1, "Bunrui"), QString());

        // With "データ" the first row is converted too, and counted as line 1.
        const AddressImportResult all = ConvertAddressRows(rows, optionsFor(rows, 0), *list);
        // With a start of 0 the header row becomes data, so row 3 gets LineNo 3 − 0 + 1 = 4.
        QCOMPARE(all.kept, 3);
        QCOMPARE(text(*list, 0, "Name1"), QStringLiteral("氏名"));
        QCOMPARE(list->valueAt(2, QStringLiteral("LineNo")).toInt(), 4);
    }

    void checkMessages_data()
    {
        QTest::addColumn<QList<ColumnItem>>("boxes");
        QTest::addColumn<QString>("messages");
        QTest::newRow("complete") << QList<ColumnItem> {ColumnItem::Name2, ColumnItem::PostCode, ColumnItem::Add2}
                                  << QString();
        // Each missing field gives one line ending in CRLF, in the order name, zip, address.
        // CustCode and Ignore do not count as any of them.
        QTest::newRow("nothing") << QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Ignore, ColumnItem::None}
                                 << QStringLiteral("名前列の指定なし\r\n郵便番号列の指定なし\r\n住所列の指定なし\r\n");
        QTest::newRow("zip missing") << QList<ColumnItem> {ColumnItem::Name1, ColumnItem::Add1}
                                     << QStringLiteral("郵便番号列の指定なし\r\n");
    }
    void checkMessages()
    {
        QFETCH(QList<ColumnItem>, boxes);
        QFETCH(QString, messages);
        QCOMPARE(ColumnCheckMessages(boxes), messages);

        // The scripted dialog answers Abort first and then Ignore, so the first confirmation
        // returns false and the second returns true whenever there are warnings.
        ScriptedDialogs dialogs;
        dialogs.answers.clear();
        dialogs.answers << MsgButton::Abort << MsgButton::Ignore;
        QVERIFY(ConfirmColumnAssignment(boxes, dialogs) == messages.isEmpty());
        if (messages.isEmpty()) {
            // With no warnings no dialog is shown at all, and the confirmation returns true.
            QVERIFY(dialogs.calls.isEmpty());
            return;
        }
        QVERIFY(ConfirmColumnAssignment(boxes, dialogs)); // Ignore goes on
        // Both calls show the same text: a heading line followed by the check messages.
        QCOMPARE(dialogs.messages(), QStringList(2, QStringLiteral("列指定を確認してください\r\n") + messages));
        QCOMPARE(dialogs.calls.first().buttons, MsgButton::Abort | MsgButton::Ignore);
    }

    void processingDialogAbove200Rows_data()
    {
        QTest::addColumn<int>("gridRows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("200") << 200 << false;
        QTest::newRow("201") << 201 << true;
    }
    void processingDialogAbove200Rows()
    {
        QFETCH(int, gridRows);
        QFETCH(bool, shown);
        // gridRows counts the header row, so 201 grid rows hold 200 data rows. The dialog appears
        // only above 200 grid rows.
        QList<QStringList> rows {{QStringLiteral("氏名")}};
        for (int r = 1; r < gridRows; ++r)
            rows.append({QStringLiteral("山田") + QString::number(r)});
        ProcessingRecorder recorder;
        // The processing view is global. Clearing it right after the conversion keeps the recorder
        // from leaking into later tests.
        SetProcessingView(&recorder);
        auto list = addressList();
        const AddressImportResult result = ConvertAddressRows(rows, optionsFor(rows), *list);
        SetProcessingView(nullptr);
        QCOMPARE(result.kept, gridRows - 1);
        QCOMPARE(!recorder.messages.isEmpty(), shown);
        if (shown) {
            QCOMPARE(recorder.messages,
                QStringList {QStringLiteral("200件の宛名データをデータベースに変換中！！ しばらくお待ちください。")});
            // The progress range and the final position both equal the number of data rows, 200,
            // which the message also names.
            QCOMPARE(recorder.maximum, 200);
            QCOMPARE(recorder.lastPosition, 200);
            QVERIFY(recorder.closed);
        }
        QVERIFY(!ProcessingShowing());
    }

    void removingColumnBMovesTheBoxesAlong()
    {
        const auto rows = table({{QStringLiteral("番号"), QStringLiteral("敬称"), QStringLiteral("氏名"),
                                     QStringLiteral("郵便番号"), QStringLiteral("住所1"), QString(), QString(),
                                     QString(), QString(), QString(), QString(), QStringLiteral("メモ")},
            {QStringLiteral("1"), QStringLiteral("様"), QStringLiteral("山田"), QStringLiteral("100-0001"),
                QStringLiteral("東京都")}});
        // The grid gets a numbering column in front, so data column c sits in grid column c + 1.
        StringGrid grid = AddressCellsToGrid(AddressCells {2, rows, {}});
        // The numbering leaves the header row blank and numbers the data rows from 1.
        NumberGridRows(grid, 1);
        QCOMPARE(grid.cell(0, 0), QString());
        QCOMPARE(grid.cell(0, 1), QStringLiteral("1"));
        QList<ColumnItem> boxes = GuessColumnItems(rows);
        // A marker in box 11 shows how far the boxes move when a column is removed.
        boxes[11] = ColumnItem::Bunrui;

        // Grid column 2 is data column 1 (敬称). Its box is removed, so the boxes to its right each
        // move one place left.
        const QList<ColumnItem> moved = BoxesAfterColumnRemoval(boxes, {2});
        RemoveGridColumns(grid, {2});
        // The column count stays the same, because removing a column adds a blank one at the end.
        QCOMPARE(grid.colCount(), ImportGridColumns);
        QCOMPARE(grid.rowCells(1),
            (QStringList {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("山田"), QStringLiteral("100-0001"),
                QStringLiteral("東京都"), QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                QString()}));
        // メモ moves from grid column 12 to 11. cell takes the column first and the row second.
        QCOMPARE(grid.cell(11, 0), QStringLiteral("メモ"));
        QCOMPARE(grid.cell(12, 0), QString());
        QCOMPARE(moved.mid(0, 4),
            (QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Name1, ColumnItem::PostCode, ColumnItem::Add1}));
        QCOMPARE(moved.at(10), ColumnItem::Bunrui);
        // The box that now sits where the Bunrui marker was becomes None.
        QCOMPARE(moved.at(11), ColumnItem::None);

        // Rows go the same way, and moving a row or column closes the gap behind it.
        RemoveGridRows(grid, {0});
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(2, 0), QStringLiteral("山田"));
        // Moves grid column 4 to position 1. The columns in between shift right by one.
        MoveGridColumn(grid, 4, 1);
        QCOMPARE(grid.rowCells(0).mid(1, 4),
            (QStringList {
                QStringLiteral("東京都"), QStringLiteral("1"), QStringLiteral("山田"), QStringLiteral("100-0001")}));
    }

    void barcodeFieldsAreComputedForTheImportedRows()
    {
        // The zip tables the barcodes come from are read from the database: with
        // LUMETTA_TEST_PG, from the PostgreSQL cluster.
        TestProgramFolder folder;
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            const auto rows = table({{QStringLiteral("郵便番号"), QStringLiteral("住所1"), QStringLiteral("住所2")},
                {QStringLiteral("100-0013"), QStringLiteral("東京都千代田区霞が関1-3-2"), QStringLiteral("郵便ビル")},
                {QStringLiteral("12"), QStringLiteral("東京都")}});
            // The import goes into the database's own list, which does have barcode calculation.
            QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *atena.CustDataMT).ok());
            QVERIFY(atena.CustDataMT->isCalculationEnabled());
            // The expected barcodes are computed separately, with the same builder and zip tables
            // the list uses.
            const QPair<QString, QString> codes
                = MakePostBarCodes(QStringLiteral("100-0013"), QStringLiteral("東京都千代田区霞が関1-3-2"),
                    QStringLiteral("郵便ビル"), atena.barcodeBuilder(), atena.businessZipCodes());
            QVERIFY(!HasBarcodeError(codes.first));
            QCOMPARE(text(*atena.CustDataMT, 0, "PostBarCode3"), codes.first);
            QCOMPARE(text(*atena.CustDataMT, 0, "PostBarCode2"), codes.second);
            // "12" is no valid zip, so that row's barcode field holds an error.
            QVERIFY(HasBarcodeError(text(*atena.CustDataMT, 1, "PostBarCode3")));

            // The address CSV of the list reads back through the import to the same rows.
            QTemporaryDir out;
            const QString csv = out.filePath(QStringLiteral("list.csv"));
            // An empty return means the save succeeded.
            QVERIFY(SaveAddressCsv(*atena.CustDataMT, csv).isEmpty());
            const AddressText again = LoadTextWithEncoding(csv);
            // The saved list is written as UTF-8 with a byte-order mark.
            QCOMPARE(again.codePage, int(CodePageUtf8Bom));
            const QStringList lines = again.text.split(QStringLiteral("\r\n"));
            QCOMPARE(lines.at(0),
                QStringLiteral(
                    "\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\",\"敬称\""));
            // The imported row had no code, name or category, and its print flag is written as Y.
            QCOMPARE(lines.at(1),
                QStringLiteral(
                    "\"\",\"\",\"\",\"100-0013\",\"東京都千代田区霞が関1-3-2\",\"郵便ビル\",\"\",\"Y\",\"\""));
            const AddressCells cells = SplitAddressText(again.text);
            // Guessing columns on the written header gives the nine fields in order, so the
            // program's own export reads back through the import.
            QCOMPARE(GuessColumnItems(cells.rows).mid(0, 9),
                (QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Name1, ColumnItem::Name2, ColumnItem::PostCode,
                    ColumnItem::Add1, ColumnItem::Add2, ColumnItem::Bunrui, ColumnItem::PrintB, ColumnItem::Keisho}));
        }
    }
};

// Runs the tests without a GUI application object. The moc include provides the Q_OBJECT code for
// a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAddressImport)
#include "tst_address_import.moc"
