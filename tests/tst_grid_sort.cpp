#include "common/grid_sort.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A grid with the title row "No, A, B, …" and one data row per entry; column 0 numbers the rows.
StringGrid gridOf(const QList<QStringList> &dataRows)
{
    const int columns = dataRows.isEmpty() ? 1 : int(dataRows.first().size()) + 1;
    StringGrid grid(int(dataRows.size()) + 1, columns);
    grid.setCell(0, 0, u"No"_qs);
    for (int c = 1; c < columns; ++c)
        grid.setCell(c, 0, GridColumnLetter(c));
    for (int r = 0; r < dataRows.size(); ++r) {
        grid.setCell(0, r + 1, QString::number(r + 1));
        for (int c = 0; c < dataRows[r].size(); ++c)
            grid.setCell(c + 1, r + 1, dataRows[r][c]);
    }
    return grid;
}

QStringList column(const StringGrid &grid, int c)
{
    QStringList cells;
    for (int r = 1; r < grid.rowCount(); ++r)
        cells << grid.cell(c, r);
    return cells;
}

const GridSortKey AscA {1, GridSortOrder::Ascending};

} // namespace

class TestGridSort : public QObject
{
    Q_OBJECT
private slots:
    void onePass_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<bool>("numerical");
        QTest::addColumn<bool>("comparedAsNumbers");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("numbers by value, empty first") << QStringList {u"10"_qs, u"9"_qs, QString()} << true << true
                                                       << true << QStringList {QString(), u"9"_qs, u"10"_qs};
        QTest::newRow("one non-number makes the column text") << QStringList {u"10"_qs, u"9"_qs, QString(),
            u"9a"_qs} << true << true << false << QStringList {QString(), u"10"_qs, u"9"_qs, u"9a"_qs};
        QTest::newRow("numeric option off") << QStringList {u"10"_qs, u"9"_qs, u"100"_qs} << true << false << false
                                            << QStringList {u"10"_qs, u"100"_qs, u"9"_qs};
        QTest::newRow("empty counts as 0 among negatives and fractions")
            << QStringList {u"1"_qs, QString(), u"-1.5"_qs, u"0.5"_qs, u" 2 "_qs} << true << true << true
            << QStringList {u"-1.5"_qs, QString(), u"0.5"_qs, u"1"_qs, u" 2 "_qs};
        QTest::newRow("blank is not a number") << QStringList {u"2"_qs, u" "_qs, u"1"_qs} << true << true << false
                                               << QStringList {u" "_qs, u"1"_qs, u"2"_qs};
        QTest::newRow("thousands separator is text")
            << QStringList {u"1,000"_qs, u"20"_qs} << true << true << false << QStringList {u"1,000"_qs, u"20"_qs};
        QTest::newRow("letter case ignored, equal keys keep their order") << QStringList {u"b"_qs, u"A"_qs, u"a"_qs,
            u"B"_qs} << true << true << false << QStringList {u"A"_qs, u"a"_qs, u"b"_qs, u"B"_qs};
        QTest::newRow("letter case by character codes") << QStringList {u"b"_qs, u"A"_qs, u"a"_qs,
            u"B"_qs} << false << true << false << QStringList {u"A"_qs, u"B"_qs, u"a"_qs, u"b"_qs};
        QTest::newRow("full-width letters lower-cased too") << QStringList {u"ｂ"_qs, u"Ａ"_qs,
            u"ａ"_qs} << true << true << false << QStringList {u"Ａ"_qs, u"ａ"_qs, u"ｂ"_qs};
        QTest::newRow("kana by code") << QStringList {u"さとう"_qs, u"あべ"_qs, u"カトウ"_qs, u"いとう"_qs} << true
                                      << true << false
                                      << QStringList {u"あべ"_qs, u"いとう"_qs, u"さとう"_qs, u"カトウ"_qs};
    }
    void onePass()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, ignoreCase);
        QFETCH(bool, numerical);
        QFETCH(bool, comparedAsNumbers);
        QFETCH(QStringList, expected);
        QList<QStringList> rows;
        for (const QString &key : keys)
            rows.append({key});
        StringGrid grid = gridOf(rows);
        QCOMPARE(SortGridPass(grid, AscA, {ignoreCase, numerical}, 1), comparedAsNumbers);
        QCOMPARE(column(grid, 1), expected);
    }

    void wholeRowsMoveAndTheTitleRowStays()
    {
        StringGrid grid = gridOf({{u"c"_qs, u"3"_qs}, {u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}});
        SortGridPass(grid, AscA, {}, 1);
        QCOMPARE(grid.rowCells(0), (QStringList {u"No"_qs, u"A"_qs, u"B"_qs}));
        QCOMPARE(grid.rowCells(1), (QStringList {u"2"_qs, u"a"_qs, u"1"_qs}));
        QCOMPARE(grid.rowCells(2), (QStringList {u"3"_qs, u"b"_qs, u"2"_qs}));
        QCOMPARE(grid.rowCells(3), (QStringList {u"1"_qs, u"c"_qs, u"3"_qs}));
    }

    void descendingWritesBackReversed()
    {
        // Equal keys: ascending keeps their order, descending reverses it.
        const StringGrid start
            = gridOf({{u"1"_qs, u"x"_qs}, {u"2"_qs, u"p"_qs}, {u"1"_qs, u"y"_qs}, {u"2"_qs, u"q"_qs}});
        StringGrid asc = start;
        SortGridPass(asc, AscA, {}, 1);
        QCOMPARE(column(asc, 2), (QStringList {u"x"_qs, u"y"_qs, u"p"_qs, u"q"_qs}));
        StringGrid desc = start;
        SortGridPass(desc, {1, GridSortOrder::Descending}, {}, 1);
        QCOMPARE(column(desc, 1), (QStringList {u"2"_qs, u"2"_qs, u"1"_qs, u"1"_qs}));
        QCOMPARE(column(desc, 2), (QStringList {u"q"_qs, u"p"_qs, u"y"_qs, u"x"_qs}));
    }

    void twoKeysWithADescendingFirst()
    {
        // B ascending at priority 2, A descending at priority 1: the descending pass reverses
        // the rows it leaves equal, so within equal A the B values come out descending.
        StringGrid grid = gridOf(
            {{u"1"_qs, u"b"_qs}, {u"2"_qs, u"a"_qs}, {u"1"_qs, u"a"_qs}, {u"2"_qs, u"c"_qs}, {u"1"_qs, u"c"_qs}});
        SortGrid(grid, {{1, GridSortOrder::Descending}, {2, GridSortOrder::Ascending}}, {}, 1);
        QCOMPARE(column(grid, 1), (QStringList {u"2"_qs, u"2"_qs, u"1"_qs, u"1"_qs, u"1"_qs}));
        QCOMPARE(column(grid, 2), (QStringList {u"c"_qs, u"a"_qs, u"c"_qs, u"b"_qs, u"a"_qs}));

        // Both ascending: an ordinary two-level order.
        SortGrid(grid, {{1, GridSortOrder::Ascending}, {2, GridSortOrder::Ascending}}, {}, 1);
        QCOMPARE(column(grid, 1), (QStringList {u"1"_qs, u"1"_qs, u"1"_qs, u"2"_qs, u"2"_qs}));
        QCOMPARE(column(grid, 2), (QStringList {u"a"_qs, u"b"_qs, u"c"_qs, u"a"_qs, u"c"_qs}));
    }

    void eightKeysDecideInPriorityOrder()
    {
        // 256 rows, each an 8-bit pattern over columns A to H, shuffled; with A as the highest
        // priority the rows come out in the order of their patterns read A first. Column I holds
        // the pattern's number to check the order.
        QList<QStringList> rows;
        for (int n = 0; n < 256; ++n) {
            QStringList cells;
            for (int bit = 7; bit >= 0; --bit)
                cells << QString::number((n >> bit) & 1);
            cells << QString::number(n);
            rows << cells;
        }
        QRandomGenerator random(20240229);
        for (qsizetype i = rows.size() - 1; i > 0; --i)
            rows.swapItemsAt(i, random.bounded(int(i + 1)));
        StringGrid grid = gridOf(rows);

        QList<GridSortKey> keys;
        for (int c = 1; c <= 8; ++c)
            keys.append({c, GridSortOrder::Ascending});
        SortGrid(grid, keys, {}, 1);
        for (int n = 0; n < 256; ++n)
            QCOMPARE(grid.cell(9, n + 1).toInt(), n);

        // Reversed priorities: H decides first.
        std::reverse(keys.begin(), keys.end());
        SortGrid(grid, keys, {}, 1);
        for (int n = 0; n < 256; ++n) {
            int reversedBits = 0;
            for (int bit = 0; bit < 8; ++bit)
                reversedBits |= ((n >> bit) & 1) << (7 - bit);
            QCOMPARE(grid.cell(9, n + 1).toInt(), reversedBits);
        }
    }

    void noDataRows()
    {
        StringGrid titleOnly = gridOf({});
        QVERIFY(!SortGridPass(titleOnly, AscA, {}, 1));
        QCOMPARE(titleOnly.rowCount(), 1);
        StringGrid grid = gridOf({{u"b"_qs}, {u"a"_qs}});
        const StringGrid before = grid;
        SortGrid(grid, {}, {}, 1);
        QCOMPARE(grid, before);
    }

    void undoTextRestoresAfterSorts()
    {
        StringGrid grid = gridOf({{u"say \"hi\""_qs, u"2"_qs}, {u"tab\there"_qs, u"10"_qs},
            {u"two\r\nlines"_qs, QString()}, {u"'quoted'"_qs, u"1"_qs}});
        const StringGrid original = grid;
        const QString saved = GridToQuotedTabText(grid);
        SortGrid(grid, {{2, GridSortOrder::Descending}}, {}, 1);
        SortGrid(grid, {AscA}, {false, false}, 1);
        QVERIFY(grid != original);
        QVERIFY(TabTextToGrid(saved, grid));
        QCOMPARE(grid, original);
    }

    void columnNames()
    {
        StringGrid grid(2, 6);
        grid.setCell(0, 0, u"No"_qs);
        grid.setCell(1, 0, u" "_qs);
        grid.setCell(2, 0, u"名前1"_qs);
        grid.setCell(3, 0, QString());
        grid.setCell(4, 0, u"  "_qs);
        grid.setCell(5, 0, u"住所1"_qs);
        // The first entry is left as it is; later blanks get their column's letter.
        QCOMPARE(GridSortColumnNames(grid, 0), (QStringList {u" "_qs, u"名前1"_qs, u"C"_qs, u"D"_qs, u"住所1"_qs}));
        QCOMPARE(GridColumnLetter(1), u"A"_qs);
        QCOMPARE(GridColumnLetter(26), u"Z"_qs);
        QCOMPARE(GridColumnLetter(27), u"AA"_qs);
        QCOMPARE(GridColumnLetter(53), u"BA"_qs);
    }
};

QTEST_GUILESS_MAIN(TestGridSort)
#include "tst_grid_sort.moc"
