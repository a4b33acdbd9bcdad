/*
 * Tests the print-data editing actions against a freshly started TAtenaDB: moving text between two
 * name lines and undoing it, removing prefecture names from addresses after dialog questions, and
 * saving the print data as CSV. Each test starts from init, which creates a program folder and
 * database, counts undo signals through InstallPrintEditRecording, and loads three rows through
 * fillPrintData. ScriptedDialogs hands out its queued answers in the order the action asks, so
 * each test queues one answer per expected question. Edits are checked through the edit-history
 * table's row count and the JSON snapshot file that its rows name.
 */
#include "print/print_data_edit.h"

#include "common/dialogs.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "postal/zip_town_lookup.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// One print-data row as fillPrintData appends it; appendRecord sets no other columns from this
// map.
struct Row
{
    int lineNo;
    QString name1;
    QString name2;
    QString postCode;
    QString add1;
};

// Replaces the print table's rows. CustCode is built as C"<lineNo>, which holds a double quote;
// the CSV test expects it doubled, as "C""1". The table ends on its first row, because the move
// test reads the current row's fields.
void fillPrintData(TAtenaDB &atena, const QList<Row> &rows)
{
    MemTable &print = *atena.CustDataPT;
    print.open();
    print.emptyTable();
    // Recording is off while rows are appended, so loading the fixture adds no undo history.
    atena.CustDataPTEditHistryRecord = false;
    for (const Row &r : rows) {
        QVERIFY(print.appendRecord({{QStringLiteral("LineNo"), r.lineNo}, {QStringLiteral("Name1"), r.name1},
            {QStringLiteral("Name2"), r.name2}, {QStringLiteral("PostCode"), r.postCode},
            {QStringLiteral("Add1"), r.add1}, {QStringLiteral("CustCode"), QStringLiteral("C\"%1").arg(r.lineNo)}}));
    }
    // The history is emptied before recording is switched back on, so each test starts with no
    // undo entries while edits are still recorded.
    atena.CustDataPEditHistoryT->emptyTable();
    atena.CustDataPTEditHistryRecord = true;
    print.first();
}

// Collects one column's values as strings in row order, so a whole column can be compared before
// and after an action.
QStringList column(const RecordSet &set, const QString &name)
{
    QStringList values;
    for (int pos = 0; pos < set.rowCount(); ++pos)
        values << set.valueAt(pos, name).toString();
    return values;
}

// The lookup holds the single code 1000013. Rows 1 and 2 use 100-0013 and match it; row 3's
// 999-9999 has no entry.
MemoryZipTownLookup towns()
{
    return ZipTownLookupFromRows(
        {{QStringLiteral("1000013"), QStringLiteral("東京都"), QStringLiteral("千代田区"), QStringLiteral("霞が関")}});
}

} // namespace

class TestPrintDataEdit : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    // Counts calls of the callback passed to InstallPrintEditRecording; it is reset to 0 in init,
    // before the rows are loaded.
    int m_undoSignals = 0;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_undoSignals = 0;
        InstallPrintEditRecording(*m_atena, [this] { ++m_undoSignals; });
        // Row 1 keeps the whole name in Name1 and starts its address with the prefecture. Row 2's
        // address has no prefecture. Row 3 has a prefecture but an unknown zip code.
        fillPrintData(*m_atena,
            {{1, QStringLiteral("山田太郎様方"), QString(), QStringLiteral("100-0013"),
                 QStringLiteral("東京都千代田区霞が関1-3-2")},
                {2, QStringLiteral("佐藤"), QStringLiteral("花子"), QStringLiteral("100-0013"),
                    QStringLiteral("千代田区霞が関2-1")},
                {3, QStringLiteral("鈴木"), QString(), QStringLiteral("999-9999"), QStringLiteral("東京都港区1")}});
    }
    void cleanup()
    {
        // The objects are destroyed in reverse order of creation, the database before the folder.
        m_atena.reset();
        m_folder.reset();
    }

    void altEnterMovesTextAndUndoRestoresIt()
    {
        TAtenaDB &atena = *m_atena;
        MemTable &print = *atena.CustDataPT;
        // Cursor 4 in Name1 splits 山田太郎|様方, so 様方 moves to Name2. The first move adds one history
        // row and one undo signal.
        QVERIFY(MovePrintLineText(atena, QStringLiteral("Name1"), 4, QStringLiteral("山田太郎様方"), QString()));
        QCOMPARE(print.value(QStringLiteral("Name1")).toString(), QStringLiteral("山田太郎"));
        QCOMPARE(print.value(QStringLiteral("Name2")).toString(), QStringLiteral("様方"));
        QCOMPARE(atena.CustDataPEditHistoryT->rowCount(), 1);
        QCOMPARE(m_undoSignals, 1);
        // Nothing moves from the end of line 1 or the start of line 2.
        QVERIFY(
            !MovePrintLineText(atena, QStringLiteral("Name1"), 4, QStringLiteral("山田太郎"), QStringLiteral("様方")));
        QVERIFY(
            !MovePrintLineText(atena, QStringLiteral("Name2"), 0, QStringLiteral("山田太郎"), QStringLiteral("様方")));
        // Cursor 1 in Name2 moves the text before it, 様, back to the end of Name1, which leaves
        // 山田太郎様 and 方.
        QVERIFY(
            MovePrintLineText(atena, QStringLiteral("Name2"), 1, QStringLiteral("山田太郎"), QStringLiteral("様方")));
        QCOMPARE(print.value(QStringLiteral("Name1")).toString(), QStringLiteral("山田太郎様"));
        QCOMPARE(print.value(QStringLiteral("Name2")).toString(), QStringLiteral("方"));
        // Two steps of the same row, two undos: as before the first.
        QVERIFY(UndoPrintEdit(atena));
        QVERIFY(UndoPrintEdit(atena));
        // The row is located by LineNo before it is read, so the check does not depend on where
        // undo leaves the cursor.
        print.locate(QStringLiteral("LineNo"), 1);
        QCOMPARE(print.value(QStringLiteral("Name1")).toString(), QStringLiteral("山田太郎様方"));
        QCOMPARE(print.value(QStringLiteral("Name2")).toString(), QString());
        QVERIFY(atena.CustDataPEditHistoryT->isEmpty());
        QVERIFY(atena.CustDataPTEditHistryRecord);
        // With an empty history, undo answers with a refused result instead of succeeding.
        QVERIFY(UndoPrintEdit(atena).refused());
    }

    void prefectureRemovalConfirmedThenUndone()
    {
        TAtenaDB &atena = *m_atena;
        const MemoryZipTownLookup zip = towns();
        ScriptedDialogs dialogs;
        dialogs.answers << MsgButton::Ok << MsgButton::Ok;
        // Only row 1 changes. Row 2 has no prefecture to remove, and row 3's zip code is not in
        // the lookup, so its 東京都 stays.
        QCOMPARE(RemovePrefectureNames(atena, zip, dialogs), 1);
        QCOMPARE(column(*atena.CustDataPT, QStringLiteral("Add1")),
            (QStringList {QStringLiteral("千代田区霞が関1-3-2"), QStringLiteral("千代田区霞が関2-1"),
                QStringLiteral("東京都港区1")}));
        QCOMPARE(dialogs.calls.first().text, RemovePrefectureQuestion);
        QCOMPARE(atena.CustDataPEditHistoryT->rowCount(), 1);
        // The history row's JsonFile column holds the path of the snapshot taken before the
        // removal. Undo restores from it and then deletes the file.
        const QString snapshot = atena.CustDataPEditHistoryT->valueAt(0, QStringLiteral("JsonFile")).toString();
        QVERIFY(QFile::exists(snapshot));
        QVERIFY(UndoPrintEdit(atena));
        QCOMPARE(atena.CustDataPT->valueAt(0, QStringLiteral("Add1")).toString(),
            QStringLiteral("東京都千代田区霞が関1-3-2"));
        QVERIFY(!QFile::exists(snapshot));
    }

    void prefectureRemovalCancelledLeavesEveryRow()
    {
        TAtenaDB &atena = *m_atena;
        const MemoryZipTownLookup zip = towns();
        const QStringList before = column(*atena.CustDataPT, QStringLiteral("Add1"));
        ScriptedDialogs dialogs;
        dialogs.answers << MsgButton::Ok << MsgButton::Cancel;
        // The second answer cancels, so no row changes, no history row is added and no snapshot is
        // left in Temp/.
        QCOMPARE(RemovePrefectureNames(atena, zip, dialogs), 0);
        QCOMPARE(column(*atena.CustDataPT, QStringLiteral("Add1")), before);
        QVERIFY(atena.CustDataPEditHistoryT->isEmpty());
        QCOMPARE(QDir(UserFilePath(QStringLiteral("Temp/"))).entryList(QDir::Files), QStringList());
        // The silent zip set-up runs when the zip table is empty.
        bool setUp = false;
        // Only a Cancel is queued, so the first question is refused.
        dialogs.answers << MsgButton::Cancel;
        RemovePrefectureNames(atena, MemoryZipTownLookup(), dialogs, [&] { setUp = true; });
        QVERIFY(!setUp); // cancelled at the question: nothing runs
        dialogs.answers << MsgButton::Ok << MsgButton::Cancel;
        // Accepting the first question is enough for the set-up callback to run with the empty
        // lookup, even though the second answer cancels.
        RemovePrefectureNames(atena, MemoryZipTownLookup(), dialogs, [&] { setUp = true; });
        QVERIFY(setUp);
    }

    void csvSavedWithBomAndExtension()
    {
        TAtenaDB &atena = *m_atena;
        // The current row is moved off the first row, so the check after saving shows the save
        // walked the table and returned here.
        atena.CustDataPT->setCurrentRow(1);
        ScriptedDialogs dialogs;
        const QString typed = m_folder->path() + QStringLiteral("/list.txt");
        dialogs.values << typed;
        QString remembered;
        const QString written = SavePrintDataCsv(atena, dialogs, [&](const QString &path) { remembered = path; });
        // The typed .txt ending is kept and .CSV is appended after it.
        QCOMPARE(written, typed + QStringLiteral(".CSV"));
        QCOMPARE(remembered, written);
        QCOMPARE(atena.CustDataPT->currentRow(), 1);
        QFile file(written);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file is UTF-8 with a byte-order mark. Every field is quoted and every line ends with
        // CRLF.
        QVERIFY(bytes.startsWith(
            "\xEF\xBB\xBF\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\"\r\n"));
        // Row 1's CustCode has its quote doubled. The empty Name2 is written as "", and the 印刷
        // column as Y.
        QVERIFY(bytes.contains(QStringLiteral(
            "\"C\"\"1\",\"山田太郎様方\",\"\",\"100-0013\",\"東京都千代田区霞が関1-3-2\",\"\",\"\",\"Y\"\r\n")
                                   .toUtf8()));
        // Cancelled: nothing written, still on the same row.
        dialogs.values << QVariant();
        // An invalid QVariant answer to the input dialog cancels the save: the empty string is
        // returned and the row stays the same.
        QCOMPARE(SavePrintDataCsv(atena, dialogs, {}), QString());
        QCOMPARE(atena.CustDataPT->currentRow(), 1);
    }
};

QTEST_MAIN(TestPrintDataEdit)
#include "tst_print_data_edit.moc"
