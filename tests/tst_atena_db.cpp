// Runs against SQLite and, with LUMETTA_TEST_PG (the second run of tools/test), against
// PostgreSQL; cases about the database file itself are SQLite's alone.
#include "data/schema.h"
#include "datamodule/atena_db.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "common/shell.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Runs a query that matches no rows, so only the result's record is read. That record lists the
// table's column names in order, whichever backend is in use. The table name is put into the text,
// not bound.
QStringList columnsOf(Database &db, const QString &table)
{
    QStringList names;
    auto query = db.select(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table));
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

// A date-time as the SQLite file holds it (the server returns its own type).
QString storedText(const QVariant &value)
{
    // On PostgreSQL the column comes back as a QDateTime. StoredDateTimeText turns it into the
    // text SQLite stores, so one expected string checks both backends.
    return value.typeId() == QMetaType::QDateTime ? StoredDateTimeText(value.toDateTime()) : value.toString();
}

// The three list-statement files that startup writes into SqlDir. They are checked and removed by
// exactly these names, with the case of each extension as written.
const QStringList listFiles
    = {QStringLiteral("全スタイルリスト.sql"), QStringLiteral("ラベルリスト.Sql"), QStringLiteral("封筒リスト.Sql")};

} // namespace

class TestAtenaDB : public QObject
{
    Q_OBJECT
private:
    // A new folder is made before each test function by init and released after it by cleanup.
    // Tests read its dialogs recorder, paths and isPostgres flag from it.
    std::unique_ptr<TestProgramFolder> m_folder;

private slots:
    void init()
    {
        // A login name with a quote must not break the statements built from it.
        PlatformIdentity identity = TestProgramFolder::DefaultIdentity();
        // The quoted name comes back in the PastRecord row, and must not appear in any list file's
        // text.
        identity.loginName = QStringLiteral("o'hara");
        m_folder = std::make_unique<TestProgramFolder>(identity);
    }
    // Releasing the folder here means the next test's init starts from a new one.
    void cleanup() { m_folder.reset(); }

    // A first StartUp in an empty folder creates the schema. It must also write the current
    // version, the reference rows and the SQL files, all without showing any dialog.
    void freshStartCreatesTheDatabaseAndUpgrades()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // On the server the schema is made in its database, and no file appears.
        QCOMPARE(QFile::exists(m_folder->path() + QStringLiteral("/DataBase/AtenaData.db")), !m_folder->isPostgres());
        // The version row holds the running program's version, so a later StartUp sees no
        // difference and does not upgrade again.
        QCOMPARE(atena.ReadVersionRow(), ProgramVersionText());
        QVERIFY(m_folder->dialogs.messages().isEmpty());

        // Reference rows and starter styles ship with a new database.
        auto sizes = atena.db().select(QStringLiteral("SELECT count(*) FROM EnvSize"));
        // More than five envelope sizes and exactly six signature-frame pen rows come with a new
        // database.
        QVERIFY(sizes.next() && sizes.value(0).toInt() > 5);
        auto pens = atena.db().select(QStringLiteral("SELECT count(*) FROM ConstDef WHERE Class1 = '署名フレーム'"));
        QVERIFY(pens.next() && pens.value(0).toInt() == 6);

        for (const QString &name : listFiles) {
            const QString text = LoadSqlText(name);
            // Each file refers to the login name only through the :UserName placeholder. The
            // quoted name is never spliced into the text.
            QVERIFY2(text.contains(QStringLiteral("UserName = :UserName")) && !text.contains(QStringLiteral("hara")),
                qPrintable(name + u':' + text));
            // The file runs with the login name bound and lists the shared starter styles.
            auto query = atena.db().select(text, ListStatementParams());
            // ListStatementParams supplies the :UserName binding; an inactive query means the
            // file's text or binding failed.
            QVERIFY2(query.isActive(), qPrintable(atena.db().lastError()));
        }
        // Startup also writes the statement file for copying an envelope style.
        QVERIFY(QFile::exists(SqlDir + QStringLiteral("封筒コピーして新規登録.SQL")));
    }

    // A file at the database path that is not a whole database of this program is refused
    // before anything is written: its bytes stay as they were, the message names the path and
    // says why. A database that another program holds locked is told as in use.
    void unusableDatabaseIsRefusedUntouched_data()
    {
        // The fixture is either a file under tests/data/startup or one of the keywords xxx,
        // damaged schema or locked. For a keyword, the test builds the file from a real database.
        QTest::addColumn<QString>("fixture"); // a file of tests/data/startup, or how to make one
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty file") << QStringLiteral("empty.db")
                                    << QStringLiteral("本プログラムのデータベースではありません");
        QTest::newRow("another program's database")
            << QStringLiteral("foreign.sqlite") << QStringLiteral("本プログラムのデータベースではありません");
        QTest::newRow("not a database") << QStringLiteral("xxx")
                                        << QStringLiteral("データベースが壊れています（file is not a database）");
        // For a damaged file the reason includes SQLite's own error text in brackets.
        QTest::newRow("damaged schema") << QStringLiteral(
            "damaged schema") << QStringLiteral("データベースが壊れています（database disk image is malformed）");
        QTest::newRow("locked by another program")
            << QStringLiteral("locked") << QStringLiteral("他のプログラムがデータベースを使用中です");
    }
    void unusableDatabaseIsRefusedUntouched()
    {
        // On PostgreSQL there is no database file, so every row here is skipped.
        if (m_folder->isPostgres())
            QSKIP("about a file at the database path");
        QFETCH(QString, fixture);
        QFETCH(QString, reason);
        const QString path = m_folder->databasePath();
        // For the keyword cases, a good database is made first and then altered.
        if (fixture == u"xxx" || fixture == u"damaged schema" || fixture == u"locked") {
            {
                TAtenaDB made;
                QVERIFY(made.StartUp());
            }
            // SqlDir is removed after the good start. The check at the end can then show that the
            // refused StartUp created nothing.
            QVERIFY(QDir(SqlDir).removeRecursively());
            QFile file(path);
            // ReadWrite writes over the start of the file without cutting it short. The locked
            // case writes nothing and keeps a valid database. This QFile closes when its block
            // ends, so the bytes are flushed before they are read back below.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The header names the format; the schema's page follows it on the first page.
            if (fixture == u"xxx")
                file.write(QByteArray(4096, 'x'));
            else if (fixture == u"damaged schema")
                QVERIFY(file.seek(100) && file.write(QByteArray(200, '\xff')) == 200);
        } else {
            // Fixture files are copied into a new DataBaseDir, since no StartUp has made it yet.
            QVERIFY(QDir().mkpath(DataBaseDir));
            QVERIFY(QFile::copy(QStringLiteral(LUMETTA_TEST_DATA "/startup/") + fixture, path));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // These bytes are compared after the refused StartUp, to show the file was not written.
        const QByteArray before = file.readAll();
        file.close();

        // Another program holds the file with an exclusive transaction.
        std::unique_ptr<Database> other;
        if (fixture == u"locked") {
            other = std::make_unique<Database>(QStringLiteral("other program"));
            QVERIFY(other->openSqlite(path));
            // The exclusive transaction on a separate connection holds the file's lock until other
            // is reset.
            QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        }
        {
            TAtenaDB atena;
            // Limits the wait for the lock to 200 ms, so the locked row fails quickly instead of
            // waiting.
            atena.db().setBusyTimeout(200);
            // The TAtenaDB is inside a block so it is destroyed before the lock is released and
            // the file is read again.
            QVERIFY(!atena.StartUp());
        }
        other.reset();

        // Exactly one dialog: the refusal is reported once, and no other message comes before or
        // after it.
        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        const QString message = m_folder->dialogs.messages().constFirst();
        // The message opens with a fixed heading and a \r\n line break before the path and reason.
        QVERIFY2(message.startsWith(QStringLiteral("データベースに接続できません！！\r\nプログラムを終了します")),
            qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QVERIFY2(message.contains(path), qPrintable(message));
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Error);
        // The error offers a single Yes button.
        QCOMPARE(m_folder->dialogs.calls.first().buttons, MsgButtons(MsgButton::Yes));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
        QVERIFY(!QFileInfo::exists(SqlDir)); // nothing else written either
    }

    void upgradeRunsOnceWhenTheVersionDiffers()
    {
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            // An older (or newer) program recorded its version; the list files are gone.
            QVERIFY(atena.WriteVersionRow(QStringLiteral("9.9.9.999"), QDateTime::currentDateTime()));
            for (const QString &name : listFiles)
                QVERIFY(QFile::remove(SqlDir + name));
        }
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            // After the upgrade, the version row again holds the running program's version.
            QCOMPARE(atena.ReadVersionRow(), ProgramVersionText());
            for (const QString &name : listFiles)
                QVERIFY2(QFile::exists(SqlDir + name), qPrintable(name));
            // After the upgrade the style query holds the envelope list.
            QCOMPARE(atena.EnvelopeStyleQText.trimmed(), LoadSqlText(QStringLiteral("封筒リスト.sql")).trimmed());
            // The login name is bound when the lists run, never written into their text.
            QVERIFY(atena.SignatureQText.contains(QStringLiteral(":UserName")));
            QVERIFY(!atena.SignatureQText.contains(QStringLiteral("hara")));
            QVERIFY(!LoadSqlText(QStringLiteral("封筒リスト.sql")).contains(QStringLiteral("hara")));
            // The files are removed again. The third start, at the same version, must leave them
            // absent, which shows only an upgrade writes them.
            for (const QString &name : listFiles)
                QFile::remove(SqlDir + name);
        }
        {
            TAtenaDB atena; // same version: no upgrade, nothing rewritten
            QVERIFY(atena.StartUp());
            for (const QString &name : listFiles)
                QVERIFY(!QFile::exists(SqlDir + name));
        }
    }

    void missingVersionRowIsCreated()
    {
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            // With the version row gone, ReadVersionRow returns an empty string.
            QVERIFY(atena.db().exec(QStringLiteral("Delete * From ConstDef Where Class1 = 'バージョン'")));
            QCOMPARE(atena.ReadVersionRow(), QString());
        }
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // The next StartUp inserts the row exactly once; a count of 1 shows it was not added
        // twice.
        auto rows = atena.db().select(QStringLiteral("SELECT count(*) FROM ConstDef WHERE Class1 = 'バージョン'"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 1);
        QCOMPARE(atena.ReadVersionRow(), ProgramVersionText());
    }

    void upgradeConvertsAnOlderDatabase()
    {
        // Versions older than the server's support kept their data in the file alone; the
        // upgrade steps by the version row run on the server in upgradeRunsOnceWhenTheVersionDiffers.
        if (m_folder->isPostgres())
            QSKIP("a database of an older version is a file");
        // Sets DataBaseDir and SqlDir for this folder before they are used to build the old file's
        // path.
        SetDataFolders();
        QDir().mkpath(SqlDir);
        {
            // The old connection lives in a block so it is closed before TAtenaDB opens the same
            // file.
            Database old(QStringLiteral("old"));
            QVERIFY(old.createSqlite(DataBaseDir + QStringLiteral("AtenaData.db")));
            QVERIFY(old.execScript(QStringLiteral(
                "CREATE TABLE EnvelopeStyle (ID INTEGER PRIMARY KEY AUTOINCREMENT, EnvelopeName TEXT(30), UserName "
                "TEXT(50), ColCount INTEGER, RowCount INTEGER, EnveloHeight DOUBLE, EnveloWidth DOUBLE);\n"
                "CREATE TABLE Signature (ID INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT(100), UserName TEXT(255), "
                "RegisteredDate TEXT);\n"
                "CREATE TABLE EnvFont (ID INTEGER PRIMARY KEY AUTOINCREMENT, EnvID INTEGER, PostCode_Name TEXT(255), "
                "PostCode_Bold INTEGER, Add1_Bold INTEGER, Add2_Bold INTEGER, Name1_Bold INTEGER, Name2_Bold INTEGER, "
                "Custcode_Bold INTEGER);\n"
                "CREATE TABLE ConstDef (Class1 TEXT(50), Class2 TEXT(50), S1 TEXT(255), NI1 INTEGER, DT TEXT);\n"
                "CREATE TABLE PastRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT, OpenTimeStamp TEXT, CloseTimeStamp "
                "TEXT, ComName TEXT(30), UserName TEXT(30), OS TEXT(100), LocalAddress TEXT(20));\n"
                "INSERT INTO EnvelopeStyle (EnvelopeName, ColCount, RowCount) VALUES ('旧書式', 1, 1);\n")));
        }
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // The upgrade adds Private to EnvelopeStyle, and the existing row gets 0 in it.
        QVERIFY(columnsOf(atena.db(), QStringLiteral("EnvelopeStyle")).contains(QStringLiteral("Private")));
        auto priv = atena.db().select(QStringLiteral("SELECT Private FROM EnvelopeStyle"));
        QVERIFY(priv.next());
        QCOMPARE(priv.value(0).toInt(), 0);
        // The barcode size: an existing style prints at the standard 10 pt.
        auto size = atena.db().select(QStringLiteral("SELECT PostBarCodeSize FROM EnvelopeStyle"));
        QVERIFY(size.next());
        QCOMPARE(size.value(0).toDouble(), 10.0);
        QVERIFY(columnsOf(atena.db(), QStringLiteral("Signature")).contains(QStringLiteral("Private")));
        const QStringList font = columnsOf(atena.db(), QStringLiteral("EnvFont"));
        QVERIFY(font.contains(QStringLiteral("Custcode_Color")));
        // EnvFont gains colour columns and loses the old per-field Bold columns, PostCode_Bold
        // among them.
        QVERIFY(!font.contains(QStringLiteral("PostCode_Bold")));
        // The upgrade writes the statement file for copying envelope fonts.
        QVERIFY(!LoadSqlText(QStringLiteral("封筒フォントコピーして新規登録2.sql")).isEmpty());
        QVERIFY(columnsOf(atena.db(), QStringLiteral("PastRecord")).contains(QStringLiteral("ScreenSize")));
        // PostZipCode is created with exactly these four columns in this order.
        QCOMPARE(columnsOf(atena.db(), QStringLiteral("PostZipCode")),
            (QStringList {QStringLiteral("ZipCode"), QStringLiteral("Prefectures"), QStringLiteral("Municipalities"),
                QStringLiteral("Machi")}));
        QCOMPARE(atena.ReadVersionRow(), ProgramVersionText());
    }

    void sessionRowIsAppendedAndCompleted()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // A fixed time with seconds shows the stored format, which adds three zero millisecond
        // digits.
        const QDateTime open(QDate(2026, 12, 13), QTime(9, 30, 5));
        // AppendSessionRow returns the new row's ID; a value above 0 means the insert worked.
        const int id = atena.AppendSessionRow(CurrentIdentity(), open);
        QVERIFY(id > 0);
        QVERIFY(atena.CompleteSessionRow(id, open.addSecs(3600)));
        // Completing an ID that has no row returns false and changes nothing.
        QVERIFY(!atena.CompleteSessionRow(id + 100, open)); // another row: nothing changed
        auto row = atena.db().select(
            QStringLiteral("SELECT * FROM PastRecord WHERE ID = :ID"), {{QStringLiteral("ID"), id}});
        QVERIFY(row.next());
        // The close stamp is the open time plus 3600 s: 09:30:05 becomes 10:30:05.
        QCOMPARE(storedText(row.value(QStringLiteral("OpenTimeStamp"))), QStringLiteral("2026-12-13 09:30:05.000"));
        QCOMPARE(storedText(row.value(QStringLiteral("CloseTimeStamp"))), QStringLiteral("2026-12-13 10:30:05.000"));
        // These columns hold the identity's fields; the login name keeps its quote, which shows it
        // was stored through binding.
        QCOMPARE(row.value(QStringLiteral("ComName")).toString(), QStringLiteral("PC01"));
        QCOMPARE(row.value(QStringLiteral("UserName")).toString(), QStringLiteral("o'hara"));
        QCOMPARE(row.value(QStringLiteral("OS")).toString(), QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"));
        QCOMPARE(row.value(QStringLiteral("LocalAddress")).toString(), QStringLiteral("192.168.001.010"));
        QCOMPARE(row.value(QStringLiteral("ScreenSize")).toString(), QStringLiteral("1920×1080"));
    }

    void memoryTablesAndHistoryFiles()
    {
        {
            TAtenaDB atena;
            QVERIFY(atena.StartUp());
            // StartUp leaves the customer and print-error tables closed, but opens both history
            // tables empty.
            QVERIFY(!atena.CustDataMT->isActive());
            QVERIFY(!atena.CustDataPT->isActive());
            QVERIFY(!atena.PrintErrorT->isActive());
            QVERIFY(atena.CustDataPEditHistoryT->isActive());
            QVERIFY(atena.UsedFileListMemT->isActive());
            QCOMPARE(atena.UsedFileListMemT->recordCount(), 0);

            // Two files three days apart, appended oldest first. On reload the newer one must come
            // back first.
            const QDateTime older(QDate(2026, 12, 1), QTime(8, 0));
            QVERIFY(atena.UsedFileListMemT->appendRecord(
                {{QStringLiteral("OriginalFileFull"), QStringLiteral("/data/古い.csv")},
                    {QStringLiteral("TouchTime"), older}}));
            QVERIFY(atena.UsedFileListMemT->appendRecord(
                {{QStringLiteral("OriginalFileFull"), QStringLiteral("/data/新しい.csv")},
                    {QStringLiteral("TouchTime"), older.addDays(3)}}));
            QVERIFY(atena.PrintOptionMemT->appendRecord(
                {{QStringLiteral("OriginalFileFull"), QStringLiteral("/data/新しい.csv")},
                    {QStringLiteral("SamaComboBox"), QStringLiteral("御中")}}));
            // Writes the history tables to their JSON files. The next TAtenaDB reads them back in
            // its StartUp.
            QVERIFY(atena.SaveUserHistoryFiles());
        }
        QVERIFY(QFile::exists(UserJsonPath(QStringLiteral("UsedFileList.Json"))));
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // Both used-file rows survive the round trip through the JSON file.
        QCOMPARE(atena.UsedFileListMemT->recordCount(), 2);
        QVERIFY(atena.UsedFileListMemT->first());
        // Newest first, through the by_TouchTime order.
        QCOMPARE(atena.UsedFileListMemT->value(QStringLiteral("OriginalFileFull")).toString(),
            QStringLiteral("/data/新しい.csv"));
        QVERIFY(atena.PrintOptionMemT->first());
        // The print option row comes back with its combo box value.
        QCOMPARE(atena.PrintOptionMemT->value(QStringLiteral("SamaComboBox")).toString(), QStringLiteral("御中"));
    }

    // An unreadable history file is kept aside under a dated name, the user is told, and the
    // run starts with an empty table whose saving cannot touch the kept file.
    void unreadableHistoryFileIsKeptAside_data()
    {
        QTest::addColumn<QString>("name");
        // Both history file names are tried with the same truncated JSON fixture.
        QTest::newRow("used files") << TAtenaDB::UsedFileListJsonName();
        QTest::newRow("print options") << TAtenaDB::PrintOptionJsonName();
    }
    void unreadableHistoryFileIsKeptAside()
    {
        QFETCH(QString, name);
        // Sets the data folders so UserJsonPath gives this folder's location before the fixture is
        // copied.
        SetDataFolders();
        const QString path = UserJsonPath(name);
        QVERIFY(QFile::copy(QStringLiteral(LUMETTA_TEST_DATA "/startup/UsedFileList_truncated.Json"), path));
        QFile fixture(path);
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray damaged = fixture.readAll();
        fixture.close();

        TAtenaDB atena;
        // An unreadable history file does not stop startup.
        QVERIFY(atena.StartUp());
        MemTable *table = name == TAtenaDB::UsedFileListJsonName() ? atena.UsedFileListMemT : atena.PrintOptionMemT;
        QVERIFY(table->isActive());
        QCOMPARE(table->recordCount(), 0);

        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        // The kept copy's name is the file name plus .damaged- and a date. Exactly one such file
        // must exist.
        const QStringList kept = QDir(QFileInfo(path).path()).entryList({name + QStringLiteral(".damaged-*")});
        QCOMPARE(kept.size(), 1);
        // startsWith allows more characters after today's yyyyMMdd date, for example to tell
        // copies apart.
        QVERIFY2(kept.first().startsWith(name + QStringLiteral(".damaged-") + today), qPrintable(kept.first()));
        const QString keptPath = QFileInfo(path).path() + u'/' + kept.first();
        QFile keptFile(keptPath);
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        // The kept file holds the damaged bytes unchanged.
        QVERIFY(keptFile.readAll() == damaged);
        keptFile.close();

        QCOMPARE(m_folder->dialogs.calls.size(), 1);
        QCOMPARE(m_folder->dialogs.calls.first().kind, MsgKind::Warning);
        const QString message = m_folder->dialogs.messages().constFirst();
        // The warning names both the original path and where the file was kept.
        QVERIFY2(message.contains(path) && message.contains(keptPath), qPrintable(message));

        // The shutdown writes the new, empty history; the kept file stays.
        QVERIFY(atena.SaveUserHistoryFiles());
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        // Saving wrote the original path only; the kept copy's bytes are still the damaged ones.
        QVERIFY(keptFile.readAll() == damaged);
    }

    void namedDatasetsOpen()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        QVERIFY(atena.EnvelopeStyleQ->open());
        QVERIFY(atena.EnvelopeStyleQ->recordCount() > 0);
        QVERIFY(atena.EnvFontQ->open());
        // A fresh database's current style has exactly one font row, linked by EnvID to the
        // style's ID.
        QCOMPARE(atena.EnvFontQ->recordCount(), 1); // the current style's font row
        QCOMPARE(atena.EnvFontQ->value(QStringLiteral("EnvID")), atena.EnvelopeStyleQ->value(QStringLiteral("ID")));
        QVERIFY(atena.SignPenStyleQ->open());
        // locate finds the pen row whose 線種 is 0; on a fresh database its name is 実線.
        QVERIFY(atena.SignPenStyleQ->locate(QStringLiteral("線種"), 0));
        QCOMPARE(atena.SignPenStyleQ->value(QStringLiteral("線種名")).toString(), QStringLiteral("実線"));
        // Each remaining named dataset must open on a fresh database. objectName shows which one
        // failed.
        for (Dataset *q : {atena.EnvelopeSizeQ, atena.SignatureQ, atena.PrintUserStyleQ, atena.PastRecordQ,
                 atena.PostZipCodeQ, atena.JigyosyoZipCodeQ, atena.SelectJigyosyoZipCodeQ})
            QVERIFY2(q->open(), qPrintable(q->objectName()));
    }

    void addressRowsCarryTheirBarcode()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // A business-office zip code is inserted and the zip tables reloaded, so appended rows can
        // look it up.
        QVERIFY(atena.db().exec(QStringLiteral("INSERT INTO JigyosyoZipCode (ZipCode) VALUES ('1008798')")));
        QVERIFY(atena.ReloadZipTables());
        QVERIFY(atena.CustDataMT->open());
        QVERIFY(atena.CustDataMT->appendRecord({{QStringLiteral("PostCode"), QStringLiteral("263-0023")},
            {QStringLiteral("Add1"), QStringLiteral("千葉市稲毛区緑町3丁目30-8")},
            {QStringLiteral("Add2"), QStringLiteral("郵便ビル403号")}}));
        // The barcode text is the seven postcode digits followed by the numbers of the address:
        // 2630023 plus 3-30-8 from Add1 and 403 from Add2.
        QCOMPARE(
            atena.CustDataMT->value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("26300233-30-8-403"));
        // PostBarCode2 is 23 characters long for this address.
        QCOMPARE(atena.CustDataMT->value(QStringLiteral("PostBarCode2")).toString().size(), 23);
        // A business-office code needs no address.
        QVERIFY(atena.CustDataMT->appendRecord({{QStringLiteral("PostCode"), QStringLiteral("100-8798")}}));
        // A code found in the business-office table gives just its seven digits, with no address
        // part.
        QCOMPARE(atena.CustDataMT->value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("1008798"));
        QVERIFY(atena.CustDataMT->appendRecord({{QStringLiteral("PostCode"), QStringLiteral("123-45-67")}}));
        // A malformed postcode is still appended; its barcode text holds an error word instead.
        QVERIFY(atena.CustDataMT->value(QStringLiteral("PostBarCode3")).toString().contains(QStringLiteral("エラー")));

        QVERIFY(atena.CustDataPT->open());
        QVERIFY(atena.CustDataPT->appendRecord({{QStringLiteral("PostCode"), QStringLiteral("2630023")},
            {QStringLiteral("Add1"), QStringLiteral("緑町3丁目30-8")}}));
        // CustDataPT takes an unhyphenated postcode and writes Add1 with kanji numerals, digit by
        // digit: 3 becomes 三, 30 becomes 三〇, 8 becomes 八.
        QCOMPARE(atena.CustDataPT->value(QStringLiteral("Add1Kanji")).toString(), QStringLiteral("緑町三丁目三〇-八"));
        // Without an Add2, the barcode ends with the numbers of Add1.
        QCOMPARE(atena.CustDataPT->value(QStringLiteral("PostBarCode3")).toString(), QStringLiteral("26300233-30-8"));
    }

    void compactionKeepsDataAndWaitsForOtherCopies()
    {
        TAtenaDB atena;
        QVERIFY(atena.StartUp());
        // 200 session rows are added and all but IDs 1 to 10 deleted, leaving free space in the
        // database for compaction.
        for (int i = 0; i < 200; ++i)
            atena.AppendSessionRow(CurrentIdentity(), QDateTime::currentDateTime());
        QVERIFY(atena.db().exec(QStringLiteral("Delete From PastRecord Where ID > 10")));
        if (m_folder->isPostgres()) {
            {
                // Another running program is connected to the server's database.
                Database otherCopy(QStringLiteral("other copy"));
                QVERIFY(otherCopy.openPostgres(atena.databaseSettings()));
                // While another connection is open on the server's database, compaction is
                // refused.
                QVERIFY(!atena.CompactDBJRO());
            }
            // The server lets the closed session go a moment after it closed.
            QTRY_VERIFY(atena.CompactDBJRO());
        } else {
            const qint64 before = QFileInfo(atena.DatabaseFilePath()).size();
            {
                SharedFileLock otherCopy; // another running program holds the file
                QVERIFY(otherCopy.acquire(atena.DatabaseFilePath()));
                // Any other holder of the shared lock on the file makes compaction refuse.
                QVERIFY(!atena.CompactDBJRO());
            }
            QVERIFY(atena.CompactDBJRO());
            // Once the lock is released, compaction succeeds, the file does not grow, and the
            // temporary .compact-tmp copy is gone.
            QVERIFY(QFileInfo(atena.DatabaseFilePath()).size() <= before);
            QVERIFY(!QFile::exists(atena.DatabaseFilePath() + QStringLiteral(".compact-tmp")));
        }
        auto rows = atena.db().select(QStringLiteral("SELECT count(*) FROM PastRecord"));
        QVERIFY(rows.next());
        // Compaction keeps the ten remaining rows on either backend.
        QCOMPARE(rows.value(0).toInt(), 10);
    }
};

QTEST_GUILESS_MAIN(TestAtenaDB)
#include "tst_atena_db.moc"
