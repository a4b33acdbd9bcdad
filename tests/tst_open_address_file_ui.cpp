// The whole road of an address file into the main window: the real import dialog, the
// used-file history with its snapshot, and the second open that reuses the snapshot.
#include "app/main_window.h"

#include "app/load_option_form.h"
#include "app/used_file_history.h"
#include "datamodule/atena_db.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QTimer>

class TestOpenAddressFile : public QObject
{
    Q_OBJECT
private slots:
    void csvThroughTheImportDialogThenFromTheHistory()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        TMainForm form;
        form.setDataModule(&atena);
        TLoadOptionForm loadOptionForm(atena.CustDataMT, &form);
        int dialogShown = 0;
        form.runImportDialog = [&](const QString &path, bool reShow) {
            ++dialogShown;
            // Take the guessed assignment as it stands, the way a user presses the import button.
            QTimer::singleShot(0, &loadOptionForm, [&] { loadOptionForm.ActionLoadAtena->trigger(); });
            return ImportDialogRunner(loadOptionForm)(path, reShow);
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        const QString csv = folder.path() + QStringLiteral("/得意先.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("番号,氏名,郵便番号,住所1,住所2\r\n"
                                  "1,山田 太郎,263-0023,千葉市稲毛区緑町3丁目30-8,郵便ビル403号\r\n"
                                  "2,鈴木 花子,123-45-67,東京都港区1-2,\r\n")
                       .toUtf8());
        file.close();

        form.OpenAddressFile(csv, 0);
        QCOMPARE(dialogShown, 1);
        QCOMPARE(atena.CustDataMT->recordCount(), 2);
        QCOMPARE(form.statusPanel(2)->text(), csv);
        QVERIFY(atena.CustDataMT->locate(QStringLiteral("Name1"), QStringLiteral("山田 太郎")));
        QCOMPARE(
            atena.CustDataMT->value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("26300233-30-8-403"));
        QCOMPARE(form.usedFileHistory()->entryPath(0), csv);

        // The grid shows both rows; the broken zip code's row carries its error word.
        auto *grid = form.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        QVERIFY(grid);
        QCOMPARE(grid->model()->rowCount(), 2);

        // From the history the snapshot comes back without the dialog.
        atena.CustDataMT->emptyTable();
        emit form.openHistoryEntry(csv);
        QCOMPARE(dialogShown, 1);
        QCOMPARE(atena.CustDataMT->recordCount(), 2);
        QVERIFY(atena.CustDataMT->locate(QStringLiteral("Name1"), QStringLiteral("鈴木 花子")));
        QVERIFY(atena.CustDataMT->value(QStringLiteral("PostBarCode3")).toString().contains(QStringLiteral("エラー")));

        form.close();
    }
};

QTEST_MAIN(TestOpenAddressFile)
#include "tst_open_address_file_ui.moc"
