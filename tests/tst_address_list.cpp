/*
 * Tests the address list operations on an in-memory customer table: category filtering,
 * title-click sorting, print-flag toggling, counting printable rows with barcode errors, CSV and
 * JSON export, clipboard text conversion and test-data installation. Each test builds a
 * ListFixture, whose calculation rule fills PostBarCode3 from PostCode and counts its runs, so a
 * test can check both the rows shown and whether barcodes were recomputed. Export tests read their
 * files back through the import functions and MemTable::load, so writer and reader are checked
 * against each other. The last tests use TAtenaDB with its own rule and the resource files under
 * :/testdata.
 */
#include "app/address_list.h"

#include "barcode/address_record.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "datamodule/memory_tables.h"
#include "import/address_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace AddressList;

namespace {

// One input row for the fixture; printB and postCode have defaults so most tests give only a name
// and a category, and an empty postCode makes the fixture's rule write BarcodeError::Digits for
// that row.
struct Row
{
    QString name1;
    QString bunrui;
    bool printB = true;
    QString postCode = QStringLiteral("100-0005");
};

// An address list whose calculation rule marks rows without a zip code as errors and counts
// how often it ran.
class ListFixture
{
public:
    // Fields and the rule are set before open() and before any row is appended, so every appended
    // row gets its PostBarCode3 from the rule.
    explicit ListFixture(const QList<Row> &rows)
    {
        table.setFields(CustDataMTFields());
        table.setCalculationRule([this](RecordRef &row) {
            ++ruleRuns;
            const bool bad = row.value(QStringLiteral("PostCode")).toString().isEmpty();
            row.setValue(QStringLiteral("PostBarCode3"), bad ? BarcodeError::Digits : QStringLiteral("1000005"));
        });
        table.open();
        // LineNo counts from 1 in input order; with no sort index active, the tests expect rows
        // back in this order.
        int lineNo = 0;
        for (const Row &row : rows) {
            table.appendRecord({{QStringLiteral("LineNo"), ++lineNo}, {QStringLiteral("Name1"), row.name1},
                {QStringLiteral("Bunrui"), row.bunrui}, {QStringLiteral("PrintB"), row.printB},
                {QStringLiteral("PostCode"), row.postCode}});
        }
        // Leaves the current row on the first row, which later tests rely on when they call
        // setCurrentRow or value().
        table.first();
        // Appending ran the rule once per row; counting starts again from zero so a test sees only
        // runs caused by the code under test.
        ruleRuns = 0;
    }

    // Reads by position over rowCount(), so the list follows the current filter and active index,
    // i.e. the rows as shown, not the stored order.
    QStringList column(const QString &field) const
    {
        QStringList values;
        for (int pos = 0; pos < table.rowCount(); ++pos)
            values << table.valueAt(pos, field).toString();
        return values;
    }
    // Same walk as column() for PrintB, giving the shown rows' print flags in shown order.
    QList<bool> flags() const
    {
        QList<bool> values;
        for (int pos = 0; pos < table.rowCount(); ++pos)
            values << table.valueAt(pos, QStringLiteral("PrintB")).toBool();
        return values;
    }

    MemTable table;
    int ruleRuns = 0;
};

// An open failure yields an empty array, so later comparisons fail cleanly instead of reading a
// bad file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestAddressList : public QObject
{
    Q_OBJECT
private slots:
    // CategoryItems must list every distinct Bunrui of the whole table, hidden rows and the empty
    // category included, once each, plus AllCategories, and must leave the filter and the current
    // row as they were.
    void categoryItemsCoverTheWholeListAndKeepTheCurrentRow()
    {
        ListFixture list({{QStringLiteral("a"), QStringLiteral("取引先")},
            {QStringLiteral("b"), QStringLiteral("O'Brien's")}, {QStringLiteral("c"), QString()},
            {QStringLiteral("d"), QStringLiteral("友人")}, {QStringLiteral("e"), QStringLiteral("取引先")}});
        // Leaves only rows a and e shown.
        SetCategoryFilter(list.table, QStringLiteral("取引先"));
        // Position 1 in the filtered view is row e, which must still be current after
        // CategoryItems.
        list.table.setCurrentRow(1);
        const QStringList items = CategoryItems(list.table);
        // "取引先" appears twice in the data but once here, so duplicates are dropped; sorting the
        // expectation with std::sort pins the item order to QString's ordering.
        QStringList expected {
            QString(), AllCategories, QStringLiteral("O'Brien's"), QStringLiteral("友人"), QStringLiteral("取引先")};
        std::sort(expected.begin(), expected.end());
        QCOMPARE(items, expected);
        QVERIFY(list.table.isFiltered());
        QCOMPARE(list.table.rowCount(), 2);
        QCOMPARE(list.table.value(QStringLiteral("Name1")).toString(), QStringLiteral("e"));
    }

    // Row e holds "y" on purpose: if an entry were pasted into filter-expression text, the entry
    // "x') or (Bunrui = 'y" would also match e; only an exact value comparison leaves just f.
    void categoryFilterComparesValues_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << QStringLiteral("友人") << QStringList {QStringLiteral("d")};
        QTest::newRow("single quote") << QStringLiteral("O'Brien's") << QStringList {QStringLiteral("b")};
        QTest::newRow("filter syntax in the value")
            << QStringLiteral("x') or (Bunrui = 'y") << QStringList {QStringLiteral("f")};
        QTest::newRow("empty category") << QString() << QStringList {QStringLiteral("c")};
        QTest::newRow("all") << AllCategories
                             << QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                    QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
    }
    void categoryFilterComparesValues()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, names);
        ListFixture list({{QStringLiteral("a"), QStringLiteral("取引先")},
            {QStringLiteral("b"), QStringLiteral("O'Brien's")}, {QStringLiteral("c"), QString()},
            {QStringLiteral("d"), QStringLiteral("友人")}, {QStringLiteral("e"), QStringLiteral("y")},
            {QStringLiteral("f"), QStringLiteral("x') or (Bunrui = 'y")}});
        // Filters on a category before the one under test, so the second call must replace the
        // filter instead of narrowing it.
        SetCategoryFilter(list.table, QStringLiteral("取引先")); // a previous choice is replaced
        SetCategoryFilter(list.table, entry);
        QCOMPARE(list.column(QStringLiteral("Name1")), names);
    }

    // Clicks cycle a column ascending, descending, then off; the first clicked column stays the
    // major key. With Bunrui then Name1 ascending the order is A: い, え then B: あ, う.
    void titleClicksCycleAndKeepTheFirstClickedColumnFirst()
    {
        ListFixture list({{QStringLiteral("う"), QStringLiteral("B")}, {QStringLiteral("あ"), QStringLiteral("B")},
            {QStringLiteral("い"), QStringLiteral("A")}, {QStringLiteral("え"), QStringLiteral("A")}});
        TitleSort sort;
        QCOMPARE(sort.click(QStringLiteral("Bunrui")), TitleSort::Direction::Ascending);
        QCOMPARE(sort.click(QStringLiteral("Name1")), TitleSort::Direction::Ascending);
        // apply builds the sort as the SortIndexName index and makes it active.
        QVERIFY(sort.apply(list.table));
        QCOMPARE(list.table.activeIndex(), SortIndexName);
        QCOMPARE(list.column(QStringLiteral("Name1")),
            (QStringList {QStringLiteral("い"), QStringLiteral("え"), QStringLiteral("あ"), QStringLiteral("う")}));
        // The arrow appended to the caption shows the column's direction; ↓ is ascending here.
        QCOMPARE(sort.title(QStringLiteral("Name1"), QStringLiteral("名前 1行目")), QStringLiteral("名前 1行目↓"));

        // Name1 turns descending while Bunrui keeps its first place, so each category's names
        // reverse: え, い then う, あ.
        QCOMPARE(sort.click(QStringLiteral("Name1")), TitleSort::Direction::Descending);
        QCOMPARE(sort.fieldList(), QStringLiteral("Bunrui;Name1"));
        QCOMPARE(sort.descendingList(), QStringLiteral("Name1"));
        QVERIFY(sort.apply(list.table));
        QCOMPARE(list.column(QStringLiteral("Name1")),
            (QStringList {QStringLiteral("え"), QStringLiteral("い"), QStringLiteral("う"), QStringLiteral("あ")}));
        QCOMPARE(sort.title(QStringLiteral("Name1"), QStringLiteral("名前 1行目")), QStringLiteral("名前 1行目↑"));

        // The third click takes the column out of both lists; the other column stays.
        QCOMPARE(sort.click(QStringLiteral("Name1")), TitleSort::Direction::None);
        QCOMPARE(sort.fieldList(), QStringLiteral("Bunrui"));
        QCOMPARE(sort.descendingList(), QString());
        QCOMPARE(sort.title(QStringLiteral("Name1"), QStringLiteral("名前 1行目")), QStringLiteral("名前 1行目"));

        // Bunrui was ascending, so two more clicks take it through descending to off.
        QCOMPARE(sort.click(QStringLiteral("Bunrui")), TitleSort::Direction::Descending);
        QCOMPARE(sort.click(QStringLiteral("Bunrui")), TitleSort::Direction::None);
        QVERIFY(!sort.isActive());
        // apply with no sort columns still succeeds, but drops the index and clears the active
        // index, so rows return to LineNo order.
        QVERIFY(sort.apply(list.table));
        QVERIFY(!list.table.hasIndex(SortIndexName));
        QCOMPARE(list.table.activeIndex(), QString());
        QCOMPARE(list.column(QStringLiteral("Name1")),
            (QStringList {QStringLiteral("う"), QStringLiteral("あ"), QStringLiteral("い"), QStringLiteral("え")}));
    }

    // The new flag is the inverse of the first shown row's flag: row a is false, so every row
    // becomes true, and the current row stays on c.
    void allFlagsTakeTheOppositeOfTheFirstShownRow()
    {
        ListFixture list(
            {{QStringLiteral("a"), QStringLiteral("X"), false}, {QStringLiteral("b"), QStringLiteral("Y"), true},
                {QStringLiteral("c"), QStringLiteral("X"), true}, {QStringLiteral("d"), QStringLiteral("X"), false}});
        list.table.setCurrentRow(2);
        QCOMPARE(ToggleAllPrintFlags(list.table), true);
        QCOMPARE(list.flags(), (QList<bool> {true, true, true, true}));
        QCOMPARE(list.table.value(QStringLiteral("Name1")).toString(), QStringLiteral("c"));
        // Besides not running the rule, the table must be left with calculation enabled.
        QCOMPARE(list.ruleRuns, 0); // the barcodes are not recomputed for a print flag
        QVERIFY(list.table.isCalculationEnabled());

        // Now the first row is true, so every flag becomes false.
        QCOMPARE(ToggleAllPrintFlags(list.table), false);
        QCOMPARE(list.flags(), (QList<bool> {false, false, false, false}));

        // Only the rows shown change, in the order shown, even when sorted by the flag itself.
        SetCategoryFilter(list.table, QStringLiteral("X"));
        // Sorting by PrintB means each flag change moves rows within the index; the count of 3 and
        // all three rows set show each shown row was changed exactly once.
        list.table.addIndex(SortIndexName, QStringLiteral("PrintB;Name1"));
        list.table.setActiveIndex(SortIndexName);
        int steps = 0;
        // The callback receives the number of rows done; its last value equals the shown row
        // count.
        QCOMPARE(ToggleAllPrintFlags(list.table, [&](int done) { steps = done; }), true);
        QCOMPARE(steps, 3);
        QCOMPARE(list.flags(), (QList<bool> {true, true, true}));
        SetCategoryFilter(list.table, AllCategories);
        // With all categories shown again, findRow gives b's position; b was hidden, so its flag
        // stays false.
        QVERIFY(!list.table
                     .valueAt(list.table.findRow([](const RecordRef &r) {
                         return r.value(QStringLiteral("Name1")).toString() == QStringLiteral("b");
                     }),
                         QStringLiteral("PrintB"))
                     .toBool());
        QCOMPARE(list.ruleRuns, 0);
    }

    // Toggles by position: b goes false to true and a true to false.
    void oneFlagIsInvertedAndStored()
    {
        ListFixture list({{QStringLiteral("a"), QString(), true}, {QStringLiteral("b"), QString(), false}});
        QVERIFY(TogglePrintFlag(list.table, 1));
        QVERIFY(TogglePrintFlag(list.table, 0));
        QCOMPARE(list.flags(), (QList<bool> {false, true}));
        // Browse state means each toggle posted its edit rather than leaving the table in edit
        // mode.
        QCOMPARE(list.table.state(), DatasetState::Browse);
        // Position 2 is past the last of two rows, so the call fails.
        QVERIFY(!TogglePrintFlag(list.table, 2));
    }

    // Rows a, b and c lack a zip code and so carry a barcode error; only those with PrintB set and
    // currently shown are counted: a and c give 2, the X filter leaves a alone, and clearing a's
    // flag gives 0.
    void printableErrorRowsFollowFlagAndFilter()
    {
        ListFixture list({{QStringLiteral("a"), QStringLiteral("X"), true, QString()},
            {QStringLiteral("b"), QStringLiteral("X"), false, QString()},
            {QStringLiteral("c"), QStringLiteral("Y"), true, QString()},
            {QStringLiteral("d"), QStringLiteral("Y"), true}});
        QCOMPARE(PrintableBarcodeErrorRows(list.table), 2);
        SetCategoryFilter(list.table, QStringLiteral("X"));
        QCOMPARE(PrintableBarcodeErrorRows(list.table), 1);
        TogglePrintFlag(list.table, 0);
        QCOMPARE(PrintableBarcodeErrorRows(list.table), 0);
    }

    // The export writes only shown rows, in the shown order, with every field quoted and inner
    // quotes doubled; commas inside a field stay in the quoted value. Row C is filtered out and
    // the Bunrui sort puts 佐藤 (A) before 山田 (B).
    void csvExportWritesTheShownRowsQuoted()
    {
        ListFixture list({{QStringLiteral("山田 \"タロ\" 太郎"), QStringLiteral("B"), true},
            {QStringLiteral("佐藤,花子"), QStringLiteral("A"), false},
            {QStringLiteral("hidden"), QStringLiteral("C"), true}});
        list.table.setCurrentRow(0);
        // Edits row 0 (山田) to fill CustCode and Add1, which appear in the exported line.
        list.table.edit();
        list.table.setValue(QStringLiteral("CustCode"), QStringLiteral("00012"));
        list.table.setValue(QStringLiteral("Add1"), QStringLiteral("東京都千代田区丸の内1-9-1"));
        list.table.post();
        list.table.setFilterPredicate(
            [](const RecordRef &r) { return r.value(QStringLiteral("Bunrui")) != QStringLiteral("C"); });
        list.table.setFiltered(true);
        TitleSort sort;
        sort.click(QStringLiteral("Bunrui"));
        sort.apply(list.table);
        // Row 1 of the sorted view is 山田; the export must leave the current row there.
        list.table.setCurrentRow(1);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.CSV"));
        QVERIFY(ExportAddressCsv(list.table, path));
        const QByteArray bytes = readAll(path);
        // The file starts with the UTF-8 byte order mark, skipped before decoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 4); // header, two rows, and the empty rest after the last CR LF
        QCOMPARE(lines.at(0),
            QStringLiteral("\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\",\"敬称\""));
        // PrintB is written as "Y" or "N"; empty fields still appear as a quoted empty pair.
        QCOMPARE(lines.at(1), QStringLiteral("\"\",\"佐藤,花子\",\"\",\"100-0005\",\"\",\"\",\"A\",\"N\",\"\""));
        QCOMPARE(lines.at(2),
            QStringLiteral("\"00012\",\"山田 \"\"タロ\"\" 太郎\",\"\",\"100-0005\","
                           "\"東京都千代田区丸の内1-9-1\",\"\",\"B\",\"Y\",\"\""));
        QVERIFY(lines.at(3).isEmpty());
        // Every LF in the output belongs to a CR LF pair.
        QVERIFY(!text.contains(u'\n') || text.count(u'\n') == text.count(QStringLiteral("\r\n")));
        QCOMPARE(list.table.value(QStringLiteral("Name1")).toString(), QStringLiteral("山田 \"タロ\" 太郎"));

        // The import reads the file back into the same cells.
        const AddressText read = LoadTextWithEncoding(path);
        // Reading it back must detect the UTF-8 mark, and the split cells must equal the original
        // values, doubled quotes and the comma undone.
        QCOMPARE(read.codePage, int(CodePageUtf8Bom));
        const AddressCells cells = SplitAddressText(read.text);
        // Three rows: the header and the two shown records.
        QCOMPARE(cells.rows.size(), 3);
        QCOMPARE(cells.rows.at(2).at(1), QStringLiteral("山田 \"タロ\" 太郎"));
        QCOMPARE(cells.rows.at(1).at(1), QStringLiteral("佐藤,花子"));
    }

    // The chosen file's extension is replaced by CSV or Json, while an extension of the right kind
    // is kept as written in any case; only the last dot of the file name counts, never one in a
    // folder name.
    void exportFileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("json");
        QTest::newRow("txt") << "/d/list.txt"
                             << "/d/list.CSV"
                             << "/d/list.Json";
        QTest::newRow("csv lower") << "/d/list.csv"
                                   << "/d/list.csv"
                                   << "/d/list.Json";
        QTest::newRow("json upper") << "/d/list.JSON"
                                    << "/d/list.CSV"
                                    << "/d/list.JSON";
        QTest::newRow("no extension") << "/d/list"
                                      << "/d/list.CSV"
                                      << "/d/list.Json";
        QTest::newRow("dotted folder") << "/d.x/list"
                                       << "/d.x/list.CSV"
                                       << "/d.x/list.Json";
        QTest::newRow("two dots") << "/d/a.b.txt"
                                  << "/d/a.b.CSV"
                                  << "/d/a.b.Json";
    }
    void exportFileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, csv);
        QFETCH(QString, json);
        QCOMPARE(CsvExportFileName(chosen), csv);
        QCOMPARE(JsonExportFileName(chosen), json);
    }

    // Unlike the CSV export, the JSON export holds every row whatever the filter: the Y filter
    // shows only b, yet both rows load back, including the computed PostBarCode3.
    void jsonExportHoldsTheWholeList()
    {
        ListFixture list({{QStringLiteral("a"), QStringLiteral("X"), true, QString()},
            {QStringLiteral("b"), QStringLiteral("Y"), false}});
        SetCategoryFilter(list.table, QStringLiteral("Y"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.Json"));
        QVERIFY(ExportAddressJson(list.table, path));
        MemTable back;
        back.setFields(CustDataMTFields());
        QVERIFY(back.load(path));
        QCOMPARE(back.rowCount(), 2);
        QCOMPARE(back.valueAt(0, QStringLiteral("PostBarCode3")).toString(), BarcodeError::Digits);
        QCOMPARE(back.valueAt(1, QStringLiteral("PrintB")).toBool(), false);
        QCOMPARE(back.valueAt(1, QStringLiteral("Bunrui")).toString(), QStringLiteral("Y"));
        QVERIFY(!QFile::exists(path + QStringLiteral(".tmp"))); // nothing left of the atomic write
    }

    // Tab-separated text becomes comma-separated lines; CR, LF and CR LF each end a line and a
    // final break adds no line. A line is quoted cell by cell, quotes doubled, only when one of
    // its cells holds a comma or quote; lines already using commas pass unchanged.
    void pastedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::newRow("tabs") << "番号\t氏名\t郵便番号\r\n1\t山田\t100-0005\r\n"
                              << QStringList {QStringLiteral("番号,氏名,郵便番号"), QStringLiteral("1,山田,100-0005")}
                              << QString();
        QTest::newRow("lf and cr") << QStringLiteral("a\tb\n1\t2\r3\t4")
                                   << QStringList {QStringLiteral("a,b"), QStringLiteral("1,2"), QStringLiteral("3,4")}
                                   << QString();
        QTest::newRow("commas already") << QStringLiteral("a,b\n1,2")
                                        << QStringList {QStringLiteral("a,b"), QStringLiteral("1,2")} << QString();
        QTest::newRow("cell with comma") << "a\tb\n山田\t東京都港区1-1, 2F\n"
                                         << QStringList {QStringLiteral("a,b"),
                                                QStringLiteral("\"山田\",\"東京都港区1-1, 2F\"")}
                                         << QString();
        QTest::newRow("cell with quote") << QStringLiteral("a\tb\n\"x\"\ty")
                                         << QStringList {QStringLiteral("a,b"), QStringLiteral("\"\"\"x\"\"\",\"y\"")}
                                         << QString();
        // Text without a tab in its first line is refused with the format message, even if a later
        // line has one.
        QTest::newRow("one column") << "山田\n佐藤" << QStringList() << ClipboardFormatMessage();
        QTest::newRow("comma only later") << "山田\n佐藤\t1" << QStringList() << ClipboardFormatMessage();
        QTest::newRow("empty") << QString() << QStringList() << ClipboardEmptyMessage();
    }
    void pastedText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        const ClipboardCsv csv = ClipboardTextToCsv(text);
        QCOMPARE(csv.error, error);
        QCOMPARE(csv.lines, lines);
    }

    // WriteTextLines writes the UTF-8 mark and ends each line with CR LF; characters beyond the
    // basic plane and non-Japanese letters must read back with no unreadable characters.
    void pastedFileKeepsEveryCharacter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ClipboardFileName);
        QVERIFY(WriteTextLines({QStringLiteral("名前,住所"), QStringLiteral("𠮷野家 ☃,Zürich")}, path));
        const QByteArray bytes = readAll(path);
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF") + QStringLiteral("名前,住所\r\n𠮷野家 ☃,Zürich\r\n").toUtf8());
        const AddressText read = LoadTextWithEncoding(path);
        QVERIFY(read.ok());
        QCOMPARE(read.badChars, 0);
        QVERIFY(read.text.contains(QStringLiteral("𠮷野家 ☃,Zürich")));
    }

    // InstallTestDataFiles creates the folder, copies three files and returns how many it copied;
    // a second call into the now filled folder copies none.
    void testDataIsInstalledOnlyIntoAnEmptyFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Temp"));
        QCOMPARE(InstallTestDataFiles(folder), 3);
        const QStringList files = TestDataFiles(folder);
        QCOMPARE(files.size(), 3);
        // The installed copies must be writable.
        QVERIFY(QFileInfo(QDir(folder).filePath(files.first())).isWritable());
        QCOMPARE(InstallTestDataFiles(folder), 0);

        QTemporaryDir other;
        QFile own(other.filePath(QStringLiteral("mine.csv")));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        // A folder that already holds any file gets nothing installed.
        QCOMPARE(InstallTestDataFiles(other.path()), 0);
        QCOMPARE(TestDataFiles(other.path()), QStringList {QStringLiteral("mine.csv")});
        for (const char *name : {"d.csv", "b.csv", "a.csv", "c.csv"}) {
            QFile f(other.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // TestDataFiles lists the folder's files sorted by name and stops after three: of a, b, c,
        // d and mine, only a, b and c are returned.
        QCOMPARE(TestDataFiles(other.path()),
            (QStringList {QStringLiteral("a.csv"), QStringLiteral("b.csv"), QStringLiteral("c.csv")}));
    }

    // The shipped files: three encodings, about thirty addresses each, a few of them with
    // barcodes that cannot be built.
    void shippedTestDataReadsAsAddresses()
    {
        TAtenaDB atena; // its rule computes the barcodes (by the rules alone without zip tables)
        MemTable &list = *atena.CustDataMT;
        QSet<int> codePages;
        // Sorted by name so the three files are processed in a fixed order.
        const QStringList files = QDir(QStringLiteral(":/testdata")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 3);
        for (const QString &name : files) {
            const AddressText text = LoadTextWithEncoding(QStringLiteral(":/testdata/") + name);
            QVERIFY2(text.ok() && !text.undecided && text.badChars == 0, qPrintable(name));
            codePages << text.codePage;
            const AddressCells cells = SplitAddressText(text.text);
            // 31 rows: one header and thirty records.
            QCOMPARE(cells.rows.size(), 31);
            const QStringList header = cells.rows.first();
            QCOMPARE(header.mid(0, 4),
                (QStringList {QStringLiteral("番号"), QStringLiteral("氏名"), QStringLiteral("氏名2"),
                    QStringLiteral("郵便番号")}));
            // One table is reused for every file; emptyTable clears the previous file's records.
            list.open();
            list.emptyTable();
            for (const QStringList &row : cells.rows.mid(1)) {
                // Each append runs TAtenaDB's rule, which fills PostBarCode3 for the error count
                // below.
                QVERIFY(list.appendRecord({{QStringLiteral("LineNo"), row.at(0).toInt()},
                    {QStringLiteral("Name1"), row.at(1)}, {QStringLiteral("PostCode"), row.at(3)},
                    {QStringLiteral("Add1"), row.at(4)}, {QStringLiteral("Add2"), row.at(5)}}));
            }
            int errors = 0;
            for (int pos = 0; pos < list.rowCount(); ++pos)
                errors += HasBarcodeError(list.valueAt(pos, QStringLiteral("PostBarCode3")).toString()) ? 1 : 0;
            QVERIFY2(errors >= 2 && errors <= 5, qPrintable(name + QStringLiteral(": %1 errors").arg(errors)));
        }
        // The three files must each be detected as a different encoding.
        QCOMPARE(codePages, (QSet<int> {CodePageShiftJis, CodePageUtf8Bom, CodePageEucJp}));
    }

    // The kind follows only the file's extension, ignoring case for CSV; a folder named like a CSV
    // file does not count.
    void fileKinds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::newRow("csv") << "/d/a.csv" << int(FileKind::Csv);
        QTest::newRow("CSV") << "/d/A.CSV" << int(FileKind::Csv);
        QTest::newRow("Json") << "/d/a.Json" << int(FileKind::Json);
        QTest::newRow("txt") << "/d/a.txt" << int(FileKind::Other);
        QTest::newRow("csv in folder name") << "/d.csv/a" << int(FileKind::Other);
    }
    void fileKinds()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QCOMPARE(int(FileKindOf(path)), kind);
    }
};

QTEST_GUILESS_MAIN(TestAddressList)
#include "tst_address_list.moc"
