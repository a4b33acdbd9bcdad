#include "app/main_window.h"

#include "designer/envelope_style_set_form.h"

#include "style_test_support.h"

#include <QTest>
#include <QTimer>

// The designer opened from the command line on a style given by name.
class TestDesignerStart : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    bool addStyle(const QString &name)
    {
        return m_atena->db()
            .exec(QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, "
                                 "RowCount, TopMargin, BottomMargin, LeftMargin, RightMargin, ColumnSpace, Fixed, "
                                 "Private, UserName) VALUES (:name, 235, 120, 1, 1, 0, 0, 0, 0, 0, 0, 0, 'tanaka')"),
                {{QStringLiteral("name"), name}})
            .ok;
    }

    // Opens the designer as the start-up does and closes it again; returns the style it showed.
    QString showAtStart(const QString &styleName)
    {
        TEnvelopeStyleSetForm form(*m_atena, *m_rules);
        QTimer::singleShot(0, &form, [&form] { form.reject(); });
        ShowDesignerAtStart(form, styleName);
        return m_atena->EnvelopeStyleQ->value(QStringLiteral("EnvelopeName")).toString();
    }

private slots:
    void init()
    {
        QVERIFY(startDataModule());
        QVERIFY(addStyle(QStringLiteral("長形3号")));
        QVERIFY(addStyle(QStringLiteral("角形2号")));
        attachStyleRules();
    }
    void cleanup() { stopStyleDatabase(); }

    void unknownStyleIsReported()
    {
        const QString shown = showAtStart(QStringLiteral("洋形9号"));
        QCOMPARE(m_folder->dialogs.messages().size(), 1);
        QVERIFY(m_folder->dialogs.messages().first().contains(QStringLiteral("洋形9号")));
        QVERIFY(!shown.isEmpty()); // the designer still opens, on a style of its own choice
    }

    void knownStyleIsShownWithoutAWord()
    {
        QCOMPARE(showAtStart(QStringLiteral("角形2号")), QStringLiteral("角形2号"));
        QCOMPARE(showAtStart(QStringLiteral("長形3号")), QStringLiteral("長形3号"));
        QVERIFY(m_folder->dialogs.messages().isEmpty());
    }
};

QTEST_MAIN(TestDesignerStart)
#include "tst_designer_start_ui.moc"
