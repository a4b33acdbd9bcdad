// The whole road of an address file into the main window: the real import dialog, the
// used-file history with its snapshot, and the second open that reuses the snapshot.
#include "app/main_window.h"

#include "app/address_list.h"
#include "app/load_option_form.h"
#include "app/used_file_history.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "test_support.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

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

    // "CSV列項目の再セット" reads the list on screen again (pasted text too); cancelling it
    // changes nothing, and a confirmed assignment comes back when the file is read again.
    void reSetWorksOnTheListOnScreenAndTheAssignmentIsRemembered()
    {
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        TMainForm form;
        form.setDataModule(&atena);
        auto loadOptionForm = std::make_unique<TLoadOptionForm>(atena.CustDataMT, &form);
        QStringList shownFiles;
        QList<bool> reShows;
        // What the user does in the dialog: a change to the boxes, then import or cancel.
        std::function<void()> adjust;
        bool cancel = false;
        form.runImportDialog = [&](const QString &path, bool reShow) {
            shownFiles.append(path);
            reShows.append(reShow);
            TLoadOptionForm *dialog = loadOptionForm.get();
            QTimer::singleShot(0, dialog, [&, dialog] {
                if (adjust)
                    adjust();
                (cancel ? dialog->ActionCancel : dialog->ActionLoadAtena)->trigger();
            });
            return ImportDialogRunner(*dialog)(path, reShow);
        };
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto snapshotOf = [&](const QString &path) {
            MemTable &history = *atena.UsedFileListMemT;
            return history.locate(QStringLiteral("OriginalFileFull"), path)
                ? history.value(QStringLiteral("JsonFileFull")).toString()
                : QString();
        };

        const QString csv = folder.path() + QStringLiteral("/得意先.csv");
        QFile file(csv);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("番号,氏名,郵便番号,住所1,備考\r\n"
                                  "1,山田 太郎,263-0023,千葉市稲毛区緑町3丁目30-8,至急\r\n"
                                  "2,鈴木 花子,100-0013,東京都千代田区霞が関1-3-2,\r\n")
                       .toUtf8());
        file.close();
        // The user makes column E (備考) the second address line.
        adjust = [&] { loadOptionForm->ComboBoxes[4]->setCurrentIndex(int(ColumnItem::Add2)); };
        form.OpenAddressFile(csv, 0);
        QCOMPARE(atena.CustDataMT->recordCount(), 2);
        QVERIFY(atena.CustDataMT->locate(QStringLiteral("Name1"), QStringLiteral("山田 太郎")));
        QCOMPARE(atena.CustDataMT->value(QStringLiteral("Add2")).toString(), QStringLiteral("至急"));
        const QString snapshot = snapshotOf(csv);
        QVERIFY(!snapshot.isEmpty());

        // Pasted text becomes the list on screen.
        adjust = nullptr;
        form.PasteAddressText(QStringLiteral("氏名\t郵便番号\t住所1\r\n"
                                             "佐藤 一郎\t100-0001\t東京都千代田区千代田1-1\r\n"));
        QCOMPARE(atena.CustDataMT->recordCount(), 1);
        const QString pasted = form.statusPanel(2)->text();
        QVERIFY(pasted.endsWith(AddressList::ClipboardFileName));

        // Re-set, cancelled: the pasted text was shown again, and nothing changed.
        cancel = true;
        form.ActionCSVTitleReset->trigger();
        QCOMPARE(shownFiles.last(), pasted);
        QCOMPARE(reShows.last(), true);
        QCOMPARE(atena.CustDataMT->recordCount(), 1);
        QVERIFY(atena.CustDataMT->locate(QStringLiteral("Name1"), QStringLiteral("佐藤 一郎")));
        QCOMPARE(form.statusPanel(2)->text(), pasted);
        QCOMPARE(snapshotOf(csv), snapshot);

        // Re-set of the file itself, cancelled: its history entry keeps its snapshot.
        cancel = false;
        form.OpenAddressFile(csv, 0);
        cancel = true;
        const int shownBefore = int(shownFiles.size());
        form.ActionCSVTitleReset->trigger();
        QCOMPARE(shownFiles.size(), shownBefore + 1);
        QCOMPARE(shownFiles.last(), csv);
        QVERIFY(!snapshotOf(csv).isEmpty());
        QCOMPARE(atena.CustDataMT->recordCount(), 2);

        // A new import window (as after a restart) offers the assignment made for the file.
        cancel = true;
        loadOptionForm = std::make_unique<TLoadOptionForm>(atena.CustDataMT, &form);
        form.OpenAddressFile(csv, 0);
        QCOMPARE(loadOptionForm->ComboBoxes[4]->currentIndex(), int(ColumnItem::Add2));
        QCOMPARE(loadOptionForm->ComboBoxes[1]->currentIndex(), int(ColumnItem::Name1));
        QVERIFY(loadOptionForm->statusText(2).contains(RememberedColumnsNote));
        form.close();
    }
};

QTEST_MAIN(TestOpenAddressFile)
#include "tst_open_address_file_ui.moc"
