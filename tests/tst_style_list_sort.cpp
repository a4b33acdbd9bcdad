/*
 * These tests cover sorting of the style list by clicks on its column titles. NextStyleListSort is
 * tested as a pure function: from the query text, the list's own order clause, a sort key and the
 * title's current arrow, it returns the next order clause and arrow. StyleListSortKey maps a grid
 * column to a SQL expression, or to empty when the column has none. ResortStyleList and
 * ApplyStyleListOrder run the new query on the live dataset; they must keep the current row and,
 * on failure, put the old query, order and row back. init seeds rows with tied heights so the
 * width key has something to break.
 */
#include "style/style_list_sort.h"

#include "datamodule/atena_db.h"
#include "style/style_lifecycle.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QTest>

#include <memory>

namespace {

// The query text handed to NextStyleListSort is a select line and an order line joined by CRLF,
// built by query(). ListOrder is the list's own order: height plus width, then width, then id.
const QString Select = QStringLiteral("select * from envelopestyle where (username = 'tanaka')");
const QString ListOrder = QStringLiteral("order by (enveloheight+envelowidth), envelowidth, id");

QString query(const QString &order)
{
    return Select + QStringLiteral("\r\n") + order;
}

} // namespace

class TestStyleListSort : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    Dataset &styles() { return *m_atena->EnvelopeStyleQ; }

    // Inserts only name, size and layout. A failed insert is recorded with the database error
    // text.
    void addStyle(const QString &name, double height, double width, int cols, int rows)
    {
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount) "
                           "VALUES (:n, :h, :w, :c, :r)"),
            {{QStringLiteral("n"), name}, {QStringLiteral("h"), height}, {QStringLiteral("w"), width},
                {QStringLiteral("c"), cols}, {QStringLiteral("r"), rows}});
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    QList<int> ids()
    {
        QList<int> list;
        for (int row = 0; row < styles().rowCount(); ++row)
            list << styles().valueAt(row, QStringLiteral("ID")).toInt();
        return list;
    }
    // Values of the listed rows as (first, second) pairs, in list order.
    QList<std::pair<double, double>> pairs(const QString &a, const QString &b)
    {
        QList<std::pair<double, double>> list;
        for (int row = 0; row < styles().rowCount(); ++row)
            list.append({styles().valueAt(row, a).toDouble(), styles().valueAt(row, b).toDouble()});
        return list;
    }

private slots:
    // Module, seed rows, rules, then a list load of all styles through those rules. Every test
    // starts from that loaded list.
    void init()
    {
        QVERIFY(startDataModule());
        // Ties in height that the width has to break.
        addStyle(QStringLiteral("細長はがき"), 148, 90, 1, 1);
        addStyle(QStringLiteral("A4 10面 狭"), 297, 200, 2, 5);
        attachStyleRules();
        QVERIFY(LoadStyleList(*m_atena, *m_rules, int(StyleListIndex::AllStyles)));
    }
    void cleanup() { stopStyleDatabase(); }

    // A down arrow marks ascending and an up arrow descending. Setting a new arrow replaces the
    // one already in the caption, and None strips it. TitleArrowOf reads the arrow back, and a
    // caption without one gives None.
    void titleArrows()
    {
        QCOMPARE(CaptionWithArrow(QStringLiteral("縦"), TitleArrow::Ascending), QStringLiteral("縦↓"));
        QCOMPARE(CaptionWithArrow(QStringLiteral("縦↓"), TitleArrow::Descending), QStringLiteral("縦↑"));
        QCOMPARE(CaptionWithArrow(QStringLiteral("縦↑"), TitleArrow::None), QStringLiteral("縦"));
        QCOMPARE(TitleArrowOf(QStringLiteral("横↑")), TitleArrow::Descending);
        QCOMPARE(TitleArrowOf(QStringLiteral("横")), TitleArrow::None);
    }

    // Each click cycles a key from none to ascending to descending to dropped. A dropped last key
    // restores ListOrder. A list order padded with blanks still counts as unsorted. Dropping the
    // first of two keys leaves a double space, order by  envelowidth. When the title shows
    // descending but the query holds only ListOrder, the result is ListOrder with no arrow.
    void nextSort_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedArrow");
        const int none = int(TitleArrow::None), up = int(TitleArrow::Ascending), down = int(TitleArrow::Descending);
        QTest::newRow("first click replaces the list's order")
            << ListOrder << "EnveloHeight" << none << "order by enveloheight asc" << up;
        QTest::newRow("list order with other blanks counts as none")
            << QStringLiteral("  ") + ListOrder + QStringLiteral(" \r\n") << "enveloheight" << none
            << "order by enveloheight asc" << up;
        QTest::newRow("second click descends") << "order by enveloheight asc"
                                               << "enveloheight" << up << "order by enveloheight desc" << down;
        QTest::newRow("third click restores the list's order") << "order by enveloheight desc"
                                                               << "enveloheight" << down << ListOrder << none;
        QTest::newRow("a second column refines")
            << "order by enveloheight asc"
            << "envelowidth" << none << "order by enveloheight asc, envelowidth asc" << up;
        QTest::newRow("descending the second column only")
            << "order by enveloheight asc, envelowidth asc"
            << "envelowidth" << up << "order by enveloheight asc, envelowidth desc" << down;
        QTest::newRow("dropping the first of two") << "order by enveloheight desc, envelowidth asc"
                                                   << "enveloheight" << down << "order by  envelowidth asc" << none;
        QTest::newRow("dropping the last of two") << "order by enveloheight asc, envelowidth desc"
                                                  << "envelowidth" << down << "order by enveloheight asc" << none;
        QTest::newRow("dropping a middle one")
            << "order by enveloheight asc, colcount desc, rowcount asc"
            << "colcount" << down << "order by enveloheight asc, rowcount asc" << none;
        QTest::newRow("labels per sheet")
            << ListOrder << "colcount * rowcount" << none << "order by colcount * rowcount asc" << up;
        QTest::newRow("a descending title the query lost") << ListOrder << "enveloheight" << down << ListOrder << none;
    }
    // The order column is wrapped by query(), so the function has to find the order clause after
    // the CRLF. The expected arrow is compared as an int.
    void nextSort()
    {
        QFETCH(QString, order);
        QFETCH(QString, key);
        QFETCH(int, arrow);
        const StyleSortStep step = NextStyleListSort(query(order), ListOrder, key, TitleArrow(arrow));
        QTEST(step.orderClause, "expected");
        QTEST(int(step.arrow), "expectedArrow");
    }

    // Plain columns map to their lowercase names, and NumOfCut maps to the product colcount *
    // rowcount. LabelWidth and PaperName have no SQL expression and give an empty key.
    void sortKeys()
    {
        QCOMPARE(StyleListSortKey(styles(), QStringLiteral("EnveloHeight")), QStringLiteral("enveloheight"));
        QCOMPARE(StyleListSortKey(styles(), QStringLiteral("NumOfCut")), QStringLiteral("colcount * rowcount"));
        QVERIFY(StyleListSortKey(styles(), QStringLiteral("LabelWidth")).isEmpty());
        QVERIFY(StyleListSortKey(styles(), QStringLiteral("PaperName")).isEmpty());
    }

    // Three clicks on the height title: ascending, descending, then the listing's original ID
    // order again. The current row's ID survives each resort. The returned query text is what the
    // dataset runs, and at the end it ends with EnvSort0, the list's own clause.
    void heightCyclesAscendingDescendingUnsorted()
    {
        const QList<int> listOrder = ids();
        const int current = styles().value(QStringLiteral("ID")).toInt();

        StyleListResort r = ResortStyleList(*m_atena, *m_rules, QStringLiteral("EnveloHeight"), TitleArrow::None);
        QVERIFY2(r.sorted, qPrintable(r.error));
        QCOMPARE(r.arrow, TitleArrow::Ascending);
        QCOMPARE(r.queryText, styles().sql());
        QVERIFY(r.queryText.endsWith(QStringLiteral("order by enveloheight asc")));
        QList<double> heights;
        for (const auto &p : pairs(QStringLiteral("EnveloHeight"), QStringLiteral("EnveloWidth")))
            heights << p.first;
        QVERIFY(std::is_sorted(heights.begin(), heights.end()));
        QCOMPARE(styles().value(QStringLiteral("ID")).toInt(), current);

        r = ResortStyleList(*m_atena, *m_rules, QStringLiteral("EnveloHeight"), r.arrow);
        QCOMPARE(r.arrow, TitleArrow::Descending);
        heights.clear();
        for (const auto &p : pairs(QStringLiteral("EnveloHeight"), QStringLiteral("EnveloWidth")))
            heights << p.first;
        QVERIFY(std::is_sorted(heights.rbegin(), heights.rend()));
        QVERIFY(heights.first() > heights.last());

        r = ResortStyleList(*m_atena, *m_rules, QStringLiteral("EnveloHeight"), r.arrow);
        QCOMPARE(r.arrow, TitleArrow::None);
        QCOMPARE(ids(), listOrder);
        QCOMPARE(styles().value(QStringLiteral("ID")).toInt(), current);
        // The list keeps its own order clause for the next user sort.
        QVERIFY(r.queryText.endsWith(m_atena->EnvSort0));
    }

    // Height is sorted first, then width is clicked as a second key. std::pair compares the first
    // value and then the second, so is_sorted on (height, width) proves the width breaks the 148
    // ties.
    void heightThenWidth()
    {
        StyleListResort r = ResortStyleList(*m_atena, *m_rules, QStringLiteral("EnveloHeight"), TitleArrow::None);
        QVERIFY(r.sorted);
        r = ResortStyleList(*m_atena, *m_rules, QStringLiteral("EnveloWidth"), TitleArrow::None);
        QVERIFY(r.sorted);
        const auto list = pairs(QStringLiteral("EnveloHeight"), QStringLiteral("EnveloWidth"));
        QVERIFY(std::is_sorted(list.begin(), list.end()));
        // The fixture has equal heights with different widths, so the second key matters.
        QVERIFY(list.contains(std::pair<double, double>(148, 90)));
        QVERIFY(list.contains(std::pair<double, double>(148, 100)));
    }

    // Sorting by labels per sheet uses the product expression. first < last holds because the
    // seeded counts differ, 1×1 against 2×5. LabelWidth has no expression, so it reports no sort
    // and leaves the query text as it was.
    void labelsPerSheet()
    {
        const StyleListResort r = ResortStyleList(*m_atena, *m_rules, QStringLiteral("NumOfCut"), TitleArrow::None);
        QVERIFY(r.sorted);
        QVERIFY(r.queryText.endsWith(QStringLiteral("order by colcount * rowcount asc")));
        QList<int> cuts;
        for (int row = 0; row < styles().rowCount(); ++row)
            cuts << styles().valueAt(row, QStringLiteral("NumOfCut")).toInt();
        QVERIFY(std::is_sorted(cuts.begin(), cuts.end()));
        QVERIFY(cuts.first() < cuts.last());

        // A calculated column without a query expression leaves the list alone.
        const QString before = styles().sql();
        const StyleListResort none
            = ResortStyleList(*m_atena, *m_rules, QStringLiteral("LabelWidth"), TitleArrow::None);
        QVERIFY(!none.sorted);
        QCOMPARE(styles().sql(), before);
    }

    // Row 2 is made current, so the check that the row survives is not met by the default first
    // row. The bad column makes the query fail. The list must then be active again with the same
    // SQL, order and current ID, and rule reactions must not stay suspended.
    void failingQueryRestoresTheList()
    {
        QVERIFY(styles().setCurrentRow(2));
        const int current = styles().value(QStringLiteral("ID")).toInt();
        const QString before = styles().sql();
        const QList<int> order = ids();
        const DataResult r = ApplyStyleListOrder(*m_atena, *m_rules, QStringLiteral("order by nosuchcolumn asc"));
        QVERIFY(!r.ok());
        QVERIFY(!r.message.isEmpty());
        QVERIFY(styles().isActive());
        QCOMPARE(styles().sql(), before);
        QCOMPARE(ids(), order);
        QCOMPARE(styles().value(QStringLiteral("ID")).toInt(), current);
        QVERIFY(!m_rules->reactionsSuspended());
    }
};

QTEST_GUILESS_MAIN(TestStyleListSort)
#include "tst_style_list_sort.moc"
