/*
 * Tests the non-visual side of printing: the print-options section in the ini file, the
 * per-address-file option memory kept in PrintOptionMemT and saved to a JSON file, the choice of
 * the envelope style when options are restored, and how ActionPrintDataSet builds CustDataPT from
 * the flagged rows of CustDataMT. Other slots check the progress display above 500 rows, the
 * single sender-only row, the label sheet rules, the cut mark refusal and the signature frame
 * limit. Before each slot, init makes a fresh program folder with a fixed platform identity; after
 * each slot, cleanup removes the processing view and the identity again, so no slot sees what
 * another left behind.
 */
#include "print/print_data.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/processing.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "print/print_option_store.h"

#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One address-list row for fillList; printB set to true makes the row a candidate for the print
// data.
struct Address
{
    int lineNo;
    QString name;
    QString bunrui;
    bool printB;
};

// Empties CustDataMT and refills it, giving every row the same postcode and address so that rows
// differ only in LineNo, name, Bunrui and PrintB.
void fillList(TAtenaDB &atena, const QList<Address> &rows)
{
    MemTable &list = *atena.CustDataMT;
    list.open();
    list.emptyTable();
    for (const Address &a : rows) {
        QVERIFY(list.appendRecord({{QStringLiteral("LineNo"), a.lineNo}, {QStringLiteral("Name1"), a.name},
            {QStringLiteral("PostCode"), QStringLiteral("1000001")},
            {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田1-1")}, {QStringLiteral("Bunrui"), a.bunrui},
            {QStringLiteral("PrintB"), a.printB}}));
    }
}

// Collects LineNo in row order, so a test can compare which rows reached a table and in what
// order.
QList<int> lineNos(const RecordSet &set)
{
    QList<int> numbers;
    for (int pos = 0; pos < set.rowCount(); ++pos)
        numbers.append(set.valueAt(pos, QStringLiteral("LineNo")).toInt());
    return numbers;
}

// Gives an empty string when the file cannot be opened, so a contains() check on a missing file
// fails instead of stopping the test.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Stands in as the processing view through SetProcessingView: it keeps each message and maximum
// passed to showProgress and the last position set, and closeProgress does nothing.
class RecordingProcessing : public ProcessingView
{
public:
    QStringList messages;
    QList<int> maxima;
    int lastPosition = 0;
    void showProgress(const QString &message, int maximum, bool) override
    {
        messages.append(message);
        maxima.append(maximum);
    }
    void setPosition(int position) override { lastPosition = position; }
    void closeProgress() override { }
};

// An A4-sized sheet, 210 by 297, with the given label grid and margins; every other style field
// keeps its default.
EnvelopeStyleRecord sheet(int cols, int rows, double leftMargin = 0, double topMargin = 0)
{
    EnvelopeStyleRecord style;
    style.EnveloHeight = 297;
    style.EnveloWidth = 210;
    style.ColCount = cols;
    style.RowCount = rows;
    style.LeftMargin = leftMargin;
    style.TopMargin = topMargin;
    return style;
}

} // namespace

class TestPrintData : public QObject
{
    Q_OBJECT
private:
    // Replaced in init before each slot, which frees the previous folder.
    std::unique_ptr<TestProgramFolder> m_folder;

    // Adds a Signature row with the given title, so RestorePrintOptions has a row to find.
    void insertSignature(TAtenaDB &atena, const QString &title)
    {
        QVERIFY(atena.db().exec(QStringLiteral("INSERT INTO Signature (Title, RegisteredDate) VALUES (:t, :d)"),
            {{QStringLiteral("t"), title}, {QStringLiteral("d"), QStringLiteral("2024-01-01 00:00:00.000")}}));
    }
    // Adds a 100 by 148 style with one label, known only by its name.
    void insertStyle(TAtenaDB &atena, const QString &name)
    {
        QVERIFY(atena.db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount) "
                           "VALUES (:n, 148, 100, 1, 1)"),
            {{QStringLiteral("n"), name}}));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>(
            PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("o'hara"), QStringLiteral("192.168.001.010"),
                QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")});
    }
    void cleanup()
    {
        // The RecordingProcessing view lives on a test's stack, so leaving it installed would keep
        // a pointer to a destroyed object.
        SetProcessingView(nullptr);
        ResetPlatformIdentity();
    }

    void iniSectionRoundTrip()
    {
        IniFile ini(m_folder->path() + QStringLiteral("/Lumetta.Ini"));
        // Nothing written yet: the values the designer is built with.
        QCOMPARE(ReadPrintOptions(ini), PrintOptions {});

        PrintOptions options;
        options.CustCodePrintCheckBox = true;
        options.CheckBoxPrintBarCode = false;
        options.SamaComboBox = QStringLiteral("御中");
        options.SignPrintRadioGroup = 2;
        options.CutMarkCheckBox = true;
        options.AddOneLineCheckBox = true;
        options.NameOneLineCheckBox = true;
        options.CheckBoxAdd1WordWrap = true;
        options.CheckBoxAdd2WordWrap = true;
        options.CheckBoxName1WordWrap = true;
        options.CheckBoxName2WordWrap = true;
        options.LabelOrderRadioGroup = 1;
        options.VerticalNumbersComboBox = int(VerticalNumbers::Arabic);
        options.VerticalHyphenComboBox = int(VerticalHyphen::No);
        options.CondenseOverflowCheckBox = true;
        QVERIFY(WritePrintOptions(ini, options));

        // The keys are checked in the file text as well as through ReadPrintOptions; the list
        // expects VerticalNumbers::Arabic to be written as 2 and VerticalHyphen::No as 1.
        const QString text = readFile(ini.path());
        QVERIFY(text.contains(QStringLiteral("[最後の印刷設定]")));
        const QStringList lines = {
            QStringLiteral("お客様ｺｰﾄﾞ印刷=1"),
            QStringLiteral("バーコード印刷=0"),
            QStringLiteral("様御中=御中"),
            QStringLiteral("トンボ=1"),
            QStringLiteral("印刷内容=2"),
            QStringLiteral("住所１行印刷=1"),
            QStringLiteral("名前１行印刷=1"),
            QStringLiteral("住所1自動改行=1"),
            QStringLiteral("住所2自動改行=1"),
            QStringLiteral("名前1自動改行=1"),
            QStringLiteral("名前2自動改行=1"),
            QStringLiteral("ラベルの順番=1"),
            QStringLiteral("縦書きの数字=2"),
            QStringLiteral("縦書きのハイフン=1"),
            QStringLiteral("はみ出す行を縮小=1"),
        };
        for (const QString &line : lines)
            QVERIFY2(text.contains(line), qPrintable(line + u'\n' + text));

        // A second IniFile on the same path reads the values back from disk, so the round trip is
        // not served from the writer's memory.
        IniFile again(ini.path());
        QCOMPARE(ReadPrintOptions(again), options);

        // A choice the program does not offer reads as the default.
        QVERIFY(again.writeInteger(PrintOptionsIniSection, QStringLiteral("縦書きの数字"), 7));
        // Writing 7, which no VerticalNumbers choice uses, reads back as Kanji, the default.
        QCOMPARE(ReadPrintOptions(again).VerticalNumbersComboBox, int(VerticalNumbers::Kanji));
    }

    void optionMemoryPerAddressFile()
    {
        const QString fileA = QStringLiteral("/home/u/住所録A.csv");
        const QString fileB = QStringLiteral("/home/u/b.csv");
        // A title longer than the column's nominal width must still be found again.
        const QString longTitle = QString(80, QChar(u'署'));
        PrintOptions a;
        a.SamaComboBox = QStringLiteral("御中");
        a.SignPrintRadioGroup = 1;
        a.NameOneLineCheckBox = true;
        a.LabelOrderRadioGroup = 1;
        a.VerticalNumbersComboBox = int(VerticalNumbers::KanjiWithTen);
        a.VerticalHyphenComboBox = int(VerticalHyphen::No);
        a.CondenseOverflowCheckBox = true;
        a.CutMarkCheckBox = true; // not part of the per-file memory
        PrintOptions b;
        b.CheckBoxPrintBarCode = false;
        b.CheckBoxAdd2WordWrap = true;
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            // Storing fileA first with defaults, then fileB, then fileA again leaves two rows, so
            // the last store rewrote fileA's row rather than adding one.
            QVERIFY(
                StorePrintOptions(*atena.PrintOptionMemT, fileA, PrintOptions {}, QStringLiteral("old"), QString()));
            QVERIFY(
                StorePrintOptions(*atena.PrintOptionMemT, fileB, b, QStringLiteral("洋形"), QStringLiteral("本社")));
            // Storing again for a known file rewrites its row.
            QVERIFY(StorePrintOptions(*atena.PrintOptionMemT, fileA, a, QStringLiteral("はがき縦"), longTitle));
            QCOMPARE(atena.PrintOptionMemT->rowCount(), 2);
            // Saving writes PrintOption.Json, and the new TAtenaDB below starts up from it with
            // the same two rows.
            QVERIFY(atena.SaveUserHistoryFiles());
        }
        QVERIFY(readFile(UserJsonPath(QStringLiteral("PrintOption.Json")))
                    .contains(QStringLiteral("\"OriginalFileFull\"")));

        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // Three signature rows, one of them with the 80-character title, so the restore has to
        // pick the right one among several.
        insertSignature(atena, QStringLiteral("本社"));
        insertSignature(atena, longTitle);
        insertSignature(atena, QStringLiteral("支店"));
        QCOMPARE(atena.PrintOptionMemT->rowCount(), 2);

        // The key is compared exactly.
        QVERIFY(!LocatePrintOptions(*atena.PrintOptionMemT, QStringLiteral("/home/u/住所録a.csv")));
        QVERIFY(LocatePrintOptions(*atena.PrintOptionMemT, fileA));
        const StoredPrintOptions stored = PrintOptionsOfCurrentRow(*atena.PrintOptionMemT);
        QCOMPARE(stored.EnvelopeName, QStringLiteral("はがき縦"));
        QCOMPARE(stored.SignatureQTitle, longTitle);
        QVERIFY(!stored.options.PrintJun.has_value());

        // After the restore, CutMarkCheckBox keeps its false while CheckBoxName2WordWrap is
        // overwritten from a's false, so current ends equal to a with only the cut mark left as it
        // was.
        PrintOptions current;
        current.CutMarkCheckBox = false;
        current.CheckBoxName2WordWrap = true;
        RestorePrintOptions(*atena.PrintOptionMemT, current, atena.SignatureQ);
        PrintOptions expected = a;
        expected.CutMarkCheckBox = false; // kept as it was
        QCOMPARE(current, expected);
        // The restore also moves SignatureQ onto the row whose Title is the stored title.
        QCOMPARE(atena.SignatureQ->value(QStringLiteral("Title")).toString(), longTitle);

        // fileB was stored with b, which sets only the barcode and the Add2 word wrap, so the
        // other choices come back as defaults (様, order 0, Kanji, Line, no condensing) and the
        // signature moves to 本社.
        QVERIFY(LocatePrintOptions(*atena.PrintOptionMemT, fileB));
        RestorePrintOptions(*atena.PrintOptionMemT, current, atena.SignatureQ);
        QCOMPARE(current.CheckBoxPrintBarCode, false);
        QCOMPARE(current.SamaComboBox, QStringLiteral("様"));
        QCOMPARE(current.LabelOrderRadioGroup, 0);
        QCOMPARE(current.VerticalNumbersComboBox, int(VerticalNumbers::Kanji));
        QCOMPARE(current.VerticalHyphenComboBox, int(VerticalHyphen::Line));
        QCOMPARE(current.CondenseOverflowCheckBox, false);
        QCOMPARE(atena.SignatureQ->value(QStringLiteral("Title")).toString(), QStringLiteral("本社"));
    }

    void restoreForFileFallsBackToTheLastStyle()
    {
        // Only 記憶された書式 and 前回の書式 are inserted; 消された書式 stored for /gone.csv never exists in the
        // style table.
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        insertStyle(atena, QStringLiteral("記憶された書式"));
        insertStyle(atena, QStringLiteral("前回の書式"));
        PrintOptions remembered;
        remembered.SamaComboBox = QStringLiteral("御中");
        QVERIFY(StorePrintOptions(
            *atena.PrintOptionMemT, QStringLiteral("/a.csv"), remembered, QStringLiteral("記憶された書式"), QString()));
        QVERIFY(StorePrintOptions(*atena.PrintOptionMemT, QStringLiteral("/gone.csv"), remembered,
            QStringLiteral("消された書式"), QString()));

        PrintOptions options;
        // A known file whose style exists: the result is true, the options come from the memory
        // and EnvelopeStyleQ stands on the remembered style.
        QVERIFY(RestorePrintOptionsForFile(atena, QStringLiteral("/a.csv"), QStringLiteral("前回の書式"), options));
        QCOMPARE(options.SamaComboBox, QStringLiteral("御中"));
        QCOMPARE(
            atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("記憶された書式"));

        // Its style was deleted, or the file is unknown: the last style, the options as they were.
        for (const QString &file : {QStringLiteral("/gone.csv"), QStringLiteral("/new.csv")}) {
            PrintOptions unchanged;
            unchanged.CheckBoxAdd1WordWrap = true;
            // Putting the style query back on its first row each round lets the assertion below
            // show that the call itself moved it to 前回の書式.
            atena.EnvelopeStyleQ->first();
            QVERIFY(!RestorePrintOptionsForFile(atena, file, QStringLiteral("前回の書式"), unchanged));
            QCOMPARE(unchanged.SamaComboBox, QStringLiteral("様"));
            QVERIFY(unchanged.CheckBoxAdd1WordWrap);
            QCOMPARE(
                atena.EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("前回の書式"));
        }
    }

    // ActionPrintOptinInitialize resets the customer code, barcode, 様 choice, signature and cut
    // mark choices to their defaults, while the one-line and word-wrap options stay as they were.
    void initializeResetsOnlyThePerFileChoices()
    {
        PrintOptions options;
        options.CustCodePrintCheckBox = true;
        options.CheckBoxPrintBarCode = false;
        options.SamaComboBox = QStringLiteral("殿");
        options.SignPrintRadioGroup = 2;
        options.CutMarkCheckBox = true;
        options.AddOneLineCheckBox = true;
        options.NameOneLineCheckBox = true;
        options.CheckBoxAdd1WordWrap = true;
        options.CheckBoxName2WordWrap = true;
        ActionPrintOptinInitialize(options);

        PrintOptions expected;
        expected.AddOneLineCheckBox = true;
        expected.NameOneLineCheckBox = true;
        expected.CheckBoxAdd1WordWrap = true;
        expected.CheckBoxName2WordWrap = true;
        QCOMPARE(options, expected);
    }

    // Rows 1, 3, 4 and 6 carry PrintB, so only they can be taken: 取引先 gives 1 and 6 because row 2
    // is not flagged, O'Neil's gives 3 because row 5 is not flagged, and an empty category gives
    // 4, the row with an empty Bunrui.
    void printDataTakesFlaggedRowsOfTheCategory_data()
    {
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<QList<int>>("expected");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("all categories") << std::optional<QString>() << QList<int> {1, 3, 4, 6} << false;
        QTest::newRow("one category") << std::optional<QString>(QStringLiteral("取引先")) << QList<int> {1, 6} << false;
        // The apostrophes in O'Neil's still match the category exactly.
        QTest::newRow("quote in category")
            << std::optional<QString>(QStringLiteral("O'Neil's")) << QList<int> {3} << false;
        QTest::newRow("empty category") << std::optional<QString>(QString()) << QList<int> {4} << false;
        QTest::newRow("no match") << std::optional<QString>(QStringLiteral("なし")) << QList<int> {} << false;
        // The list let go as it is read: the same print data, an empty list.
        QTest::newRow("all categories, list emptied") << std::optional<QString>() << QList<int> {1, 3, 4, 6} << true;
        QTest::newRow("one category, list emptied")
            << std::optional<QString>(QStringLiteral("取引先")) << QList<int> {1, 6} << true;
    }
    void printDataTakesFlaggedRowsOfTheCategory()
    {
        QFETCH(std::optional<QString>, category);
        QFETCH(QList<int>, expected);
        QFETCH(bool, emptied);
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        fillList(atena,
            {{1, QStringLiteral("一"), QStringLiteral("取引先"), true},
                {2, QStringLiteral("二"), QStringLiteral("取引先"), false},
                {3, QStringLiteral("三"), QStringLiteral("O'Neil's"), true}, {4, QStringLiteral("四"), QString(), true},
                {5, QStringLiteral("五"), QStringLiteral("O'Neil's"), false},
                {6, QStringLiteral("六"), QStringLiteral("取引先"), true}});
        // The main window shows one category and stands on its second row; both stay.
        MemTable &list = *atena.CustDataMT;
        // The filter shows rows 1, 2 and 6; current row 1 is LineNo 2, and after a Kept build the
        // list still has 3 rows and stands on LineNo 2.
        list.setFilterPredicate(
            [](const RecordRef &row) { return row.value(QStringLiteral("Bunrui")).toString() == u"取引先"; });
        QVERIFY(list.setFiltered(true));
        QVERIFY(list.setCurrentRow(1));
        // A stray history row, LineNo 9, lets the test see that building the print data empties
        // the history.
        QVERIFY(atena.CustDataPEditHistoryT->appendRecord({{QStringLiteral("LineNo"), 9}}));

        const PrintDataResult built
            = ActionPrintDataSet(atena, category, emptied ? AddressListAfter::Emptied : AddressListAfter::Kept);
        QVERIFY(built.result);
        QCOMPARE(built.rows, int(expected.size()));
        QCOMPARE(lineNos(*atena.CustDataPT), expected);
        // The print data stands on its first row, or on -1 when no row was taken.
        QCOMPARE(atena.CustDataPT->currentRow(), expected.isEmpty() ? -1 : 0);
        for (int pos = 0; pos < atena.CustDataPT->rowCount(); ++pos) {
            // The barcode string is computed for every print row.
            QVERIFY(atena.CustDataPT->valueAt(pos, QStringLiteral("PrintB")).toBool());
            QVERIFY(!atena.CustDataPT->valueAt(pos, QStringLiteral("Name1")).toString().isEmpty());
            QVERIFY(!atena.CustDataPT->valueAt(pos, QStringLiteral("PostBarCode3")).toString().isEmpty());
        }
        QVERIFY(list.isFiltered());
        // An emptied list stays open and filtered, with no records at all.
        if (emptied) {
            QVERIFY(list.isActive());
            QCOMPARE(list.recordCount(), 0);
        } else {
            QCOMPARE(list.rowCount(), 3);
            QCOMPARE(list.value(QStringLiteral("LineNo")).toInt(), 2);
        }
        QVERIFY(atena.CustDataPEditHistoryT->isEmpty());
        // The record flag is set after the build, so the next edit of the print data is recorded.
        QVERIFY(atena.CustDataPTEditHistryRecord);
    }

    void printDataCopiesTheListValues()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        MemTable &list = *atena.CustDataMT;
        list.open();
        // One row with every copied column filled, so each can be compared between the two tables.
        QVERIFY(list.appendRecord({{QStringLiteral("LineNo"), 7}, {QStringLiteral("CustCode"), QStringLiteral("C-7")},
            {QStringLiteral("Name1"), QStringLiteral("山田 太郎")}, {QStringLiteral("Name2"), QStringLiteral("総務部")},
            {QStringLiteral("PostCode"), QStringLiteral("100-0001")},
            {QStringLiteral("Add1"), QStringLiteral("東京都千代田区千代田1-1")},
            {QStringLiteral("Add2"), QStringLiteral("千代田ビル3F")}, {QStringLiteral("Bunrui"), QStringLiteral("A")},
            {QStringLiteral("Keisho"), QStringLiteral("御中")}}));
        QVERIFY(ActionPrintDataSet(atena, std::nullopt).result);
        const MemTable &print = *atena.CustDataPT;
        QCOMPARE(print.rowCount(), 1);
        for (const char *column :
            {"LineNo", "CustCode", "Name1", "Name2", "PostCode", "Add1", "Add2", "Bunrui", "Keisho"})
            QCOMPARE(print.value(QLatin1String(column)), list.value(QLatin1String(column)));
        QCOMPARE(PrintRowAt(print, 0).Keisho, QStringLiteral("御中"));
        // The same rule as the address list's, so the print row carries the same barcode data.
        QCOMPARE(print.value(QStringLiteral("PostBarCode3")), list.value(QStringLiteral("PostBarCode3")));
    }

    void processingDialogAboveFiveHundredRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("shown");
        // The progress display appears only above 500 rows: 500 shows nothing, 501 shows it.
        QTest::newRow("500") << 500 << false;
        QTest::newRow("501") << 501 << true;
    }
    void processingDialogAboveFiveHundredRows()
    {
        QFETCH(int, rows);
        QFETCH(bool, shown);
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        MemTable &list = *atena.CustDataMT;
        list.open();
        list.setCalculationEnabled(false);
        // Only odd LineNo rows are flagged, so 501 rows give (501 + 1) / 2 = 251 print rows; the
        // message carries 501, the maximum is 501 and the last position is 251.
        for (int i = 1; i <= rows; ++i)
            QVERIFY(list.appendRecord({{QStringLiteral("LineNo"), i}, {QStringLiteral("PrintB"), i % 2 == 1}}));
        RecordingProcessing view;
        SetProcessingView(&view);
        QVERIFY(ActionPrintDataSet(atena, std::nullopt).result);
        QCOMPARE(atena.CustDataPT->rowCount(), (rows + 1) / 2);
        if (shown) {
            QCOMPARE(view.messages,
                QStringList {
                    QString::number(rows) + QStringLiteral("件の宛名データ編集中！！ しばらくお待ちください。")});
            QCOMPARE(view.maxima, QList<int> {rows});
            QCOMPARE(view.lastPosition, (rows + 1) / 2);
        } else {
            QVERIFY(view.messages.isEmpty());
        }
        // After the build, no processing display is left showing.
        QVERIFY(!ProcessingShowing());
    }

    void senderOnlyRowReplacesThePrintData()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        fillList(atena, {{1, QStringLiteral("一"), QString(), true}, {2, QStringLiteral("二"), QString(), true}});
        QVERIFY(ActionPrintDataSet(atena, std::nullopt).result);
        // The two print rows are replaced by one row with LineNo SenderOnlyLineNo, PrintB set and
        // an empty Name1.
        QVERIFY(ActionMake1DummyRec(atena));
        QCOMPARE(lineNos(*atena.CustDataPT), QList<int> {SenderOnlyLineNo});
        QVERIFY(atena.CustDataPT->value(QStringLiteral("PrintB")).toBool());
        QVERIFY(atena.CustDataPT->value(QStringLiteral("Name1")).toString().isEmpty());

        // Also from a print table that was never opened.
        TAtenaDB fresh;
        QVERIFY(fresh.StartUp());
        // The fresh print table is not yet active, and the dummy row is still made.
        QVERIFY(!fresh.CustDataPT->isActive());
        QVERIFY(ActionMake1DummyRec(fresh));
        QCOMPARE(lineNos(*fresh.CustDataPT), QList<int> {SenderOnlyLineNo});
    }

    // A 1 by 1 sheet is not a label sheet: cut marks are dropped, the highest print position is 1
    // and the run is reset to 1 and 1. Label sheets allow cols times rows positions, for example 2
    // by 5 gives 10, keep the run's 3 and 4, and keep cut marks with 1 mm margins but not with 1.5
    // mm.
    void labelRulesAdaptTheOptions_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("leftMargin");
        QTest::addColumn<double>("topMargin");
        QTest::addColumn<bool>("labelSheet");
        QTest::addColumn<bool>("cutMarksKept");
        QTest::addColumn<int>("printPosMaximum");
        QTest::newRow("postcard") << 1 << 1 << 0.0 << 0.0 << false << false << 1;
        QTest::newRow("one column, two rows") << 1 << 2 << 0.0 << 0.0 << true << true << 2;
        QTest::newRow("2x5 to the edge") << 2 << 5 << 0.0 << 0.0 << true << true << 10;
        QTest::newRow("2x5 margin 1 mm") << 2 << 5 << 1.0 << 1.0 << true << true << 10;
        QTest::newRow("2x5 left margin 1.5 mm") << 2 << 5 << 1.5 << 0.0 << true << false << 10;
        QTest::newRow("2x5 top margin 1.5 mm") << 2 << 5 << 0.0 << 1.5 << true << false << 10;
    }
    void labelRulesAdaptTheOptions()
    {
        QFETCH(int, cols);
        QFETCH(int, rows);
        QFETCH(double, leftMargin);
        QFETCH(double, topMargin);
        QFETCH(bool, labelSheet);
        QFETCH(bool, cutMarksKept);
        QFETCH(int, printPosMaximum);
        PrintOptions options;
        options.CutMarkCheckBox = true;
        // NumberOfCcuts starts at 3 and PrintPos at 4, as the assertions below read them.
        PrintRunSettings run {3, 4};
        const LabelOptionState state
            = ActionIsLabelPrintOptinSet(sheet(cols, rows, leftMargin, topMargin), options, run);
        QCOMPARE(state.labelSheet, labelSheet);
        QCOMPARE(state.countGroupEnabled, labelSheet);
        QCOMPARE(state.marginGroupEnabled, labelSheet);
        QCOMPARE(state.postFrameBoxEnabled, !labelSheet);
        QCOMPARE(state.hagakiCommandsEnabled, !labelSheet);
        QCOMPARE(state.printPosMaximum, printPosMaximum);
        QCOMPARE(options.CutMarkCheckBox, cutMarksKept);
        QCOMPARE(run.NumberOfCcuts, labelSheet ? 3 : 1);
        QCOMPARE(run.PrintPos, labelSheet ? 4 : 1);
    }

    void cutMarksRefusedWithMargins()
    {
        // The return value is the new state of the box: turning it on with margins of 1.0 and 0.5
        // is allowed, turning it off is always accepted, and neither raises a dialog.
        QVERIFY(CutMarkCheckBoxClicked(sheet(2, 6, 1.0, 0.5), true, m_folder->dialogs));
        QVERIFY(!CutMarkCheckBoxClicked(sheet(2, 6, 0.0, 0.0), false, m_folder->dialogs));
        QVERIFY(m_folder->dialogs.calls.isEmpty());

        // A top margin of 1.01 mm is refused with a single information message and an Ok button.
        QVERIFY(!CutMarkCheckBoxClicked(sheet(2, 6, 0.0, 1.01), true, m_folder->dialogs));
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList {QStringLiteral("余白が設定されいますので、トンボは不要と判断します")});
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Information);
        QCOMPARE(m_folder->dialogs.calls.first().buttons, MsgButtons(MsgButton::Ok));
    }

    void signPosition_data()
    {
        // A 2x4 sheet on A4: labels 105 x 74.25 mm.
        QTest::addColumn<int>("content");
        QTest::addColumn<double>("fTop");
        QTest::addColumn<double>("fHeight");
        QTest::addColumn<double>("fLeft");
        QTest::addColumn<double>("fWidth");
        QTest::addColumn<bool>("fits");
        // Content 0 skips the check, so even a 500-sized frame passes with no message.
        QTest::newRow("address only never checks") << 0 << 500.0 << 500.0 << 500.0 << 500.0 << true;
        // With content 1 and top 30, a height of 56.25 passes and 56.5 fails; with content 2 and
        // left 60, a width of 57 passes and 57.1 fails.
        QTest::newRow("height exactly at the limit") << 1 << 30.0 << 56.25 << 0.0 << 50.0 << true;
        QTest::newRow("height over") << 1 << 30.0 << 56.5 << 0.0 << 50.0 << false;
        QTest::newRow("width exactly at the limit") << 2 << 0.0 << 20.0 << 60.0 << 57.0 << true;
        QTest::newRow("width over") << 2 << 0.0 << 20.0 << 60.0 << 57.1 << false;
    }
    void signPosition()
    {
        QFETCH(int, content);
        QFETCH(double, fTop);
        QFETCH(double, fHeight);
        QFETCH(double, fLeft);
        QFETCH(double, fWidth);
        QFETCH(bool, fits);
        // The text margins count against the frame: TTop 2 and TLeft 2 below.
        const SignatureFrame frame {fTop, fLeft, fWidth, fHeight, 2, 2};
        // A frame that does not fit raises one error message; a frame that fits raises none.
        QCOMPARE(CheckSignPosition(PrintContent(content), sheet(2, 4), frame, m_folder->dialogs), fits);
        if (fits) {
            QVERIFY(m_folder->dialogs.calls.isEmpty());
        } else {
            QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("署名の位置が不適当です。！！")});
            QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Error);
        }
    }
};

// QTEST_GUILESS_MAIN runs these tests without a GUI application, as none of them shows a window.
QTEST_GUILESS_MAIN(TestPrintData)
#include "tst_print_data.moc"
