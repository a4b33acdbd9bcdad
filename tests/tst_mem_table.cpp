/*
 * Qt Test suite that drives MemTable, an in-memory record set, and TableModel, its item model,
 * through their public calls only: index order, filters, calculation rules, hooks, range checks,
 * JSON save and load, bulk updates, and number and date formatting. The helpers in the anonymous
 * namespace build the shared address column layout, fill a table from Address rows and read back
 * the LineNo values in the order the table currently shows them. Each test slot builds its own
 * tables, so no state carries from one slot to the next. Data-driven slots take their rows from
 * the matching `_data` function, and ScriptedDialogs stands in for message boxes so tests can
 * check the text a refusal would show.
 */
#include "data/mem_table.h"
#include "data/table_model.h"

#include "common/dialogs.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <time.h>

namespace {

// Column layout shared by several tests. Later code reaches columns by position, so the order
// matters: 0 LineNo, 2 PostCode, 4 Bunrui, 5 PrintB, 6 PostBarCode3, 7 Add1Kanji. PrintB defaults
// to true and shows through the "Y;N" format. PostBarCode3 is filled by a calculation rule and
// Add1Kanji only by calculated-field callbacks.
QList<FieldDef> addressFields()
{
    return {
        FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32, QStringLiteral("行")),
        FieldDef::text(QStringLiteral("Name1"), 60, QStringLiteral("名前1行目")),
        FieldDef::text(QStringLiteral("PostCode"), 8),
        FieldDef::text(QStringLiteral("Add1"), 60),
        FieldDef::text(QStringLiteral("Bunrui"), 40),
        FieldDef::of(QStringLiteral("PrintB"), FieldType::Bool, QStringLiteral("印刷"))
            .withDefault(true)
            .withFormat(QStringLiteral("Y;N")),
        FieldDef::narrowText(QStringLiteral("PostBarCode3"), 255).withKind(FieldKind::InternalCalc),
        FieldDef::narrowText(QStringLiteral("Add1Kanji"), 60).withKind(FieldKind::Calculated),
    };
}

// One row's input for fill(). A null bunrui is written as a null value rather than an empty
// string.
struct Address
{
    int lineNo;
    QString bunrui;
    bool printB;
    QString postBarCode3;
};

// Replaces the table's columns with the address layout, opens it and appends one record per
// Address. A failed QVERIFY returns from this helper only, so the calling test keeps running.
void fill(MemTable &table, const QList<Address> &rows)
{
    table.setFields(addressFields());
    QVERIFY(table.open());
    for (const Address &a : rows) {
        // Name1, PostCode and Add1 are never given here, so they start with whatever the table
        // puts in unset columns; modelEditThroughHooks relies on Name1 being null.
        QVERIFY(table.appendRecord({{QStringLiteral("LineNo"), a.lineNo},
            {QStringLiteral("Bunrui"), a.bunrui.isNull() ? QVariant() : QVariant(a.bunrui)},
            {QStringLiteral("PrintB"), a.printB}, {QStringLiteral("PostBarCode3"), a.postBarCode3}}));
    }
}

// Reads LineNo at each visible position from 0 to rowCount() - 1. The result therefore follows the
// active index and filter, not the order in which rows were added.
QList<int> shownLineNos(const RecordSet &set)
{
    QList<int> out;
    for (int pos = 0; pos < set.rowCount(); ++pos)
        out.append(set.valueAt(pos, QStringLiteral("LineNo")).toInt());
    return out;
}

// CPU time of this thread: the machine running the tests may be busy with other work.
qint64 threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds become milliseconds and nanoseconds are truncated to whole milliseconds; for
    // example, 2 s plus 345678901 ns gives 2345.
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

QDateTime at(int day, int hour, int ms = 0)
{
    // Every timestamp shares the year, month, minute and second, so rows built with it differ only
    // in day, hour and millisecond.
    return QDateTime(QDate(2024, 3, day), QTime(hour, 7, 9, ms));
}

} // namespace

// Each private slot is run by QTest as a test function, and a slot ending in `_data` supplies the
// rows for the slot of the same name without it.
class TestMemTable : public QObject
{
    Q_OBJECT
private slots:
    void indexOrder_data();
    void indexOrder();
    void indexFollowsChanges();
    void filterPredicate();
    void takeRowsInTheOrderShown();
    void postedRowLeavesFilter();
    void calculationRuleOnOff();
    void calculatedColumnsForDisplay();
    void hooksRefuseAndLeaveStateUnchanged();
    void rangeLimits_data();
    void rangeLimits();
    void jsonRoundTrip();
    void jsonLayout();
    void jsonMapsColumnsByName();
    void brokenJsonLeavesTable_data();
    void brokenJsonLeavesTable();
    void bulkAppendHundredThousand();
    void modelFollowsTable();
    void modelEditThroughHooks();
    void numberPatterns_data();
    void numberPatterns();
    void datePattern();
};

// Columns are the index's key list, its list of descending keys and the LineNo order expected once
// the index is active.
void TestMemTable::indexOrder_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<QList<int>>("expected");
    // Rows (LineNo, TouchTime, Name1): ties on TouchTime keep the order of adding.
    QTest::newRow("TouchTime:D, ties stable, null last")
        << QStringLiteral("TouchTime:D") << QString() << QList<int> {3, 2, 5, 1, 6, 4};
    QTest::newRow("TouchTime ascending, null first")
        << QStringLiteral("TouchTime") << QString() << QList<int> {4, 1, 6, 2, 5, 3};
    // Without ":N" names compare case-sensitively, capitals before lower case (A, B, a, b). The
    // second list makes LineNo descending within a name, so "a" gives 5 then 4 and "b" gives 2
    // then 1.
    QTest::newRow("desc list as the title-click sort builds it")
        << QStringLiteral("Name1;LineNo") << QStringLiteral("LineNo") << QList<int> {6, 3, 5, 4, 2, 1};
    // With ":N" the names "a", "a", "A" group together and LineNo ascending breaks the tie: 4, 5,
    // 6, then 1, 2, 3 for the b's.
    QTest::newRow("case-insensitive key")
        << QStringLiteral("Name1:N;LineNo") << QString() << QList<int> {4, 5, 6, 1, 2, 3};
}

void TestMemTable::indexOrder()
{
    QFETCH(QString, fields);
    QFETCH(QString, descFields);
    QFETCH(QList<int>, expected);
    MemTable table(QStringLiteral("UsedFileListMemT"));
    table.setFields({FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32),
        FieldDef::of(QStringLiteral("TouchTime"), FieldType::DateTime), FieldDef::text(QStringLiteral("Name1"), 20)});
    QVERIFY(table.open());
    const QList<std::tuple<int, QVariant, QString>> rows = {
        {1, at(2, 10), QStringLiteral("b")},
        {2, at(3, 10), QStringLiteral("b")},
        {3, at(3, 10, 1), QStringLiteral("B")},
        {4, QVariant(), QStringLiteral("a")},
        {5, at(3, 10), QStringLiteral("a")},
        {6, at(2, 10), QStringLiteral("A")},
    };
    for (const auto &[lineNo, touch, name] : rows)
        QVERIFY(table.appendRecord({{QStringLiteral("LineNo"), lineNo}, {QStringLiteral("TouchTime"), touch},
            {QStringLiteral("Name1"), name}}));
    QVERIFY(table.addIndex(QStringLiteral("by_key"), fields, descFields));
    // Adding an index leaves the shown order alone; only setActiveIndex switches to it.
    QCOMPARE(shownLineNos(table), (QList<int> {1, 2, 3, 4, 5, 6}));
    QVERIFY(table.setActiveIndex(QStringLiteral("by_key")));
    QCOMPARE(shownLineNos(table), expected);
    // An empty index name goes back to the order of adding.
    QVERIFY(table.setActiveIndex(QString()));
    QCOMPARE(shownLineNos(table), (QList<int> {1, 2, 3, 4, 5, 6}));
    // Unknown index names and key lists naming an unknown column are both refused.
    QVERIFY(!table.setActiveIndex(QStringLiteral("nope")));
    QVERIFY(!table.addIndex(QStringLiteral("bad"), QStringLiteral("NoSuchColumn")));
}

void TestMemTable::indexFollowsChanges()
{
    MemTable table;
    fill(table,
        {{10, QStringLiteral("A"), true, {}}, {20, QStringLiteral("B"), true, {}},
            {30, QStringLiteral("C"), true, {}}});
    QVERIFY(table.addIndex(QStringLiteral("aIndex"), QStringLiteral("LineNo:D")));
    QVERIFY(table.setActiveIndex(QStringLiteral("aIndex")));
    QCOMPARE(shownLineNos(table), (QList<int> {30, 20, 10}));

    // An edited key moves the row; the row stays current.
    QVERIFY(table.setCurrentRow(2));
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("LineNo"), 25));
    QVERIFY(table.post());
    QCOMPARE(shownLineNos(table), (QList<int> {30, 25, 20}));
    // After posting LineNo 25 the row moves from position 2 to position 1 and is still the current
    // row, as the Bunrui check confirms.
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.value(QStringLiteral("Bunrui")).toString(), QStringLiteral("A"));

    // An appended row takes its place in the order.
    QVERIFY(table.appendRecord({{QStringLiteral("LineNo"), 21}}));
    QCOMPARE(shownLineNos(table), (QList<int> {30, 25, 21, 20}));
    // appendRecord makes the new row current, at the position its key sorts to: 21 lands between
    // 25 and 20.
    QCOMPARE(table.currentRow(), 2);

    // Deleting moves to the row that takes the place; deleting the last row leaves none.
    QVERIFY(table.deleteRow());
    QCOMPARE(shownLineNos(table), (QList<int> {30, 25, 20}));
    QCOMPARE(table.value(QStringLiteral("LineNo")).toInt(), 20);
    // emptyTable removes every row yet leaves the table open, with no current row (-1).
    QVERIFY(table.emptyTable());
    QCOMPARE(table.currentRow(), -1);
    QVERIFY(table.isEmpty());
    QVERIFY(table.isActive());
}

void TestMemTable::filterPredicate()
{
    MemTable table;
    fill(table, {{1, QStringLiteral("A"), true, {}}, {2, QStringLiteral("B"), true, {}}});
    table.setFilterPredicate(
        [](const RecordRef &row) { return row.value(QStringLiteral("Bunrui")).toString() == u"B"; });
    QCOMPARE(shownLineNos(table).size(), 2); // the predicate does nothing until filtering is on
    QVERIFY(table.setFiltered(true));
    QCOMPARE(shownLineNos(table), QList<int> {2});
    // recordCount counts every stored row, while the filter only hides rows from the shown
    // positions.
    QCOMPARE(table.recordCount(), 2);
    // A predicate narrows further while filtering is on.
    table.setFilterPredicate([](const RecordRef &row) { return row.value(QStringLiteral("LineNo")).toInt() > 5; });
    // Replacing the predicate while filtering is on takes effect at once: no LineNo is above 5.
    QVERIFY(table.isEmpty());
    // A null predicate with filtering still on shows every row again.
    table.setFilterPredicate(nullptr);
    QCOMPARE(shownLineNos(table), (QList<int> {1, 2}));
}

void TestMemTable::takeRowsInTheOrderShown()
{
    MemTable table;
    fill(table,
        {{1, QStringLiteral("B"), true, QStringLiteral("x1")}, {2, QStringLiteral("A"), false, {}},
            {3, QStringLiteral("A"), true, QStringLiteral("x3")}, {4, QStringLiteral("C"), true, {}}});
    // Sorted by Bunrui then LineNo the order is 2, 3, 1, 4. The PrintB filter then hides row 2,
    // leaving 3, 1, 4.
    QVERIFY(table.addIndex(QStringLiteral("aIndex"), QStringLiteral("Bunrui;LineNo")));
    QVERIFY(table.setActiveIndex(QStringLiteral("aIndex")));
    table.setFilterPredicate([](const RecordRef &row) { return row.value(QStringLiteral("PrintB")).toBool(); });
    QVERIFY(table.setFiltered(true));
    // Position 1 is LineNo 1; its pending change to 99 is thrown away by takeRows.
    QVERIFY(table.setCurrentRow(1));
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("LineNo"), 99)); // pending: dropped

    // takeRows returns the shown rows as full value lists, one entry per column, in the shown
    // order, and empties the table.
    const std::vector<QVariantList> rows = table.takeRows();
    QList<int> taken;
    for (const QVariantList &row : rows) {
        QCOMPARE(row.size(), table.fields().size());
        taken.append(row.at(0).toInt());
    }
    QCOMPARE(taken, (QList<int> {3, 1, 4}));
    // Column 6 is PostBarCode3, which keeps the value stored for LineNo 3.
    QCOMPARE(rows.at(0).at(6).toString(), QStringLiteral("x3"));
    QCOMPARE(table.state(), DatasetState::Browse);
    // Row 2, which the filter hid, is removed as well without being returned, and the pending edit
    // ends in Browse state.
    QCOMPARE(table.recordCount(), 0);
    QVERIFY(table.isFiltered());
    table.setFiltered(false);
    // Filtering stayed on after takeRows; turning it off shows nothing, because the hidden row is
    // gone too.
    QCOMPARE(table.rowCount(), 0);
}

void TestMemTable::postedRowLeavesFilter()
{
    MemTable table;
    fill(table,
        {{1, QStringLiteral("A"), true, {}}, {2, QStringLiteral("A"), true, {}}, {3, QStringLiteral("A"), true, {}}});
    table.setFilterPredicate([](const RecordRef &row) { return row.value(QStringLiteral("PrintB")).toBool(); });
    QVERIFY(table.setFiltered(true));
    int scrolls = 0;
    // Counts each afterScroll call, so the test can see which moves of the current row report a
    // scroll.
    table.hooks.afterScroll = [&](RecordSet &) { ++scrolls; };
    QVERIFY(table.setCurrentRow(1));
    // Moving to position 1 (LineNo 2) is one scroll.
    QCOMPARE(scrolls, 1);
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("PrintB"), false));
    // Posting PrintB false makes the row fail the filter. It leaves the shown rows, the row that
    // takes its position (LineNo 3) becomes current, and that move reports a second scroll.
    QVERIFY(table.post());
    QCOMPARE(shownLineNos(table), (QList<int> {1, 3}));
    QCOMPARE(table.value(QStringLiteral("LineNo")).toInt(), 3);
    QCOMPARE(scrolls, 2);
}

void TestMemTable::calculationRuleOnOff()
{
    MemTable table;
    table.setFields(addressFields());
    QVERIFY(table.open());
    int calls = 0;
    // The rule writes PostBarCode3 from PostCode and counts its calls, so the test can see exactly
    // when the table runs it.
    table.setCalculationRule([&](RecordRef &row) {
        ++calls;
        row.setValue(
            QStringLiteral("PostBarCode3"), QString(u"BC:" + row.value(QStringLiteral("PostCode")).toString()));
    });

    QVERIFY(
        table.appendRecord({{QStringLiteral("LineNo"), 1}, {QStringLiteral("PostCode"), QStringLiteral("1000001")}}));
    QCOMPARE(table.value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:1000001"));
    QCOMPARE(calls, 1);

    // Bulk loaders switch the rule off; switching it on computes the rows written meanwhile.
    table.setCalculationEnabled(false);
    QVERIFY(
        table.appendRecord({{QStringLiteral("LineNo"), 2}, {QStringLiteral("PostCode"), QStringLiteral("2000002")}}));
    QVERIFY(
        table.appendRecord({{QStringLiteral("LineNo"), 3}, {QStringLiteral("PostCode"), QStringLiteral("3000003")}}));
    // While the rule is off, the two appends neither call it nor fill PostBarCode3.
    QCOMPARE(calls, 1);
    QVERIFY(table.valueAt(1, QStringLiteral("PostBarCode3")).isNull());
    table.setCalculationEnabled(true);
    // Switching back on runs the rule for the two rows written while it was off (calls go from 1
    // to 3) and not for row 0, which it had already computed.
    QCOMPARE(calls, 3);
    QCOMPARE(table.valueAt(1, QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:2000002"));
    QCOMPARE(table.valueAt(2, QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:3000003"));
    QCOMPARE(table.valueAt(0, QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:1000001"));

    // An edit recomputes on post.
    QVERIFY(table.first());
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("PostCode"), QStringLiteral("9999999")));
    // setValue does not run the rule; the old bar code stays until post.
    QCOMPARE(table.value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:1000001"));
    QVERIFY(table.post());
    QCOMPARE(table.value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:9999999"));
    QCOMPARE(calls, 4);

    // Keep: the rows written while it was off stay as they are.
    table.setCalculationEnabled(false);
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("PostCode"), QStringLiteral("1111111")));
    QVERIFY(table.post());
    // With PendingRows::Keep, switching on skips the row written while off, so PostBarCode3 still
    // holds the value from before the 1111111 edit.
    table.setCalculationEnabled(true, RecordSet::PendingRows::Keep);
    QCOMPARE(calls, 4);
    QCOMPARE(table.value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("BC:9999999"));
}

void TestMemTable::calculatedColumnsForDisplay()
{
    MemTable table;
    fill(table, {{1, QStringLiteral("A"), true, {}}, {2, QStringLiteral("B"), true, {}}});
    int calls = 0;
    // Computes Add1Kanji from Bunrui and counts its calls, to show when the table runs it.
    table.setCalcFields([&](RecordRef &row) {
        ++calls;
        row.setValue(QStringLiteral("Add1Kanji"), QString(row.value(QStringLiteral("Bunrui")).toString() + u"丁目"));
    });
    QCOMPARE(calls, 0); // computed when read, not for every row at once
    QCOMPARE(table.valueAt(1, QStringLiteral("Add1Kanji")).toString(), QStringLiteral("B丁目"));
    QCOMPARE(table.valueAt(1, QStringLiteral("Add1Kanji")).toString(), QStringLiteral("B丁目"));
    // Reading the same row twice calls the callback only once.
    QCOMPARE(calls, 1);
    QVERIFY(table.setCurrentRow(1));
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("Bunrui"), QStringLiteral("C")));
    // During an edit the calculated column follows the pending Bunrui value.
    QCOMPARE(table.value(QStringLiteral("Add1Kanji")).toString(), QStringLiteral("C丁目"));
    // Calculated columns refuse direct writes.
    QVERIFY(!table.setValue(QStringLiteral("Add1Kanji"), QStringLiteral("x")));
    QVERIFY(table.cancel());
    // Cancel drops the pending Bunrui, so Add1Kanji goes back to the stored value's result.
    QCOMPARE(table.value(QStringLiteral("Add1Kanji")).toString(), QStringLiteral("B丁目"));
    // Calculated columns can be filtered on, and are never stored.
    table.setFilterPredicate(
        [](const RecordRef &row) { return row.value(QStringLiteral("Add1Kanji")).toString() == u"A丁目"; });
    QVERIFY(table.setFiltered(true));
    QCOMPARE(shownLineNos(table), QList<int> {1});
    const QJsonObject saved = QJsonDocument::fromJson(table.toJson()).object();
    // Add1Kanji appears nowhere in the JSON, neither among the columns nor in any row.
    QVERIFY(!QJsonDocument(saved).toJson().contains("Add1Kanji"));
}

void TestMemTable::hooksRefuseAndLeaveStateUnchanged()
{
    MemTable table;
    fill(table, {{1, QStringLiteral("A"), true, {}}, {2, QStringLiteral("B"), true, {}}});
    // Records every state change, so the test can show that refused calls emit none.
    QSignalSpy states(&table, &RecordSet::stateChanged);
    bool allowEdit = false, allowDelete = false, allowPost = false;
    QStringList order;
    // Each hook appends its name to `order`, and the before-hooks return a flag the test flips to
    // allow or refuse the step.
    table.hooks.beforeEdit = [&](RecordSet &) {
        order << QStringLiteral("beforeEdit");
        return allowEdit;
    };
    table.hooks.afterEdit = [&](RecordSet &) { order << QStringLiteral("afterEdit"); };
    table.hooks.beforeDelete = [&](RecordSet &) {
        order << QStringLiteral("beforeDelete");
        return allowDelete;
    };
    table.hooks.beforePost = [&](RecordSet &) {
        order << QStringLiteral("beforePost");
        return allowPost;
    };
    table.hooks.afterPost = [&](RecordSet &) { order << QStringLiteral("afterPost"); };
    // Sets a value in the new row before the user sees it; the later check expects "new".
    table.hooks.afterInsert = [&](RecordSet &set) {
        order << QStringLiteral("afterInsert");
        set.setValue(QStringLiteral("Bunrui"), QStringLiteral("new"));
    };

    QVERIFY(table.first());
    const DataResult refusedEdit = table.edit();
    // A refused edit leaves Browse state, and setValue then fails because no edit is open.
    QVERIFY(refusedEdit.refused());
    QCOMPARE(table.state(), DatasetState::Browse);
    QVERIFY(!table.setValue(QStringLiteral("Bunrui"), QStringLiteral("X")));
    QCOMPARE(table.value(QStringLiteral("Bunrui")).toString(), QStringLiteral("A"));

    QVERIFY(table.deleteRow().refused());
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.state(), DatasetState::Browse);
    // Refused edit and delete changed no state, so no stateChanged signal was emitted.
    QCOMPARE(states.count(), 0);

    allowEdit = true;
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("Bunrui"), QStringLiteral("X")));
    // A refused post keeps the edit; a refused delete during an edit keeps it too.
    QVERIFY(table.post().refused());
    // A refused post keeps the record in Edit with its pending value.
    QCOMPARE(table.state(), DatasetState::Edit);
    QVERIFY(table.deleteRow().refused());
    QCOMPARE(table.state(), DatasetState::Edit);
    QCOMPARE(table.value(QStringLiteral("Bunrui")).toString(), QStringLiteral("X"));
    // Moving away posts, and fails with the post.
    QVERIFY(!table.next());
    QCOMPARE(table.currentRow(), 0);
    QVERIFY(table.cancel());
    QCOMPARE(table.value(QStringLiteral("Bunrui")).toString(), QStringLiteral("A"));

    allowPost = true;
    QVERIFY(table.append());
    QCOMPARE(table.state(), DatasetState::Insert);
    // The value set by afterInsert is present once append returns, and PrintB takes its field
    // default.
    QCOMPARE(table.value(QStringLiteral("Bunrui")).toString(), QStringLiteral("new"));
    QVERIFY(table.value(QStringLiteral("PrintB")).toBool()); // default
    QVERIFY(table.post());
    QCOMPARE(table.recordCount(), 3);
    // Order traced: refused edit, refused delete, allowed edit with its after-hook, refused post,
    // refused delete, the post attempted by next(), then append's afterInsert and the allowed post
    // with afterPost. No after-hook follows a refused step.
    QCOMPARE(order,
        (QStringList {QStringLiteral("beforeEdit"), QStringLiteral("beforeDelete"), QStringLiteral("beforeEdit"),
            QStringLiteral("afterEdit"), QStringLiteral("beforePost"), QStringLiteral("beforeDelete"),
            QStringLiteral("beforePost"), QStringLiteral("afterInsert"), QStringLiteral("beforePost"),
            QStringLiteral("afterPost")}));
    QCOMPARE(states.count(), 4); // Edit, Browse, Insert, Browse
    QCOMPARE(states.at(2).at(0).value<DatasetState>(), DatasetState::Insert);

    allowDelete = true;
    QVERIFY(table.deleteRow());
    QCOMPARE(table.recordCount(), 2);
}

void TestMemTable::rangeLimits_data()
{
    // Columns are the field type, the range passed to setFieldRange, the value written and the
    // expected refusal text, which is empty when the value is accepted.
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::newRow("inside") << FieldType::Double << 0.0 << 88.0 << QVariant(88.0) << QString();
    QTest::newRow("above")
        << FieldType::Double << 0.0 << 88.0 << QVariant(100)
        << QStringLiteral("100 はフィールド 'Value' の値として有効ではありません。有効な範囲は 0 から 88 までです");
    QTest::newRow("below, fraction")
        << FieldType::Double << 0.0 << 105.0 << QVariant(-0.5)
        << QStringLiteral("-0.5 はフィールド 'Value' の値として有効ではありません。有効な範囲は 0 から 105 までです");
    // A range of 0 and 0 sets no limit.
    QTest::newRow("0 and 0: no limit") << FieldType::Double << 0.0 << 0.0 << QVariant(1e6) << QString();
    // A minimum of 1 with maximum 0 still limits; the message shows the range 1 to 0 and refuses
    // 5.
    QTest::newRow("a minimum alone limits")
        << FieldType::Int32 << 1.0 << 0.0 << QVariant(5)
        << QStringLiteral("5 はフィールド 'Value' の値として有効ではありません。有効な範囲は 1 から 0 までです");
    QTest::newRow("typed text")
        << FieldType::Int32 << 1.0 << 100.0 << QVariant(QStringLiteral("101"))
        << QStringLiteral("101 はフィールド 'Value' の値として有効ではありません。有効な範囲は 1 から 100 までです");
    // A Byte field with no limit set is checked against 0 to 255, so 256 is refused.
    QTest::newRow("byte without limits")
        << FieldType::Byte << 0.0 << 0.0 << QVariant(256)
        << QStringLiteral("256 はフィールド 'Value' の値として有効ではありません。有効な範囲は 0 から 255 までです");
    // A null value skips the range check.
    QTest::newRow("null is not checked") << FieldType::Double << 1.0 << 2.0 << QVariant() << QString();
    // Text that is not a number gets a different message, without a range.
    QTest::newRow("not a number") << FieldType::Int32 << 0.0 << 0.0 << QVariant(QStringLiteral("abc"))
                                  << QStringLiteral("'abc' はフィールド 'Value' の値として正しくありません");
}

void TestMemTable::rangeLimits()
{
    QFETCH(FieldType, type);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QVariant, value);
    QFETCH(QString, refusal);
    MemTable table;
    // Default 1 gives the check after a refusal a known value to compare against.
    table.setFields({FieldDef::of(QStringLiteral("Value"), type).withDefault(1)});
    QVERIFY(table.open());
    // An empty value map makes a row holding only defaults.
    QVERIFY(table.appendRecord({}));
    ScriptedDialogs dialogs;
    // Refusals are expected to show their message through these dialogs.
    table.setDialogs(&dialogs);
    QVERIFY(table.setFieldRange(QStringLiteral("Value"), minValue, maxValue));
    QVERIFY(table.edit());
    const DataResult r = table.setValue(QStringLiteral("Value"), value);
    if (refusal.isEmpty()) {
        QVERIFY2(r, qPrintable(r.message));
        QVERIFY(dialogs.calls.isEmpty());
        return;
    }
    QVERIFY(r.refused());
    QCOMPARE(r.message, refusal);
    QCOMPARE(dialogs.messages(), QStringList {refusal});
    // The refused value was not stored, and the record stays in Edit.
    QCOMPARE(table.value(QStringLiteral("Value")).toInt(), 1);
    QCOMPARE(table.state(), DatasetState::Edit);
}

void TestMemTable::jsonRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("UsedFileList.Json"));
    const QList<FieldDef> fields = {
        FieldDef::narrowText(QStringLiteral("OriginalFileFull"), 256),
        FieldDef::of(QStringLiteral("TouchTime"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("PrintB"), FieldType::Bool),
        FieldDef::of(QStringLiteral("Count"), FieldType::Int32),
        FieldDef::of(QStringLiteral("Width"), FieldType::Double),
        FieldDef::of(QStringLiteral("Left"), FieldType::Single),
        FieldDef::of(QStringLiteral("Image"), FieldType::Blob),
        FieldDef::narrowText(QStringLiteral("DisplayAbbreviation "), 128),
    };
    const QDateTime touch(QDate(2024, 12, 31), QTime(23, 59, 58, 987));
    // Binary with a NUL inside: the length comes from the literal, never counted by hand.
    static const char imageBytes[] = "{\\rtf1 \x00\xff}";
    // sizeof counts the NUL that ends the literal, so subtracting one keeps only the bytes written
    // between the quotes.
    const QByteArray image(imageBytes, sizeof imageBytes - 1);
    MemTable table(QStringLiteral("UsedFileListMemT"));
    table.setFields(fields);
    QVERIFY(table.open());
    // The first row covers a non-ASCII path, milliseconds in a time, false, a negative int, a
    // double with no short exact form (0.1 + 0.2), a Single, binary data and a column name ending
    // in a space.
    QVERIFY(
        table.appendRecord({{QStringLiteral("OriginalFileFull"), QStringLiteral("C:\\宛名\\髙橋 一郎「住所録」.csv")},
            {QStringLiteral("TouchTime"), touch}, {QStringLiteral("PrintB"), false}, {QStringLiteral("Count"), -7},
            {QStringLiteral("Width"), 0.1 + 0.2}, {QStringLiteral("Left"), 44.3}, {QStringLiteral("Image"), image},
            {QStringLiteral("DisplayAbbreviation "), QStringLiteral("C:\\宛名.....\\a.csv")}}));
    QVERIFY(table.appendRecord({{QStringLiteral("PrintB"), true}})); // nulls elsewhere
    // Quotes, CR LF, tab, backslash and a control character must survive escaping, together with a
    // tiny double and the lowest int.
    QVERIFY(table.appendRecord({{QStringLiteral("OriginalFileFull"), QStringLiteral("\"引用\"\r\n\t\\ \x01 end")},
        {QStringLiteral("Width"), 1e-300}, {QStringLiteral("Count"), std::numeric_limits<int>::min()}}));
    QVERIFY(table.save(path));
    // Saving into a subdirectory that does not exist fails, and the message names the path.
    const DataResult unwritable = table.save(dir.filePath(QStringLiteral("missing/UsedFileList.Json")));
    QVERIFY(!unwritable);
    QVERIFY(unwritable.message.contains(QStringLiteral("missing/UsedFileList.Json")));

    MemTable loaded(QStringLiteral("UsedFileListMemT"));
    loaded.setFields(fields);
    QVERIFY(loaded.load(path));
    // After a load the table is in Browse state with the first row current.
    QCOMPARE(loaded.state(), DatasetState::Browse);
    QCOMPARE(loaded.recordCount(), 3);
    QCOMPARE(loaded.currentRow(), 0);
    for (int pos = 0; pos < 3; ++pos) {
        for (int f = 0; f < fields.size(); ++f)
            QCOMPARE(loaded.valueAt(pos, f), table.valueAt(pos, f));
    }
    QCOMPARE(loaded.valueAt(0, QStringLiteral("TouchTime")).toDateTime(), touch);
    // A Single column keeps float precision, so 44.3 comes back as 44.3 rounded to float.
    // Comparing with the source table passing shows it is rounded the same way there too.
    QCOMPARE(loaded.valueAt(0, QStringLiteral("Left")).toDouble(), double(44.3f));
    // The second row set only PrintB, so its other columns are null after loading, not empty
    // strings.
    QVERIFY(loaded.valueAt(1, QStringLiteral("OriginalFileFull")).isNull());
    QCOMPARE(
        loaded.valueAt(0, QStringLiteral("DisplayAbbreviation ")).toString(), QStringLiteral("C:\\宛名.....\\a.csv"));

    // A table without columns takes them from the file.
    MemTable bare;
    QVERIFY(bare.load(path));
    QCOMPARE(bare.tableName(), QStringLiteral("UsedFileListMemT"));
    QCOMPARE(bare.fields().size(), fields.size());
    QCOMPARE(bare.field(QStringLiteral("TouchTime"))->type, FieldType::DateTime);
    // Columns and table name taken from the file are enough to get the blob bytes back, NUL
    // included.
    QCOMPARE(bare.valueAt(0, QStringLiteral("Image")).toByteArray(), image);
}

void TestMemTable::jsonLayout()
{
    MemTable table(QStringLiteral("PrintErrorT"));
    table.setFields({FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32),
        FieldDef::of(QStringLiteral("PostTime"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("PrintB"), FieldType::Bool), FieldDef::narrowText(QStringLiteral("Notes"), 512)});
    QVERIFY(table.open());
    QVERIFY(table.appendRecord(
        {{QStringLiteral("LineNo"), 3}, {QStringLiteral("PostTime"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 5))},
            {QStringLiteral("PrintB"), true}, {QStringLiteral("Notes"), QStringLiteral("住所1行目が長すぎます")}}));
    // Expected layout: an object with "table", "columns" (one {name, type} object per column) and
    // "rows" (one object per row keyed by column name).
    const QJsonObject root = QJsonDocument::fromJson(table.toJson()).object();
    QCOMPARE(root.value(QStringLiteral("table")).toString(), QStringLiteral("PrintErrorT"));
    const QJsonArray columns = root.value(QStringLiteral("columns")).toArray();
    QCOMPARE(columns.size(), 4);
    // A datetime column object holds only its name and type.
    QCOMPARE(columns.at(1).toObject(),
        (QJsonObject {{QStringLiteral("name"), QStringLiteral("PostTime")},
            {QStringLiteral("type"), QStringLiteral("datetime")}}));
    const QJsonObject row = root.value(QStringLiteral("rows")).toArray().at(0).toObject();
    // Dates are written as local ISO text with milliseconds and no zone; bools and ints are JSON
    // booleans and numbers.
    QCOMPARE(row.value(QStringLiteral("PostTime")).toString(), QStringLiteral("2024-03-05T14:07:09.005"));
    QCOMPARE(row.value(QStringLiteral("PrintB")), QJsonValue(true));
    QCOMPARE(row.value(QStringLiteral("LineNo")), QJsonValue(3));
    QCOMPARE(row.value(QStringLiteral("Notes")).toString(), QStringLiteral("住所1行目が長すぎます"));
}

void TestMemTable::jsonMapsColumnsByName()
{
    // The file has a column the table lacks (Obsolete), lacks one the table has
    // (CustCodePrintCheckBox), and gives PrintJun as text while the table has it as Int32.
    const QByteArray json = R"({"table": "PrintOptionMemT",
        "columns": [{"name": "OriginalFileFull", "type": "narrowtext"}, {"name": "Obsolete", "type": "int32"},
                    {"name": "PrintJun", "type": "text"}],
        "rows": [{"OriginalFileFull": "a.csv", "Obsolete": 5, "PrintJun": "2"},
                 {"OriginalFileFull": "b.csv", "PrintJun": null}]})";
    MemTable table(QStringLiteral("PrintOptionMemT"));
    table.setFields({FieldDef::narrowText(QStringLiteral("OriginalFileFull"), 256),
        FieldDef::of(QStringLiteral("CustCodePrintCheckBox"), FieldType::Bool).withDefault(true),
        FieldDef::of(QStringLiteral("PrintJun"), FieldType::Int32)});
    const DataResult r = table.fromJson(json);
    QVERIFY2(r, qPrintable(r.message));
    // The table's own columns decide the layout; file columns it does not know are dropped.
    QCOMPARE(table.fields().size(), 3);
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.valueAt(0, QStringLiteral("CustCodePrintCheckBox")), QVariant(true)); // missing: default
    QCOMPARE(table.valueAt(0, QStringLiteral("PrintJun")), QVariant(2)); // converted to the table's type
    QVERIFY(table.valueAt(1, QStringLiteral("PrintJun")).isNull());
    // Obsolete did not become a column.
    QCOMPARE(table.fieldIndex(QStringLiteral("Obsolete")), -1);
}

void TestMemTable::brokenJsonLeavesTable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("truncated") << QByteArray(
        R"({"table": "T", "columns": [{"name": "LineNo", "type": "int32"}], "rows": [{"LineNo": 1)");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not an object") << QByteArray("[1, 2]");
    QTest::newRow("rows missing") << QByteArray(R"({"table": "T", "columns": []})");
    QTest::newRow("unknown type") << QByteArray(
        R"({"table": "T", "columns": [{"name": "LineNo", "type": "money"}], "rows": []})");
    QTest::newRow("value does not fit") << QByteArray(
        R"({"table": "T", "columns": [{"name": "LineNo", "type": "int32"}], "rows": [{"LineNo": 1}, {"LineNo": "x"}]})");
    QTest::newRow("bad date") << QByteArray(
        R"({"table": "T", "columns": [{"name": "Touch", "type": "datetime"}], "rows": [{"Touch": "2024-13-45"}]})");
    QTest::newRow("row not an object") << QByteArray(
        R"({"table": "T", "columns": [{"name": "LineNo", "type": "int32"}], "rows": [{"LineNo": 1}, 7]})");
}

void TestMemTable::brokenJsonLeavesTable()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    MemTable table;
    // The table starts with two rows and the first one current, so the test can show that a failed
    // load changes none of it.
    table.setFields({FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32),
        FieldDef::of(QStringLiteral("Touch"), FieldType::DateTime)});
    QVERIFY(table.open());
    QVERIFY(table.appendRecord({{QStringLiteral("LineNo"), 41}}));
    QVERIFY(table.appendRecord({{QStringLiteral("LineNo"), 42}}));
    QVERIFY(table.first());
    QSignalSpy resets(&table, &RecordSet::reset);
    // Every broken content in the data rows must fail as a whole. In "value does not fit" the
    // valid first row is not kept either.
    const DataResult r = table.load(path);
    QVERIFY(!r);
    // The error message names the file that failed.
    QVERIFY(r.message.contains(path));
    QCOMPARE(shownLineNos(table), (QList<int> {41, 42}));
    QCOMPARE(table.state(), DatasetState::Browse);
    // No reset signal: views attached to the table see no change.
    QCOMPARE(resets.count(), 0);
    // A file that does not exist fails the same way, leaving both rows.
    QVERIFY(!table.load(dir.filePath(QStringLiteral("missing.json"))));
    QCOMPARE(table.recordCount(), 2);
}

void TestMemTable::bulkAppendHundredThousand()
{
    constexpr int count = 100000;
    MemTable table(QStringLiteral("CustDataMT"));
    table.setFields(addressFields());
    QVERIFY(table.open());
    // Bunrui ascending, LineNo descending within each Bunrui.
    QVERIFY(table.addIndex(QStringLiteral("aIndex"), QStringLiteral("Bunrui;LineNo"), QStringLiteral("LineNo")));
    QVERIFY(table.setActiveIndex(QStringLiteral("aIndex")));
    // Copies PostCode (column 2) into PostBarCode3 (column 6) by position.
    table.setCalculationRule([](RecordRef &row) { row.setValue(6, row.value(2)); });
    TableModel model(&table);
    QSignalSpy inserted(&table, &RecordSet::rowInserted);
    QSignalSpy resets(&table, &RecordSet::reset);

    qint64 mark = threadCpuMs();
    // Returns the thread CPU milliseconds since the previous call and moves the mark forward, so
    // each phase is timed on its own.
    auto lap = [&mark] {
        const qint64 now = threadCpuMs();
        const qint64 spent = now - mark;
        mark = now;
        return spent;
    };
    // beginUpdate holds back the per-row signals until endUpdate; the rule is turned off so that
    // appends do not run it row by row.
    table.beginUpdate();
    table.setCalculationEnabled(false);
    for (int n = 1; n <= count; ++n) {
        QVERIFY(table.append());
        table.setValue(0, n);
        table.setValue(2, QString::number(1000000 + n));
        table.setValue(4, n % 2 ? QStringLiteral("奇") : QStringLiteral("偶"));
        QVERIFY(table.post());
    }
    // Switched back on before endUpdate, so the rule's pass over all rows falls under the same
    // single reset.
    table.setCalculationEnabled(true);
    table.endUpdate();
    const qint64 appendMs = lap();
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(resets.count(), 1); // one for the whole update, rule included
    QCOMPARE(model.rowCount(), count);
    // 偶 (U+5076) sorts before 奇 (U+5947); LineNo descending inside each.
    QCOMPARE(table.valueAt(0, 0).toInt(), count);
    // Even LineNos fill positions 0 to 49999, from 100000 down to 2; position 50000 holds the
    // largest odd number, 99999.
    QCOMPARE(table.valueAt(count / 2 - 1, 0).toInt(), 2);
    QCOMPARE(table.valueAt(count / 2, 0).toInt(), count - 1);
    // The last position is LineNo 1, whose PostCode is 1000000 + 1; the rule copied it after being
    // switched back on.
    QCOMPARE(table.valueAt(count - 1, 6).toString(), QStringLiteral("1000001"));

    const QByteArray json = table.toJson();
    const qint64 saveMs = lap();
    MemTable loaded;
    loaded.setFields(addressFields());
    QVERIFY(loaded.fromJson(json));
    const qint64 loadMs = lap();
    QCOMPARE(loaded.recordCount(), count);
    // Loaded in adding order, the last row is n = 100000, the same row the index puts at position
    // 0, so both hold "1100000".
    QCOMPARE(
        loaded.valueAt(count - 1, 6).toString(), table.valueAt(0, 6).toString()); // file order is the order of adding
    // Saved to a file, the text goes out in pieces: the file reads back whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CustDataMT.json"));
    QVERIFY(table.save(path));
    MemTable fromFile;
    fromFile.setFields(addressFields());
    QVERIFY(fromFile.load(path));
    QCOMPARE(fromFile.recordCount(), count);
    // n = 100000 is even, so the last row read from the file holds 偶.
    QCOMPARE(fromFile.valueAt(count - 1, 4).toString(), QStringLiteral("偶"));
    QCOMPARE(fromFile.valueAt(count - 1, 6).toString(), table.valueAt(0, 6).toString());
    // Timing is printed, not compared, so a busy machine cannot fail the test.
    qInfo("100000 rows, CPU time: append %lld ms, JSON write %lld ms, JSON read %lld ms (%lld bytes)", appendMs, saveMs,
        loadMs, qint64(json.size()));
}

void TestMemTable::modelFollowsTable()
{
    MemTable table;
    table.setFields(addressFields());
    TableModel model(&table);
    // The tester checks the model's signals and indexes against the model rules on every change
    // below, starting from a table that is not yet open.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(table.open());
    fill(table,
        {{1, QStringLiteral("A"), true, {}}, {2, QStringLiteral("B"), false, {}}, {3, QStringLiteral("C"), true, {}}});
    QCOMPARE(model.rowCount(), 3);
    // Every column in the layout is shown, calculated ones included.
    QCOMPARE(model.columnCount(), 8);
    // Headers use the field's label when it has one, and the column name otherwise.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("行"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("PostCode"));
    // PrintB false shows as "N" through the "Y;N" format, while EditRole gives the raw bool.
    QCOMPARE(model.data(model.index(1, 5)).toString(), QStringLiteral("N"));
    QCOMPARE(model.data(model.index(1, 5), Qt::EditRole), QVariant(false));

    QVERIFY(table.addIndex(QStringLiteral("aIndex"), QStringLiteral("LineNo:D")));
    QVERIFY(table.setActiveIndex(QStringLiteral("aIndex")));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("3"));
    // With LineNo descending, position 2 is LineNo 1; changing it to 5 moves it to the top.
    QVERIFY(table.setCurrentRow(2));
    QVERIFY(table.edit());
    QVERIFY(table.setValue(QStringLiteral("LineNo"), 5));
    QVERIFY(table.post());
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("5"));
    table.setFilterPredicate([](const RecordRef &row) { return row.value(QStringLiteral("PrintB")).toBool(); });
    QVERIFY(table.setFiltered(true));
    // Row 2 has PrintB false and is filtered out.
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(table.insert());
    // The row being inserted is shown while it is pending, and cancel removes it again.
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(table.cancel());
    QVERIFY(table.deleteRow());
    // deleteRow removes the current row, leaving one shown row.
    QCOMPARE(model.rowCount(), 1);
    table.setCalcFields([](RecordRef &row) { row.setValue(QStringLiteral("Add1Kanji"), QStringLiteral("計算")); });
    QCOMPARE(model.data(model.index(0, 7)).toString(), QStringLiteral("計算"));
    // Calculated columns are shown but not editable.
    QVERIFY(!(model.flags(model.index(0, 7)) & Qt::ItemIsEditable));
    table.close();
    // Closing the table leaves the model with no rows.
    QCOMPARE(model.rowCount(), 0);

    // setColumns chooses and orders the shown columns by name, and columnOf gives a column's
    // position.
    model.setColumns({QStringLiteral("Name1"), QStringLiteral("LineNo")});
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.columnOf(QStringLiteral("LineNo")), 1);
}

void TestMemTable::modelEditThroughHooks()
{
    MemTable table;
    fill(table, {{1, QStringLiteral("A"), true, {}}, {2, QStringLiteral("B"), true, {}}});
    ScriptedDialogs dialogs;
    table.setDialogs(&dialogs);
    // LineNo is limited to 1 to 99, so writing 100 through the model gets refused.
    QVERIFY(table.setFieldRange(QStringLiteral("LineNo"), 1, 99));
    bool allowEdit = true;
    table.hooks.beforeEdit = [&](RecordSet &) { return allowEdit; };
    TableModel model(&table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy refused(&model, &TableModel::editRefused);

    // setData makes the row current, edits and posts in one step, ending back in Browse.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("鈴木")));
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.state(), DatasetState::Browse);
    QCOMPARE(table.valueAt(1, QStringLiteral("Name1")).toString(), QStringLiteral("鈴木"));

    // A range refusal makes setData return false, emits editRefused, keeps the message in
    // lastError, shows it once through the dialogs, and cancels the edit, so the table is in
    // Browse with the old value.
    QVERIFY(!model.setData(model.index(0, 0), 100));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(model.lastError(),
        QStringLiteral("100 はフィールド 'LineNo' の値として有効ではありません。有効な範囲は 1 から 99 までです"));
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(table.valueAt(0, 0).toInt(), 1);
    QCOMPARE(table.state(), DatasetState::Browse);

    allowEdit = false;
    // When beforeEdit refuses, editRefused carries an empty message and Name1 stays null, as fill
    // left it.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("x")));
    QCOMPARE(refused.count(), 2);
    QVERIFY(refused.at(1).at(0).toString().isEmpty());
    QVERIFY(table.valueAt(0, QStringLiteral("Name1")).isNull());
}

void TestMemTable::numberPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // 0.15 has no exact binary value and lies just below the half, yet the pattern rounds it up as
    // if reading the decimal digits.
    QTest::newRow("#0.0 rounds halves up as read") << QStringLiteral("#0.0") << 0.15 << QStringLiteral("0.2");
    QTest::newRow("#0.0 zero") << QStringLiteral("#0.0") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("0.00") << QStringLiteral("0.00") << 49.56666 << QStringLiteral("49.57");
    QTest::newRow("0.00 carry") << QStringLiteral("0.00") << 9.999 << QStringLiteral("10.00");
    QTest::newRow("# whole") << QStringLiteral("#") << 12.0 << QStringLiteral("12");
    // "#" shows zero as an empty string.
    QTest::newRow("# zero is empty") << QStringLiteral("#") << 0.0 << QString();
    QTest::newRow("#.# drops zeros") << QStringLiteral("#.#") << 105.0 << QStringLiteral("105");
    // "#.#" drops both trailing zeros and the leading zero: 105 shows no point and 0.25 shows
    // ".3".
    QTest::newRow("#.# fraction below one") << QStringLiteral("#.#") << 0.25 << QStringLiteral(".3");
    // A Single value converted to double carries float noise; "0.##" must not show it.
    QTest::newRow("0.## single") << QStringLiteral("0.##") << double(44.3f) << QStringLiteral("44.3");
    QTest::newRow("negative") << QStringLiteral("#0.0") << -12.34 << QStringLiteral("-12.3");
    QTest::newRow("large") << QStringLiteral("#0.0") << 123456.75 << QStringLiteral("123456.8");
}

void TestMemTable::numberPatterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    // FormatNumberPattern takes a plain double and a pattern; no table is needed.
    QCOMPARE(FormatNumberPattern(value, pattern), expected);
}

void TestMemTable::datePattern()
{
    FieldDef f = FieldDef::of(QStringLiteral("OpenTimeStamp"), FieldType::DateTime)
                     .withFormat(QStringLiteral("yyyy/mm/dd hh:nn:ss"));
    // "mm" after "yyyy/" is the month and "nn" is minutes; two-letter parts pad to two digits.
    QCOMPARE(FormatFieldText(f, QDateTime(QDate(2024, 3, 5), QTime(4, 7, 9))), QStringLiteral("2024/03/05 04:07:09"));
    // After "h:" the same "mm" reads as minutes ("07"), while a single "m" after "yyyy/" is the
    // month without padding.
    f.displayFormat = QStringLiteral("yyyy/m/d h:mm");
    QCOMPARE(FormatFieldText(f, QDateTime(QDate(2024, 3, 5), QTime(4, 7, 9))), QStringLiteral("2024/3/5 4:07"));
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_mem_table.moc"
