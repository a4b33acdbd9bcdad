// Runs against SQLite and, with LUMETTA_TEST_PG (the second run of tools/test), against
// PostgreSQL; cases about the database file itself are SQLite's alone.
#include "data/database.h"

#include "pg_cluster.h"
#include "scoped_time_zone.h"

#include <QFile>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

// Checks the Database wrapper case by case on a fresh database: opening and creating files,
// binding parameters by name, storing and comparing date-times, transactions, prepared statements,
// failure reporting and multi-statement scripts. Each case gets its database through openEmpty or
// openScratch. These push a ScratchDatabase into m_scratch, so it stays alive until cleanup clears
// it after the case. Results are read back through column, which joins the first column of every
// row into one comma-separated string, so a single QCOMPARE checks a whole result. Cases about the
// SQLite file itself skip when ScratchDatabase reports a server run.
class TestDatabase : public QObject
{
    Q_OBJECT

private:
    // Parent folder of every SQLite file the cases create; QTemporaryDir removes it and its files
    // when the test object is destroyed.
    QTemporaryDir m_dir;
    // Counter behind newPath, so each call gives a name not used before in the run.
    int m_count = 0;
    // Keeps each scratch database owned for the rest of its case; cleanup empties it after every
    // test function.
    std::vector<std::unique_ptr<ScratchDatabase>> m_scratch;

    // The pre-increment makes the first name t1.db, then t2.db and so on; no file is created here.
    QString newPath() { return m_dir.filePath(QStringLiteral("t%1.db").arg(++m_count)); }

    // A new, empty database on the engine of this run.
    bool openEmpty(Database &db)
    {
        // The scratch object is stored before opening, so it stays owned even when the open fails.
        m_scratch.push_back(std::make_unique<ScratchDatabase>());
        if (m_scratch.back()->open(db, newPath()))
            return true;
        // The scratch's own error is logged because the caller's QVERIFY only shows false.
        qWarning("%s", qPrintable(m_scratch.back()->error()));
        return false;
    }
    // A new database with one table T (ID counter, Name text, At date-time).
    bool openScratch(Database &db)
    {
        // The table is created only after a successful open; a failing CREATE also gives false.
        return openEmpty(db) && db.exec(QStringLiteral("CREATE TABLE T (ID COUNTER, Name TEXT(50), At DATETIME)")).ok;
    }
    // The first column of every row; date-times in the stored form of the SQLite file.
    static QString column(Database &db, const QString &sql, const QVariantMap &params = {})
    {
        // A failed select gives an inactive query that yields no rows, so the result is then an
        // empty string.
        QSqlQuery q = db.select(sql, params);
        QStringList values;
        while (q.next()) {
            const QVariant v = q.value(0);
            // Nulls become the word NULL so they stay visible in the joined text, as in
            // "...,00:00:00.000,NULL".
            if (v.isNull())
                values << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::QDateTime)
                values << StoredDateTimeText(v.toDateTime());
            else
                values << v.toString();
        }
        // Rows 'kept' and 'also' come out as "kept,also".
        return values.join(u',');
    }

private slots:
    // Runs after every test function; dropping the scratch objects releases that case's databases.
    void cleanup() { m_scratch.clear(); }

    void openMissingFileFails()
    {
        if (ScratchDatabase::onServer())
            QSKIP("about the SQLite file");
        Database db(QStringLiteral("missing"));
        const QString path = newPath();
        // openSqlite only opens an existing file: it fails with an error, creates no file and
        // leaves the object closed.
        QVERIFY(!db.openSqlite(path));
        QVERIFY(!db.lastError().isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!db.isOpen());
    }

    void openNonDatabaseFails()
    {
        if (ScratchDatabase::onServer())
            QSKIP("about the SQLite file");
        const QString path = newPath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 2048 bytes of 'x' make a file that is not a SQLite database, so opening must fail and
        // report an error.
        f.write(QByteArray(2048, 'x'));
        f.close();
        Database db(QStringLiteral("garbage"));
        QVERIFY(!db.openSqlite(path));
        QVERIFY(!db.lastError().isEmpty());
    }

    void createAndReopen()
    {
        if (ScratchDatabase::onServer())
            QSKIP("about the SQLite file");
        const QString path = newPath();
        {
            Database db(QStringLiteral("create"));
            QVERIFY(db.createSqlite(path));
            QVERIFY(db.execScript(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT);\n"
                                                 "INSERT INTO T VALUES (1, '髙橋');"))
                        .ok);
        }
        Database db(QStringLiteral("reopen"));
        QVERIFY2(db.openSqlite(path), qPrintable(db.lastError()));
        // Non-ASCII text survives being written by one connection and read by another.
        QCOMPARE(column(db, QStringLiteral("Select Name From T")), QStringLiteral("髙橋"));
        // Functions the translated statements rely on exist on every opened connection.
        QCOMPARE(column(db, QStringLiteral("Select CDate(:D)"), {{QStringLiteral("D"), QStringLiteral("2024/3/5")}}),
            QStringLiteral("2024-03-05 00:00:00.000"));
    }

    void parametersBoundByName()
    {
        Database db(QStringLiteral("params"));
        QVERIFY(openScratch(db));
        // Names match without regard to case; a ":x" inside a literal is text, not a parameter;
        // values nobody asked for are ignored.
        const SqlResult r = db.exec(QStringLiteral("INSERT INTO T (Name) VALUES (':x ' & :NAME)"),
            {{QStringLiteral("name"), QStringLiteral("O'Brien; DROP TABLE T")}, {QStringLiteral("unused"), 1}});
        QVERIFY2(r.ok, qPrintable(r.error));
        // One row is inserted, and as the first value of the COUNTER column its id is 1.
        QCOMPARE(r.rowsAffected, 1);
        QCOMPARE(r.lastInsertId.toInt(), 1);
        // The key "ID" binds ":id". The read-back shows the literal ':x ' kept as text and the
        // bound value stored as written, not run as SQL.
        QCOMPARE(column(db, QStringLiteral("Select Name From T Where ID = :id"), {{QStringLiteral("ID"), 1}}),
            QStringLiteral(":x O'Brien; DROP TABLE T"));
        // A parameter without a value is an error, not a silent Null.
        const SqlResult missing = db.exec(QStringLiteral("UPDATE T Set Name = :Other"));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.contains(QStringLiteral("Other")));
        // No name became Null, so the failed update left the row untouched.
        QCOMPARE(column(db, QStringLiteral("Select count(*) From T Where Name Is Null")), QStringLiteral("0"));
    }

    void dateTimesStoredSortable()
    {
        Database db(QStringLiteral("dates"));
        QVERIFY(openScratch(db));
        // The 500 ms part is kept in storage, and it is what separates this row from the
        // whole-second bounds below.
        const QDateTime at(QDate(2024, 3, 5), QTime(14, 7, 9, 500));
        // The three inserts bind a date-time, a bare date (read back as midnight) and an invalid
        // QDateTime (read back as NULL).
        QVERIFY(db.exec(QStringLiteral("INSERT INTO T (Name, At) VALUES ('dt', :At)"), {{QStringLiteral("At"), at}}));
        QVERIFY(
            db.exec(QStringLiteral("INSERT INTO T (Name, At) VALUES ('d', :At)"), {{QStringLiteral("At"), at.date()}}));
        QVERIFY(db.exec(
            QStringLiteral("INSERT INTO T (Name, At) VALUES ('none', :At)"), {{QStringLiteral("At"), QDateTime()}}));
        QCOMPARE(column(db, QStringLiteral("Select At From T Order By ID")),
            QStringLiteral("2024-03-05 14:07:09.500,2024-03-05 00:00:00.000,NULL"));
        // 14:07:09.500 is not below 14:07:09, midnight is, and NULL satisfies no comparison, so
        // only 'd' qualifies.
        QCOMPARE(column(db, QStringLiteral("Select Name From T Where At < CDate('2024-03-05 14:07:09') Order By ID")),
            QStringLiteral("d"));
        // The reverse bound: only the .500 row is at or after 14:07:09.
        QCOMPARE(column(db, QStringLiteral("Select Name From T Where At >= :From Order By ID"),
                     {{QStringLiteral("From"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}}),
            QStringLiteral("dt"));
    }

    // A date-time reads back as it was written, and matches itself and its literal, whatever
    // zone the computer runs in (the test cluster runs in UTC).
    void dateTimesReadBackInEveryZone_data()
    {
        // Each row names a zone ID; the New York row writes a July time, so that zone's summer
        // offset applies.
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("Tokyo") << QByteArray("Asia/Tokyo");
        QTest::newRow("New York, summer time") << QByteArray("America/New_York");
    }
    void dateTimesReadBackInEveryZone()
    {
        QFETCH(QByteArray, zone);
        // The zone stays set until inZone is destroyed at the end of the function.
        const ScopedTimeZone inZone(zone);
        Database db(QStringLiteral("zones"));
        QVERIFY(openScratch(db));
        const QDateTime at(QDate(2024, 7, 5), QTime(14, 7, 9, 120));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO T (Name, At) VALUES ('a', :At)"), {{QStringLiteral("At"), at}}));
        QSqlQuery q = db.select(QStringLiteral("Select At From T"));
        QVERIFY(q.next());
        // The value read back equals the local time that was written, not one shifted by the
        // zone's offset.
        QCOMPARE(q.value(0).toDateTime(), at);
        // The stored text is the same in every zone.
        QCOMPARE(column(db, QStringLiteral("Select At From T")), QStringLiteral("2024-07-05 14:07:09.120"));
        QCOMPARE(column(db, QStringLiteral("Select count(*) From T Where At = :At"), {{QStringLiteral("At"), at}}),
            QStringLiteral("1"));
        // Both the bound value and the literal with milliseconds match the stored row.
        QCOMPARE(column(db, QStringLiteral("Select count(*) From T Where At = CDate('2024-07-05 14:07:09.120')")),
            QStringLiteral("1"));
        // Text in the stored form, as some statements pass the time, means the same moment.
        QVERIFY(db.exec(QStringLiteral("UPDATE T Set At = :At"),
            {{QStringLiteral("At"), QStringLiteral("2024-07-05 15:00:00.000")}}));
        q = db.select(QStringLiteral("Select At From T"));
        QVERIFY(q.next());
        // The plain string bound above reads back as a date-time of 15:00 on the same day.
        QCOMPARE(q.value(0).toDateTime(), QDateTime(QDate(2024, 7, 5), QTime(15, 0)));
    }

    void transactions()
    {
        Database db(QStringLiteral("tx"));
        QVERIFY(openScratch(db));
        QVERIFY(db.transaction());
        QVERIFY(db.inTransaction());
        // A second begin while one is open is refused, so transactions do not nest.
        QVERIFY(!db.transaction());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO T (Name) VALUES ('gone')")));
        QVERIFY(db.rollback());
        QVERIFY(!db.inTransaction());
        // The rollback discarded the insert.
        QCOMPARE(column(db, QStringLiteral("Select count(*) From T")), QStringLiteral("0"));

        // A failing statement inside a transaction is ignored like the refill's "Drop Table";
        // the work before and after it is committed.
        QVERIFY(db.transaction());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO T (Name) VALUES ('kept')")));
        QVERIFY(!db.exec(QStringLiteral("Drop Table NoSuchTable")));
        QVERIFY(db.exec(QStringLiteral("INSERT INTO T (Name) VALUES ('also')")));
        QVERIFY(db.commit());
        QCOMPARE(column(db, QStringLiteral("Select Name From T Order By ID")), QStringLiteral("kept,also"));
    }

    void bulkInsertWithPreparedStatement()
    {
        Database db(QStringLiteral("bulk"));
        QVERIFY(openScratch(db));
        QVERIFY(db.transaction());
        // Prepared once, then rebound and executed for each row inside one transaction.
        QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO T (Name) VALUES (:name)"));
        for (int i = 0; i < 500; ++i) {
            // The key "Name" binds the ":name" placeholder, because names match without regard to
            // case.
            QVERIFY(db.bindParams(insert, {{QStringLiteral("Name"), QString::number(i)}}));
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        QVERIFY(db.commit());
        // With & as concatenation the result reads count/max; "500/500" means 500 rows numbered 1
        // to 500 with no gap.
        QCOMPARE(column(db, QStringLiteral("Select count(*) & '/' & max(ID) From T")), QStringLiteral("500/500"));
        // Preparing an ALTER that adds two columns at once fails: the query is inactive and
        // lastError mentions "single".
        QSqlQuery bad = db.prepare(QStringLiteral("ALTER TABLE T ADD a LONG, b LONG"));
        QVERIFY(!bad.isActive());
        QVERIFY(db.lastError().contains(QStringLiteral("single")));
    }

    void selectFailureIsInactive()
    {
        Database db(QStringLiteral("select"));
        QVERIFY(openScratch(db));
        QSqlQuery q = db.select(QStringLiteral("Select NoSuchColumn From T"));
        QVERIFY(!q.isActive());
        // The error text names the unknown column; the check ignores case.
        QVERIFY(db.lastError().contains(QStringLiteral("NoSuchColumn"), Qt::CaseInsensitive));
        // A Database that was never opened gives an inactive query from select and a result that
        // is not ok from exec.
        Database closed(QStringLiteral("closed"));
        QVERIFY(!closed.select(QStringLiteral("Select 1")).isActive());
        QVERIFY(!closed.exec(QStringLiteral("Select 1")).ok);
    }

    void scriptSplitsAtStatementEnds()
    {
        if (ScratchDatabase::onServer())
            QSKIP("the script is SQLite's own SQL (a trigger body); the server's schema script is tested in "
                  "tst_postgres");
        Database db(QStringLiteral("script"));
        QVERIFY(db.createSqlite(newPath()));
        // The script mixes line and block comments, semicolons inside literals ('a;b', 'it''s;',
        // 'x;') and a trigger body whose inner semicolons must not end the CREATE TRIGGER.
        const SqlResult r = db.execScript(QStringLiteral(
            "-- schema; with a comment\n"
            "CREATE TABLE A (ID INTEGER PRIMARY KEY, Note TEXT, Kind TEXT); /* block; comment */\n"
            "CREATE TABLE Log (Msg TEXT);\n"
            "CREATE TRIGGER A_added AFTER INSERT ON A BEGIN\n"
            "  INSERT INTO Log VALUES (CASE WHEN new.Kind = 'x' THEN 'x;' ELSE 'other' END);\n"
            "  INSERT INTO Log VALUES ('second');\n"
            "END;\n"
            "INSERT INTO A (Note, Kind) VALUES ('a;b', 'x'); INSERT INTO A (Note, Kind) VALUES ('it''s;', 'y');\n"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // The doubled quote is read back as one.
        QCOMPARE(column(db, QStringLiteral("Select Note From A Order By ID")), QStringLiteral("a;b,it's;"));
        // Worked: the first insert has Kind 'x', so the trigger logs 'x;' and then 'second'; the
        // second insert has Kind 'y', logging 'other' and then 'second'.
        QCOMPARE(column(db, QStringLiteral("Select Msg From Log")), QStringLiteral("x;,second,other,second"));
    }

    void failingScriptChangesNothing()
    {
        Database db(QStringLiteral("badscript"));
        QVERIFY(openEmpty(db));
        // The third statement names a missing table; the table created and filled before it must
        // not remain.
        const SqlResult r
            = db.execScript(QStringLiteral("CREATE TABLE A (ID INTEGER);\nINSERT INTO A VALUES (1);\n"
                                           "INSERT INTO NoSuch VALUES (1);\nCREATE TABLE B (ID INTEGER);"));
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains(QStringLiteral("NoSuch"), Qt::CaseInsensitive));
        // On the server this counts tables in the current schema, on SQLite every object in the
        // file; zero means the script changed nothing.
        const QString tables = ScratchDatabase::onServer()
            ? QStringLiteral("Select count(*) From information_schema.tables Where table_schema = current_schema()")
            : QStringLiteral("Select count(*) From sqlite_master");
        QCOMPARE(column(db, tables), QStringLiteral("0"));
    }
};

// Builds main with a non-GUI application object.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
