/*
 * Tests the paper-size step of envelope style editing against a fresh test database from
 * StyleTestDatabase. ShowPaperListRow moves an EnvSize dataset to the row that matches a height
 * and width. PaperSizeChoice::ActionSetEnvSize opens a paper window for the current EnvelopeStyle
 * row and writes the answer back into that row. EnvSizeDataset edits the keyless paper list. In
 * setEnvSize, rows are inserted with addStyle and one is made current with openAt before the
 * choice runs. Its window and relayout hooks are replaced by lambdas that record their calls, so
 * each data row can check the outcome, the dataset state, the written fields and the messages.
 */
#include "style/paper_size_choice.h"

#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

// Lets Outcome be a QTest data column that QFETCH can read back.
Q_DECLARE_METATYPE(PaperSizeChoice::Outcome)

namespace {

// Describes one EnvelopeStyle row for addStyle. A null name is stored as SQL NULL, and a Fixed row
// whose UserName differs from the default is one the rules refuse to edit.
struct StyleSpec
{
    QString name;
    double height = 0;
    double width = 0;
    bool hagaki = false;
    QString user = QStringLiteral("tanaka");
    bool fixed = false;
};

} // namespace
Q_DECLARE_METATYPE(StyleSpec)
Q_DECLARE_METATYPE(PaperWindowResult)

class TestPaperSizeChoice : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // Dereferenced without a check, so it needs init to have started the database first.
    Dataset &styles() { return *m_atena->EnvelopeStyleQ; }

    int addStyle(const StyleSpec &s)
    {
        // Every value is bound, so a null name reaches the table as NULL and not as an empty
        // string; ColCount and RowCount are always 1.
        const SqlResult r = m_atena->db().exec(
            QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
                           "Hagaki, Fixed, UserName) VALUES (:name, :h, :w, 1, 1, :hagaki, :fixed, :user)"),
            {{QStringLiteral("name"), s.name.isNull() ? QVariant() : QVariant(s.name)}, {QStringLiteral("h"), s.height},
                {QStringLiteral("w"), s.width}, {QStringLiteral("hagaki"), s.hagaki ? 1 : 0},
                {QStringLiteral("fixed"), s.fixed ? 1 : 0}, {QStringLiteral("user"), s.user}});
        // A failed insert gives -1, so the callers' "> 0" checks fail and no other row gets
        // located.
        return r ? r.lastInsertId.toInt() : -1;
    }
    bool openAt(int id)
    {
        // The dataset is opened only when it is not already active; a failed open ends the lookup
        // with false.
        if (!styles().isActive() && !styles().open())
            return false;
        // The font dataset is opened as well and its result is ignored; only the locate on the
        // style ID decides success.
        if (!m_atena->EnvFontQ->isActive())
            m_atena->EnvFontQ->open();
        return styles().locate(QStringLiteral("ID"), id);
    }
    // Joins each EnvSize row as "name HEIGHTxWIDTH" in SQL. A row with a null column therefore
    // comes back as a null entry.
    QStringList paperNames(
        const QString &sql = QStringLiteral("SELECT EnveShu || ' ' || Tate || 'x' || Yoko FROM EnvSize ORDER BY 1"))
    {
        QStringList names;
        QSqlQuery q = m_atena->db().select(sql);
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

private slots:
    void init()
    {
        // Each test starts on a fresh database, and the style dataset gets the program's query
        // before anything opens it.
        QVERIFY(startStyleDatabase());
        m_atena->EnvelopeStyleQ->setSql(EnvelopeStyleQSql);
    }
    void cleanup() { stopStyleDatabase(); }

    void startRow_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("paper"); // empty: the first row

        QTest::newRow("upright") << 148.0 << 100.0 << QStringLiteral("はがき");
        // Only 長形3号 (235 high, 120 wide) has this size, turned.
        QTest::newRow("turned 235 x 120") << 120.0 << 235.0 << QStringLiteral("長形3号");
        // Half a millimetre off 長形3号 turned, so no row matches and the dataset is left on row 0.
        QTest::newRow("unknown size") << 120.5 << 235.0 << QString();
    }
    void startRow()
    {
        QFETCH(double, height);
        QFETCH(double, width);
        QFETCH(QString, paper);
        EnvSizeDataset sizes(&m_atena->db());
        QVERIFY(sizes.open());
        const int row = ShowPaperListRow(sizes, height, width);
        // The returned row must be the row the dataset is left on, so a caller can rely on either.
        QCOMPARE(row, sizes.currentRow());
        if (paper.isEmpty())
            QCOMPARE(row, 0);
        else
            QCOMPARE(sizes.value(QStringLiteral("EnveShu")).toString(), paper);
    }

    void setEnvSize_data()
    {
        QTest::addColumn<StyleSpec>("style");
        QTest::addColumn<PaperWindowResult>("window");
        QTest::addColumn<PaperSizeChoice::Outcome>("outcome");
        QTest::addColumn<bool>("hagaki");
        QTest::addColumn<QString>("name");

        using O = PaperSizeChoice::Outcome;
        const StyleSpec envelope {QStringLiteral("封筒A"), 235, 120};
        const StyleSpec card {QStringLiteral("葉書A"), 148, 100, true};
        // The fields are, in order: the ok flag, TateSize, YokoSize and Katasiki, the paper name
        // that setEnvSize checks.
        const PaperWindowResult hagaki {true, 148, 100, QStringLiteral("はがき")};
        const PaperWindowResult a4 {true, 297, 210, QStringLiteral("A4")};

        QTest::newRow("はがき turns Hagaki on") << envelope << hagaki << O::Changed << true << envelope.name;
        QTest::newRow("other paper turns it off") << card << a4 << O::Changed << false << card.name;
        // With Tate and Yoko swapped the size differs from the card's, so the result is a change.
        // Hagaki stays on because it follows the paper name, not the orientation.
        QTest::newRow("turned postcard is another size")
            << card << PaperWindowResult {true, 100, 148, QStringLiteral("はがき")} << O::Changed << true << card.name;
        // Same size: nothing changes, not even Hagaki or the name.
        const StyleSpec plainCard {QString(), 148, 100, false};
        // The null name is left alone and reads back as an empty QString.
        QTest::newRow("same size changes nothing") << plainCard << hagaki << O::Unchanged << false << QString();
        // Even a cancelled window was opened once with the style's size; nothing in the row moves.
        QTest::newRow("cancel changes nothing")
            << envelope << PaperWindowResult {false, 148, 100, QStringLiteral("はがき")} << O::Cancelled << false
            << envelope.name;
        const StyleSpec unnamed {QString(), 235, 120};
        QTest::newRow("unnamed style named after the paper")
            << unnamed << a4 << O::Changed << false << QStringLiteral("A4(2)");
        // A paper name with a quote is a bound value, not part of the statement.
        QTest::newRow("paper name with a quote")
            << unnamed << PaperWindowResult {true, 297, 210, QStringLiteral("O'Neil")} << O::Changed << false
            << QStringLiteral("O'Neil(1)");
        // Fixed and owned by another UserName: the choice reports Refused and shows
        // FixedStyleEditMessage once.
        const StyleSpec lockedForeign {QStringLiteral("他人の封筒"), 235, 120, false, QStringLiteral("hanako"), true};
        QTest::newRow("Fixed style of another user refuses")
            << lockedForeign << hagaki << O::Refused << false << lockedForeign.name;
    }
    void setEnvSize()
    {
        QFETCH(StyleSpec, style);
        QFETCH(PaperWindowResult, window);
        QFETCH(PaperSizeChoice::Outcome, outcome);
        QFETCH(QString, name);
        // This occupied "A4(1)" makes the naming rows skip that suffix.
        QVERIFY(addStyle({QStringLiteral("A4(1)"), 297, 210}) > 0);
        const int id = addStyle(style);
        QVERIFY(openAt(id));

        PaperSizeChoice choice(*m_atena, *m_rules);
        QList<std::pair<double, double>> shownFor;
        int relayouts = 0;
        // Records each size the window is opened with and answers with the data row's result.
        choice.showPaperWindow = [&](double height, double width) {
            shownFor.append({height, width});
            return window;
        };
        choice.relayout = [&] { ++relayouts; };

        const PaperSizeChoice::Result result = choice.ActionSetEnvSize();
        QCOMPARE(result.outcome, outcome);
        // The window is opened exactly once, with the style's height then width, whatever the
        // outcome, a refusal included.
        QCOMPARE(shownFor, (QList<std::pair<double, double>> {{style.height, style.width}}));
        const bool changed = outcome == PaperSizeChoice::Outcome::Changed;
        QCOMPARE(relayouts, changed ? 1 : 0);
        // Only a change leaves the row in Edit; the choice does not post it.
        QCOMPARE(styles().state(), changed ? DatasetState::Edit : DatasetState::Browse);
        QCOMPARE(styles().value(QStringLiteral("EnveloHeight")).toDouble(),
            changed ? double(window.TateSize) : style.height);
        QCOMPARE(
            styles().value(QStringLiteral("EnveloWidth")).toDouble(), changed ? double(window.YokoSize) : style.width);
        QTEST(styles().value(QStringLiteral("Hagaki")).toBool(), "hagaki");
        QCOMPARE(styles().value(QStringLiteral("EnvelopeName")).toString(), name);
        // The window's choice is remembered for the run only when it closed with one.
        QCOMPARE(choice.Katasiki(), window.ok ? window.Katasiki : QString());
        QCOMPARE(choice.paperNameChosen(), window.ok);
        // A refusal shows exactly the one message; every other outcome shows none.
        if (outcome == PaperSizeChoice::Outcome::Refused)
            QCOMPARE(m_folder->dialogs.messages(), QStringList {FixedStyleEditMessage});
        else
            QVERIFY(m_folder->dialogs.messages().isEmpty());
    }

    void paperListEdits()
    {
        // EnvSize has no key: rows are found by the values they were read with.
        const QStringList before = paperNames();
        EnvSizeDataset sizes(&m_atena->db());
        QVERIFY(sizes.open());
        // The dataset gives the three columns their display captions.
        QCOMPARE(sizes.field(QStringLiteral("EnveShu"))->caption(), QStringLiteral("用紙"));
        QCOMPARE(sizes.field(QStringLiteral("Tate"))->caption(), QStringLiteral("縦"));
        QCOMPARE(sizes.field(QStringLiteral("Yoko"))->caption(), QStringLiteral("横"));

        QVERIFY(sizes.locate(QStringLiteral("EnveShu"), QStringLiteral("長形3号")));
        QVERIFY(sizes.edit());
        QVERIFY(sizes.setValue(QStringLiteral("Yoko"), 121));
        QVERIFY(sizes.post());
        // The appended row never gets a Yoko value, so that column stays null.
        QVERIFY(sizes.append());
        QVERIFY(sizes.setValue(QStringLiteral("EnveShu"), QStringLiteral("自作")));
        QVERIFY(sizes.setValue(QStringLiteral("Tate"), 200));
        QVERIFY(sizes.post());
        QVERIFY(sizes.locate(QStringLiteral("EnveShu"), QStringLiteral("レター")));
        QVERIFY(sizes.deleteRow());

        QStringList expected = before;
        // Expected result: one width changed, one row deleted, and a null entry for the new row.
        expected.replace(expected.indexOf(QStringLiteral("長形3号 235x120")), QStringLiteral("長形3号 235x121"));
        expected.removeOne(QStringLiteral("レター 279x216"));
        // A row without a width concatenates to null in SQL.
        expected.append(QString());
        // Both lists are sorted in Qt because the SQL ORDER BY places the null row by the
        // database's own rule.
        expected.sort();
        QStringList after = paperNames();
        after.sort();
        QCOMPARE(after, expected);
    }
};

QTEST_GUILESS_MAIN(TestPaperSizeChoice)
#include "tst_paper_size_choice.moc"
