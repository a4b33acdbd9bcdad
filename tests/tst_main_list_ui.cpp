#include "app/main_window.h"

#include "app/address_grid_model.h"
#include "app/unsaved_list_recovery.h"
#include "barcode/address_record.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"
#include "designer/envelope_style_set_form.h"
#include "import/address_text.h"
#include "print/print_data.h"
#include "style/style_rules.h"
#include "widgets/db_edit_widget.h"
#include "widgets/print_cust_grid_form.h"

#include "test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Stands in for the import dialog: the same two fields and the modal call, and a conversion
// that takes the columns by their header names.
struct StandInLoadOptionForm
{
    // The file the form names before calling exec; convert reads the rows from it.
    QString SpecifyOpenFileName;
    // Copied into reShows on every exec, so a test can tell a first assignment from the column
    // assignment run again.
    bool ReShow = false;
    // What exec returns to the form. Only ImportOk and ImportAndPrint fill the list; tests set
    // ImportCancelled or ImportAndPrint to take the form down its other paths.
    int result = ImportOk;
    // The table convert fills. init points it at the data module's CustDataMT, and any exec that
    // fills dereferences it, so it must be set before the form runs the import.
    MemTable *list = nullptr;
    // One entry per exec, in call order, cancelled imports included.
    QStringList opened;
    QList<bool> reShows;

    // Logs the call before converting, so an import that returns ImportCancelled still shows up in
    // opened and reShows.
    int exec()
    {
        opened << SpecifyOpenFileName;
        reShows << ReShow;
        if (result == ImportOk || result == ImportAndPrint)
            convert();
        return result;
    }

    // Rebuilds the list from the file. The first row is the header, each later row becomes one
    // record whose LineNo is its row index (the first data row is 1), and each cell goes under the
    // field its header maps to.
    void convert()
    {
        // Headers missing from this table are skipped. 印刷 is stored as a bool, not as text.
        static const QHash<QString, QString> fieldOf = {
            {QStringLiteral("番号"), QStringLiteral("CustCode")},
            {QStringLiteral("氏名"), QStringLiteral("Name1")},
            {QStringLiteral("氏名2"), QStringLiteral("Name2")},
            {QStringLiteral("郵便番号"), QStringLiteral("PostCode")},
            {QStringLiteral("住所1"), QStringLiteral("Add1")},
            {QStringLiteral("住所2"), QStringLiteral("Add2")},
            {QStringLiteral("分類"), QStringLiteral("Bunrui")},
            {QStringLiteral("印刷"), QStringLiteral("PrintB")},
        };
        // LoadTextWithEncoding detects the encoding, so the Shift-JIS test files and the UTF-8
        // clipboard file both load through this one path.
        const AddressCells cells = SplitAddressText(LoadTextWithEncoding(SpecifyOpenFileName).text);
        // Calculation stays off while the records go in and is switched back on only after the
        // last append, before the cursor moves to the first record.
        list->setFiltered(false);
        list->setCalculationEnabled(false);
        list->open();
        list->emptyTable();
        // value(0) yields an empty header for an empty file, so no record gets any field beyond
        // LineNo.
        const QStringList header = cells.rows.value(0);
        for (int r = 1; r < cells.rows.size(); ++r) {
            QVariantMap values {{QStringLiteral("LineNo"), r}};
            // Only cells under a header are read: a short row leaves its later fields unset, and
            // cells past the header's width are dropped.
            for (int c = 0; c < header.size() && c < cells.rows.at(r).size(); ++c) {
                const QString field = fieldOf.value(header.at(c));
                // Only "N" or "n" clears the flag. "Y", an empty cell or any other text marks the
                // row for printing.
                if (field == QStringLiteral("PrintB"))
                    values.insert(field, cells.rows.at(r).at(c).compare(QStringLiteral("N"), Qt::CaseInsensitive) != 0);
                else if (!field.isEmpty())
                    values.insert(field, cells.rows.at(r).at(c));
            }
            list->appendRecord(values);
        }
        list->setCalculationEnabled(true);
        list->first();
    }
};

// Reads a column as the grid shows it, in DisplayRole text row by row, so the model's current sort
// and filter show in the result.
QStringList columnValues(const QAbstractItemModel *model, int column)
{
    QStringList values;
    for (int r = 0; r < model->rowCount(); ++r)
        values << model->index(r, column).data().toString();
    return values;
}

// Finds a field's grid column through AddressGridModel's column table. It returns -1 when no
// column carries the field, and index() then gives an invalid index.
int columnOf(const QString &field)
{
    const auto &columns = AddressGridModel::Columns();
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).field == field)
            return c;
    }
    return -1;
}

// Clicks the middle of the column's header section as a user would, so the form's own title-click
// handling runs. The position comes from the viewport, so the section must be scrolled into view.
void clickTitle(QTableView *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Returns an empty array when the file cannot be opened, so a missing export compares unequal to
// any expected content.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMainList : public QObject
{
    Q_OBJECT
private:
    // Its dialogs member supplies queued answers and file names and logs every message, question
    // and file dialog the form raises. init replaces it for each test; tests that rebuild the form
    // keep it, and with it the per-user files.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<TMainForm> m_form;
    // A member, so the import runner given to the form keeps calling the same object and its logs
    // stay readable after the call.
    StandInLoadOptionForm m_import;
    // Paths passed to the form's history-delete, reconcile, record, snapshot and shell hooks, each
    // in call order.
    QStringList m_deleted, m_reconciled, m_recorded, m_snapshots, m_shell;
    // How many times the form asked for print data to be prepared.
    int m_printDataSets = 0;
    // The senderOnly argument of each request to show the designer.
    QList<bool> m_designer;

    // The list table the form shows. It is valid only between init and cleanup.
    MemTable &list() { return *m_atena->CustDataMT; }
    // The i-th name AddressList::TestDataFiles lists for the program's Temp folder, as a full
    // path.
    QString testDataFile(int i) const
    {
        return AppDir + QStringLiteral("Temp/") + AddressList::TestDataFiles(AppDir + QStringLiteral("Temp")).at(i);
    }

    void openFirstTestData()
    {
        m_form->ActionTestData0->trigger();
        QCOMPARE(list().rowCount(), 30);
    }

    // Thirty-one minutes without a key or a click, as the idle watch sees them.
    void idleForHalfAnHour()
    {
        // The idle watch reads time from the injected clock. Activity is reset at "now", the clock
        // is moved 31 minutes on, and a single tick makes the watch see the gap and run its idle
        // shutdown.
        QDateTime clock = QDateTime::currentDateTime();
        m_form->idleWatch().setClock([&clock] { return clock; });
        m_form->idleWatch().resetActivity();
        clock = clock.addSecs(31 * 60);
        m_form->idleWatch().tick();
        // The lambda refers to the local clock, so the default clock is restored before this
        // function returns.
        m_form->idleWatch().setClock({});
    }

    // The one recovery file in the per-user Json folder.
    static QString recoveryFile()
    {
        // Exactly one file must match. With none or several the path is empty, and the caller's
        // load then fails.
        const QFileInfoList files = QDir(UserFolder() + QStringLiteral("/Json"))
                                        .entryInfoList({QStringLiteral("未保存の宛名データ_*.json")}, QDir::Files);
        return files.size() == 1 ? files.first().absoluteFilePath() : QString();
    }

private slots:
    void init()
    {
        // A fixed platform identity, so what the program reads about the machine and user does not
        // depend on the host running the tests.
        m_folder
            = std::make_unique<TestProgramFolder>(PlatformIdentity {QStringLiteral("PC01"), QStringLiteral("tanaka"),
                QStringLiteral("010.000.000.002"), QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("1280×1024")});
        // The form exists before the data module and receives it only after StartUp has succeeded.
        m_form = std::make_unique<TMainForm>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_form->setDataModule(m_atena.get());
        m_import = StandInLoadOptionForm();
        m_import.list = m_atena->CustDataMT;
        // From here on the form's import step calls m_import.exec.
        m_form->runImportDialog = ImportDialogRunner(m_import);
        m_deleted.clear();
        m_reconciled.clear();
        m_recorded.clear();
        m_snapshots.clear();
        m_shell.clear();
        m_printDataSets = 0;
        m_designer.clear();
        // The history, snapshot and shell hooks only record their path. The shell hook reports
        // success, so the form carries on as if the desktop had opened the file.
        m_form->deleteFromHistory = [this](const QString &p) { m_deleted << p; };
        m_form->reconcileWithHistory = [this](const QString &p) { m_reconciled << p; };
        m_form->recordInHistory = [this](const QString &p) { m_recorded << p; };
        m_form->recordSnapshot = [this](const QString &p) { m_snapshots << p; };
        m_form->openFileWithShell = [this](const QString &p) {
            m_shell << p;
            return true;
        };
        // Print-data preparation and the designer window are replaced by recorders, so no printing
        // window opens during these tests.
        m_form->ActionPrintDataSet = [this] { ++m_printDataSets; };
        m_form->showEnvelopeStyleSetForm = [this](bool senderOnly) { m_designer << senderOnly; };
        // Tests that click positions or grab pixels need the window mapped, hence the wait for
        // exposure.
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void cleanup()
    {
        // The form goes first, while the data module it was given still exists.
        m_form.reset();
        m_atena.reset();
    }

    void testDataOpensThroughTheImportDialogAndShowsErrorRows()
    {
        QVERIFY(m_form->ActionTestData0->isVisible());
        QVERIFY(m_form->ActionTestData2->isVisible());
        QCOMPARE(m_form->ActionTestData0->text(), QStringLiteral("0 テストデータ1_ShiftJIS.csv"));
        openFirstTestData();
        const QString path = testDataFile(0);
        QCOMPARE(m_import.opened, QStringList {path});
        QCOMPARE(m_import.reShows, QList<bool> {false});
        QCOMPARE(m_reconciled, QStringList {path});
        QCOMPARE(m_recorded, QStringList {path});
        QCOMPARE(m_snapshots, QStringList {path});
        QCOMPARE(m_form->statusPanel(2)->text(), path);
        QVERIFY(m_form->ActionCSVTitleReset->isVisible());

        QAbstractItemModel *model = m_form->DBGrid1->model();
        QCOMPARE(model->rowCount(), 30);
        // Twelve columns, whose titles are fixed in order below.
        QCOMPARE(model->columnCount(), 12);
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles,
            (QStringList {QStringLiteral("行"), QStringLiteral("ｺｰﾄﾞ"), QStringLiteral("名前 1行目"),
                QStringLiteral("名前 2行目"), QStringLiteral("郵便番号"), QStringLiteral("住所 1行目"),
                QStringLiteral("住所 2行目"), QStringLiteral("分類"), QStringLiteral("印刷"), QStringLiteral("敬称"),
                QStringLiteral("抽出文字列"), QStringLiteral("BarCode")}));
        QCOMPARE(m_form->DBGrid1->columnWidth(columnOf(QStringLiteral("Add1"))), 200);
        QCOMPARE(m_form->DBGrid1->columnWidth(columnOf(QStringLiteral("PostBarCode2"))), 155);
        // The filter box ends 5 pixels inside the category column; the flag button follows it.
        QTableView *grid = m_form->DBGrid1;
        // Measured in form coordinates through mapTo: the filter box's right edge sits 5 pixels
        // left of the category column's right edge, and the flag button starts 3 pixels right of
        // the box.
        const int bunrui = columnOf(QStringLiteral("Bunrui"));
        const int columnRight
            = grid->viewport()
                  ->mapTo(m_form.get(), QPoint(grid->columnViewportPosition(bunrui) + grid->columnWidth(bunrui), 0))
                  .x();
        const int boxRight
            = m_form->FilterComboBox->mapTo(m_form.get(), QPoint(m_form->FilterComboBox->width(), 0)).x();
        QCOMPARE(boxRight, columnRight - 5);
        QCOMPARE(m_form->PrintBBitBtn->mapTo(m_form.get(), QPoint(0, 0)).x(), boxRight + 3);
        // Line number, both barcode fields and the print flag are read-only in the grid. The flag
        // changes only through the toggles exercised in printFlagsToggleOneAndAll.
        for (const char *field : {"LineNo", "PostBarCode3", "PostBarCode2", "PrintB"})
            QVERIFY(!(model->flags(model->index(0, columnOf(QString::fromLatin1(field)))) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, columnOf(QStringLiteral("Name1")))) & Qt::ItemIsEditable);
        // Every one of the 30 rows shows Y or N, and both values occur.
        const QStringList flags = columnValues(model, columnOf(QStringLiteral("PrintB")));
        QVERIFY(flags.contains(QStringLiteral("Y")) && flags.contains(QStringLiteral("N")));
        QCOMPARE(flags.count(QStringLiteral("Y")) + flags.count(QStringLiteral("N")), 30);

        // Error rows: a pale pink barcode cell, painted as such.
        const int code = columnOf(QStringLiteral("PostBarCode3"));
        // The reference picks which of the two indexes a row may fill, so the loop keeps the first
        // error row and the first good row.
        int errorRow = -1, goodRow = -1;
        for (int r = 0; r < model->rowCount(); ++r) {
            int &found = HasBarcodeError(model->index(r, code).data().toString()) ? errorRow : goodRow;
            if (found < 0)
                found = r;
        }
        QVERIFY(errorRow >= 0 && goodRow >= 0);
        // The error colour is checked twice, once as model data and once as painted pixels.
        QCOMPARE(model->index(errorRow, code).data(Qt::BackgroundRole).value<QColor>(), QColor(254, 218, 251));
        QVERIFY(!model->index(goodRow, code).data(Qt::BackgroundRole).isValid());
        // Column 0, the line number, is tinted with the palette's button colour, not an error
        // colour.
        QCOMPARE(model->index(goodRow, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
            QApplication::palette().color(QPalette::Button));
        // The current cell moves to a good row, so the error cell is painted without the selection
        // highlight. scrollTo brings the error cell into the viewport before the grab.
        m_form->DBGrid1->setCurrentIndex(model->index(goodRow, 1));
        m_form->DBGrid1->scrollTo(model->index(errorRow, code));
        const QRect cell = m_form->DBGrid1->visualRect(model->index(errorRow, code));
        const QImage shot = m_form->DBGrid1->viewport()->grab().toImage();
        // The pixel is read two in from the cell's left edge, clear of the grid line.
        QCOMPARE(QColor(shot.pixel(cell.left() + 2, cell.center().y())), QColor(254, 218, 251));
    }

    // The first title clicked becomes the first sort key and the next title the second. Each marks
    // itself with ↓ while ascending and ↑ while descending.
    void titleClicksSortByTwoColumns()
    {
        openFirstTestData();
        QTableView *grid = m_form->DBGrid1;
        QAbstractItemModel *model = grid->model();
        const int bunrui = columnOf(QStringLiteral("Bunrui")), name1 = columnOf(QStringLiteral("Name1"));
        clickTitle(grid, bunrui);
        clickTitle(grid, name1);
        QCOMPARE(model->headerData(bunrui, Qt::Horizontal).toString(), QStringLiteral("分類↓"));
        QCOMPARE(model->headerData(name1, Qt::Horizontal).toString(), QStringLiteral("名前 1行目↓"));
        QVERIFY(m_form->ActionSortClear->isVisible());
        QStringList keys;
        for (int r = 0; r < model->rowCount(); ++r)
            keys << model->index(r, bunrui).data().toString() + u'\t' + model->index(r, name1).data().toString();
        QStringList sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(keys, sorted);

        // A second click on the first key only reverses that key, so the categories alone must
        // read in descending order.
        clickTitle(grid, bunrui); // the first key turns descending, the second stays
        QCOMPARE(model->headerData(bunrui, Qt::Horizontal).toString(), QStringLiteral("分類↑"));
        const QStringList categories = columnValues(model, bunrui);
        QStringList descending = categories;
        std::sort(descending.begin(), descending.end(), std::greater<>());
        QCOMPARE(categories, descending);

        // Clearing hides the action, drops both arrows and returns the rows to LineNo order, 1 to
        // 30.
        m_form->ActionSortClear->trigger();
        QVERIFY(!m_form->ActionSortClear->isVisible());
        QCOMPARE(model->headerData(bunrui, Qt::Horizontal).toString(), QStringLiteral("分類"));
        QCOMPARE(model->headerData(name1, Qt::Horizontal).toString(), QStringLiteral("名前 1行目"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(29, 0).data().toString(), QStringLiteral("30"));

        // Three clicks on one title come back to the unsorted list.
        for (int i = 0; i < 3; ++i)
            clickTitle(grid, name1);
        // Three clicks on one title go ascending, descending, then off. The sort action hides and
        // the original order returns.
        QVERIFY(!m_form->ActionSortClear->isVisible());
        QCOMPARE(model->headerData(name1, Qt::Horizontal).toString(), QStringLiteral("名前 1行目"));
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
    }

    void categoryFilterShowsOneCategory()
    {
        openFirstTestData();
        QAbstractItemModel *model = m_form->DBGrid1->model();
        // A category with a quote in it, typed into the grid.
        QVERIFY(model->setData(model->index(2, columnOf(QStringLiteral("Bunrui"))), QStringLiteral("O'Brien's会")));
        // The items are read only after the popup has been shown once, and by then the category
        // typed into the grid must be among them.
        m_form->FilterComboBox->showPopup();
        m_form->FilterComboBox->hidePopup();
        QStringList items;
        for (int i = 0; i < m_form->FilterComboBox->count(); ++i)
            items << m_form->FilterComboBox->itemText(i);
        QVERIFY(items.contains(AddressList::AllCategories));
        QVERIFY(items.contains(QStringLiteral("親戚")));
        QVERIFY(items.contains(QStringLiteral("O'Brien's会")));
        // Six entries: the all-categories entry and five others, the typed one among them.
        QCOMPARE(items.size(), 6);

        m_form->FilterComboBoxChange(QStringLiteral("親戚"));
        // A category narrows the rows to some but not all of them, and every shown row carries it.
        QVERIFY(model->rowCount() > 0 && model->rowCount() < 30);
        QCOMPARE(
            columnValues(model, columnOf(QStringLiteral("Bunrui"))).count(QStringLiteral("親戚")), model->rowCount());
        m_form->FilterComboBoxChange(QStringLiteral("O'Brien's会"));
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("3"));
        // The all-categories entry brings back all 30 rows.
        m_form->FilterComboBoxChange(AddressList::AllCategories);
        QCOMPARE(model->rowCount(), 30);
    }

    void printFlagsToggleOneAndAll()
    {
        openFirstTestData();
        QTableView *grid = m_form->DBGrid1;
        QAbstractItemModel *model = grid->model();
        const int printB = columnOf(QStringLiteral("PrintB"));
        const QString before = model->index(1, printB).data().toString();
        grid->scrollTo(model->index(1, printB));
        const QPoint cell = grid->visualRect(model->index(1, printB)).center();
        // A real double click arrives after a single click, so both are sent. The flag must change
        // once, not twice, and no cell editor may stay open.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell); // a double click begins as a click
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(model->index(1, printB).data().toString(),
            before == QStringLiteral("Y") ? QStringLiteral("N") : QStringLiteral("Y"));
        const QList<QWidget *> editors = grid->viewport()->findChildren<QWidget *>();
        QVERIFY(std::none_of(editors.cbegin(), editors.cend(), [](QWidget *w) { return w->isVisible(); }));

        // The all-flags button: every shown row gets the opposite of the first row's flag.
        const QString barcodeBefore = model->index(0, columnOf(QStringLiteral("PostBarCode2"))).data().toString();
        bool barShown = false;
        int barMaximum = 0;
        // The bar is sampled on each value change, because by the end of the click it is hidden
        // again. Its maximum must equal the 30 rows.
        connect(m_form->progressBar(), &QProgressBar::valueChanged, this, [&](int) {
            barShown = barShown || m_form->progressBar()->isVisible();
            barMaximum = m_form->progressBar()->maximum();
        });
        const QString first = model->index(0, printB).data().toString();
        QTest::mouseClick(m_form->PrintBBitBtn, Qt::LeftButton);
        const QString expected = first == QStringLiteral("Y") ? QStringLiteral("N") : QStringLiteral("Y");
        QCOMPARE(columnValues(model, printB), QStringList(30, expected));
        QVERIFY(barShown);
        QCOMPARE(barMaximum, 30);
        QVERIFY(!m_form->progressBar()->isVisible());
        // The barcode text of row 0 is unchanged by a flag change.
        QCOMPARE(model->index(0, columnOf(QStringLiteral("PostBarCode2"))).data().toString(), barcodeBefore);
        // The action sets every shown row to the opposite of row 0's current flag. After the
        // button click that brings all 30 back to row 0's original flag.
        m_form->AllPrintBTrueAction->trigger();
        QCOMPARE(columnValues(model, printB),
            QStringList(30, first == QStringLiteral("Y") ? QStringLiteral("Y") : QStringLiteral("N")));

        // With a category chosen only its rows change.
        m_form->FilterComboBoxChange(QStringLiteral("友人"));
        const int shown = model->rowCount();
        m_form->AllPrintBTrueAction->trigger();
        m_form->FilterComboBoxChange(AddressList::AllCategories);
        QCOMPARE(columnValues(model, printB).count(expected), shown);
    }

    void exportsReadBack()
    {
        openFirstTestData();
        QTemporaryDir out;
        m_form->FilterComboBoxChange(QStringLiteral("同窓会"));
        // The table's own row count follows the filter, so shown counts only the 同窓会 rows.
        const int shown = list().rowCount();
        // The save dialog's answer is queued before the action. The typed .txt extension is
        // replaced, and the file is written as names.CSV.
        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("names.txt")));
        m_form->CVSSaveAction->trigger();
        const QString csvPath = out.filePath(QStringLiteral("names.CSV"));
        const QByteArray bytes = readAll(csvPath);
        // The export begins with a UTF-8 BOM and a quoted header ending in CRLF.
        QVERIFY(bytes.startsWith(
            "\xEF\xBB\xBF\"ID\",\"名前1\",\"名前2\",\"郵便番号\",\"住所1\",\"住所2\",\"分類\",\"印刷\",\"敬称\"\r\n"));
        const AddressCells cells = SplitAddressText(LoadTextWithEncoding(csvPath).text);
        // One header row plus the filtered rows. Columns 1, 4 and 6 must hold Name1, Add1 and the
        // category of the matching table row.
        QCOMPARE(cells.rows.size(), shown + 1);
        for (int r = 0; r < shown; ++r) {
            QCOMPARE(cells.rows.at(r + 1).at(1), list().valueAt(r, QStringLiteral("Name1")).toString());
            QCOMPARE(cells.rows.at(r + 1).at(4), list().valueAt(r, QStringLiteral("Add1")).toString());
            QCOMPARE(cells.rows.at(r + 1).at(6), QStringLiteral("同窓会"));
        }
        QVERIFY(!m_recorded.contains(csvPath)); // exports are not history entries

        // The JSON export holds the whole list and is recorded; reading it back restores it.
        m_form->FilterComboBoxChange(AddressList::AllCategories);
        const QString jsonPath = out.filePath(QStringLiteral("names.Json"));
        // A name typed without an extension gets .Json, and this export, unlike the CSV one, is
        // recorded in the history.
        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("names")));
        m_form->ActionSaveJson->trigger();
        QVERIFY(QFileInfo::exists(jsonPath));
        QCOMPARE(m_recorded.last(), jsonPath);
        const QString name = list().valueAt(5, QStringLiteral("Name1")).toString();
        const QString code = list().valueAt(5, QStringLiteral("PostBarCode3")).toString();
        // The table is emptied first, so only the file just loaded can bring back the rows and the
        // barcode of row 5.
        list().emptyTable();
        m_form->OpenAddressFile(jsonPath, 0);
        QCOMPARE(list().rowCount(), 30);
        QCOMPARE(list().valueAt(5, QStringLiteral("Name1")).toString(), name);
        QCOMPARE(list().valueAt(5, QStringLiteral("PostBarCode3")).toString(), code);
        QCOMPARE(m_form->statusPanel(2)->text(), jsonPath);
        QVERIFY(!m_form->ActionCSVTitleReset->isVisible());
        QCOMPARE(m_import.opened.size(), 1); // no import dialog for a snapshot

        // A file that is not a list: the message, the list unchanged.
        const QString broken = out.filePath(QStringLiteral("broken.json"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        // A file that does not parse raises one message naming it. The list and the path in status
        // panel 2 stay as they were.
        m_form->OpenAddressFile(broken, 0);
        QCOMPARE(m_folder->dialogs.messages().last(), broken + QStringLiteral(" は読み込めませんでした。"));
        QCOMPARE(list().rowCount(), 30);
        QCOMPARE(m_form->statusPanel(2)->text(), jsonPath);
    }

    // 宛名リスト opened from the designer: its CSV and JSON saves of the print data enter the
    // used-file history, and removing prefectures with an empty address zip table sets it up.
    void printDataWindowReachesTheHistoryAndTheZipSetUp()
    {
        openFirstTestData();
        // CustDataPT is filled from the list first. The designer is then built on the same data
        // module.
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
        const int printRows = m_atena->CustDataPT->rowCount();
        QVERIFY(printRows > 0);
        StyleRules rules(*m_atena);
        TEnvelopeStyleSetForm designer(*m_atena, rules);
        // After this wiring the grid window's saves reach the form's recordInHistory hook and its
        // zip set-up reaches setUpPostZipCodes.
        ConnectPrintDataWindow(designer, *m_form);
        int zipSetUps = 0;
        m_form->setUpPostZipCodes = [&zipSetUps] { ++zipSetUps; };
        designer.ActionPrintCustGrid->trigger();
        TPrintCustGridForm *grid = designer.PrintCustGridForm();
        QVERIFY(grid->isVisible());

        QTemporaryDir out;
        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("宛名リスト")));
        // The JSON save appends .Json to the typed name and holds every print row.
        grid->ActionSaveJson->trigger();
        const QString json = out.filePath(QStringLiteral("宛名リスト.Json"));
        QCOMPARE(m_recorded.last(), json);
        MemTable saved(QStringLiteral("CustDataPT"));
        QVERIFY(saved.load(json));
        QCOMPARE(saved.rowCount(), printRows);

        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("宛名リスト.csv")));
        grid->ActionSaveCSVAction->trigger();
        QCOMPARE(m_recorded.last(), out.filePath(QStringLiteral("宛名リスト.csv")));

        // The address zip table is emptied and reloaded, so removing prefectures has to go through
        // the set-up. The two Ok answers are queued for the questions on that path, and the hook
        // must run once.
        QVERIFY(m_atena->db().exec(QStringLiteral("Delete From PostZipCode")).ok);
        QVERIFY(m_atena->ReloadZipTables());
        m_folder->dialogs.answers << MsgButton::Ok << MsgButton::Ok;
        grid->ActionRemovalPrefecture->trigger();
        QCOMPARE(zipSetUps, 1);
    }

    // The save dialog asks about the name typed; the export's own extension may name another
    // file that exists: that one is asked about again before it is replaced.
    void exportsAskBeforeReplacingTheFileTheirExtensionNames_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("CSV") << false;
        QTest::newRow("JSON") << true;
    }
    void exportsAskBeforeReplacingTheFileTheirExtensionNames()
    {
        QFETCH(bool, json);
        openFirstTestData();
        QTemporaryDir out;
        // The file that the export's own extension will name exists beforehand with four bytes of
        // content.
        const QString existing = out.filePath(json ? QStringLiteral("list.Json") : QStringLiteral("list.CSV"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        QAction *action = json ? m_form->ActionSaveJson : m_form->CVSSaveAction;

        // The typed name "list" matches no file, so the save dialog itself raises nothing. The
        // export then adds its extension, finds the existing file and asks about it. No leaves the
        // content and the history untouched.
        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("list")));
        m_folder->dialogs.answers.enqueue(MsgButton::No);
        action->trigger();
        QCOMPARE(m_folder->dialogs.calls.last().kind, MsgKind::Confirmation);
        QVERIFY(m_folder->dialogs.calls.last().text.contains(existing));
        QCOMPARE(readAll(existing), QByteArray("kept"));
        QVERIFY(!m_recorded.contains(existing));

        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("list")));
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        action->trigger();
        // Yes replaces the four-byte file with a full export.
        QVERIFY(readAll(existing).size() > 100);

        // A new name is written without a question.
        const int calls = m_folder->dialogs.calls.size();
        m_folder->dialogs.values.enqueue(out.filePath(QStringLiteral("other")));
        action->trigger();
        // For a name that matches no file, the save dialog is the only dialog call.
        QCOMPARE(m_folder->dialogs.calls.size(), calls + 1); // the save dialog only
        QVERIFY(QFileInfo::exists(out.filePath(json ? QStringLiteral("other.Json") : QStringLiteral("other.CSV"))));
    }

    // Choosing a file to open leaves what the user copied where it was.
    void openingAFileKeepsTheClipboard()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("山田 太郎\t東京都"));
        // An empty value stands for a cancelled open dialog. The clipboard text must survive the
        // open dialog.
        m_folder->dialogs.values.enqueue(QString()); // the open dialog cancelled
        m_form->ActionLoadNewAtena->trigger();
        QCOMPARE(m_folder->dialogs.calls.last().what, QStringLiteral("openFileName"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("山田 太郎\t東京都"));
    }

    // A JSON file of another table is no address list: refused by name, kept out of the history.
    void jsonFileOfAnotherTableIsRefused()
    {
        openFirstTestData();
        QTemporaryDir out;
        const QString other = out.filePath(QStringLiteral("options.json"));
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Well-formed table JSON whose table name is not the list's.
        file.write(R"({"table":"Foo","columns":[{"name":"Name1","type":"text"}],"rows":[{"Name1":"x"}]})");
        file.close();
        const QString shown = m_form->statusPanel(2)->text();
        m_recorded.clear();
        m_form->OpenAddressFile(other, 0);
        // One message naming the file. The list, the history and status panel 2 stay unchanged.
        QCOMPARE(m_folder->dialogs.messages().size(), 1);
        QVERIFY(m_folder->dialogs.messages().last().contains(other));
        QCOMPARE(list().rowCount(), 30);
        QVERIFY(m_recorded.isEmpty());
        QCOMPARE(m_form->statusPanel(2)->text(), shown);
    }

    // A list edited in the grid is not replaced without a question: Cancel keeps it, Yes saves
    // it first (a cancelled save keeps it too), No lets it go. Opening another kind of file
    // replaces nothing and asks nothing.
    void editedListIsNotReplacedWithoutAQuestion()
    {
        openFirstTestData();
        const int name1 = columnOf(QStringLiteral("Name1"));
        QVERIFY(m_form->gridModel()->setData(m_form->gridModel()->index(0, name1), QStringLiteral("編集済み")));
        // True while row 0 of the list still holds the grid edit.
        auto edited = [this] { return list().valueAt(0, QStringLiteral("Name1")).toString() == u"編集済み"; };
        QVERIFY(edited());
        const QString question = QStringLiteral("宛名リストの編集が保存されていません。\r\n保存しますか？");
        const int opened = m_import.opened.size();

        // The list is sorted first, so the test can also see that a kept list keeps its order.
        m_form->DBGrid1TitleClick(name1);
        // Cancel: exactly one question, offering Yes, No and Cancel, and no import is run.
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        m_form->OpenAddressFile(testDataFile(1), 0);
        QCOMPARE(m_folder->dialogs.messages(), QStringList {question});
        QVERIFY(m_form->ActionSortClear->isVisible()); // the kept list keeps its order
        m_form->ActionSortClear->trigger();
        QCOMPARE(m_folder->dialogs.calls.last().buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
        QCOMPARE(m_import.opened.size(), opened);
        QVERIFY(edited());

        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        m_folder->dialogs.values.enqueue(QString()); // the save dialog cancelled
        // Pasting also asks before replacing. Yes followed by a cancelled save dialog keeps the
        // list and runs no import.
        m_form->PasteAddressText(QStringLiteral("番号,氏名\r\n1,山田\r\n"));
        QCOMPARE(m_import.opened.size(), opened);
        QVERIFY(edited());

        QTemporaryDir out;
        const QString saved = out.filePath(QStringLiteral("edited.Json"));
        // Yes with a file name saves the edited list there as JSON, and only then imports the new
        // file.
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        m_folder->dialogs.values.enqueue(saved);
        m_form->OpenAddressFile(testDataFile(1), 0);
        QCOMPARE(m_import.opened.size(), opened + 1);
        QVERIFY(!edited());
        MemTable back;
        QVERIFY(back.load(saved));
        QCOMPARE(back.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("編集済み"));

        // A freshly opened list has no edits: no question.
        int calls = m_folder->dialogs.calls.size();
        // A list just opened has no edits, so opening another asks nothing.
        m_form->OpenAddressFile(testDataFile(0), 0);
        QCOMPARE(m_folder->dialogs.calls.size(), calls);

        QVERIFY(m_form->gridModel()->setData(m_form->gridModel()->index(0, name1), QStringLiteral("編集済み")));
        QFile memo(out.filePath(QStringLiteral("memo.txt")));
        QVERIFY(memo.open(QIODevice::WriteOnly));
        memo.close();
        calls = m_folder->dialogs.calls.size();
        // A file of another kind replaces nothing, so it asks nothing and the pending edit
        // survives. The next import asks once, and No drops the edit.
        m_form->OpenAddressFile(memo.fileName(), 0);
        QCOMPARE(m_folder->dialogs.calls.size(), calls);
        m_folder->dialogs.answers.enqueue(MsgButton::No);
        m_form->OpenAddressFile(testDataFile(0), 0);
        QCOMPARE(m_folder->dialogs.calls.size(), calls + 1);
        QVERIFY(!edited());
    }

    void closingWithEditsAsksFirst()
    {
        openFirstTestData();
        const int name1 = columnOf(QStringLiteral("Name1"));
        QVERIFY(m_form->gridModel()->setData(m_form->gridModel()->index(0, name1), QStringLiteral("編集済み")));
        m_form->show();
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        // close() returns false when the question is answered with Cancel. The window stays shown
        // and the edit remains.
        QVERIFY(!m_form->close());
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList {QStringLiteral("宛名リストの編集が保存されていません。\r\n保存しますか？")});
        QVERIFY(m_form->isVisible());
        QCOMPARE(list().valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("編集済み"));
    }

    // A correction in 宛名リスト reaches the list when the designer closes (asked with the count),
    // then its JSON export; the designer's 終了 asks the list's question, and Cancel keeps the
    // program and the designer.
    void printDataCorrectionsReachTheListAndItsExport()
    {
        openFirstTestData();
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
        StyleRules rules(*m_atena);
        TEnvelopeStyleSetForm designer(*m_atena, rules);
        ConnectPrintDataWindow(designer, *m_form);
        ConnectDesignerToProgramEnd(designer, *m_form);
        bool ended = false;
        designer.endProgram = [&ended] { ended = true; };
        QVERIFY(designer.PrepareShow(false));
        designer.ActionPrintCustGrid->trigger();
        TPrintCustGridForm *grid = designer.PrintCustGridForm();
        MemTable &print = *m_atena->CustDataPT;
        // Types a new Name1 into the first print row through the grid window and posts it with
        // Return. If a close has hidden the window, it is opened again.
        auto correct = [&](const QString &name) {
            if (!grid->isVisible())
                designer.ActionPrintCustGrid->trigger();
            QVERIFY(print.first());
            grid->Name1DBLabeledEdit->setFocus();
            grid->Name1DBLabeledEdit->setText(name);
            QTest::keyClick(grid->Name1DBLabeledEdit, Qt::Key_Return);
            QCOMPARE(print.valueAt(0, QStringLiteral("Name1")).toString(), name);
        };
        // Print rows may not share the list's positions, so the list row is found by LineNo.
        const int lineNo = print.valueAt(0, QStringLiteral("LineNo")).toInt();
        auto listName = [&] {
            const int pos = list().findRow([&](const RecordRef &row) {
                return row.value(list().fieldIndex(QStringLiteral("LineNo"))).toInt() == lineNo;
            });
            return list().valueAt(pos, QStringLiteral("Name1")).toString();
        };
        correct(QStringLiteral("宛名を直した"));

        // Closing the designer asks whether to write the corrections back, naming their count. Yes
        // copies the name into the matching list row.
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        designer.close();
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList {QStringLiteral("宛名リストで修正した 1 件を宛名データに反映しますか？")});
        QCOMPARE(listName(), QStringLiteral("宛名を直した"));

        QTemporaryDir out;
        const QString json = out.filePath(QStringLiteral("直した.Json"));
        m_folder->dialogs.values.enqueue(json);
        m_form->ActionSaveJson->trigger();
        MemTable saved;
        QVERIFY(saved.load(json));
        QVERIFY(saved.locate(QStringLiteral("LineNo"), lineNo));
        QCOMPARE(saved.value(QStringLiteral("Name1")).toString(), QStringLiteral("宛名を直した"));
        QCOMPARE(m_recorded.last(), json);

        // Saved, nothing is asked; a further correction written back by the designer's 終了 is.
        correct(QStringLiteral("もう一度直した"));
        // The log is cleared, so messages() holds only what 終了 asks.
        m_folder->dialogs.calls.clear();
        // Yes writes the second correction back. Cancel answers the list's unsaved-edits question,
        // so endProgram is not called and the data module stays connected.
        m_folder->dialogs.answers << MsgButton::Yes << MsgButton::Cancel;
        designer.ActionCloseCheck->trigger();
        QCOMPARE(m_folder->dialogs.messages(),
            (QStringList {QStringLiteral("宛名リストで修正した 1 件を宛名データに反映しますか？"),
                QStringLiteral("宛名リストの編集が保存されていません。\r\n保存しますか？")}));
        QCOMPARE(listName(), QStringLiteral("もう一度直した"));
        QVERIFY(!ended);
        QVERIFY(m_atena->IsConnected());
        // The designer is a local of this test. The form's hook is cleared while it still exists,
        // before cleanup destroys the form.
        m_form->beforeTermination = nullptr; // the designer goes first
    }

    // Menu 終了 asks the close box's question about unsaved edits: Cancel keeps the program
    // running, No ends it without the edits, Yes saves them first.
    void menuEndAsksAboutUnsavedEdits_data()
    {
        // The answer travels through the data table as an int and is cast back to MsgButton.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Cancel") << int(MsgButton::Cancel) << false << false;
        QTest::newRow("No") << int(MsgButton::No) << true << false;
        QTest::newRow("Yes") << int(MsgButton::Yes) << true << true;
    }
    void menuEndAsksAboutUnsavedEdits()
    {
        QFETCH(int, answer);
        QFETCH(bool, ends);
        QFETCH(bool, saved);
        openFirstTestData();
        const int name1 = columnOf(QStringLiteral("Name1"));
        QVERIFY(m_form->gridModel()->setData(m_form->gridModel()->index(0, name1), QStringLiteral("編集済み")));
        QTemporaryDir out;
        const QString json = out.filePath(QStringLiteral("終了前.Json"));
        m_folder->dialogs.answers.enqueue(MsgButton(answer));
        // A file name is queued for every row, and only the Yes path takes it.
        m_folder->dialogs.values.enqueue(json);
        m_form->ActionTerminateOperations->trigger();
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList {QStringLiteral("宛名リストの編集が保存されていません。\r\n保存しますか？")});
        // Ending disconnects the data module and stops the idle watch. Cancel leaves both running.
        QCOMPARE(m_atena->IsConnected(), !ends);
        QCOMPARE(m_form->idleWatch().isRunning(), !ends);
        QCOMPARE(QFileInfo::exists(json), saved);
        if (saved) {
            MemTable back;
            QVERIFY(back.load(json));
            QCOMPARE(back.valueAt(0, QStringLiteral("Name1")).toString(), QStringLiteral("編集済み"));
        }
    }

    // The idle shutdown asks nothing: the unsaved list goes to a recovery file, and the next
    // start names it and opens it on request, once.
    void idleShutdownKeepsEditsInARecoveryFile()
    {
        openFirstTestData();
        const int name1 = columnOf(QStringLiteral("Name1"));
        QVERIFY(m_form->gridModel()->setData(m_form->gridModel()->index(3, name1), QStringLiteral("放置前の編集")));
        idleForHalfAnHour();
        // The idle shutdown raises no dialog at all. It disconnects and writes all 30 rows, edit
        // included, to the single recovery file.
        QVERIFY(m_folder->dialogs.calls.isEmpty());
        QVERIFY(!m_atena->IsConnected());
        const QString recovery = recoveryFile();
        MemTable kept;
        QVERIFY(kept.load(recovery));
        QCOMPARE(kept.rowCount(), 30);
        QCOMPARE(kept.valueAt(3, QStringLiteral("Name1")).toString(), QStringLiteral("放置前の編集"));

        // The next start.
        m_form.reset();
        m_atena.reset();
        m_form = std::make_unique<TMainForm>();
        m_atena = std::make_unique<TAtenaDB>();
        QVERIFY(m_atena->StartUp());
        m_form->setDataModule(m_atena.get());
        // Yes answers the notice naming the recovery file. The list then comes from it and status
        // panel 2 shows its path.
        m_folder->dialogs.answers.enqueue(MsgButton::Yes);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_folder->dialogs.messages(), QStringList {RecoveryFileNotice(recovery)});
        QCOMPARE(list().valueAt(3, QStringLiteral("Name1")).toString(), QStringLiteral("放置前の編集"));
        QCOMPARE(m_form->statusPanel(2)->text(), recovery);
        // The recovery file is handed out once. After this start none remains to take.
        QVERIFY(TakeRecoveryFile().isEmpty());
    }

    // The idle shutdown while the designer shows: its corrections of 宛名リスト go back to the
    // list without a question and reach the recovery file.
    void idleShutdownInTheDesignerKeepsItsCorrections()
    {
        openFirstTestData();
        QVERIFY(ActionPrintDataSet(*m_atena, std::nullopt).result);
        StyleRules rules(*m_atena);
        TEnvelopeStyleSetForm designer(*m_atena, rules);
        ConnectPrintDataWindow(designer, *m_form);
        ConnectDesignerToProgramEnd(designer, *m_form);
        QVERIFY(designer.PrepareShow(false));
        designer.show();
        MemTable &print = *m_atena->CustDataPT;
        const int lineNo = print.valueAt(0, QStringLiteral("LineNo")).toInt();
        // The correction goes straight into CustDataPT through edit, setValue and post, the table
        // behind the designer's grid.
        QVERIFY(print.first());
        QVERIFY(print.edit());
        QVERIFY(print.setValue(QStringLiteral("Add2"), QStringLiteral("放置中の修正")));
        QVERIFY(print.post());

        idleForHalfAnHour();
        m_form->beforeTermination = nullptr; // the designer goes first
        QVERIFY(m_folder->dialogs.calls.isEmpty());
        // The shutdown closes the designer without a question. The correction is then found in the
        // recovery file by LineNo.
        QVERIFY(!designer.isVisible());
        QVERIFY(!m_atena->IsConnected());
        MemTable kept;
        QVERIFY(kept.load(recoveryFile()));
        QVERIFY(kept.locate(QStringLiteral("LineNo"), lineNo));
        QCOMPARE(kept.value(QStringLiteral("Add2")).toString(), QStringLiteral("放置中の修正"));
    }

    void pastedTextBecomesTheClipboardFile()
    {
        // Tab-separated rows with CRLF, one name holding a character outside the Basic
        // Multilingual Plane.
        QGuiApplication::clipboard()->setText(QStringLiteral("番号\t氏名\t郵便番号\t住所1\r\n"
                                                             "7\t山田 太郎\t100-0005\t東京都千代田区丸の内1-9-1\r\n"
                                                             "8\t𠮷田 花子\t150-0002\t東京都渋谷区渋谷2-21-1\r\n"));
        m_form->Action1->trigger();
        const QString clip = UserFilePath(AddressList::ClipboardFileName);
        QCOMPARE(m_import.opened, QStringList {clip});
        QCOMPARE(readAll(clip),
            QByteArray("\xEF\xBB\xBF")
                + QStringLiteral("番号,氏名,郵便番号,住所1\r\n"
                                 "7,山田 太郎,100-0005,東京都千代田区丸の内1-9-1\r\n"
                                 "8,𠮷田 花子,150-0002,東京都渋谷区渋谷2-21-1\r\n")
                      .toUtf8());
        QCOMPARE(list().rowCount(), 2);
        // The character outside the Basic Multilingual Plane survives the round trip through the
        // file intact.
        QCOMPARE(list().valueAt(1, QStringLiteral("Name1")).toString(), QStringLiteral("𠮷田 花子"));

        // Text of a single column is refused with a Warning offering only Close. Empty text gets
        // its own message, and neither reaches the import.
        m_form->PasteAddressText(QStringLiteral("山田 太郎\r\n佐藤 花子\r\n"));
        QCOMPARE(m_folder->dialogs.calls.last().text,
            QStringLiteral("クリップボードが住所データとして適切な形式ではありません"));
        QCOMPARE(m_folder->dialogs.calls.last().kind, MsgKind::Warning);
        QCOMPARE(m_folder->dialogs.calls.last().buttons, MsgButtons(MsgButton::Close));
        m_form->PasteAddressText(QString());
        QCOMPARE(m_folder->dialogs.calls.last().text, QStringLiteral("クリップボードが空です"));
        QCOMPARE(m_import.opened.size(), 1);
    }

    void droppingTwoFilesWarnsAndOneFileOpens()
    {
        // Sends a drag-enter and then a drop carrying the given files to the form, as a drag from
        // the desktop would.
        auto drop = [this](const QStringList &paths) {
            QMimeData data;
            QList<QUrl> urls;
            for (const QString &p : paths)
                urls << QUrl::fromLocalFile(p);
            data.setUrls(urls);
            // The drop goes to the widget that accepted the drag when it entered.
            QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(m_form.get(), &enter);
            // The form must accept the drag on entry, or the drop is not delivered to it.
            QVERIFY(enter.isAccepted());
            QDropEvent event(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(m_form.get(), &event);
        };
        // Two files: one message, no import, and the list stays empty.
        drop({testDataFile(0), testDataFile(1)});
        QCOMPARE(m_folder->dialogs.messages(), QStringList {QStringLiteral("ドロップするファイルは1つにしてください")});
        QVERIFY(m_import.opened.isEmpty());
        QCOMPARE(list().rowCount(), 0);
        drop({testDataFile(1)});
        QCOMPARE(m_import.opened, QStringList {testDataFile(1)});
        QCOMPARE(list().rowCount(), 30);
    }

    void openingDispatchesByExtensionAndMode()
    {
        QTemporaryDir out;
        // Another kind of file: recorded and handed to the desktop; the list stays.
        const QString text = out.filePath(QStringLiteral("memo.txt"));
        // Creates an empty memo.txt.
        QFile(text).open(QIODevice::WriteOnly);
        m_folder->dialogs.values.enqueue(text);
        m_form->ActionLoadNewAtena->trigger();
        // A file that is not a list goes to the shell hook and into the history, and no import
        // runs.
        QCOMPARE(m_shell, QStringList {text});
        QCOMPARE(m_recorded, QStringList {text});
        QVERIFY(m_import.opened.isEmpty());

        // A missing file leaves the history.
        m_form->OpenAddressFile(out.filePath(QStringLiteral("gone.csv")), 1);
        // Mode 1 on a path that does not exist removes it from the history.
        QCOMPARE(m_deleted, QStringList {out.filePath(QStringLiteral("gone.csv"))});

        // Mode 1 reopens from the snapshot when the history can.
        const QString csv = testDataFile(2);
        m_form->reopenFromHistory = [](const QString &) { return true; };
        m_form->OpenAddressFile(csv, 1);
        QVERIFY(m_import.opened.isEmpty());
        QCOMPARE(m_form->statusPanel(2)->text(), csv);
        QVERIFY(m_form->ActionCSVTitleReset->isVisible());

        // Mode 0 always imports; a cancelled import is recorded without a snapshot.
        m_import.result = ImportCancelled;
        m_recorded.clear();
        // Mode 0 imports even though the history could reopen. A cancelled import is recorded but
        // takes no snapshot.
        m_form->OpenAddressFile(csv, 0);
        QCOMPARE(m_import.opened, QStringList {csv});
        QCOMPARE(m_recorded, QStringList {csv});
        QVERIFY(m_snapshots.isEmpty());

        // The column assignment again: the file of the list on screen, with ReShow.
        m_import.result = ImportOk;
        // The reassignment reopens the file currentHistoryFile names, with ReShow set, and the
        // completed import takes a snapshot.
        m_form->currentHistoryFile = [csv] { return csv; };
        m_form->ActionCSVTitleReset->trigger();
        QCOMPARE(m_import.reShows.last(), true);
        QCOMPARE(m_snapshots, QStringList {csv});

        // Import and go on to printing: the print data is prepared before the panel shows the file.
        m_import.result = ImportAndPrint;
        m_folder->dialogs.answers.enqueue(MsgButton::Ignore); // the test data has barcode errors
        // ImportAndPrint goes on past the barcode question to prepare print data once and show the
        // designer for addresses, not the sender only.
        m_form->OpenAddressFile(csv, 0);
        QCOMPARE(m_printDataSets, 1);
        QCOMPARE(m_designer, QList<bool> {false});
    }

    void ctrlZUndoesCellEditsOfTheGrid()
    {
        openFirstTestData();
        QAbstractItemModel *model = m_form->DBGrid1->model();
        const int name = columnOf(QStringLiteral("Name1"));
        const int category = columnOf(QStringLiteral("Bunrui"));
        const QString name2Before = model->index(2, name).data().toString();
        const QString categoryBefore = model->index(5, category).data().toString();
        QVERIFY(model->setData(model->index(2, name), QStringLiteral("書き換え 一")));
        QVERIFY(model->setData(model->index(5, category), QStringLiteral("取引先")));
        QVERIFY(model->setData(model->index(2, name), QStringLiteral("書き換え 二")));
        QCOMPARE(model->index(2, name).data().toString(), QStringLiteral("書き換え 二"));

        m_form->DBGrid1->setFocus();
        // Each Ctrl+Z undoes one cell edit, newest first: the second name, then the category, then
        // the first name.
        QTest::keyClick(m_form->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model->index(2, name).data().toString(), QStringLiteral("書き換え 一"));
        QTest::keyClick(m_form->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model->index(5, category).data().toString(), categoryBefore);
        QTest::keyClick(m_form->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model->index(2, name).data().toString(), name2Before);
        // Nothing further back than the opened list.
        QVERIFY(!m_form->ActionUndoCellEdit->isEnabled());
        // Past the opened list there is nothing to undo, so a further Ctrl+Z changes nothing.
        QTest::keyClick(m_form->DBGrid1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(model->index(2, name).data().toString(), name2Before);

        // Another list opened: the edits of the old one are not undone into it.
        QVERIFY(model->setData(model->index(2, name), QStringLiteral("書き換え 三")));
        QVERIFY(m_form->ActionUndoCellEdit->isEnabled());
        m_folder->dialogs.answers.enqueue(MsgButton::No); // discard the edit
        // Opening a list, after No discards the pending edit, empties the undo history.
        openFirstTestData();
        QVERIFY(!m_form->ActionUndoCellEdit->isEnabled());
    }

    void statusBarCountsRowsPrintRowsAndBarcodeErrors()
    {
        openFirstTestData();
        // The expected counts are computed from the table itself.
        int rows = list().rowCount(), print = 0, errors = 0;
        for (int r = 0; r < rows; ++r) {
            print += list().valueAt(r, QStringLiteral("PrintB")).toBool() ? 1 : 0;
            errors += HasBarcodeError(list().valueAt(r, QStringLiteral("PostBarCode3")).toString()) ? 1 : 0;
        }
        QVERIFY(rows > 0 && errors > 0);
        const auto expected = [](int r, int p, int e) {
            return QStringLiteral("全 %1件  印刷 %2件  バーコードエラー %3件").arg(r).arg(p).arg(e);
        };
        // QTRY_COMPARE keeps polling, so a panel updated later in the event loop still passes.
        QTRY_COMPARE(m_form->statusPanel(1)->text(), expected(rows, print, errors));

        // A print flag turned off, then a row removed: the counts follow.
        const bool wasPrinted = list().valueAt(0, QStringLiteral("PrintB")).toBool();
        // One flag flipped moves the print count by one in whichever direction the flip went.
        QVERIFY(AddressList::TogglePrintFlag(list(), 0));
        print += wasPrinted ? -1 : 1;
        QTRY_COMPARE(m_form->statusPanel(1)->text(), expected(rows, print, errors));
        // Removing row 0 lowers the row count by one, and the other counts by whether that row was
        // printed or had an error.
        list().setCurrentRow(0);
        const bool removedError = HasBarcodeError(list().value(QStringLiteral("PostBarCode3")).toString());
        const bool removedPrint = list().value(QStringLiteral("PrintB")).toBool();
        QVERIFY(list().deleteRow());
        QTRY_COMPARE(m_form->statusPanel(1)->text(),
            expected(rows - 1, print - (removedPrint ? 1 : 0), errors - (removedError ? 1 : 0)));
        // The panel is wide enough to show its whole text.
        QVERIFY(m_form->statusPanel(1)->sizeHint().width() <= m_form->statusPanel(1)->width());
    }

    void stepToPrintingChecksBarcodesAndEmptyLists()
    {
        openFirstTestData();
        // The warning names how many rows to print have an error and the first of them.
        QList<int> errorLines;
        // Only rows that are both marked for printing and carry a barcode error count toward the
        // warning.
        for (int r = 0; r < list().rowCount(); ++r) {
            if (HasBarcodeError(list().valueAt(r, QStringLiteral("PostBarCode3")).toString())
                && list().valueAt(r, QStringLiteral("PrintB")).toBool())
                errorLines.append(list().valueAt(r, QStringLiteral("LineNo")).toInt());
        }
        QVERIFY(!errorLines.isEmpty());
        QStringList first;
        for (int n : errorLines.mid(0, 5))
            first.append(QString::number(n));
        const QString question
            = QStringLiteral("バーコードエラーがあります\r\n必要ならエラーチェックをしてください\r\n")
            + QStringLiteral("%1件（行 %2%3）")
                  .arg(errorLines.size())
                  .arg(first.join(QStringLiteral("、")), errorLines.size() > 5 ? QStringLiteral(" ほか") : QString());
        // Cancel on the Error-kind question, which offers Cancel and Ignore, prepares no print
        // data.
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        m_form->EnvelopeStyleSetAction->trigger();
        QCOMPARE(m_folder->dialogs.calls.last().text, question);
        QCOMPARE(m_folder->dialogs.calls.last().kind, MsgKind::Error);
        QCOMPARE(m_folder->dialogs.calls.last().buttons, MsgButton::Cancel | MsgButton::Ignore);
        QCOMPARE(m_printDataSets, 0);
        m_folder->dialogs.answers.enqueue(MsgButton::Ignore);
        // The toolbar button takes the same path as the action. Ignore goes on to the print data
        // and the address designer.
        QTest::mouseClick(m_form->EnvelopeStyleSetButton, Qt::LeftButton);
        QCOMPARE(m_printDataSets, 1);
        QCOMPARE(m_designer, QList<bool> {false});

        // Errors only in rows not printed: no question.
        const int calls = m_folder->dialogs.calls.size();
        // Every printed row with an error is unmarked, so the next step raises no question and
        // prepares print data again.
        for (int r = 0; r < list().rowCount(); ++r) {
            if (HasBarcodeError(list().valueAt(r, QStringLiteral("PostBarCode3")).toString())
                && list().valueAt(r, QStringLiteral("PrintB")).toBool())
                QVERIFY(AddressList::TogglePrintFlag(list(), r));
        }
        m_form->EnvelopeStyleSetAction->trigger();
        QCOMPARE(m_folder->dialogs.calls.size(), calls);
        QCOMPARE(m_printDataSets, 2);

        // An empty list: the sender-only question.
        list().emptyTable();
        // An empty list offers to print the sender only. Cancel opens nothing, and m_designer
        // keeps its two earlier entries.
        m_folder->dialogs.answers.enqueue(MsgButton::Cancel);
        m_form->EnvelopeStyleSetAction->trigger();
        QCOMPARE(
            m_folder->dialogs.calls.last().text, QStringLiteral("宛名データがありません。\r\n署名のみ印刷できます。"));
        QCOMPARE(m_designer.size(), 2);
        // With no answer queued, the step reaches the designer with senderOnly set and prepares no
        // print data.
        m_form->EnvelopeStyleSetAction->trigger();
        QCOMPARE(m_designer.last(), true);
        QCOMPARE(m_printDataSets, 2);
    }

    void hiddenKeysShowToolBarAndHistoryPanel()
    {
        QVERIFY(!m_form->toolBar()->isVisible());
        const auto all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
        m_form->DBGrid1->setFocus();
        // Ctrl+Shift+Alt+F5 toggles the tool bar. Without Alt, F5 does nothing.
        QTest::keyClick(m_form->DBGrid1, Qt::Key_F5, all);
        QVERIFY(m_form->toolBar()->isVisible());
        QTest::keyClick(m_form->DBGrid1, Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(m_form->toolBar()->isVisible());
        QTest::keyClick(m_form->DBGrid1, Qt::Key_F5, all);
        QVERIFY(!m_form->toolBar()->isVisible());

        QVERIFY(!m_form->UsedListPanel->isVisible());
        // Ctrl+Shift+Alt+F11 shows the used-file history panel.
        QTest::keyClick(m_form->DBGrid1, Qt::Key_F11, all);
        QVERIFY(m_form->UsedListPanel->isVisible());

        QMenuBar *bar = m_form->menuBar();
        // A point near the right end of the menu bar, clear of its menu titles. Ctrl+Alt clicking
        // there turns the hidden tool bar on, and a Ctrl-only click leaves it as it is.
        const QPoint empty(bar->width() - 5, bar->height() / 2);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier, empty);
        QVERIFY(m_form->toolBar()->isVisible());
        QTest::mouseClick(bar, Qt::LeftButton, Qt::ControlModifier, empty);
        QVERIFY(m_form->toolBar()->isVisible());
    }
};

// QTEST_MAIN creates a full QApplication, which these widget, clipboard and drag-and-drop tests
// need.
QTEST_MAIN(TestMainList)
#include "tst_main_list_ui.moc"
