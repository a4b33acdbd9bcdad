#include "common/string_grid.h"

#include <QTest>

namespace {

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
            {{u"1"_qs, u"山田 太郎"_qs, u"100-0001"_qs}, {u"2"_qs, u"鈴木"_qs, u"530-0001"_qs}});
        QTest::newRow("empty cells") << gridOf({{QString(), QString()}, {QString(), u"x"_qs}, {QString(), QString()}});
        QTest::newRow("tabs and line breaks in cells")
            << gridOf({{u"a\tb"_qs, u"line 1\r\nline 2"_qs, u"lf\nonly"_qs}, {u"\t"_qs, u"\r\n"_qs, u"cr\r"_qs}});
        QTest::newRow("double quotes in cells")
            << gridOf({{u"\""_qs, u"\"quoted\""_qs, u"say \"hi\""_qs}, {u"\"\""_qs, u"a\"\tb"_qs, u"end\""_qs}});
        QTest::newRow("single quotes kept") << gridOf({{u"'03-1234'"_qs, u"'"_qs}});
        QTest::newRow("one cell") << gridOf({{u"only"_qs}});
    }
    void quotedRoundTrip()
    {
        QFETCH(StringGrid, grid);
        StringGrid restored(grid.rowCount(), grid.colCount());
        restored.setCell(0, 0, u"stale"_qs);
        QVERIFY(TabTextToGrid(GridToQuotedTabText(grid), restored));
        QCOMPARE(restored, grid);
    }

    void textForms()
    {
        const StringGrid grid = gridOf({{u"1"_qs, u"a"_qs, u"b\"c"_qs}, {u"2"_qs, QString(), u"d"_qs}});
        QCOMPARE(GridToQuotedTabText(grid), u"\"1\"\t\"a\"\t\"b\"\"c\"\r\n\"2\"\t\"\"\t\"d\""_qs);
        // Column 0 is the row header: left out of the tab and clipboard texts.
        QCOMPARE(GridToTabText(grid), u"a\tb\"c\t\r\n\td\t\r\n"_qs);
        QCOMPARE(GridToClipboardText(grid), u"a\tb\"c\r\n\td"_qs);

        const StringGrid empty;
        QCOMPARE(GridToQuotedTabText(empty), QString());
        QCOMPARE(GridToTabText(empty), QString());
    }

    void tabTextToGridPlainAndShort()
    {
        StringGrid grid(3, 3);
        grid.setCell(2, 2, u"old"_qs);
        // Unquoted fields, LF line ends, a short second line and no third line.
        QVERIFY(!TabTextToGrid(u"a\tb\tc\nd\t\"e\"\n"_qs, grid));
        QCOMPARE(grid.rowCells(0), (QStringList {u"a"_qs, u"b"_qs, u"c"_qs}));
        QCOMPARE(grid.rowCells(1), (QStringList {u"d"_qs, u"e"_qs, QString()}));
        QCOMPARE(grid.rowCells(2), (QStringList {QString(), QString(), QString()}));
    }

    void tabTextToGridLongerText()
    {
        StringGrid grid(1, 2);
        QVERIFY(TabTextToGrid(u"a\tb\tc\r\nd\te\r\n"_qs, grid));
        QCOMPARE(grid.rowCells(0), (QStringList {u"a"_qs, u"b"_qs}));
        // A trailing tab ends in an empty field, as GridToTabText writes it.
        StringGrid two(1, 3);
        QVERIFY(TabTextToGrid(u"x\ty\t"_qs, two));
        QCOMPARE(two.rowCells(0), (QStringList {u"x"_qs, u"y"_qs, QString()}));
    }

    void resizeKeepsCells()
    {
        StringGrid grid(2, 2);
        grid.setCell(1, 1, u"kept"_qs);
        grid.setColCount(4);
        grid.setRowCount(3);
        QCOMPARE(grid.cell(1, 1), u"kept"_qs);
        QCOMPARE(grid.cell(3, 2), QString());
        grid.setColCount(1);
        QCOMPARE(grid.cell(1, 1), QString());
        QVERIFY(!grid.setCell(1, 0, u"outside"_qs));
        QVERIFY(!grid.setCell(0, 3, u"outside"_qs));
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.colCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestStringGrid)
#include "tst_string_grid.moc"
