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

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(ColumnItem)

namespace {

QList<QStringList> table(std::initializer_list<QStringList> rows)
{
    return QList<QStringList>(rows);
}

// An address list with the columns of CustDataMT and no barcode rule.
std::unique_ptr<MemTable> addressList()
{
    auto list = std::make_unique<MemTable>(QStringLiteral("CustDataMT"));
    list->setFields(CustDataMTFields());
    list->open();
    return list;
}

QString text(const MemTable &list, int pos, const char *field)
{
    return list.valueAt(pos, QString::fromLatin1(field)).toString();
}

AddressImportOptions optionsFor(
    const QList<QStringList> &rows, int dataStartRow = 1, CodeFormat format = CodeFormat::Number)
{
    AddressImportOptions options;
    options.columns = AssignColumns(GuessColumnItems(rows));
    options.dataStartRow = dataStartRow;
    options.codeFormat = format;
    return options;
}

// Records what the processing dialog would show.
struct ProcessingRecorder : ProcessingView
{
    QStringList messages;
    int maximum = 0;
    int lastPosition = 0;
    bool closed = false;
    void showProgress(const QString &message, int max, bool abortVisible) override
    {
        messages << message;
        maximum = max;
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
    void guessColumnItem_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<ColumnItem>("item");
        QTest::newRow("zip header") << u"郵便番号"_qs << ColumnItem::PostCode; // not a code column
        QTest::newRow("zip with hyphen") << u"100-0001"_qs << ColumnItem::PostCode;
        QTest::newRow("zip of seven digits") << u" 1000001 "_qs << ColumnItem::PostCode;
        QTest::newRow("full-width zip") << u"１００－０００１"_qs << ColumnItem::PostCode;
        QTest::newRow("zip starting 000") << u"000-0001"_qs << ColumnItem::None;
        QTest::newRow("zip ending 0000") << u"1000000"_qs << ColumnItem::CustCode; // rule 8
        QTest::newRow("ID") << u"顧客ID"_qs << ColumnItem::CustCode;
        QTest::newRow("Id is not ID") << u"Id"_qs << ColumnItem::None;
        QTest::newRow("number") << u"番号"_qs << ColumnItem::CustCode;
        QTest::newRow("name 2") << u"氏名2"_qs << ColumnItem::Name2;
        QTest::newRow("name 2 before name") << u"名前2"_qs << ColumnItem::Name2;
        QTest::newRow("name") << u"お名前"_qs << ColumnItem::Name1;
        QTest::newRow("TRUE") << u"TRUE"_qs << ColumnItem::PrintB;
        QTest::newRow("false") << u"false"_qs << ColumnItem::PrintB;
        QTest::newRow("print") << u"印刷"_qs << ColumnItem::PrintB;
        QTest::newRow("address 1") << u"住所1"_qs << ColumnItem::Add1;
        QTest::newRow("town in data") << u"大阪府大阪市北区梅田"_qs << ColumnItem::Add1;
        QTest::newRow("city before address 2") << u"住所2（市区町村）"_qs << ColumnItem::Add1;
        QTest::newRow("address 2") << u"住所2"_qs << ColumnItem::Add2;
        QTest::newRow("positive integer") << u"12"_qs << ColumnItem::CustCode;
        QTest::newRow("zero") << u"0"_qs << ColumnItem::None;
        QTest::newRow("category") << u"分類"_qs << ColumnItem::Bunrui;
        QTest::newRow("barcode column") << u"ｶｽﾀﾏﾊﾞｰｺｰﾄﾞ"_qs << ColumnItem::Ignore;
        QTest::newRow("a plain name") << u"山田太郎"_qs << ColumnItem::None;
        QTest::newRow("empty") << QString() << ColumnItem::None;
    }
    void guessColumnItem()
    {
        QFETCH(QString, cell);
        QFETCH(ColumnItem, item);
        QCOMPARE(GuessColumnItem(cell), item);
    }

    void headerRowAssignsTheColumnsInOrder()
    {
        // Read through the file reader, as the dialog and the command-line tool do.
        const AddressText read = LoadTextWithEncoding(QStringLiteral(LUMETTA_TEST_DATA "/import/utf8.csv"));
        QVERIFY(read.ok());
        const AddressCells cells = SplitAddressText(read.text);
        const QList<ColumnItem> boxes = GuessColumnItems(cells.rows);
        QCOMPARE(boxes.size(), ColumnBoxCount);
        QCOMPARE(boxes.mid(0, 6),
            (QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Name1, ColumnItem::PostCode, ColumnItem::Add1,
                ColumnItem::Add2, ColumnItem::None}));
        const ColumnAssignment columns = AssignColumns(boxes);
        QCOMPARE(columns.CusIDCol, 0);
        QCOMPARE(columns.Name1Col, 1);
        QCOMPARE(columns.Name2Col, -1);
        QCOMPARE(columns.ZipCol, 2);
        QCOMPARE(columns.Add1Col, 3);
        QCOMPARE(columns.Add2Col, 4);
        QCOMPARE(columns.BunruiCol, -1);
        QCOMPARE(columns.PrintBCol, -1);
        QVERIFY(ColumnCheckMessages(boxes).isEmpty());

        auto list = addressList();
        const AddressImportResult result = ConvertAddressRows(cells.rows, optionsFor(cells.rows), *list);
        QVERIFY(result.ok());
        QCOMPARE(result.kept, 3);
        QCOMPARE(text(*list, 1, "Name1"), u"髙橋花子"_qs);
        QCOMPARE(text(*list, 1, "Add2"), u"梅田①号室"_qs);
        QCOMPARE(text(*list, 0, "CustCode"), u"00001"_qs);
    }

    void dataRowIsRecognisedWhereTheHeaderIsMissing()
    {
        const auto rows
            = table({{u"1"_qs, u"山田太郎"_qs, u"100-0001"_qs, u"東京都千代田区千代田町1"_qs, u"皇居前ビル"_qs},
                {u"2"_qs, u"髙橋花子"_qs, u"530-0001"_qs, u"大阪市北区梅田"_qs, u"梅田①号室"_qs}});
        QCOMPARE(GuessColumnItems(rows).mid(0, 5),
            (QList<ColumnItem> {
                ColumnItem::CustCode, ColumnItem::None, ColumnItem::PostCode, ColumnItem::Add1, ColumnItem::None}));
        // A box the first row leaves empty is tried with the second row.
        const auto second = table({{u"住所"_qs, u"氏名"_qs}, {u"大阪府大阪市北区梅田"_qs, u"山田"_qs}});
        QCOMPARE(GuessColumnItems(second, 2), (QList<ColumnItem> {ColumnItem::Add1, ColumnItem::Name1}));
        // The data rows of the fixture: the address column is recognised from its second row.
        const AddressText read = LoadTextWithEncoding(QStringLiteral(LUMETTA_TEST_DATA "/import/no_header.csv"));
        QCOMPARE(GuessColumnItems(SplitAddressText(read.text).rows).mid(0, 5),
            (QList<ColumnItem> {
                ColumnItem::CustCode, ColumnItem::None, ColumnItem::PostCode, ColumnItem::Add1, ColumnItem::None}));
    }

    void leftmostOfTwoBoxesWins()
    {
        const auto rows = table({{u"氏名"_qs, u"氏名"_qs, u"郵便番号"_qs, u"住所1"_qs},
            {u"山田"_qs, u"太郎"_qs, u"100-0001"_qs, u"東京都"_qs}});
        const QList<ColumnItem> boxes = GuessColumnItems(rows, 4);
        QCOMPARE(
            boxes, (QList<ColumnItem> {ColumnItem::Name1, ColumnItem::Name1, ColumnItem::PostCode, ColumnItem::Add1}));
        QCOMPARE(AssignColumns(boxes).Name1Col, 0);
        QCOMPARE(AssignColumns(boxes).Name2Col, -1);

        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *list).ok());
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(text(*list, 0, "Name1"), u"山田"_qs);
        QCOMPARE(text(*list, 0, "Name2"), QString());
        // "(無視)" and empty boxes feed nothing.
        QCOMPARE(
            AssignColumns({ColumnItem::Ignore, ColumnItem::None, ColumnItem::Add2}), (ColumnAssignment {.Add2Col = 2}));
    }

    void customerCodes_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("asText");
        QTest::newRow("7") << u"7"_qs << u"00007"_qs << u"7"_qs;
        QTest::newRow("0007") << u"0007"_qs << u"00007"_qs << u"0007"_qs;
        QTest::newRow("123456") << u"123456"_qs << u"23456"_qs << u"123456"_qs;
        QTest::newRow("blanks around") << u" 12 "_qs << u"00012"_qs << u"12"_qs;
        QTest::newRow("not a number") << u"A-12"_qs << u"A-12"_qs << u"A-12"_qs;
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void customerCodes()
    {
        QFETCH(QString, cell);
        QFETCH(QString, number);
        QFETCH(QString, asText);
        const auto rows = table({{u"番号"_qs, u"氏名"_qs}, {cell, u"山田"_qs}});
        for (const auto &[format, expected] :
            {std::pair {CodeFormat::Number, number}, std::pair {CodeFormat::Text, asText}}) {
            auto list = addressList();
            QVERIFY(ConvertAddressRows(rows, optionsFor(rows, 1, format), *list).ok());
            QCOMPARE(text(*list, 0, "CustCode"), expected);
        }
    }

    void printFlags_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("printB");
        QTest::newRow("Y") << u"Y"_qs << true;
        QTest::newRow("y") << u"y"_qs << true;
        QTest::newRow("N") << u"N"_qs << false;
        QTest::newRow("n with blanks") << u" n "_qs << false;
        QTest::newRow("FALSE of a true/false column") << u"FALSE"_qs << false;
        QTest::newRow("other text") << u"済"_qs << true;
        QTest::newRow("empty") << QString() << true;
    }
    void printFlags()
    {
        QFETCH(QString, cell);
        QFETCH(bool, printB);
        const auto rows = table({{u"氏名"_qs, u"印刷"_qs}, {u"山田"_qs, cell}, {u"鈴木"_qs}});
        auto list = addressList();
        QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *list).ok());
        QCOMPARE(list->valueAt(0, QStringLiteral("PrintB")).toBool(), printB);
        QCOMPARE(list->valueAt(1, QStringLiteral("PrintB")).toBool(), true); // the row has no such cell
    }

    void conversionTrimsDropsAndCountsLines()
    {
        const auto rows = table({
            {u"番号"_qs, u"氏名"_qs, u"郵便番号"_qs, u"住所1"_qs, u"分類"_qs},
            {u"1"_qs, u" \t山田 太郎\x01 "_qs, u"100-0001"_qs, u"　東京都　"_qs, u"得意先"_qs},
            {u"2"_qs, u"  "_qs, QString(), QString(), u"得意先"_qs}, // no name, zip or address: dropped
            {u"3"_qs, u"\"引用\"\t付き"_qs}, // shorter than the header
        });
        auto list = addressList();
        list->appendRecord({{QStringLiteral("Name1"), u"前のリスト"_qs}});
        list->setFilter(QStringLiteral("Bunrui = 'x'"));
        list->setFiltered(true);

        const AddressImportResult result = ConvertAddressRows(rows, optionsFor(rows), *list);
        QVERIFY(result.ok());
        QCOMPARE(result.kept, 2);
        QCOMPARE(result.dropped, 1);
        QVERIFY(!list->isFiltered());
        QCOMPARE(list->recordCount(), 2); // the earlier list is gone
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->valueAt(0, QStringLiteral("LineNo")).toInt(), 1);
        QCOMPARE(list->valueAt(1, QStringLiteral("LineNo")).toInt(), 3);
        // Blanks and control characters go at both ends; the full-width blank is text.
        QCOMPARE(text(*list, 0, "Name1"), u"山田 太郎"_qs);
        QCOMPARE(text(*list, 0, "Add1"), u"　東京都　"_qs);
        QCOMPARE(text(*list, 0, "Bunrui"), u"得意先"_qs);
        QCOMPARE(text(*list, 1, "Name1"), u"\"引用\"\t付き"_qs);
        QCOMPARE(text(*list, 1, "PostCode"), QString());
        QCOMPARE(text(*list, 1, "Bunrui"), QString());

        // With "データ" the first row is converted too, and counted as line 1.
        const AddressImportResult all = ConvertAddressRows(rows, optionsFor(rows, 0), *list);
        QCOMPARE(all.kept, 3);
        QCOMPARE(text(*list, 0, "Name1"), u"氏名"_qs);
        QCOMPARE(list->valueAt(2, QStringLiteral("LineNo")).toInt(), 4);
    }

    void checkMessages_data()
    {
        QTest::addColumn<QList<ColumnItem>>("boxes");
        QTest::addColumn<QString>("messages");
        QTest::newRow("complete") << QList<ColumnItem> {ColumnItem::Name2, ColumnItem::PostCode, ColumnItem::Add2}
                                  << QString();
        QTest::newRow("nothing") << QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Ignore, ColumnItem::None}
                                 << u"名前列の指定なし\r\n郵便番号列の指定なし\r\n住所列の指定なし\r\n"_qs;
        QTest::newRow("zip missing") << QList<ColumnItem> {ColumnItem::Name1, ColumnItem::Add1}
                                     << u"郵便番号列の指定なし\r\n"_qs;
    }
    void checkMessages()
    {
        QFETCH(QList<ColumnItem>, boxes);
        QFETCH(QString, messages);
        QCOMPARE(ColumnCheckMessages(boxes), messages);

        ScriptedDialogs dialogs;
        dialogs.answers.clear();
        dialogs.answers << MsgButton::Abort << MsgButton::Ignore;
        QVERIFY(ConfirmColumnAssignment(boxes, dialogs) == messages.isEmpty());
        if (messages.isEmpty()) {
            QVERIFY(dialogs.calls.isEmpty());
            return;
        }
        QVERIFY(ConfirmColumnAssignment(boxes, dialogs)); // Ignore goes on
        QCOMPARE(dialogs.messages(), QStringList(2, u"列指定を確認してください\r\n"_qs + messages));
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
        QList<QStringList> rows {{u"氏名"_qs}};
        for (int r = 1; r < gridRows; ++r)
            rows.append({u"山田"_qs + QString::number(r)});
        ProcessingRecorder recorder;
        SetProcessingView(&recorder);
        auto list = addressList();
        const AddressImportResult result = ConvertAddressRows(rows, optionsFor(rows), *list);
        SetProcessingView(nullptr);
        QCOMPARE(result.kept, gridRows - 1);
        QCOMPARE(!recorder.messages.isEmpty(), shown);
        if (shown) {
            QCOMPARE(recorder.messages,
                QStringList {u"200件の宛名データをデータベースに変換中！！ しばらくお待ちください。"_qs});
            QCOMPARE(recorder.maximum, 200);
            QCOMPARE(recorder.lastPosition, 200);
            QVERIFY(recorder.closed);
        }
        QVERIFY(!ProcessingShowing());
    }

    void removingColumnBMovesTheBoxesAlong()
    {
        const auto rows = table({{u"番号"_qs, u"敬称"_qs, u"氏名"_qs, u"郵便番号"_qs, u"住所1"_qs, QString(), QString(),
                                     QString(), QString(), QString(), QString(), u"メモ"_qs},
            {u"1"_qs, u"様"_qs, u"山田"_qs, u"100-0001"_qs, u"東京都"_qs}});
        StringGrid grid = AddressCellsToGrid(AddressCells {2, rows});
        NumberGridRows(grid, 1);
        QCOMPARE(grid.cell(0, 0), QString());
        QCOMPARE(grid.cell(0, 1), u"1"_qs);
        QList<ColumnItem> boxes = GuessColumnItems(rows);
        boxes[11] = ColumnItem::Bunrui;

        const QList<ColumnItem> moved = BoxesAfterColumnRemoval(boxes, {2});
        RemoveGridColumns(grid, {2});
        QCOMPARE(grid.colCount(), ImportGridColumns);
        QCOMPARE(grid.rowCells(1),
            (QStringList {u"1"_qs, u"1"_qs, u"山田"_qs, u"100-0001"_qs, u"東京都"_qs, QString(), QString(), QString(),
                QString(), QString(), QString(), QString(), QString()}));
        QCOMPARE(grid.cell(11, 0), u"メモ"_qs);
        QCOMPARE(grid.cell(12, 0), QString());
        QCOMPARE(moved.mid(0, 4),
            (QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Name1, ColumnItem::PostCode, ColumnItem::Add1}));
        QCOMPARE(moved.at(10), ColumnItem::Bunrui);
        QCOMPARE(moved.at(11), ColumnItem::None);

        // Rows go the same way, and moving a row or column closes the gap behind it.
        RemoveGridRows(grid, {0});
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.cell(2, 0), u"山田"_qs);
        MoveGridColumn(grid, 4, 1);
        QCOMPARE(grid.rowCells(0).mid(1, 4), (QStringList {u"東京都"_qs, u"1"_qs, u"山田"_qs, u"100-0001"_qs}));
    }

    void barcodeFieldsAreComputedForTheImportedRows()
    {
        QTemporaryDir appDir;
        qputenv("LUMETTA_APPDIR", appDir.path().toUtf8());
        SetPlatformIdentity({u"PC01"_qs, u"tanaka"_qs, u"192.168.001.010"_qs, u"Debian"_qs, u"1920×1080"_qs});
        ScriptedDialogs dialogs;
        SetAppDialogs(&dialogs);
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            const auto rows = table({{u"郵便番号"_qs, u"住所1"_qs, u"住所2"_qs},
                {u"100-0013"_qs, u"東京都千代田区霞が関1-3-2"_qs, u"郵便ビル"_qs}, {u"12"_qs, u"東京都"_qs}});
            QVERIFY(ConvertAddressRows(rows, optionsFor(rows), *atena.CustDataMT).ok());
            QVERIFY(atena.CustDataMT->isCalculationEnabled());
            const QPair<QString, QString> codes = MakePostBarCodes(u"100-0013"_qs, u"東京都千代田区霞が関1-3-2"_qs,
                u"郵便ビル"_qs, atena.barcodeBuilder(), atena.businessZipCodes());
            QVERIFY(!HasBarcodeError(codes.first));
            QCOMPARE(text(*atena.CustDataMT, 0, "PostBarCode3"), codes.first);
            QCOMPARE(text(*atena.CustDataMT, 0, "PostBarCode2"), codes.second);
            QVERIFY(HasBarcodeError(text(*atena.CustDataMT, 1, "PostBarCode3")));

            // The address CSV of the list reads back through the import to the same rows.
            QTemporaryDir out;
            const QString csv = out.filePath(u"list.csv"_qs);
            QVERIFY(SaveAddressCsv(*atena.CustDataMT, csv).isEmpty());
            const AddressText again = LoadTextWithEncoding(csv);
            QCOMPARE(again.codePage, int(CodePageUtf8Bom));
            const QStringList lines = again.text.split(u"\r\n"_qs);
            QCOMPARE(lines.at(0), u"\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\""_qs);
            QCOMPARE(
                lines.at(1), u"\"\",\"\",\"\",\"100-0013\",\"東京都千代田区霞が関1-3-2\",\"郵便ビル\",\"\",\"Y\""_qs);
            const AddressCells cells = SplitAddressText(again.text);
            QCOMPARE(GuessColumnItems(cells.rows).mid(0, 8),
                (QList<ColumnItem> {ColumnItem::CustCode, ColumnItem::Name1, ColumnItem::Name2, ColumnItem::PostCode,
                    ColumnItem::Add1, ColumnItem::Add2, ColumnItem::Bunrui, ColumnItem::PrintB}));
        }
        SetAppDialogs(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestAddressImport)
#include "tst_address_import.moc"
