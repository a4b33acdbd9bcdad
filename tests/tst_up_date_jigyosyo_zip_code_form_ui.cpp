/*
 * Tests the postal-code form that downloads the address and office archives over HTTP and rebuilds
 * the PostZipCode and JigyosyoZipCode tables. Each test gets a fresh program folder and database,
 * filled from the small "first" edition of the archives. A loopback HTTP server serves the
 * "second" edition, and the INI file points the form's reachability check and download base URL at
 * it. Dialog messages recorded by the test folder are compared as lists, and tables are compared
 * as text dumps. A failed update must therefore leave the two live tables and their save copies
 * exactly as they were.
 */
#include "app/up_date_jigyosyo_zip_code_form.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/processing.h"
#include "datamodule/atena_db.h"
#include "postal/zip_download.h"
#include "postal/zip_table_refresh.h"

#include "loopback_http_server.h"
#include "table_dump.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>

namespace {

// Each edition of the archives sits in its own subfolder here.
const QString Archives = QStringLiteral(LUMETTA_TEST_DATA "/postal/archives/");
// These are the exact texts the form shows. The expected message lists are built from them.
const QString NoInternet = QStringLiteral("インターネットに接続できないので、郵便番号のダウンロードができません。");
const QString Failed = QStringLiteral("ダウンロードに失敗しました。");
const QString OfficeFailed = QStringLiteral("事業所郵便番号簿ダウンロードに失敗しました。");
const QString AskAddress
    = QStringLiteral("日本郵便のホームページから「住所郵便番号データ」をダウンロードしてデータベースを更新します。");
const QString AskOffice = QStringLiteral(
    "日本郵便のホームページから「大口事業所個別番号データ」をダウンロードしてデータベースを更新します。");

// Returns an empty array if the file cannot be opened, so a missing archive is served as an empty
// body rather than stopping the test here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The URL path of each table kind, as bytes, serves as the key into the server's routes.
QByteArray pathOf(ZipTableKind kind)
{
    return ZipTableSpecOf(kind).urlPath.toUtf8();
}

} // namespace

class TestUpDateJigyosyoZipCodeFormUi : public QObject
{
    Q_OBJECT
private:
    // cleanup releases these in reverse order: form, database, server, folder. The form is built
    // on a reference to m_atena and must go first.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<TAtenaDB> m_atena;
    std::unique_ptr<TUpDateJigyosyoZipCodeForm> m_form;
    std::unique_ptr<LoopbackHttpServer> m_server;

    QString dump(const QString &table) { return DumpTable(m_atena->db(), table); }
    int rows(const QString &table)
    {
        // Returns -1 when the query yields no row, which keeps a failed count apart from an empty
        // table.
        QSqlQuery query = m_atena->db().select(QStringLiteral("Select Count(*) From ") + table);
        return query.next() ? query.value(0).toInt() : -1;
    }
    // Points the route of every table kind at that edition's archive, so later triggers download
    // it.
    void serveEdition(const QString &edition)
    {
        for (const ZipTableKind kind : AllZipTableKinds)
            m_server->routes[pathOf(kind)].body
                = readFile(Archives + edition + u'/' + ZipTableSpecOf(kind).archiveName);
    }
    // Every update is expected to leave this folder empty, whether it succeeds or fails.
    QStringList downloadFolderFiles() const { return QDir(ZipDownloadFolder()).entryList(QDir::Files); }

private slots:
    // Runs once before all tests, so each database created in init is filled from the same
    // archives.
    void initTestCase()
    {
        // New program folders are filled from the first small edition (as under ctest).
        qputenv("LUMETTA_JAPANPOST_DIR", QString(Archives + QStringLiteral("first")).toUtf8());
    }
    void init()
    {
        m_folder = std::make_unique<TestProgramFolder>();
        m_atena = std::make_unique<TAtenaDB>();
        // The new database is filled from the first edition of the small archives.
        QVERIFY(m_atena->StartUp());
        // 40 and 12 are the first edition's counts. The second edition has 25 and 8.
        QCOMPARE(rows(QStringLiteral("PostZipCode")), 40);
        QCOMPARE(rows(QStringLiteral("JigyosyoZipCode")), 12);
        m_form = std::make_unique<TUpDateJigyosyoZipCodeForm>(*m_atena);
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        // The root path with an empty body answers the reachability check. The "unreachable" case
        // switches it to 503.
        m_server->routes["/"] = {};
        serveEdition(QStringLiteral("second"));
        IniFile ini(IniFilePath());
        ini.writeString(QStringLiteral("Network"), QStringLiteral("ReachabilityUrl"), m_server->baseUrl() + u'/');
        ini.writeString(QStringLiteral("Network"), QStringLiteral("ZipCodeBaseUrl"), m_server->baseUrl());
        // Clears the dialog log, so messages from startup do not show up in the lists the tests
        // compare.
        m_folder->dialogs.calls.clear();
    }
    void cleanup()
    {
        m_form.reset();
        m_atena.reset();
        m_server.reset();
        m_folder.reset();
    }

    void windowShowsBothTables()
    {
        m_form->show();
        QCOMPARE(m_form->windowTitle(), QStringLiteral("郵便番号簿"));
        QCOMPARE(m_form->PageControl1->tabText(0), QStringLiteral("住所郵便番号"));
        QCOMPARE(m_form->PageControl1->tabText(1), QStringLiteral("大口事業所個別郵便番号"));
        QStringList tools;
        for (QAction *action : m_form->ToolBar1->actions())
            tools << action->text();
        QCOMPARE(tools,
            QStringList({QStringLiteral("閉じる(&Z)"), QStringLiteral("住所郵便番号DB更新(&D)"),
                QStringLiteral("大口事業所個別郵便番号DB更新(&Y)"), QStringLiteral("ファイルから更新(&F)")}));
        QCOMPARE(m_form->PostZipCodeDBGrid->model()->rowCount(), 40);
        QCOMPARE(m_form->JigyosyoZipCodeDBGrid->model()->rowCount(), 12);
        // The status panel counts the rows of the first tab, the address table.
        QCOMPARE(m_form->StatusPanel1->text(), QStringLiteral("40件"));
        auto headers = [](QTableView *grid) {
            QStringList texts;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                texts << grid->model()->headerData(c, Qt::Horizontal).toString();
            return texts;
        };
        QCOMPARE(headers(m_form->PostZipCodeDBGrid),
            QStringList({QStringLiteral("郵便番号"), QStringLiteral("都道府県"), QStringLiteral("市町村"),
                QStringLiteral("町、丁目、大字等")}));
        // The kana name is not shown.
        QCOMPARE(headers(m_form->JigyosyoZipCodeDBGrid),
            QStringList({QStringLiteral("所在地JISCode"), QStringLiteral("大口事業所名（漢字）"),
                QStringLiteral("都道府県名"), QStringLiteral("市区町村名"), QStringLiteral("町域名"),
                QStringLiteral("小字名、丁目、番地等"), QStringLiteral("個別郵便番号")}));
        // Closing the form must deactivate both queries.
        m_form->ActionClose->trigger();
        QVERIFY(!m_atena->PostZipCodeQ->isActive());
        QVERIFY(!m_atena->JigyosyoZipCodeQ->isActive());
    }

    // Each update counts its rows and keeps the rows it replaced in the save table.
    void updatesCountAndKeepThePreviousRows()
    {
        m_form->show();
        const QString firstAddresses = dump(QStringLiteral("PostZipCode"));
        const QString firstOffices = dump(QStringLiteral("JigyosyoZipCode"));
        m_form->ActionUpDatePostCodeTable2->trigger();
        m_form->ActionUpDateJigyosyoZipCode2->trigger();
        // Each update asks first and then reports the number of rows it stored.
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList({AskAddress, QStringLiteral("25件の郵便番号データをDBにセットしました。"), AskOffice,
                QStringLiteral("8件の大口事業所個別番号データをDBにセットしました。")}));
        QCOMPARE(rows(QStringLiteral("PostZipCode")), 25);
        QCOMPARE(rows(QStringLiteral("JigyosyoZipCode")), 8);
        // The save tables hold exactly the rows that the update replaced.
        QCOMPARE(dump(QStringLiteral("savePostZipCode")), firstAddresses);
        QCOMPARE(dump(QStringLiteral("saveJigyosyoZipCode")), firstOffices);
        QCOMPARE(m_form->PostZipCodeDBGrid->model()->rowCount(), 25);
        QVERIFY(downloadFolderFiles().isEmpty());

        // The second run keeps what the first one wrote.
        const QString secondAddresses = dump(QStringLiteral("PostZipCode"));
        // Serving the first edition again checks that the save table is overwritten by the second
        // run, not added to.
        serveEdition(QStringLiteral("first"));
        m_form->ActionUpDatePostCodeTable2->trigger();
        QCOMPARE(m_folder->dialogs.messages().last(), QStringLiteral("40件の郵便番号データをDBにセットしました。"));
        QCOMPARE(dump(QStringLiteral("PostZipCode")), firstAddresses);
        QCOMPARE(dump(QStringLiteral("savePostZipCode")), secondAddresses);
    }

    void redirectIsFollowed()
    {
        const QByteArray moved = "/moved/KEN_ALL_ROME.zip";
        m_server->routes[moved] = m_server->routes[pathOf(ZipTableKind::Address)];
        // The address path now answers 302 and points to the moved path, which holds the archive.
        // The request log proves the redirect was fetched.
        m_server->routes[pathOf(ZipTableKind::Address)] = {302, QByteArray(), moved, false};
        m_form->ActionUpDatePostCodeTable2->trigger();
        QCOMPARE(m_folder->dialogs.messages().last(), QStringLiteral("25件の郵便番号データをDBにセットしました。"));
        QVERIFY(m_server->requests.contains("GET " + moved));
    }

    void failuresLeaveBothTables_data()
    {
        // Table kinds are passed as ints and cast back to ZipTableKind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("messages");
        const int address = int(ZipTableKind::Address);
        const int office = int(ZipTableKind::Office);
        QTest::newRow("address 404") << address << QStringLiteral("404") << QStringList {AskAddress, Failed};
        // A failed office download shows its own message before the general one.
        QTest::newRow("office 404") << office << QStringLiteral("404") << QStringList {AskOffice, OfficeFailed, Failed};
        QTest::newRow("truncated archive")
            << address << QStringLiteral("truncated") << QStringList {AskAddress, Failed};
        QTest::newRow("archive without the CSV")
            << office << QStringLiteral("no csv") << QStringList {AskOffice, Failed};
        // When the reachability check fails, only the no-internet message appears, without the
        // confirmation prompt.
        QTest::newRow("not reachable") << address << QStringLiteral("unreachable") << QStringList {NoInternet};
        // An abort shows the prompt and nothing else, with no failure message.
        QTest::newRow("abort during the download") << office << QStringLiteral("abort") << QStringList {AskOffice};
    }
    void failuresLeaveBothTables()
    {
        QFETCH(int, kind);
        QFETCH(QString, failure);
        QFETCH(QStringList, messages);
        const ZipTableKind table = ZipTableKind(kind);
        LoopbackHttpServer::Route &route = m_server->routes[pathOf(table)];
        if (failure == u"404") {
            m_server->routes.remove(pathOf(table));
        } else if (failure == u"truncated") {
            // Cuts off the last third of the archive bytes.
            route.body.chop(route.body.size() / 3);
        } else if (failure == u"no csv") {
            route.body = readFile(Archives + QStringLiteral("no_csv.zip"));
        } else if (failure == u"unreachable") {
            m_server->routes["/"].status = 503;
        } else if (failure == u"abort") {
            route.stall = true;
            // When the server holds the stalled request, this sets the global abort flag, as if
            // processing were cancelled during the download.
            m_server->stalled = [] { ProcessingAborted = true; };
        }
        m_form->show();
        // Snapshot of all four tables before the update, for comparison afterwards.
        QStringList tables;
        for (const QString &name : {QStringLiteral("PostZipCode"), QStringLiteral("JigyosyoZipCode"),
                 QStringLiteral("savePostZipCode"), QStringLiteral("saveJigyosyoZipCode")})
            tables << dump(name);

        (table == ZipTableKind::Address ? m_form->ActionUpDatePostCodeTable2 : m_form->ActionUpDateJigyosyoZipCode2)
            ->trigger();

        QCOMPARE(m_folder->dialogs.messages(), messages);
        QCOMPARE(dump(QStringLiteral("PostZipCode")), tables[0]);
        QCOMPARE(dump(QStringLiteral("JigyosyoZipCode")), tables[1]);
        QCOMPARE(dump(QStringLiteral("savePostZipCode")), tables[2]);
        QCOMPARE(dump(QStringLiteral("saveJigyosyoZipCode")), tables[3]);
        QVERIFY(downloadFolderFiles().isEmpty());
        // The grid shows the table again.
        QCOMPARE(m_form->PostZipCodeDBGrid->model()->rowCount(), 40);
        QCOMPARE(m_form->JigyosyoZipCodeDBGrid->model()->rowCount(), 12);
    }

    // A file downloaded elsewhere refills its table, and the barcodes of the list follow.
    void updateFromFile()
    {
        // A customer whose barcode is derived from its postal code and address when the record is
        // appended.
        m_atena->CustDataMT->open();
        QVERIFY(m_atena->CustDataMT->appendRecord({{QStringLiteral("Name1"), QStringLiteral("山田")},
            {QStringLiteral("PostCode"), QStringLiteral("102-0075")},
            {QStringLiteral("Add1"), QStringLiteral("東京都千代田区三番町6-2")}}));
        // Without the town in the table the numbers of 三番町 leak into the barcode.
        QCOMPARE(m_atena->CustDataMT->value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("10200753-6-2"));

        // A bare CSV is accepted as well as the zip archives used below.
        m_form->UpdateFromFile(QStringLiteral(LUMETTA_TEST_DATA "/postal/KEN_ALL_ROME.CSV"));
        const int listed = rows(QStringLiteral("PostZipCode"));
        // The full CSV has more than 200 rows. The exact count is taken from the table, and the
        // message must match it.
        QVERIFY(listed > 200);
        QCOMPARE(m_folder->dialogs.messages(),
            QStringList {QString::number(listed) + QStringLiteral("件の郵便番号データをDBにセットしました。")});
        // The address update recomputes the stored barcode, which now drops the town name's
        // numbers.
        QCOMPARE(m_atena->CustDataMT->value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("10200756-2"));

        m_form->UpdateFromFile(Archives + QStringLiteral("second/jigyosyo.zip"));
        QCOMPARE(
            m_folder->dialogs.messages().last(), QStringLiteral("8件の大口事業所個別番号データをDBにセットしました。"));
        // Loading an office file switches the form to the office tab.
        QCOMPARE(m_form->PageControl1->currentWidget(), m_form->JigyosyoZipCodeTabSheet);

        const QString offices = dump(QStringLiteral("JigyosyoZipCode"));
        // A zip that holds no CSV is rejected with a hint, and the table stays as it was.
        m_form->UpdateFromFile(Archives + QStringLiteral("no_csv.zip"));
        QCOMPARE(m_folder->dialogs.messages().last(),
            QStringLiteral("日本郵便の KEN_ALL_ROME.zip、jigyosyo.zip またはその中の CSV ファイルを選んでください。"));
        QCOMPARE(dump(QStringLiteral("JigyosyoZipCode")), offices);
    }
};

QTEST_MAIN(TestUpDateJigyosyoZipCodeFormUi)
#include "tst_up_date_jigyosyo_zip_code_form_ui.moc"
