/*
 * Tests TPostPrinPosForm, which edits the five zip frame measurements of a style: top, left, and
 * widths A, B and C. Each test inserts a row into a fresh test database, makes it current in
 * EnvelopeStyleQ, then builds the form, which reads the frame from that row. Spin fields and
 * buttons write straight into the row, which puts it in Edit, and the Drawing preview mirrors the
 * result. current() reads the frame back through the style rules, so the checks see what the row
 * really holds.
 */
#include "designer/post_prin_pos_form.h"

#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QPushButton>
#include <QTest>

#include <memory>

class TestPostPrinPosForm : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    Dataset &styles() { return *m_atena->EnvelopeStyleQ; }

    // A postcard style with the official boxes, current in EnvelopeStyleQ.
    bool openCard(const QString &user = QStringLiteral("tanaka"), bool fixed = false)
    {
        const SqlResult added = m_atena->db().exec(
            QStringLiteral(
                "INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, Hagaki, "
                "PostFrameTop, PostFrameLeft, PostFrameWidthA, PostFrameWidthB, PostFrameWidthC, Fixed, UserName) "
                "VALUES ('はがき枠', 148, 100, 1, 1, 1, 12.0, 44.3, 19.7, 21.6, 47.7, :fixed, :user)"),
            {{QStringLiteral("fixed"), fixed ? 1 : 0}, {QStringLiteral("user"), user}});
        // The row counts as opened only when the insert succeeded, the dataset opened and the row
        // was located by its new ID.
        return added && styles().open() && styles().locate(QStringLiteral("ID"), added.lastInsertId);
    }
    ZipFrameMm current() const { return ZipFrameOf(m_rules->CurrentStyle()); }
    QStringList shown(const TPostPrinPosForm &form) const
    {
        QStringList texts;
        // Fields are in the order top, left, A, B, C; spinSteps indexes its values array the same
        // way.
        for (const TPostFrameSpinBox *field : form.Fields)
            texts.append(field->text());
        return texts;
    }

private slots:
    void init()
    {
        QVERIFY(startStyleDatabase());
        m_atena->EnvelopeStyleQ->setSql(EnvelopeStyleQSql);
    }
    void cleanup() { stopStyleDatabase(); }

    void spinSteps_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("steps");
        QTest::addColumn<ZipFrameMm>("expected");
        ZipFrameMm f = OfficialPostcardZipFrame;
        // One step is 0.1 mm, so one step up from the official 12.0 gives 12.1.
        f.top = 12.1;
        QTest::newRow("Top up") << 0 << 1 << f;
        f = OfficialPostcardZipFrame;
        f.left = 44.4f; // from the shown 44.30, not the single 44.2999…
        QTest::newRow("Left up") << 1 << 1 << f;
        f = OfficialPostcardZipFrame;
        f.widthA = 19.5f;
        // Two steps down from 19.7 give 19.5.
        QTest::newRow("A down twice") << 2 << -2 << f;
        f = OfficialPostcardZipFrame;
        f.widthB = 21.7f;
        QTest::newRow("B up") << 3 << 1 << f;
        f = OfficialPostcardZipFrame;
        f.widthC = 47.6f;
        QTest::newRow("C down") << 4 << -1 << f;
    }
    void spinSteps()
    {
        QFETCH(int, field);
        QFETCH(int, steps);
        QFETCH(ZipFrameMm, expected);
        QVERIFY(openCard());
        TPostPrinPosForm form(*m_atena, *m_rules);
        // Building the form leaves the row in Browse; only the first step starts editing.
        QCOMPARE(styles().state(), DatasetState::Browse);
        // The spin buttons of the field step through the style.
        form.Fields[size_t(field)]->stepBy(steps);
        QCOMPARE(styles().state(), DatasetState::Edit);
        QCOMPARE(current(), expected);
        QCOMPARE(form.Drawing->frame(), expected);
        const std::array<double, 5> values
            = {expected.top, expected.left, expected.widthA, expected.widthB, expected.widthC};
        // Each field shows its value with two decimals.
        QCOMPARE(shown(form).at(field), QString::number(values[size_t(field)], 'f', 2));
    }

    void undo_data()
    {
        QTest::addColumn<QString>("state"); // of the style when "元に戻す" runs
        QTest::addColumn<bool>("restores");
        // Undo restores only when the row is in Edit at the time of the click.
        QTest::newRow("editing") << "edit" << true;
        QTest::newRow("inserting") << "insert" << false;
        QTest::newRow("browsing") << "browse" << false;
    }
    void undo()
    {
        QFETCH(QString, state);
        QFETCH(bool, restores);
        QVERIFY(openCard());
        TPostPrinPosForm form(*m_atena, *m_rules);
        if (state == u"insert") {
            QVERIFY(styles().append());
            QVERIFY(styles().setValue(QStringLiteral("PostFrameTop"), 10.0));
        }
        // Showing the form remembers the frame as it is at that moment; this is what undo returns
        // to.
        form.show();
        const ZipFrameMm remembered = current();
        QCOMPARE(form.savedValues(), remembered);
        form.StepField(0, 3);
        form.StepField(4, -2);
        const ZipFrameMm changed = current();
        QVERIFY(changed != remembered);
        // Posting puts the row back in Browse, so undo leaves the changed values in place.
        if (state == u"browse")
            QVERIFY(styles().post());

        form.ButtonUndo->click();
        QCOMPARE(current(), restores ? remembered : changed);
        // After the click the preview agrees with the row in every state.
        QCOMPARE(form.Drawing->frame(), current());
    }

    void officialPreset()
    {
        const SqlResult added = m_atena->db().exec(QStringLiteral(
            "INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, Hagaki, UserName) "
            "VALUES ('枠なし', 235, 120, 1, 1, 1, 'tanaka')"));
        QVERIFY(added);
        QVERIFY(styles().open());
        QVERIFY(styles().locate(QStringLiteral("ID"), added.lastInsertId));
        TPostPrinPosForm form(*m_atena, *m_rules);
        // A row with no frame values set shows 0.00 in all five fields.
        QCOMPARE(shown(form),
            (QStringList {QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00"),
                QStringLiteral("0.00"), QStringLiteral("0.00")}));
        // The standard button writes OfficialPostcardZipFrame into the row and puts it in Edit.
        form.ButtonStandard->click();
        QCOMPARE(current(), OfficialPostcardZipFrame);
        QCOMPARE(styles().state(), DatasetState::Edit);
        QCOMPARE(shown(form),
            (QStringList {QStringLiteral("12.00"), QStringLiteral("44.30"), QStringLiteral("19.70"),
                QStringLiteral("21.60"), QStringLiteral("47.70")}));
        QCOMPARE(form.Drawing->frame(), OfficialPostcardZipFrame);
    }

    void fixedStyleRefuses()
    {
        QVERIFY(openCard(QStringLiteral("hanako"), true));
        TPostPrinPosForm form(*m_atena, *m_rules);
        // A Fixed style of another user refuses both the step and the standard button. Each
        // attempt shows FixedStyleEditMessage once, and the row stays unchanged in Browse.
        form.Fields[1]->stepBy(1);
        form.ButtonStandard->click();
        QCOMPARE(current(), OfficialPostcardZipFrame);
        QCOMPARE(form.Fields[1]->text(), QStringLiteral("44.30"));
        QCOMPARE(styles().state(), DatasetState::Browse);
        QCOMPARE(m_folder->dialogs.messages(), QStringList(2, FixedStyleEditMessage));
    }
};

QTEST_MAIN(TestPostPrinPosForm)
#include "tst_post_prin_pos_form_ui.moc"
