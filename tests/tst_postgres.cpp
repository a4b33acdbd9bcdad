// The shared database on a PostgreSQL server: connection settings, and the schema made from
// the one description the SQLite file is made from. The server runs come from the cluster of
// tools/test (LUMETTA_TEST_PG); without it they are skipped.
#include "common/ini_file.h"
#include "data/database.h"
#include "data/schema.h"
#include "datamodule/atena_db.h"
#include "maintenance/database_maintenance.h"
#include "pg_cluster.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString scalar(Database &db, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q = db.select(sql, params);
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

} // namespace

class TestPostgres : public QObject
{
    Q_OBJECT

private slots:
    // An accepted string comes back as quoted key='value' pairs, followed by an application_name
    // and a connect_timeout of 10 seconds. A rejected string leaves an error text.
    void connectionStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("info");
        QTest::newRow("service") << QStringLiteral("service=office") << true
                                 << QStringLiteral("service='office' application_name='MivaneLumetta' "
                                                   "connect_timeout='10'");
        QTest::newRow("host and quoted name")
            << QStringLiteral("host=db.example port=5433 dbname='atena data' user=tanaka sslmode=require") << true
            << QStringLiteral("host='db.example' port='5433' dbname='atena data' user='tanaka' sslmode='require' "
                              "application_name='MivaneLumetta' connect_timeout='10'");
        // A backslash-escaped quote stays escaped inside the re-quoted value.
        QTest::newRow("quote inside") << QStringLiteral("dbname='it\\'s'") << true
                                      << QStringLiteral("dbname='it\\'s' application_name='MivaneLumetta' "
                                                        "connect_timeout='10'");
        // password and passfile keys are rejected even when everything else is valid.
        QTest::newRow("password refused") << QStringLiteral("host=db password=secret") << false << QString();
        QTest::newRow("passfile refused") << QStringLiteral("host=db passfile=/tmp/x") << false << QString();
        // Unknown keys are refused, the port must be numeric and quotes must close. Something must
        // name the server, service or database; a user alone is not enough.
        QTest::newRow("unknown key") << QStringLiteral("host=db options=-cfoo") << false << QString();
        QTest::newRow("bad port") << QStringLiteral("host=db port=http") << false << QString();
        QTest::newRow("unclosed quote") << QStringLiteral("dbname='atena") << false << QString();
        QTest::newRow("nothing named") << QStringLiteral("user=tanaka") << false << QString();
        // A key with no "=value" fails as well.
        QTest::newRow("no value") << QStringLiteral("host") << false << QString();
    }
    void connectionStrings()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, info);
        DatabaseSettings settings;
        QString error;
        QCOMPARE(ParsePgConnectionString(text, &settings, &error), ok);
        if (ok) {
            QVERIFY(settings.isPostgres());
            QCOMPARE(settings.connectionInfo(), info);
        } else {
            QVERIFY(!error.isEmpty());
            // A failed parse never leaves the settings marked as PostgreSQL.
            QVERIFY(!settings.isPostgres());
        }
    }

    void iniSection()
    {
        // A new ini with no Database section still reads successfully, as non-PostgreSQL settings.
        QTemporaryDir dir;
        IniFile ini(dir.filePath(QStringLiteral("MivaneLumetta.ini")));
        DatabaseSettings settings;
        QString error;
        QVERIFY(ReadDatabaseSettings(ini, &settings, &error));
        QVERIFY(!settings.isPostgres());

        const QString section = QStringLiteral("Database");
        // The keys end up in the connection info in the fixed order host, port, dbname, user,
        // sslmode.
        ini.writeString(section, QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
        ini.writeString(section, QStringLiteral("Host"), QStringLiteral("db.office"));
        ini.writeInteger(section, QStringLiteral("Port"), 5432);
        ini.writeString(section, QStringLiteral("DatabaseName"), QStringLiteral("atena"));
        ini.writeString(section, QStringLiteral("User"), QStringLiteral("tanaka"));
        ini.writeString(section, QStringLiteral("SslMode"), QStringLiteral("verify-full"));
        QVERIFY(ReadDatabaseSettings(ini, &settings, &error));
        QVERIFY(settings.isPostgres());
        QCOMPARE(settings.connectionInfo(),
            QStringLiteral("host='db.office' port='5432' dbname='atena' user='tanaka' sslmode='verify-full' "
                           "application_name='MivaneLumetta' connect_timeout='10'"));

        // An engine other than PostgreSQL fails, and the error names the engine.
        ini.writeString(section, QStringLiteral("Engine"), QStringLiteral("Oracle"));
        QVERIFY(!ReadDatabaseSettings(ini, &settings, &error));
        QVERIFY(error.contains(QStringLiteral("Oracle")));

        // A password in the shared ini file would be readable by everyone: refused.
        ini.writeString(section, QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
        ini.writeString(section, QStringLiteral("Password"), QStringLiteral("secret"));
        QVERIFY(!ReadDatabaseSettings(ini, &settings, &error));
        // The password refusal tells the user to use .pgpass instead.
        QVERIFY(error.contains(QStringLiteral(".pgpass")));
    }

    void unreachableServerFails()
    {
        DatabaseSettings settings;
        QString error;
        // The settings parse fine; only the attempt to connect fails.
        QVERIFY(ParsePgConnectionString(QStringLiteral("host=127.0.0.1 port=1 dbname=atena"), &settings, &error));
        Database db(QStringLiteral("unreachable"));
        // Opening an unreachable server fails, leaves an error text and leaves the Database
        // closed.
        QVERIFY(!db.openPostgres(settings));
        QVERIFY(!db.lastError().isEmpty());
        QVERIFY(!db.isOpen());
    }

    void schemaOnServer()
    {
        // Runs only when the test cluster is requested, and skips otherwise.
        if (!PgTestDatabase::requested())
            QSKIP("no PostgreSQL cluster (LUMETTA_TEST_PG)");
        PgTestDatabase server;
        QVERIFY2(server.isReady(), qPrintable(server.error()));
        Database pg(QStringLiteral("pg"));
        QVERIFY2(pg.openPostgres(server.settings()), qPrintable(pg.lastError()));
        QCOMPARE(pg.dialect(), SqlDialect::Postgres);
        QString error;
        // The server schema is made from the same description as the SQLite file made below.
        QVERIFY2(CreateDatabaseFromSchema(pg, &error), qPrintable(error));

        // Types mapped from the one description.
        auto columnType = [&](const QString &table, const QString &column) {
            // Returns "type/identity/default" for one column. Names are lower case because
            // PostgreSQL folds unquoted identifiers to lower case.
            return scalar(pg,
                QStringLiteral("SELECT data_type || '/' || is_identity || '/' || COALESCE(column_default, '') "
                               "FROM information_schema.columns WHERE table_name = :T AND column_name = :C"),
                {{QStringLiteral("T"), table}, {QStringLiteral("C"), column}});
        };
        // id is an identity column with no default, and the yes/no columns default to false or
        // true.
        QCOMPARE(columnType(QStringLiteral("envelopestyle"), QStringLiteral("id")), QStringLiteral("integer/YES/"));
        QCOMPARE(columnType(QStringLiteral("envelopestyle"), QStringLiteral("registereddate")),
            QStringLiteral("timestamp without time zone/NO/"));
        QCOMPARE(
            columnType(QStringLiteral("envelopestyle"), QStringLiteral("fixed")), QStringLiteral("boolean/NO/false"));
        QCOMPARE(columnType(QStringLiteral("envelopestyle"), QStringLiteral("printcustcode")),
            QStringLiteral("boolean/NO/true"));
        QCOMPARE(columnType(QStringLiteral("envfont"), QStringLiteral("postcode_color")),
            QStringLiteral("character varying/NO/"));

        // The same starter rows as in a new SQLite file.
        QTemporaryDir dir;
        Database lite(QStringLiteral("lite"));
        QVERIFY(lite.createSqlite(dir.filePath(QStringLiteral("a.db"))));
        QVERIFY(CreateDatabaseFromSchema(lite, &error));
        for (const QString &table : {QStringLiteral("EnvelopeStyle"), QStringLiteral("EnvFont"),
                 QStringLiteral("EnvSize"), QStringLiteral("Signature"), QStringLiteral("ConstDef")}) {
            const QString count = QStringLiteral("Select count(*) From ") + table;
            // Each starter table has the same row count on both engines.
            QCOMPARE(scalar(pg, count), scalar(lite, count));
        }
        // Comparing with True works in the SQL of both dialects.
        const QString fixedNames
            = QStringLiteral("Select count(*) From EnvelopeStyle Where Fixed = True And PrintCustCode = True");
        QCOMPARE(scalar(pg, fixedNames), scalar(lite, fixedNames));

        // A new row takes the next counter value and the yes/no defaults.
        const SqlResult added = pg.exec(QStringLiteral("Insert Into EnvSize (EnveShu, Tate, Yoko) Values (:N, 1, 2)"),
            {{QStringLiteral("N"), QStringLiteral("試し")}});
        QVERIFY2(added.ok, qPrintable(added.error));
        const SqlResult style = pg.exec(QStringLiteral("Insert Into EnvelopeStyle (EnvelopeName, RegisteredDate) "
                                                       "Values (:N, :D)"),
            {{QStringLiteral("N"), QStringLiteral("新しい封筒")},
                {QStringLiteral("D"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 120))}});
        // RegisteredDate is bound as a QDateTime with milliseconds.
        QVERIFY2(style.ok, qPrintable(style.error));
        // Fixed was left out of the insert, so it takes its false default.
        QCOMPARE(scalar(pg, QStringLiteral("Select Fixed From EnvelopeStyle Where EnvelopeName = '新しい封筒'")),
            QStringLiteral("false"));
        // The stored time keeps its milliseconds, so it matches the same value written as text.
        QCOMPARE(scalar(pg,
                     QStringLiteral("Select count(*) From EnvelopeStyle Where RegisteredDate = "
                                    "CDate('2024-03-05 14:07:09.120')")),
            QStringLiteral("1"));

        // The server sees the program's sessions by their application name.
        QCOMPARE(scalar(pg,
                     QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = :A "
                                    "AND datname = current_database()"),
                     {{QStringLiteral("A"), ProgramApplicationName}}),
            QStringLiteral("1"));
    }

    // The start-up on a server named by the installation's ini file: the schema made on an
    // empty database, the version row, the zip tables filled, a session row opened and closed;
    // a second start uses what is there.
    void startUpOnServer()
    {
        if (!PgTestDatabase::requested())
            QSKIP("no PostgreSQL cluster (LUMETTA_TEST_PG)");
        PgTestDatabase server;
        QVERIFY2(server.isReady(), qPrintable(server.error()));
        TestProgramFolder folder;
        {
            // The IniFile lives in its own scope, so it is destroyed before StartUp reads the same
            // file.
            IniFile ini(folder.path() + QStringLiteral("/MivaneLumetta.ini"));
            const DatabaseSettings &s = server.settings();
            const QString section = QStringLiteral("Database");
            QVERIFY(ini.writeString(section, QStringLiteral("Engine"), QStringLiteral("PostgreSQL")));
            QVERIFY(ini.writeString(section, QStringLiteral("Host"), s.host));
            QVERIFY(ini.writeInteger(section, QStringLiteral("Port"), s.port));
            QVERIFY(ini.writeString(section, QStringLiteral("DatabaseName"), s.databaseName));
            QVERIFY(ini.writeString(section, QStringLiteral("User"), s.user));
        }
        // The first run creates everything on the empty database; the second uses what is already
        // there.
        for (int run = 0; run < 2; ++run) {
            TAtenaDB atena;
            QVERIFY2(atena.StartUp(), qPrintable(folder.dialogs.messages().join(u'\n')));
            QCOMPARE(atena.db().dialect(), SqlDialect::Postgres);
            // A PostgreSQL start-up makes no database file in the program folder.
            QVERIFY(!QFileInfo::exists(folder.databasePath()));
            QCOMPARE(atena.ReadVersionRow(), ProgramVersionText());
            QCOMPARE(scalar(atena.db(), QStringLiteral("Select count(*) From ConstDef Where Class1 = 'バージョン'")),
                QStringLiteral("1"));
            // The zip table holds at least ten rows after start-up.
            QVERIFY(scalar(atena.db(), QStringLiteral("Select count(*) From PostZipCode")).toInt() >= 10);
            const int id = atena.AppendSessionRow(TestProgramFolder::DefaultIdentity(), QDateTime::currentDateTime());
            // Session ids continue across runs, 1 then 2, which shows the first run's rows stayed
            // on the server.
            QCOMPARE(id, run + 1);
            QVERIFY(atena.CompleteSessionRow(id, QDateTime::currentDateTime()));
            // Each run closes its session, so the count of closed sessions grows by one per run.
            QCOMPARE(
                scalar(atena.db(), QStringLiteral("Select count(*) From PastRecord Where CloseTimeStamp Is Not Null")),
                QString::number(run + 1));
        }
    }

    // What a file lock did, the server does: the tables are vacuumed only while no other
    // session of the program uses the database; backup and restore point to the server's tools.
    void compactionAndBackupOnServer()
    {
        if (!PgTestDatabase::requested())
            QSKIP("no PostgreSQL cluster (LUMETTA_TEST_PG)");
        TestProgramFolder folder;
        TAtenaDB atena;
        QVERIFY2(atena.StartUp(), qPrintable(folder.dialogs.messages().join(u'\n')));
        QVERIFY(atena.databaseSettings().isPostgres());
        QString error;
        // With only this session connected, compaction runs and CompactDBJRO succeeds.
        QCOMPARE(CompactDatabase(atena, &error), CompactResult::Done);
        QVERIFY(atena.CompactDBJRO(&error));
        {
            Database other(QStringLiteral("other desk"));
            QVERIFY2(other.openPostgres(atena.databaseSettings()), qPrintable(other.lastError()));
            // While a second session of the program is open, both forms of compaction refuse.
            QCOMPARE(CompactDatabase(atena, &error), CompactResult::InUse);
            QVERIFY(!atena.CompactDBJRO(&error));
        }
        // The server lets the closed session go a moment after it closed.
        QTRY_COMPARE(CompactDatabase(atena, &error), CompactResult::Done);

        // A backup is not made on the server. The message gives the pg_dump command with the host
        // and database quoted.
        const ArchiveResult backup = BackUpDatabase(atena, QStringLiteral("月末"));
        QVERIFY(!backup.ok);
        QVERIFY(backup.message.contains(QStringLiteral("pg_dump -Fc -f atena.dump -h '127.0.0.1'")));
        QVERIFY(backup.message.contains(u'\'' + atena.databaseSettings().databaseName + u'\''));
        // No file is written to BackupDir.
        QVERIFY(!QDir(BackupDir).exists() || QDir(BackupDir).entryList(QDir::Files).isEmpty());
        const RestoreResult restore = RestoreDatabase(atena, folder.path() + QStringLiteral("/x.zip"));
        QVERIFY(!restore.ok());
        // A restore is refused the same way and points to pg_restore; the program stays connected
        // afterwards.
        QVERIFY(restore.message.contains(QStringLiteral("pg_restore --clean --if-exists")));
        QVERIFY(atena.IsConnected());
    }
};

QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_postgres.moc"
