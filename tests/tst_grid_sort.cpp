/*
 * Checks the grid sort. SortGridPass sorts the data rows of a StringGrid by one column key and
 * returns whether that column was compared as numbers. It moves whole rows and leaves the title
 * row in place. SortGrid applies a list of keys, and the first key in the list decides first.
 * gridOf numbers the rows in column 0, so a test can see where each row came from after a sort.
 * The tests also cover the tab-text round trip that restores a grid, and the naming of columns for
 * sort keys.
 */
#include "common/grid_sort.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A grid with the title row "No, A, B, …" and one data row per entry; column 0 numbers the rows.
StringGrid gridOf(const QList<QStringList> &dataRows)
{
    // A grid with no data rows gets one column, the "No" column; otherwise the first data row sets
    // the width plus one for the numbering, so two-cell rows give "No, A, B".
    const int columns = dataRows.isEmpty() ? 1 : int(dataRows.first().size()) + 1;
    StringGrid grid(int(dataRows.size()) + 1, columns);
    grid.setCell(0, 0, QStringLiteral("No"));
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

// Column 1 is the first data column, titled "A"; most tests sort by it ascending.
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

        // With every cell numeric or empty, the column compares as numbers, so "9" comes before
        // "10", which text order would reverse.
        QTest::newRow("numbers by value, empty first") << QStringList {QStringLiteral("10"), QStringLiteral("9"),
            QString()} << true << true << true << QStringList {QString(), QStringLiteral("9"), QStringLiteral("10")};
        // A single "9a" turns the whole column into text, so "10" sorts before "9" by character;
        // the empty cell still comes first.
        QTest::newRow("one non-number makes the column text")
            << QStringList {QStringLiteral("10"), QStringLiteral("9"), QString(), QStringLiteral("9a")} << true << true
            << false << QStringList {QString(), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("9a")};
        QTest::newRow("numeric option off")
            << QStringList {QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("100")} << true << false << false
            << QStringList {QStringLiteral("10"), QStringLiteral("100"), QStringLiteral("9")};
        // An empty cell counts as 0, so it lands between -1.5 and 0.5; " 2 " with spaces around it
        // still reads as the number 2.
        QTest::newRow("empty counts as 0 among negatives and fractions")
            << QStringList {QStringLiteral("1"), QString(), QStringLiteral("-1.5"), QStringLiteral("0.5"),
                   QStringLiteral(" 2 ")}
            << true << true << true
            << QStringList {QStringLiteral("-1.5"), QString(), QStringLiteral("0.5"), QStringLiteral("1"),
                   QStringLiteral(" 2 ")};
        // A cell holding only a space is not treated as empty: it makes the column text and sorts
        // before the digits by character code.
        QTest::newRow("blank is not a number")
            << QStringList {QStringLiteral("2"), QStringLiteral(" "), QStringLiteral("1")} << true << true << false
            << QStringList {QStringLiteral(" "), QStringLiteral("1"), QStringLiteral("2")};
        // A comma inside a number makes it text, so "1,000" stays ahead of "20" because '1'
        // precedes '2'.
        QTest::newRow("thousands separator is text")
            << QStringList {QStringLiteral("1,000"), QStringLiteral("20")} << true << true << false
            << QStringList {QStringLiteral("1,000"), QStringLiteral("20")};
        // With case ignored, "A" and "a" compare equal and keep their input order, as do "b" and
        // "B", so the pass is stable.
        QTest::newRow("letter case ignored, equal keys keep their order")
            << QStringList {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")} << true
            << true << false
            << QStringList {QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")};
        QTest::newRow("letter case by character codes")
            << QStringList {QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("B")} << false
            << true << false
            << QStringList {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("full-width letters lower-cased too")
            << QStringList {QStringLiteral("ｂ"), QStringLiteral("Ａ"), QStringLiteral("ａ")} << true << true << false
            << QStringList {QStringLiteral("Ａ"), QStringLiteral("ａ"), QStringLiteral("ｂ")};
        // Hiragana and katakana are not folded together: the katakana entry sorts after every
        // hiragana one, in code order.
        QTest::newRow("kana by code") << QStringList {QStringLiteral("さとう"), QStringLiteral("あべ"),
            QStringLiteral("カトウ"), QStringLiteral("いとう")}
                                      << true << true << false
                                      << QStringList {QStringLiteral("あべ"), QStringLiteral("いとう"),
                                             QStringLiteral("さとう"), QStringLiteral("カトウ")};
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

    // Sorting rows c, a, b by column A moves each row whole: the numbers in column 0 and the
    // values in B travel with their letters, and row 0 keeps its titles.
    void wholeRowsMoveAndTheTitleRowStays()
    {
        StringGrid grid = gridOf({{QStringLiteral("c"), QStringLiteral("3")},
            {QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
        SortGridPass(grid, AscA, {}, 1);
        QCOMPARE(grid.rowCells(0), (QStringList {QStringLiteral("No"), QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(grid.rowCells(1), (QStringList {QStringLiteral("2"), QStringLiteral("a"), QStringLiteral("1")}));
        QCOMPARE(grid.rowCells(2), (QStringList {QStringLiteral("3"), QStringLiteral("b"), QStringLiteral("2")}));
        QCOMPARE(grid.rowCells(3), (QStringList {QStringLiteral("1"), QStringLiteral("c"), QStringLiteral("3")}));
    }

    void descendingWritesBackReversed()
    {
        // Equal keys: ascending keeps their order, descending reverses it.
        const StringGrid start
            = gridOf({{QStringLiteral("1"), QStringLiteral("x")}, {QStringLiteral("2"), QStringLiteral("p")},
                {QStringLiteral("1"), QStringLiteral("y")}, {QStringLiteral("2"), QStringLiteral("q")}});
        StringGrid asc = start;
        SortGridPass(asc, AscA, {}, 1);
        QCOMPARE(column(asc, 2),
            (QStringList {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("p"), QStringLiteral("q")}));
        StringGrid desc = start;
        // Descending is the stable ascending order written back from the end: 1x, 1y, 2p, 2q
        // reversed gives 2q, 2p, 1y, 1x, so equal keys come out opposite to their input order.
        SortGridPass(desc, {1, GridSortOrder::Descending}, {}, 1);
        QCOMPARE(column(desc, 1),
            (QStringList {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
        QCOMPARE(column(desc, 2),
            (QStringList {QStringLiteral("q"), QStringLiteral("p"), QStringLiteral("y"), QStringLiteral("x")}));
    }

    void twoKeysWithADescendingFirst()
    {
        // B ascending at priority 2, A descending at priority 1: the descending pass reverses
        // the rows it leaves equal, so within equal A the B values come out descending.
        StringGrid grid = gridOf({{QStringLiteral("1"), QStringLiteral("b")},
            {QStringLiteral("2"), QStringLiteral("a")}, {QStringLiteral("1"), QStringLiteral("a")},
            {QStringLiteral("2"), QStringLiteral("c")}, {QStringLiteral("1"), QStringLiteral("c")}});
        // Traced: the B pass gives (2,a), (1,a), (1,b), (2,c), (1,c); the A pass ascending gives
        // (1,a), (1,b), (1,c), (2,a), (2,c), and writing that back reversed yields (2,c), (2,a),
        // (1,c), (1,b), (1,a).
        SortGrid(grid, {{1, GridSortOrder::Descending}, {2, GridSortOrder::Ascending}}, {}, 1);
        QCOMPARE(column(grid, 1),
            (QStringList {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"),
                QStringLiteral("1")}));
        QCOMPARE(column(grid, 2),
            (QStringList {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b"),
                QStringLiteral("a")}));

        // Both ascending: an ordinary two-level order.
        SortGrid(grid, {{1, GridSortOrder::Ascending}, {2, GridSortOrder::Ascending}}, {}, 1);
        // Starting from the previous result, the B pass orders the letters a, a, b, c, c, and the
        // stable A pass then groups them as 1a, 1b, 1c, 2a, 2c.
        QCOMPARE(column(grid, 1),
            (QStringList {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
                QStringLiteral("2")}));
        QCOMPARE(column(grid, 2),
            (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a"),
                QStringLiteral("c")}));
    }

    void eightKeysDecideInPriorityOrder()
    {
        // 256 rows, each an 8-bit pattern over columns A to H, shuffled; with A as the highest
        // priority the rows come out in the order of their patterns read A first. Column I holds
        // the pattern's number to check the order.
        QList<QStringList> rows;
        // Row n gets n's bits most significant first, so column A holds bit 7 and column H bit 0;
        // for n = 5 the cells are 0,0,0,0,0,1,0,1 and then "5".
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
        // Column 9 is I, the pattern's number; since A holds the top bit, ordering by A through H
        // in priority order equals numeric order.
        for (int n = 0; n < 256; ++n)
            QCOMPARE(grid.cell(9, n + 1).toInt(), n);

        // Reversed priorities: H decides first.
        std::reverse(keys.begin(), keys.end());
        SortGrid(grid, keys, {}, 1);
        // With H deciding first, row n holds the pattern whose bits reversed give n: for n = 1
        // that is 128, the pattern with only A set, which reads 00000001 from H to A.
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
        StringGrid grid = gridOf({{QStringLiteral("b")}, {QStringLiteral("a")}});
        const StringGrid before = grid;
        SortGrid(grid, {}, {}, 1);
        QCOMPARE(grid, before);
    }

    void undoTextRestoresAfterSorts()
    {
        StringGrid grid = gridOf(
            {{QStringLiteral("say \"hi\""), QStringLiteral("2")}, {QStringLiteral("tab\there"), QStringLiteral("10")},
                {QStringLiteral("two\r\nlines"), QString()}, {QStringLiteral("'quoted'"), QStringLiteral("1")}});
        const StringGrid original = grid;
        // The snapshot holds cells with quotes, a tab, a CR LF pair and an empty cell, all of
        // which the text form must carry through unchanged.
        const QString saved = GridToQuotedTabText(grid);
        SortGrid(grid, {{2, GridSortOrder::Descending}}, {}, 1);
        SortGrid(grid, {AscA}, {false, false}, 1);
        QVERIFY(grid != original);
        // Restoring writes the saved text back into the same grid object and must report success
        // before the grid is compared cell by cell.
        QVERIFY(TabTextToGrid(saved, grid));
        QCOMPARE(grid, original);
    }

    void columnNames()
    {
        StringGrid grid(2, 6);
        grid.setCell(0, 0, QStringLiteral("No"));
        grid.setCell(1, 0, QStringLiteral(" "));
        grid.setCell(2, 0, QStringLiteral("名前1"));
        grid.setCell(3, 0, QString());
        grid.setCell(4, 0, QStringLiteral("  "));
        grid.setCell(5, 0, QStringLiteral("住所1"));
        // The first entry is left as it is; later blanks get their column's letter.
        QCOMPARE(GridSortColumnNames(grid, 0),
            (QStringList {QStringLiteral(" "), QStringLiteral("名前1"), QStringLiteral("C"), QStringLiteral("D"),
                QStringLiteral("住所1")}));
        // Letters run as in spreadsheets, with no zero digit: 26 is Z, 27 rolls over to AA, and 53
        // = 2 × 26 + 1 gives BA.
        QCOMPARE(GridColumnLetter(1), QStringLiteral("A"));
        QCOMPARE(GridColumnLetter(26), QStringLiteral("Z"));
        QCOMPARE(GridColumnLetter(27), QStringLiteral("AA"));
        QCOMPARE(GridColumnLetter(53), QStringLiteral("BA"));
    }
};

QTEST_GUILESS_MAIN(TestGridSort)
#include "tst_grid_sort.moc"
