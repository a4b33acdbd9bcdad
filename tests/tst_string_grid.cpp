/*
 * Checks StringGrid, a table of strings built as (rows, columns) but addressed as (column, row),
 * and the two text forms it is written to. Grids built by gridOf are written with
 * GridToQuotedTabText and read back by TabTextToGrid into a grid of the same shape. The other
 * slots pin the exact text output, how TabTextToGrid handles text shorter or longer than the grid,
 * and resizing.
 */
#include "common/string_grid.h"

#include <QTest>

namespace {

// Sizes the grid from the row count and the first row's width, then fills it in (column, row)
// order, as setCell takes it; a row wider than the first writes outside the grid, which setCell
// refuses.
StringGrid gridOf(const QList<QStringList> &rows)
{
    StringGrid grid(int(rows.size()), rows.isEmpty() ? 0 : int(rows.first().size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            grid.setCell(c, r, rows[r][c]);
    return grid;
}

} // namespace

class TestStringGrid : public QObject
{
    Q_OBJECT
private slots:
    void quotedRoundTrip_data()
    {
        QTest::addColumn<StringGrid>("grid");
        QTest::newRow("plain") << gridOf(
            {{QStringLiteral("1"), QStringLiteral("山田 太郎"), QStringLiteral("100-0001")},
                {QStringLiteral("2"), QStringLiteral("鈴木"), QStringLiteral("530-0001")}});
        QTest::newRow("empty cells") << gridOf(
            {{QString(), QString()}, {QString(), QStringLiteral("x")}, {QString(), QString()}});
        QTest::newRow("tabs and line breaks in cells")
            << gridOf({{QStringLiteral("a\tb"), QStringLiteral("line 1\r\nline 2"), QStringLiteral("lf\nonly")},
                   {QStringLiteral("\t"), QStringLiteral("\r\n"), QStringLiteral("cr\r")}});
        QTest::newRow("double quotes in cells")
            << gridOf({{QStringLiteral("\""), QStringLiteral("\"quoted\""), QStringLiteral("say \"hi\"")},
                   {QStringLiteral("\"\""), QStringLiteral("a\"\tb"), QStringLiteral("end\"")}});
        QTest::newRow("single quotes kept") << gridOf({{QStringLiteral("'03-1234'"), QStringLiteral("'")}});
        QTest::newRow("one cell") << gridOf({{QStringLiteral("only")}});
    }
    void quotedRoundTrip()
    {
        QFETCH(StringGrid, grid);
        StringGrid restored(grid.rowCount(), grid.colCount());
        // A leftover value in a cell that some rows write as empty; the comparison fails unless
        // TabTextToGrid overwrites every cell, not only the non-empty ones.
        restored.setCell(0, 0, QStringLiteral("stale"));
        QVERIFY(TabTextToGrid(GridToQuotedTabText(grid), restored));
        QCOMPARE(restored, grid);
    }

    void textForms()
    {
        const StringGrid grid = gridOf({{QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("b\"c")},
            {QStringLiteral("2"), QString(), QStringLiteral("d")}});
        // In the quoted form every field is in double quotes with inner quotes doubled, and rows
        // end with CRLF except the last.
        QCOMPARE(GridToQuotedTabText(grid), QStringLiteral("\"1\"\t\"a\"\t\"b\"\"c\"\r\n\"2\"\t\"\"\t\"d\""));
        // Column 0 is the row header: left out of the tab text.
        QCOMPARE(GridToTabText(grid), QStringLiteral("a\tb\"c\t\r\n\td\t\r\n"));

        const StringGrid empty;
        QCOMPARE(GridToQuotedTabText(empty), QString());
        QCOMPARE(GridToTabText(empty), QString());
    }

    void tabTextToGridPlainAndShort()
    {
        StringGrid grid(3, 3);
        grid.setCell(2, 2, QStringLiteral("old"));
        // Unquoted fields, LF line ends, a short second line and no third line.
        QVERIFY(!TabTextToGrid(QStringLiteral("a\tb\tc\nd\t\"e\"\n"), grid));
        // TabTextToGrid gives false for this text but still fills what it has: the quotes around e
        // are removed, and every cell the text leaves out is emptied, so "old" at (2, 2) is gone.
        QCOMPARE(grid.rowCells(0), (QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
        QCOMPARE(grid.rowCells(1), (QStringList {QStringLiteral("d"), QStringLiteral("e"), QString()}));
        QCOMPARE(grid.rowCells(2), (QStringList {QString(), QString(), QString()}));
    }

    void tabTextToGridLongerText()
    {
        StringGrid grid(1, 2);
        // For text wider and longer than the grid, field c and the second line are dropped and the
        // result is true.
        QVERIFY(TabTextToGrid(QStringLiteral("a\tb\tc\r\nd\te\r\n"), grid));
        QCOMPARE(grid.rowCells(0), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
        // A trailing tab ends in an empty field, as GridToTabText writes it.
        StringGrid two(1, 3);
        QVERIFY(TabTextToGrid(QStringLiteral("x\ty\t"), two));
        QCOMPARE(two.rowCells(0), (QStringList {QStringLiteral("x"), QStringLiteral("y"), QString()}));
    }

    void resizeKeepsCells()
    {
        StringGrid grid(2, 2);
        grid.setCell(1, 1, QStringLiteral("kept"));
        // Growing keeps cells where they are and adds empty ones; after shrinking to one column,
        // reading (1, 1) gives an empty string rather than failing.
        grid.setColCount(4);
        grid.setRowCount(3);
        QCOMPARE(grid.cell(1, 1), QStringLiteral("kept"));
        QCOMPARE(grid.cell(3, 2), QString());
        grid.setColCount(1);
        QCOMPARE(grid.cell(1, 1), QString());
        QVERIFY(!grid.setCell(1, 0, QStringLiteral("outside")));
        QVERIFY(!grid.setCell(0, 3, QStringLiteral("outside")));
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.colCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStringGrid)
#include "tst_string_grid.moc"
