/*
 * Tests the paper-size picker dialog against a started data module. Each test builds a
 * TEnvSizeGetForm on the shared database and calls Prepare with a height and a width, so the grid
 * opens on the matching paper row. It then drives the buttons or the grid and checks the dialog
 * result, the record returned by lastChoice, and the values the EnvSize table holds. init and
 * cleanup start and stop the data module around every test function. CompareNumbersAsNumbers,
 * which the paper list's order is expected to follow, is also tested directly in both argument
 * orders.
 */
#include "designer/env_size_get_form.h"

#include "data/field_def.h"
#include "datamodule/atena_db.h"
#include "style_test_support.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <memory>

class TestEnvSizeGetForm : public QObject, protected StyleTestDatabase
{
    Q_OBJECT
private:
    // Reads the stored Yoko column for one paper name straight from the database rather than
    // through the form, and returns -1 when no row has that EnveShu, so a missing paper cannot
    // pass as a zero width.
    int storedWidth(const QString &paper)
    {
        QSqlQuery q = m_atena->db().select(
            QStringLiteral("SELECT Yoko FROM EnvSize WHERE EnveShu = :p"), {{QStringLiteral("p"), paper}});
        return q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void init() { QVERIFY(startDataModule()); }
    void cleanup() { stopStyleDatabase(); }

    // Each row gives the control that ends the dialog, whether the result should be Accepted, and
    // the expected TateSize and YokoSize. "turn" expects the pair swapped (120, 235) against a
    // plain take (235, 120). The cancel row's zeros are never compared, because the test returns
    // before reading lastChoice.
    void takePaper_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<float>("tate");
        QTest::addColumn<float>("yoko");
        QTest::newRow("サイズ取込み") << "take" << true << 235.0f << 120.0f;
        QTest::newRow("縦横変換") << "turn" << true << 120.0f << 235.0f;
        QTest::newRow("double-click") << "double" << true << 235.0f << 120.0f;
        QTest::newRow("キャンセル") << "cancel" << false << 0.0f << 0.0f;
    }
    void takePaper()
    {
        QFETCH(QString, button);
        TEnvSizeGetForm form(*m_atena);
        QCOMPARE(form.windowTitle(), QStringLiteral("用紙サイズ選択"));
        // A 235 wide, 120 high style opens on 長形3号 turned.
        QVERIFY(form.Prepare(120, 235));
        const QAbstractItemModel *model = form.SizeDBGrid->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("用紙"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("縦"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("横"));
        const QModelIndex current = form.SizeDBGrid->currentIndex();
        QCOMPARE(model->index(current.row(), 0).data().toString(), QStringLiteral("長形3号"));
        // A fresh Prepare leaves the grid read-only, which is what lets a double-click take a
        // paper instead of editing a cell.
        QVERIFY(!form.isEditable());

        // The double-click is emitted on the current index, the row Prepare chose, so it is
        // expected to act like ButtonTake.
        if (button == u"take")
            form.ButtonTake->click();
        else if (button == u"turn")
            form.ButtonTurn->click();
        else if (button == u"double")
            emit form.SizeDBGrid->doubleClicked(current);
        else
            form.ButtonCancel->click();
        QTEST(form.result() == QDialog::Accepted, "ok");
        // Rejected rows stop here: only an accepted dialog has a choice worth checking.
        if (form.result() != QDialog::Accepted)
            return;
        QTEST(form.lastChoice().TateSize, "tate");
        QTEST(form.lastChoice().YokoSize, "yoko");
        QCOMPARE(form.lastChoice().Katasiki, QStringLiteral("長形3号"));
    }

    // Collects every paper name from column 0 in grid order. It checks that 角形2号 comes before
    // 角形20号, then that each neighbouring pair compares as less or equal under
    // CompareNumbersAsNumbers. On failure the joined names or the offending name is printed.
    void thePaperListSortsNumbersAsNumbers()
    {
        TEnvSizeGetForm form(*m_atena);
        QVERIFY(form.Prepare(120, 235));
        const QAbstractItemModel *model = form.SizeDBGrid->model();
        QStringList names;
        for (int row = 0; row < model->rowCount(); ++row)
            names.append(model->index(row, 0).data().toString());
        const qsizetype two = names.indexOf(QStringLiteral("角形2号"));
        const qsizetype twenty = names.indexOf(QStringLiteral("角形20号"));
        QVERIFY2(two >= 0 && twenty >= 0, qPrintable(names.join(u',')));
        QVERIFY2(two < twenty, qPrintable(names.join(u',')));
        // The whole list is in that order.
        for (qsizetype i = 1; i < names.size(); ++i)
            QVERIFY2(CompareNumbersAsNumbers(names.at(i - 1), names.at(i)) <= 0, qPrintable(names.at(i)));
    }

    // Each row gives a, b and the expected sign of comparing a with b, for example 9 before 10, or
    // full-width １０ after ３ (order 1). "No.02" sorts before "No.3" because 2 < 3 in spite of the
    // leading zero. The "text decides first" row takes its expected sign from QString's own
    // comparison of 洋 and 角, so non-digit text is expected to follow plain string order. A string
    // that is a prefix of another sorts first.
    void numbersAsNumbers_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("2 before 20") << QStringLiteral("角形2号") << QStringLiteral("角形20号") << -1;
        QTest::newRow("9 before 10") << QStringLiteral("A9") << QStringLiteral("A10") << -1;
        QTest::newRow("full-width digits") << QStringLiteral("長形１０号") << QStringLiteral("長形３号") << 1;
        QTest::newRow("text decides first") << QStringLiteral("洋形1号") << QStringLiteral("角形1号")
                                            << (QStringLiteral("洋") < QStringLiteral("角") ? -1 : 1);
        QTest::newRow("prefix") << QStringLiteral("はがき") << QStringLiteral("はがき2") << -1;
        QTest::newRow("equal") << QStringLiteral("A4") << QStringLiteral("A4") << 0;
        QTest::newRow("leading zero") << QStringLiteral("No.02") << QStringLiteral("No.3") << -1;
    }
    void numbersAsNumbers()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        // Comparing b with a must give the negated value, so every row also checks that the order
        // is antisymmetric; the equal row expects 0 both ways.
        QCOMPARE(CompareNumbersAsNumbers(a, b), order);
        QCOMPARE(CompareNumbersAsNumbers(b, a), -order);
    }

    // Prepare on 235 × 120 opens on 長形3号. The width cell (column 2) is not editable until
    // ButtonEdit is clicked. setData to 121 is held by the model while the table still reads 120.
    // A double-click in edit mode leaves lastChoice empty. Cancel then writes the pending row, so
    // closing stores the edit rather than dropping it. A second Prepare with the new width finds
    // the same row and starts read-only again.
    void editedRowPostedOnClose()
    {
        TEnvSizeGetForm form(*m_atena);
        QVERIFY(form.Prepare(235, 120));
        QAbstractItemModel *model = form.SizeDBGrid->model();
        const int row = form.SizeDBGrid->currentIndex().row();
        // Read-only until "編集".
        QVERIFY(!(model->flags(model->index(row, 2)) & Qt::ItemIsEditable));
        form.ButtonEdit->click();
        QVERIFY(form.isEditable());
        QVERIFY(model->setData(model->index(row, 2), 121));
        // A double-click edits the cell now instead of taking the paper.
        emit form.SizeDBGrid->doubleClicked(model->index(row, 2));
        QVERIFY(form.lastChoice().Katasiki.isEmpty());
        QCOMPARE(storedWidth(QStringLiteral("長形3号")), 120); // still pending

        form.ButtonCancel->click();
        QCOMPARE(storedWidth(QStringLiteral("長形3号")), 121);
        // The next showing is read-only again.
        QVERIFY(form.Prepare(235, 121));
        QVERIFY(!form.isEditable());
        QCOMPARE(model->index(form.SizeDBGrid->currentIndex().row(), 0).data().toString(), QStringLiteral("長形3号"));
    }
};

QTEST_MAIN(TestEnvSizeGetForm)
#include "tst_env_size_get_form_ui.moc"
