/*
 * Tests TPredPaperStyleIchiranForm, the style list window, on a database where init has loaded the
 * list of every style. setCategory only checks a category action; triggering an action loads that
 * category's list into the shared grid. Clicking a column title sorts the list, shows the query in
 * Memo1 and marks the title with an arrow that survives later loads. The file also checks the
 * designer's StyleListModel captions and the answers of TStyleRenameForm.
 */
#include "designer/pred_paper_style_ichiran_form.h"

#include "common/color_settings.h"
#include "datamodule/atena_db.h"
#include "designer/style_rename_dialog.h"
#include "style/style_lifecycle.h"
#include "style/style_list_model.h"
#include "style/style_rules.h"
#include "style_test_support.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

class TestPredPaperStyleIchiranForm : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    QStringList listedNames(const TPredPaperStyleIchiranForm &form)
    {
        QStringList names;
        // Reads column 0 of the form's grid model, the style name.
        const QAbstractItemModel *model = form.DBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 0).data().toString();
        return names;
    }

private slots:
    void init()
    {
        QVERIFY(startStyleDatabase());
        // Every test starts with every style listed.
        QVERIFY(LoadStyleList(*m_atena, *m_rules, int(StyleListIndex::AllStyles)));
    }
    void cleanup() { stopStyleDatabase(); }

    void categoriesLoadTheirLists()
    {
        TPredPaperStyleIchiranForm form(*m_atena, *m_rules);
        // Only checks the action; the list still holds every style.
        form.setCategory(int(StyleListIndex::Envelopes));
        QVERIFY(form.ActionEnvelope->isChecked());
        QCOMPARE(form.windowTitle(), QStringLiteral("定義済み様式一覧"));
        const QAbstractItemModel *model = form.DBGrid1->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("面"));
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QStringLiteral("上余白"));
        // Checking a category does not load it: every style is still listed.
        QVERIFY(listedNames(form).contains(QStringLiteral("A4 ラベル 12面")));

        // Triggering loads the category, so the label list holds the label style but not the
        // postcard style, and the envelope list holds the reverse.
        form.ActionLabel->trigger();
        QVERIFY(form.ActionLabel->isChecked());
        QVERIFY(listedNames(form).contains(QStringLiteral("A4 ラベル 12面")));
        QVERIFY(!listedNames(form).contains(QStringLiteral("はがき 横書き")));
        form.ActionEnvelope->trigger();
        QVERIFY(listedNames(form).contains(QStringLiteral("はがき 横書き")));
        QVERIFY(!listedNames(form).contains(QStringLiteral("A4 ラベル 12面")));
    }

    void titleClickSortsAndShowsTheQuery()
    {
        TPredPaperStyleIchiranForm form(*m_atena, *m_rules);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Memo1->toPlainText().isEmpty());
        const int column = form.model()->columnOf(QStringLiteral("NumOfCut"));
        const QHeaderView *header = form.DBGrid1->horizontalHeader();
        // Clicks the middle of the NumOfCut title.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
        // The sort is by colcount * rowcount ascending, so the first row has a count of 1.
        QVERIFY(form.Memo1->toPlainText().endsWith(QStringLiteral("order by colcount * rowcount asc")));
        QCOMPARE(form.DBGrid1->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("面↓"));
        QCOMPARE(form.DBGrid1->model()->index(0, column).data().toInt(), 1);

        // The arrow stays with the title when another list is loaded.
        form.ActionLabel->trigger();
        QCOMPARE(form.DBGrid1->model()->headerData(column, Qt::Horizontal).toString(), QStringLiteral("面↓"));

        // Escape closes the window.
        QTest::keyClick(form.DBGrid1, Qt::Key_Escape);
        // Escape in the grid hides the form.
        QVERIFY(!form.isVisible());
    }

    void recentlyPrintedRowsAreColoured()
    {
        // The last use is set to five days back, written as text in the yyyy-MM-dd HH:mm:ss.zzz
        // form.
        QVERIFY(m_atena->db().exec(
            QStringLiteral("UPDATE EnvelopeStyle SET LastUseDateTime = :t WHERE EnvelopeName = 'A4 ラベル 12面'"),
            {{QStringLiteral("t"),
                QDateTime::currentDateTime().addDays(-5).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))}}));
        // The list is reloaded so the new LastUseDateTime is read.
        QVERIFY(LoadStyleList(*m_atena, *m_rules, int(StyleListIndex::AllStyles)));
        TPredPaperStyleIchiranForm form(*m_atena, *m_rules);
        const QAbstractItemModel *model = form.DBGrid1->model();
        int coloured = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant brush = model->index(row, 0).data(Qt::BackgroundRole);
            if (model->index(row, 0).data().toString() == QStringLiteral("A4 ラベル 12面")) {
                QCOMPARE(brush.value<QBrush>().color(), Used10DaysColor());
                ++coloured;
            } else {
                // Rows without recent use get no background at all.
                QVERIFY(!brush.isValid());
            }
        }
        QCOMPARE(coloured, 1);

        // The designer's grid shows the same list under its own captions.
        StyleListModel grid(*m_atena, *m_rules);
        // With StyleGridColumns the same model shows six captions and the same number of rows.
        grid.setColumns(StyleGridColumns());
        QStringList captions;
        for (int column = 0; column < grid.columnCount(); ++column)
            captions << grid.headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions,
            (QStringList {QStringLiteral("書式名"), QStringLiteral("縦"), QStringLiteral("横"), QStringLiteral("列"),
                QStringLiteral("行"), QStringLiteral("作成者")}));
        QCOMPARE(grid.rowCount(), model->rowCount());
    }

    void renameDialogAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        // Each button maps to the MsgButton that answer() reports.
        QTest::newRow("overwrite") << "OverwriteButton" << int(MsgButton::Ok);
        QTest::newRow("new style") << "NewStyleButton" << int(MsgButton::Retry);
        QTest::newRow("cancel") << "CancelButton" << int(MsgButton::Cancel);
    }
    void renameDialogAnswers()
    {
        QFETCH(QString, button);
        TStyleRenameForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("登録"));
        // A zero-delay timer clicks the button once exec has started its event loop; exec blocks
        // until then.
        QTimer::singleShot(0, &form, [&form, button] { form.findChild<QPushButton *>(button)->click(); });
        form.exec();
        QTEST(int(form.answer()), "answer");
    }
};

QTEST_MAIN(TestPredPaperStyleIchiranForm)
#include "tst_pred_paper_style_ichiran_form_ui.moc"
