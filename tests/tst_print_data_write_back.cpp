// Corrections of the print data carried back to the address list: matched by LineNo, only rows
// the user sees and corrects (never filler rows, the sender-only row or further copies), with
// the barcode computed again, and asked with their count.

#include "print/print_data_write_back.h"

#include "common/dialogs.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "print/print_data.h"
#include "test_support.h"

#include <QTest>

namespace {

QVariantMap address(int lineNo, const QString &name1, const QString &postCode, const QString &add1,
    const QString &bunrui = QStringLiteral("A"))
{
    return {{QStringLiteral("LineNo"), lineNo}, {QStringLiteral("Name1"), name1},
        {QStringLiteral("PostCode"), postCode}, {QStringLiteral("Add1"), add1}, {QStringLiteral("Bunrui"), bunrui}};
}

void setPrintValue(MemTable &print, int lineNo, const QString &column, const QVariant &value)
{
    const int line = print.fieldIndex(QStringLiteral("LineNo"));
    const int pos = print.findRow([&](const RecordRef &row) { return row.value(line).toInt() == lineNo; });
    QVERIFY(pos >= 0);
    QVERIFY(print.setCurrentRow(pos));
    QVERIFY(print.edit());
    QVERIFY(print.setValue(column, value));
    QVERIFY(print.post());
}

} // namespace

class TestPrintDataWriteBack : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;

    MemTable &list() { return *m_atena->CustDataMT; }
    MemTable &print() { return *m_atena->CustDataPT; }
    QString listValue(int lineNo, const QString &column)
    {
        const int pos = list().findRow([&](const RecordRef &row) {
            return row.value(list().fieldIndex(QStringLiteral("LineNo"))).toInt() == lineNo;
        });
        return pos < 0 ? QStringLiteral("(none)") : list().valueAt(pos, column).toString();
    }

private slots:
    // Three addresses copied into the print data, the list showing category A only.
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        list().open();
        for (const QVariantMap &row :
            {address(1, QStringLiteral("山田"), QStringLiteral("100-0013"), QStringLiteral("千代田区霞が関1-3-2")),
                address(2, QStringLiteral("佐藤"), QStringLiteral("100-0013"), QStringLiteral("千代田区霞が関2-1"),
                    QStringLiteral("B")),
                address(3, QStringLiteral("鈴木"), QStringLiteral("100-0013"), QStringLiteral("千代田区霞が関3-1"))})
            QVERIFY(list().appendRecord(row));
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
        QCOMPARE(print().rowCount(), 3);
        list().setFilterPredicate([bunrui = list().fieldIndex(QStringLiteral("Bunrui"))](
                                      const RecordRef &row) { return row.value(bunrui).toString() == u"A"; });
        QVERIFY(list().setFiltered(true));
        QVERIFY(list().last());
    }
    void cleanup()
    {
        m_atena.reset();
        m_folder.reset();
    }

    void editedRowsGoBackByLineNoWithTheirBarcode()
    {
        // Row 2 (hidden by the list's filter) and row 3 corrected; row 3's zip and address change.
        setPrintValue(print(), 2, QStringLiteral("Name1"), QStringLiteral("佐藤花子"));
        setPrintValue(print(), 3, QStringLiteral("Add1"), QStringLiteral("千代田区霞が関3-2-1"));
        // Rows of a print run only: a copy of row 1 after it, a filler, the sender-only row, and
        // a row whose address is no longer in the list.
        QVERIFY(print().appendRecord(address(1, QStringLiteral("写し"), QStringLiteral("100-0013"), QString())));
        QVERIFY(print().appendRecord(address(FillerLineNo, QStringLiteral("空き"), QString(), QString())));
        QVERIFY(print().appendRecord(address(SenderOnlyLineNo, QStringLiteral("署名"), QString(), QString())));
        QVERIFY(print().appendRecord(address(9, QStringLiteral("消えた行"), QString(), QString())));
        const QString barcodeBefore = listValue(3, QStringLiteral("PostBarCode3"));

        QCOMPARE(EditedPrintRows(print(), list()), (QList<int> {1, 2}));
        const PrintEditsWriteBack back = WritePrintEditsBack(print(), list());
        QVERIFY(back.result);
        QCOMPARE(back.rows, 2);
        // The list still shows category A on the row it showed.
        QVERIFY(list().isFiltered());
        QCOMPARE(list().rowCount(), 2);
        QCOMPARE(list().value(QStringLiteral("LineNo")).toInt(), 3);
        QVERIFY(list().setFiltered(false));
        QCOMPARE(listValue(1, QStringLiteral("Name1")), QStringLiteral("山田"));
        QCOMPARE(listValue(2, QStringLiteral("Name1")), QStringLiteral("佐藤花子"));
        QCOMPARE(listValue(3, QStringLiteral("Add1")), QStringLiteral("千代田区霞が関3-2-1"));
        QCOMPARE(listValue(9, QStringLiteral("Name1")), QStringLiteral("(none)"));
        QCOMPARE(list().recordCount(), 3);
        // The list's own rule computed the barcode of the corrected address, as the print data's did.
        QVERIFY(listValue(3, QStringLiteral("PostBarCode3")) != barcodeBefore);
        QCOMPARE(listValue(3, QStringLiteral("PostBarCode3")),
            print().valueAt(2, QStringLiteral("PostBarCode3")).toString());
        // Written back, nothing differs any more.
        QVERIFY(EditedPrintRows(print(), list()).isEmpty());
    }

    void theCountIsAskedAndTheAnswerObeyed_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("Yes") << int(MsgButton::Yes) << true;
        QTest::newRow("No") << int(MsgButton::No) << false;
    }
    void theCountIsAskedAndTheAnswerObeyed()
    {
        QFETCH(int, answer);
        QFETCH(bool, written);
        ScriptedDialogs dialogs;
        // Nothing corrected: no question.
        QCOMPARE(OfferPrintEditsBack(*m_atena, dialogs).rows, 0);
        QVERIFY(dialogs.calls.isEmpty());

        setPrintValue(print(), 1, QStringLiteral("Name1"), QStringLiteral("山田太郎"));
        setPrintValue(print(), 3, QStringLiteral("Name1"), QStringLiteral("鈴木一郎"));
        dialogs.answers.enqueue(MsgButton(answer));
        const PrintEditsWriteBack back = OfferPrintEditsBack(*m_atena, dialogs);
        QVERIFY(back.result);
        QCOMPARE(
            dialogs.messages(), QStringList {QStringLiteral("宛名リストで修正した 2 件を宛名データに反映しますか？")});
        QCOMPARE(dialogs.calls.last().buttons, MsgButton::Yes | MsgButton::No);
        QCOMPARE(back.rows, written ? 2 : 0);
        QCOMPARE(listValue(1, QStringLiteral("Name1")), written ? QStringLiteral("山田太郎") : QStringLiteral("山田"));

        // Unattended, nothing is asked.
        if (!written) {
            QCOMPARE(OfferPrintEditsBack(*m_atena, dialogs, false).rows, 2);
            QCOMPARE(dialogs.calls.size(), 1);
        }
    }

    // Columns go back by name: one both tables have (a later column as well) goes back, the
    // print data's shown-only columns and LineNo/PrintB do not.
    void columnsGoBackByName()
    {
        QList<FieldDef> fields
            = {FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32), FieldDef::text(QStringLiteral("Name1"), 60),
                FieldDef::text(QStringLiteral("Keisho"), 10), FieldDef::of(QStringLiteral("PrintB"), FieldType::Bool)};
        MemTable addresses(QStringLiteral("CustDataMT"));
        addresses.setFields(fields);
        fields.append(FieldDef::text(QStringLiteral("Add1Kanji"), 60).withKind(FieldKind::Calculated));
        MemTable printed(QStringLiteral("CustDataPT"));
        printed.setFields(fields);
        QVERIFY(addresses.open());
        QVERIFY(printed.open());
        QVERIFY(addresses.appendRecord(
            {{QStringLiteral("LineNo"), 5}, {QStringLiteral("Name1"), QStringLiteral("株式会社山田")},
                {QStringLiteral("Keisho"), QStringLiteral("様")}, {QStringLiteral("PrintB"), true}}));
        QVERIFY(printed.appendRecord(
            {{QStringLiteral("LineNo"), 5}, {QStringLiteral("Name1"), QStringLiteral("株式会社山田")},
                {QStringLiteral("Keisho"), QStringLiteral("御中")}, {QStringLiteral("PrintB"), false}}));
        QCOMPARE(WritePrintEditsBack(printed, addresses).rows, 1);
        QCOMPARE(addresses.valueAt(0, QStringLiteral("Keisho")).toString(), QStringLiteral("御中"));
        QCOMPARE(addresses.valueAt(0, QStringLiteral("PrintB")).toBool(), true);
    }
};

QTEST_GUILESS_MAIN(TestPrintDataWriteBack)
#include "tst_print_data_write_back.moc"
