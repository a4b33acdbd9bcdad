/*
 * Checks the SQLite schema made by CreateDatabaseFromSchema together with the SQL statements and
 * files shipped with it. Each test slot gets its own database file in one temporary folder through
 * freshDatabase, so rows one slot adds or deletes never reach another. The anonymous-namespace
 * helpers wrap the common queries: tableInfo reads declared columns, fetchRow and count read
 * single rows and numbers, and fillDistinct gives a row values that tell its columns apart. The
 * copy tests use fillDistinct and then compare the copy with its source field by field. The last
 * slots write the shipped SQL, template and help files to disk and check that files the user
 * changed or keeps under another letter case are left alone.
 */
#include "common/shell.h"
#include "data/database.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>
namespace {

struct ColumnInfo
{
    QString name;
    QString type;
    bool notNull = false;
};

QList<ColumnInfo> tableInfo(Database &db, const QString &table)
{
    QList<ColumnInfo> columns;
    QSqlQuery q(db.connection());
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return columns;
    // SQLite returns the columns in table order, and columns() relies on that when it pairs the
    // i-th actual column with the i-th expected one.
    while (q.next())
        columns.append({q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0});
    return columns;
}

// Returns the first row matching the condition, or an empty QSqlRecord when none matches, which
// callers test with isEmpty(). The table and condition are pasted into the text; values go in
// through params so quotes in them need no escaping.
QSqlRecord fetchRow(Database &db, const QString &table, const QString &where, const QVariantMap &params = {})
{
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params);
    if (!q.next())
        return {};
    return q.record();
}

// Reads the first column of the first row as an int, or -1 when the query gives no row. Also used
// for min(ID) and max(ID); a NULL result there becomes 0 through QVariant::toInt.
int count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q = db.select(sql, params);
    return q.next() ? q.value(0).toInt() : -1;
}

// Decodes the bytes of a shipped file as UTF-8 so the text can be run through Database::exec or
// compared with the QString constants.
QString shippedText(const QString &name)
{
    return QString::fromUtf8(ShippedFileContent(name));
}

// Gives every column but ID of one row a value of its type that no other column has, so a
// copy statement that drops or swaps a column shows up.
bool fillDistinct(Database &db, const QString &table, qlonglong id)
{
    const QList<ColumnInfo> columns = tableInfo(db, table);
    QStringList sets;
    QVariantMap params;
    // The value depends on the column's position i, so in one table, for example, the INTEGER
    // column at i = 3 gets 4, a DOUBLE at i = 3 gets 3.5 and a text column at i = 3 gets "値3'";
    // the trailing quote also checks that the copy statements bind text rather than paste it.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        if (c.name == QStringLiteral("ID"))
            continue;
        // Declared types are compared in upper case; BOOLEAN and the real types are tested before
        // the "INT" match so that INTEGER and TINYINT fall there but BOOLEAN does not.
        const QString type = c.type.toUpper();
        QVariant value;
        // A yes/no column only holds 0 or 1, so these alternate by position instead of being
        // unique.
        if (type == QStringLiteral("BOOLEAN"))
            value = int(i % 2);
        else if (type == QStringLiteral("DATETIME"))
            value = QStringLiteral("2023-%1-15 10:%2:00.000")
                        .arg(i % 12 + 1, 2, 10, QChar(u'0'))
                        .arg(i, 2, 10, QChar(u'0'));
        else if (type == QStringLiteral("BLOB"))
            value = QByteArray(QByteArray("{\\rtf1 ") + QByteArray::number(i) + QByteArray("}\0x", 3));
        else if (type == QStringLiteral("DOUBLE") || type == QStringLiteral("FLOAT"))
            value = i + 0.5;
        else if (type.contains(QStringLiteral("INT")))
            value = int(i + 1);
        else
            value = QStringLiteral("値%1'").arg(i);
        // The parameter is named by position, e.g. p7, so no two SET terms share a name.
        const QString param = QStringLiteral("p%1").arg(i);
        sets.append(c.name + QStringLiteral(" = :") + param);
        params.insert(param, value);
    }
    // The key is bound as "rowid" so it cannot clash with any p-name.
    params.insert(QStringLiteral("rowid"), id);
    return db
        .exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = :rowid").arg(table, sets.join(QStringLiteral(", "))), params)
        .ok;
}

// Rounds halves to the even neighbour, as the label size and the position limits do.
double roundEven(double v)
{
    // std::nearbyint follows the current floating-point rounding mode, which by default rounds to
    // nearest with ties to even: 12.5 gives 12 and 13.5 gives 14.
    return std::nearbyint(v);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first; each
// _data slot feeds the rows of the slot of the same name.
class TestSchema : public QObject
{
    Q_OBJECT

private:
    // One temporary folder for the whole run; it holds every database file and the written SQL,
    // template and help files, and QTemporaryDir removes it when the object is destroyed.
    QTemporaryDir m_dir;
    // Counts the databases made so far, giving each a unique connection name and file name.
    int m_dbCount = 0;
    std::unique_ptr<Database> freshDatabase();

private slots:
    void initTestCase();
    void columns_data();
    void columns();
    void indexes();
    void failedSchemaLeavesNothing();
    void referenceRows();
    void starterStyles();
    void datasetStatementsRun();
    void fontCopyStatementLayout();
    void styleCopyStatement();
    void fontCopyStatement();
    void signatureCopyStatement();
    void orphanFontDelete();
    void styleLists_data();
    void styleLists();
    void signatureList();
    void writeShippedFiles();
    void writeSqlTextFileReplacesOtherCase();
};

// Pre-increments the counter, so the first call makes connection "tst_schema_1" with file db1.db,
// the next tst_schema_2 with db2.db, and no two databases in a run share a name. Returns nullptr,
// logging the schema error, if the file cannot be opened or the schema script fails; every caller
// checks with QVERIFY(db) and stops there.
std::unique_ptr<Database> TestSchema::freshDatabase()
{
    const int n = ++m_dbCount;
    auto db = std::make_unique<Database>(QStringLiteral("tst_schema_%1").arg(n));
    if (!db->createSqlite(m_dir.filePath(QStringLiteral("db%1.db").arg(n))))
        return nullptr;
    QString error;
    if (!CreateDatabaseFromSchema(*db, &error)) {
        qWarning() << error;
        return nullptr;
    }
    return db;
}

// Every database and shipped file lives in m_dir, so if it could not be made nothing later can
// run.
void TestSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Each column as "name|declared type|default|nn" (nn: NOT NULL); an empty default means the
// column starts out NULL.
void TestSchema::columns_data()
{
    // Each row names a table and lists its columns in table order in the "name|type|default|nn"
    // form described above.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

    // EnvFont has ID, EnvID and four PostCode columns, then five per item in the order Name, Size,
    // Style, Color, Orientation: 2 + 4 + 5 × 5 = 31 columns. PostCode has no Orientation column
    // and a different font default from the other items.
    const auto fonts = [] {
        QStringList c = {QStringLiteral("ID|INTEGER||"), QStringLiteral("EnvID|INTEGER||"),
            QStringLiteral("PostCode_Name|VARCHAR(255)|Arial|"), QStringLiteral("PostCode_Size|INTEGER|14|"),
            QStringLiteral("PostCode_Style|TINYINT||"), QStringLiteral("PostCode_Color|CHAR(20)||")};
        for (const char *name : {"Add1", "Add2", "Name1", "Name2", "Custcode"}) {
            const QString item = QString::fromLatin1(name);
            c << item + QStringLiteral("_Name|VARCHAR(255)|ＭＳ Ｐ明朝|") << item + QStringLiteral("_Size|INTEGER|14|")
              << item + QStringLiteral("_Style|TINYINT||") << item + QStringLiteral("_Color|CHAR(20)||")
              << item + QStringLiteral("_Orientation|INTEGER|0|");
        }
        return c;
    }();

    // The first five EnvelopeStyle columns come before the item positions.
    QStringList style = {QStringLiteral("ID|INTEGER||"), QStringLiteral("EnvelopeName|VARCHAR(30)||"),
        QStringLiteral("EnveloHeight|DOUBLE||"), QStringLiteral("EnveloWidth|DOUBLE||"),
        QStringLiteral("HoriVerti|INTEGER|0|")};
    // Each of the seven print items gets its Top column followed by its Left column, fourteen
    // columns in all.
    for (const char *item : {"Post", "Add1", "Add2", "Name1", "Name2", "PostBarCode", "CustCode"})
        style << QString::fromLatin1(item) + QStringLiteral("Top|DOUBLE||")
              << QString::fromLatin1(item) + QStringLiteral("Left|DOUBLE||");
    // Only the yes/no columns carry "nn"; defaults are written as text because columns() compares
    // them through toString(), so the DOUBLE default of PostBarCodeSize must read back as "10".
    style << QStringLiteral("PrintCustCode|BOOLEAN|1|nn") << QStringLiteral("Hagaki|BOOLEAN|0|nn")
          << QStringLiteral("AddLine1|BOOLEAN|0|nn") << QStringLiteral("NameLine1|BOOLEAN|0|nn")
          << QStringLiteral("PostFrameTop|DOUBLE||") << QStringLiteral("PostFrameLeft|FLOAT||")
          << QStringLiteral("PostFrameWidthA|FLOAT||") << QStringLiteral("PostFrameWidthB|FLOAT||")
          << QStringLiteral("PostFrameWidthC|FLOAT||") << QStringLiteral("BottomMargin|DOUBLE||")
          << QStringLiteral("LeftMargin|DOUBLE||") << QStringLiteral("RightMargin|DOUBLE||")
          << QStringLiteral("ColumnSpace|DOUBLE||") << QStringLiteral("ColCount|INTEGER|1|")
          << QStringLiteral("RowCount|INTEGER|1|") << QStringLiteral("TopMargin|DOUBLE||")
          << QStringLiteral("Fixed|BOOLEAN|0|nn") << QStringLiteral("UserName|VARCHAR(50)||")
          << QStringLiteral("LastUserName|VARCHAR(50)||") << QStringLiteral("LastUseDateTime|DATETIME||")
          << QStringLiteral("RegisteredDate|DATETIME||") << QStringLiteral("Private|BOOLEAN|0|nn")
          << QStringLiteral("PostBarCodeSize|DOUBLE|10|");

    QTest::newRow("EnvelopeStyle") << QStringLiteral("EnvelopeStyle") << style;
    QTest::newRow("EnvFont") << QStringLiteral("EnvFont") << fonts;
    // EnvSize, ConstDef, PostZipCode and JigyosyoZipCode have no ID column, so for them columns()
    // checks only names, types, NULL starting values and defaults.
    QTest::newRow("EnvSize") << QStringLiteral("EnvSize")
                             << QStringList {QStringLiteral("EnveShu|VARCHAR(50)||"), QStringLiteral("Tate|INTEGER||"),
                                    QStringLiteral("Yoko|INTEGER||")};
    QTest::newRow("Signature") << QStringLiteral("Signature")
                               << QStringList {QStringLiteral("ID|INTEGER||"), QStringLiteral("Title|VARCHAR(100)||"),
                                      QStringLiteral("SignatureImage|BLOB||"), QStringLiteral("FTop|FLOAT||"),
                                      QStringLiteral("FWidth|FLOAT||"), QStringLiteral("FHeight|FLOAT||"),
                                      QStringLiteral("FLeft|FLOAT||"), QStringLiteral("FPrint|BOOLEAN|1|nn"),
                                      QStringLiteral("FPenStyle|INTEGER||"), QStringLiteral("FPenWidth|INTEGER||"),
                                      QStringLiteral("FRoundRect|BOOLEAN|0|nn"), QStringLiteral("TTop|FLOAT||"),
                                      QStringLiteral("TLeft|FLOAT||"), QStringLiteral("Fixed|BOOLEAN|0|nn"),
                                      QStringLiteral("UserName|VARCHAR(255)||"), QStringLiteral("Private|BOOLEAN|0|nn"),
                                      QStringLiteral("RegisteredDate|DATETIME||"),
                                      QStringLiteral("LastUseDateTime|DATETIME||")};
    QTest::newRow("ConstDef") << QStringLiteral("ConstDef")
                              << QStringList {QStringLiteral("Class1|VARCHAR(50)||"),
                                     QStringLiteral("Class2|VARCHAR(50)||"), QStringLiteral("S1|VARCHAR(255)||"),
                                     QStringLiteral("NI1|INTEGER||"), QStringLiteral("DT|DATETIME||")};
    QTest::newRow("PrintUserStyle") << QStringLiteral("PrintUserStyle")
                                    << QStringList {QStringLiteral("ID|INTEGER||"),
                                           QStringLiteral("ComName|VARCHAR(255)||"),
                                           QStringLiteral("UserName|VARCHAR(255)||"),
                                           QStringLiteral("PrintEnvID|INTEGER||"),
                                           QStringLiteral("PrintLabelID|INTEGER||"),
                                           QStringLiteral("PrintTime|DATETIME||")};
    QTest::newRow("PastRecord") << QStringLiteral("PastRecord")
                                << QStringList {QStringLiteral("ID|INTEGER||"),
                                       QStringLiteral("OpenTimeStamp|DATETIME||"),
                                       QStringLiteral("CloseTimeStamp|DATETIME||"),
                                       QStringLiteral("ComName|VARCHAR(30)||"),
                                       QStringLiteral("UserName|VARCHAR(30)||"), QStringLiteral("OS|VARCHAR(100)||"),
                                       QStringLiteral("LocalAddress|VARCHAR(20)||"),
                                       QStringLiteral("ScreenSize|VARCHAR(20)||")};
    QTest::newRow("PostZipCode") << QStringLiteral("PostZipCode")
                                 << QStringList {QStringLiteral("ZipCode|VARCHAR(7)||"),
                                        QStringLiteral("Prefectures|VARCHAR(20)||"),
                                        QStringLiteral("Municipalities|VARCHAR(30)||"),
                                        QStringLiteral("Machi|VARCHAR(120)||")};
    QTest::newRow("JigyosyoZipCode")
        << QStringLiteral("JigyosyoZipCode")
        << QStringList {QStringLiteral("JISCode|INTEGER||"), QStringLiteral("NameKana|VARCHAR(255)||"),
               QStringLiteral("NameKanji|VARCHAR(255)||"), QStringLiteral("Prefectures|VARCHAR(255)||"),
               QStringLiteral("Municipalities|VARCHAR(255)||"), QStringLiteral("Town|VARCHAR(255)||"),
               QStringLiteral("AddNo|VARCHAR(255)||"), QStringLiteral("ZipCode|VARCHAR(255)||")};
}

void TestSchema::columns()
{
    // Rows come from columns_data.
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    auto db = freshDatabase();
    QVERIFY(db);

    const QList<ColumnInfo> actual = tableInfo(*db, table);
    QStringList actualNames, expectedNames;
    for (const ColumnInfo &c : actual)
        actualNames << c.name;
    for (const QString &def : columns)
        expectedNames << def.section(u'|', 0, 0);
    // Names are compared first so that, once they match, the positional pairing of actual[i] with
    // columns[i] below is valid.
    QCOMPARE(actualNames, expectedNames);

    // A row given nothing but its key takes the listed defaults and NULL elsewhere.
    QVERIFY2(db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)).ok, qPrintable(db->lastError()));
    QSqlQuery q(db->connection());
    // rowid and last_insert_rowid() work for every rowid table, also those without an ID column,
    // so each table's fresh row can be found the same way.
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = last_insert_rowid()").arg(table)));
    QVERIFY(q.next());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QStringList def = columns[i].split(u'|');
        const QString &name = def[0];
        // The declared type must match to the letter, so a FLOAT declared as DOUBLE or VARCHAR(30)
        // as VARCHAR(50) fails.
        QCOMPARE(actual[i].type, def[1]);
        QVERIFY2(actual[i].notNull == (def[3] == u"nn"), qPrintable(name));
        const QVariant value = q.value(name);
        // ID lists no default yet must come back as a positive number.
        if (name == u"ID")
            QVERIFY(value.toLongLong() > 0);
        else if (def[2].isEmpty())
            QVERIFY2(value.isNull(), qPrintable(name));
        else
            QCOMPARE(value.toString(), def[2]);
    }

    // A required yes/no column refuses NULL.
    for (const QString &def : columns) {
        // The row inserted above is what gives this UPDATE something to change; on an empty table
        // it would succeed even without a NOT NULL constraint.
        if (def.endsWith(u"|nn")) {
            const QString name = def.section(u'|', 0, 0);
            QVERIFY(!db->exec(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table, name)).ok);
        }
    }
}

// Checks that the two zip-code tables are indexed on ZipCode alone and that a lookup by zip code
// uses an index.
void TestSchema::indexes()
{
    auto db = freshDatabase();
    QVERIFY(db);
    for (const QString &table : {QStringLiteral("PostZipCode"), QStringLiteral("JigyosyoZipCode")}) {
        QSqlQuery list(db->connection());
        QVERIFY(list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(table)));
        QStringList indexed;
        while (list.next()) {
            QSqlQuery info(db->connection());
            QVERIFY(info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(list.value(1).toString())));
            while (info.next())
                indexed << info.value(2).toString();
        }
        // All indexed columns of all the table's indexes are gathered, so a second index or an
        // index over more than ZipCode makes this list differ.
        QCOMPARE(indexed, QStringList {QStringLiteral("ZipCode")});
    }
    QSqlQuery plan(db->connection());
    QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM PostZipCode WHERE ZipCode = '1000001'")));
    QVERIFY(plan.next());
    // Column 3 of EXPLAIN QUERY PLAN is the detail text, which names the index when the lookup is
    // a search through one rather than a full scan.
    QVERIFY2(plan.value(3).toString().contains(u"INDEX"), qPrintable(plan.value(3).toString()));
}

// Checks that a schema script failing partway leaves no tables behind and that an unopened
// database is refused with a message.
void TestSchema::failedSchemaLeavesNothing()
{
    // A table that the script creates late makes it fail; everything before is rolled back.
    Database db(QStringLiteral("tst_schema_partial"));
    QVERIFY(db.createSqlite(m_dir.filePath(QStringLiteral("partial.db"))));
    // A table of this name made beforehand makes the script's own CREATE TABLE for it fail.
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE UsedFileList (X INTEGER)")).ok);
    QString error;
    QVERIFY(!CreateDatabaseFromSchema(db, &error));
    QVERIFY(!error.isEmpty());
    // Only the table made above remains; sqlite_sequence is left out of the count because SQLite
    // makes it on its own for AUTOINCREMENT tables.
    QCOMPARE(
        count(db,
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'")),
        1);

    // This Database is never opened with createSqlite.
    Database closed(QStringLiteral("tst_schema_closed"));
    QVERIFY(!CreateDatabaseFromSchema(closed, &error));
    QVERIFY(!error.isEmpty());
}

// Checks the reference rows a new database is filled with: paper sizes, pen styles and the absence
// of a version row.
void TestSchema::referenceRows()
{
    auto db = freshDatabase();
    QVERIFY(db);

    // The paper name is looked up by size, so no size may appear twice.
    QCOMPARE(count(*db,
                 QStringLiteral(
                     "SELECT count(*) FROM (SELECT Tate, Yoko FROM EnvSize GROUP BY Tate, Yoko HAVING count(*) > 1)")),
        0);
    // Every size has both dimensions set and above zero.
    QCOMPARE(count(*db,
                 QStringLiteral(
                     "SELECT count(*) FROM EnvSize WHERE Tate IS NULL OR Yoko IS NULL OR Tate <= 0 OR Yoko <= 0")),
        0);
    // Each named paper must exist with exactly these Tate and Yoko values.
    const QList<std::tuple<QString, int, int>> papers = {{QStringLiteral("はがき"), 148, 100},
        {QStringLiteral("往復はがき"), 148, 200}, {QStringLiteral("長形3号"), 235, 120},
        {QStringLiteral("長形4号"), 205, 90}, {QStringLiteral("角形2号"), 332, 240},
        {QStringLiteral("洋形2号"), 162, 114}, {QStringLiteral("A4"), 297, 210}, {QStringLiteral("B5"), 257, 182}};
    for (const auto &[name, tate, yoko] : papers) {
        const QSqlRecord row
            = fetchRow(*db, QStringLiteral("EnvSize"), QStringLiteral("EnveShu = :n"), {{QStringLiteral("n"), name}});
        QVERIFY2(!row.isEmpty(), qPrintable(name));
        QCOMPARE(row.value(QStringLiteral("Tate")).toInt(), tate);
        QCOMPARE(row.value(QStringLiteral("Yoko")).toInt(), yoko);
    }

    // ORDER BY is appended on its own line so that a line comment at the end of the statement text
    // cannot swallow it; 線種名 and 線種 are the column names the statement gives.
    QSqlQuery pens = db->select(SignPenStyleQSql + QStringLiteral("\r\nORDER BY NI1"));
    QStringList names;
    QList<int> numbers;
    while (pens.next()) {
        names << pens.value(QStringLiteral("線種名")).toString();
        numbers << pens.value(QStringLiteral("線種")).toInt();
    }
    QCOMPARE(names,
        (QStringList {QStringLiteral("実線"), QStringLiteral("破線"), QStringLiteral("点線"),
            QStringLiteral("一点鎖線"), QStringLiteral("二点鎖線"), QStringLiteral("線なし")}));
    // The six pen styles must be numbered 0 to 5 in the listed order.
    QCOMPARE(numbers, (QList<int> {0, 1, 2, 3, 4, 5}));

    // The version row is the start-up's to create.
    QSqlQuery version = db->select(VersionQSql);
    // The statement runs (isActive) even though it returns no row.
    QVERIFY(version.isActive());
    QVERIFY(!version.next());
}

// Checks every starter style of a new database: it has no owner, is neither fixed nor private,
// fits the designer's position limits and has exactly one font row.
void TestSchema::starterStyles()
{
    auto db = freshDatabase();
    QVERIFY(db);
    QSqlQuery q = db->select(QStringLiteral("SELECT * FROM EnvelopeStyle ORDER BY ID"));
    int styles = 0, labels = 0, vertical = 0, postcards = 0;
    while (q.next()) {
        ++styles;
        const QSqlRecord s = q.record();
        const QString name = s.value(QStringLiteral("EnvelopeName")).toString();
        QVERIFY2(s.value(QStringLiteral("UserName")).isNull(), qPrintable(name));
        QCOMPARE(s.value(QStringLiteral("Fixed")).toInt(), 0);
        QCOMPARE(s.value(QStringLiteral("Private")).toInt(), 0);
        // SQLite does not enforce VARCHAR lengths, so the 30-character limit of EnvelopeName is
        // checked here.
        QVERIFY(name.size() <= 30);

        // Every position lies within the limits the designer puts on it.
        const auto d = [&](const char *c) { return s.value(QLatin1String(c)).toDouble(); };
        const int cols = s.value(QStringLiteral("ColCount")).toInt(),
                  rows = s.value(QStringLiteral("RowCount")).toInt();
        // Label size in the same units as the positions, e.g. width 210, margins 5 and 5, two
        // columns and column space 0 give (210 − 5 − 5 − 0) / 2 = 100. The width is rounded to
        // even before the margins come off; the height is not.
        const double labelWidth
            = (roundEven(d("EnveloWidth")) - d("LeftMargin") - d("RightMargin") - (cols - 1) * d("ColumnSpace")) / cols;
        const double labelHeight = (d("EnveloHeight") - d("TopMargin") - d("BottomMargin")) / rows;
        for (const char *item : {"Post", "Add1", "Add2", "Name1", "Name2", "PostBarCode", "CustCode"}) {
            const double top = s.value(QLatin1String(item) + QStringLiteral("Top")).toDouble();
            const double left = s.value(QLatin1String(item) + QStringLiteral("Left")).toDouble();
            // Limits are rounded to even as well, so a label height of 42.5 allows a top of at
            // most 42.
            QVERIFY2(top >= 0 && top <= roundEven(labelHeight), qPrintable(name + u' ' + QLatin1String(item)));
            QVERIFY2(left >= 0 && left <= roundEven(labelWidth), qPrintable(name + u' ' + QLatin1String(item)));
        }
        // A style with more than one column or row counts as a label sheet.
        if (cols > 1 || rows > 1)
            ++labels;
        if (s.value(QStringLiteral("Hagaki")).toBool()) {
            QCOMPARE(d("PostFrameTop"), 12.0);
            QCOMPARE(float(d("PostFrameWidthA")), 19.7f);
            QCOMPARE(float(d("PostFrameWidthB")), 21.6f);
            QCOMPARE(float(d("PostFrameWidthC")), 47.7f);
            // The postcode frame's right edge, left plus width C, must lie within the label width.
            QVERIFY(d("PostFrameLeft") + d("PostFrameWidthC") <= labelWidth);
        }
        // For a 148 × 100 style the frame ends at 44.3 + 47.7 = 92, inside the label width of 100
        // less its side margins.
        if (d("EnveloHeight") == 148 && d("EnveloWidth") == 100) {
            ++postcards;
            QVERIFY(s.value(QStringLiteral("Hagaki")).toBool());
            QCOMPARE(float(d("PostFrameLeft")), 44.3f);
        }

        // One font row, with the vertical font variants exactly for vertical writing.
        const bool isVertical = s.value(QStringLiteral("HoriVerti")).toInt() == 1;
        vertical += isVertical;
        // The font row is looked up with the style's ID bound to :ID.
        QSqlQuery f = db->select(EnvFontQSql, {{QStringLiteral("ID"), s.value(QStringLiteral("ID"))}});
        QVERIFY(f.next());
        // The postcode font never uses the '@' vertical variant, even on vertical styles.
        QVERIFY(!f.value(QStringLiteral("PostCode_Name")).toString().startsWith(u'@'));
        for (const char *item : {"Add1", "Add2", "Name1", "Name2", "Custcode"}) {
            const QString font = f.value(QLatin1String(item) + QStringLiteral("_Name")).toString();
            QVERIFY2(font.startsWith(u'@') == isVertical, qPrintable(name + u' ' + font));
            QVERIFY(f.value(QLatin1String(item) + QStringLiteral("_Size")).toInt() > 0);
        }
        // A second matching font row would be ambiguous, so exactly one is allowed.
        QVERIFY2(!f.next(), qPrintable(name));
    }
    QVERIFY(styles >= 4);
    QVERIFY(labels >= 1);
    QVERIFY(vertical >= 1);
    QVERIFY(postcards >= 1);
    // With one font row per style, the total number of font rows equals the number of styles.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM EnvFont")), styles);
}

// Runs every shipped dataset statement and generated list on a new database and checks the column
// names of the version query.
void TestSchema::datasetStatementsRun()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const QList<std::pair<const char *, QString>> statements
        = {{"EnvelopeStyleQ", EnvelopeStyleQSql}, {"EnvFontQ", EnvFontQSql}, {"EnvelopeSizeQ", EnvelopeSizeQSql},
            {"SignatureQ", SignatureQSql}, {"SignPenStyleQ", SignPenStyleQSql}, {"VersionQ", VersionQSql},
            {"PrintUserStyleQ", PrintUserStyleQSql}, {"PastRecordQ", PastRecordQSql}, {"PostZipCodeQ", PostZipCodeQSql},
            {"JigyosyoZipCodeQ", JigyosyoZipCodeQSql}, {"SelectJigyosyoZipCodeQ", SelectJigyosyoZipCodeQSql},
            {"all styles", StyleListStatement(StyleListKind::AllStyles)},
            {"labels", StyleListStatement(StyleListKind::Labels)},
            {"envelopes", StyleListStatement(StyleListKind::Envelopes)}, {"signatures", SignatureListStatement()}};
    for (const auto &[name, sql] : statements) {
        // Every statement gets the same two values, ID 1 and UserName "u"; isActive shows it was
        // prepared and executed.
        QSqlQuery q = db->select(sql, {{QStringLiteral("ID"), 1}, {QStringLiteral("UserName"), QStringLiteral("u")}});
        QVERIFY2(q.isActive(), qPrintable(QLatin1String(name) + QStringLiteral(": ") + db->lastError()));
    }
    // The version statement's first two fields must be Version then ExeDateTime, in that order.
    QSqlQuery version = db->select(VersionQSql);
    QCOMPARE(version.record().fieldName(0), QStringLiteral("Version"));
    QCOMPARE(version.record().fieldName(1), QStringLiteral("ExeDateTime"));
}

// Checks the exact line layout of the font copy statement and that it copies every EnvFont column
// but ID.
void TestSchema::fontCopyStatementLayout()
{
    const QString text = FontCopyStatementText();
    // The shipped file is the statement text plus one final CRLF.
    QCOMPARE(shippedText(FontCopySqlFileName), text + QStringLiteral("\r\n"));

    const QStringList lines = text.split(QStringLiteral("\r\n"));
    // 64 lines: the INSERT line, 30 column lines, SELECT, 30 value lines, FROM and WHERE. 30 is
    // the 31 EnvFont columns less ID.
    QCOMPARE(lines.size(), 64);
    QCOMPARE(lines[0], QStringLiteral("INSERT INTO EnvFont ( "));
    QCOMPARE(lines[31], QStringLiteral("SELECT "));
    QCOMPARE(lines[62], QStringLiteral("FROM EnvFont"));
    QCOMPARE(lines[63], QStringLiteral("Where ID = :ID"));
    QStringList inserted, selected;
    for (int i = 1; i <= 30; ++i) {
        QVERIFY(lines[i].startsWith(u"\t\t"));
        QVERIFY(lines[i + 31].startsWith(u"\t\t"));
        const QString insertEnd = i < 30 ? QStringLiteral(", ") : QStringLiteral(" )");
        const QString selectEnd = i < 30 ? QStringLiteral(", ") : QStringLiteral(" ");
        QVERIFY2(lines[i].endsWith(insertEnd), qPrintable(lines[i]));
        QVERIFY2(lines[i + 31].endsWith(selectEnd) && !lines[i + 31].endsWith(u"  "), qPrintable(lines[i + 31]));
        // mid(2) drops the two leading tabs and chopped(2) the trailing ", " or " )"; the last
        // SELECT line ends in one space only, so it is chopped by 1.
        inserted << lines[i].mid(2).chopped(2);
        selected << lines[i + 31].mid(2).chopped(i < 30 ? 2 : 1);
    }
    QCOMPARE(inserted.mid(0, 6),
        (QStringList {QStringLiteral("EnvID"), QStringLiteral("PostCode_Name"), QStringLiteral("PostCode_Size"),
            QStringLiteral("PostCode_Style"), QStringLiteral("PostCode_Color"), QStringLiteral("Add1_Name")}));
    // Add1's columns are listed as Name, Size, Orientation, Style, Color, not in table order, so
    // this checks the statement's own order.
    QCOMPARE(inserted.mid(6, 4),
        (QStringList {QStringLiteral("Add1_Size"), QStringLiteral("Add1_Orientation"), QStringLiteral("Add1_Style"),
            QStringLiteral("Add1_Color")}));
    // The new style's EnvID comes from :NewEnvID; every other value is read from the column of the
    // same name in the same position.
    QCOMPARE(selected.first(), QStringLiteral(":NewEnvID"));
    QCOMPARE(selected.mid(1), inserted.mid(1));

    // Every font column of the table is copied.
    auto db = freshDatabase();
    QVERIFY(db);
    QSet<QString> tableColumns;
    for (const ColumnInfo &c : tableInfo(*db, QStringLiteral("EnvFont")))
        tableColumns << c.name;
    tableColumns.remove(QStringLiteral("ID"));
    // Compared as sets so that every column but ID is copied exactly once, with no extra or
    // missing names.
    QCOMPARE(QSet<QString>(inserted.cbegin(), inserted.cend()), tableColumns);
}

// Copies a starter style with the shipped copy statement and checks the copy keeps every field but
// ID, EnvelopeName and UserName.
void TestSchema::styleCopyStatement()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const qlonglong source
        = fetchRow(*db, QStringLiteral("EnvelopeStyle"), QStringLiteral("EnvelopeName = 'A4 ラベル 12面'"))
              .value(QStringLiteral("ID"))
              .toLongLong();
    // Distinct values in every column make a dropped or swapped column in the copy show up as a
    // mismatch.
    QVERIFY(fillDistinct(*db, QStringLiteral("EnvelopeStyle"), source));
    const QSqlRecord before
        = fetchRow(*db, QStringLiteral("EnvelopeStyle"), QStringLiteral("ID = :id"), {{QStringLiteral("id"), source}});

    // Apostrophes in the new name and user check that the statement binds these values instead of
    // pasting them between quotes.
    const QString newName = QStringLiteral("New(1)_O'Neil's 封筒");
    const QString user = QStringLiteral("o'neil");
    const SqlResult r = db->exec(shippedText(StyleCopySqlFileName),
        {{QStringLiteral("ID"), source}, {QStringLiteral("NewName"), newName}, {QStringLiteral("UserName"), user}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);
    const QSqlRecord copy = fetchRow(
        *db, QStringLiteral("EnvelopeStyle"), QStringLiteral("EnvelopeName = :n"), {{QStringLiteral("n"), newName}});
    QVERIFY(!copy.isEmpty());
    QVERIFY(copy.value(QStringLiteral("ID")).toLongLong() != source);
    QCOMPARE(copy.value(QStringLiteral("UserName")).toString(), user);
    // Every other field, including dates and flags, must be copied as it was.
    for (int i = 0; i < before.count(); ++i) {
        const QString field = before.fieldName(i);
        if (field == u"ID" || field == u"EnvelopeName" || field == u"UserName")
            continue;
        QVERIFY2(copy.value(field) == before.value(i), qPrintable(field));
    }
    // The source is untouched.
    QCOMPARE(
        fetchRow(*db, QStringLiteral("EnvelopeStyle"), QStringLiteral("ID = :id"), {{QStringLiteral("id"), source}})
            .value(QStringLiteral("EnvelopeName")),
        before.value(QStringLiteral("EnvelopeName")));
}

// Copies a font row with the in-code statement, which fontCopyStatementLayout ties to the shipped
// file, and checks all fields but ID and EnvID.
void TestSchema::fontCopyStatement()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const qlonglong source = count(*db, QStringLiteral("SELECT min(ID) FROM EnvFont"));
    QVERIFY(fillDistinct(*db, QStringLiteral("EnvFont"), source));
    const QSqlRecord before
        = fetchRow(*db, QStringLiteral("EnvFont"), QStringLiteral("ID = :id"), {{QStringLiteral("id"), source}});

    const SqlResult r
        = db->exec(FontCopyStatementText(), {{QStringLiteral("NewEnvID"), 777}, {QStringLiteral("ID"), source}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);
    // 777 is only a marker to find the new row by.
    const QSqlRecord copy = fetchRow(*db, QStringLiteral("EnvFont"), QStringLiteral("EnvID = 777"));
    QVERIFY(!copy.isEmpty());
    for (int i = 0; i < before.count(); ++i) {
        const QString field = before.fieldName(i);
        if (field != u"ID" && field != u"EnvID")
            QVERIFY2(copy.value(field) == before.value(i), qPrintable(field));
    }
}

// Copies a signature with the shipped statement and checks what the copy changes and what it
// keeps.
void TestSchema::signatureCopyStatement()
{
    auto db = freshDatabase();
    QVERIFY(db);
    QVERIFY(db->exec(QStringLiteral("INSERT INTO Signature (Title) VALUES ('社長')")).ok);
    const qlonglong source = count(*db, QStringLiteral("SELECT max(ID) FROM Signature"));
    QVERIFY(fillDistinct(*db, QStringLiteral("Signature"), source));
    // Fixed and UserName are set after fillDistinct so the copy's reset of Fixed and change of
    // owner can be seen whatever values fillDistinct chose.
    QVERIFY(db->exec(QStringLiteral("UPDATE Signature SET Fixed = 1, UserName = 'alice' WHERE ID = :id"),
                  {{QStringLiteral("id"), source}})
                .ok);
    const QSqlRecord before
        = fetchRow(*db, QStringLiteral("Signature"), QStringLiteral("ID = :id"), {{QStringLiteral("id"), source}});

    const QString title = QStringLiteral("New(1)_社長's 署名");
    const QString now = QStringLiteral("2099-01-02 03:04:05.000");
    // Time becomes the copy's RegisteredDate; it is far later than the source's date set by
    // fillDistinct.
    const SqlResult r = db->exec(shippedText(SignatureCopySqlFileName),
        {{QStringLiteral("ID"), source}, {QStringLiteral("NewTitle"), title},
            {QStringLiteral("UserName"), QStringLiteral("o'neil")}, {QStringLiteral("Time"), now}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);

    // The copy is the newest block, belongs to the copier and is not locked.
    QSqlQuery list = db->select(SignatureQSql);
    QVERIFY(list.next());
    const QSqlRecord copy = list.record();
    QCOMPARE(copy.value(QStringLiteral("Title")).toString(), title);
    QCOMPARE(copy.value(QStringLiteral("UserName")).toString(), QStringLiteral("o'neil"));
    QCOMPARE(copy.value(QStringLiteral("RegisteredDate")).toString(), now);
    QCOMPARE(copy.value(QStringLiteral("Fixed")).toInt(), 0);
    // A non-empty image makes sure the BLOB, with its embedded zero byte, is really part of the
    // comparison.
    QVERIFY(!before.value(QStringLiteral("SignatureImage")).toByteArray().isEmpty());
    for (int i = 0; i < before.count(); ++i) {
        const QString field = before.fieldName(i);
        if (QStringList {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("UserName"),
                QStringLiteral("RegisteredDate"), QStringLiteral("Fixed")}
                .contains(field))
            continue;
        QVERIFY2(copy.value(field) == before.value(i), qPrintable(field));
    }
}

// Makes three orphan font rows and checks the shipped delete statement removes exactly those.
void TestSchema::orphanFontDelete()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const int fonts = count(*db, QStringLiteral("SELECT count(*) FROM EnvFont"));
    // Orphans: EnvID 9999 matches no style, a NULL EnvID matches none, and the deleted style below
    // leaves its font row behind.
    QVERIFY(db->exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (9999)")).ok);
    QVERIFY(db->exec(QStringLiteral("INSERT INTO EnvFont (EnvID) VALUES (NULL)")).ok);
    // A style deleted without its font row leaves an orphan too.
    const qlonglong style = count(*db, QStringLiteral("SELECT min(ID) FROM EnvelopeStyle"));
    QVERIFY(db->exec(QStringLiteral("DELETE FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), style}}).ok);

    const SqlResult r = db->exec(shippedText(OrphanFontDeleteSqlFileName));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 3);
    // fonts + 2 inserted − 3 deleted = fonts − 1.
    QCOMPARE(count(*db, QStringLiteral("SELECT count(*) FROM EnvFont")), fonts - 1);
    // NOT IN gives NULL rather than true for a NULL EnvID, so NULL rows are counted separately.
    QCOMPARE(
        count(*db,
            QStringLiteral(
                "SELECT count(*) FROM EnvFont WHERE EnvID NOT IN (SELECT ID FROM EnvelopeStyle) OR EnvID IS NULL")),
        0);
}

// kind is carried as an int and turned back into StyleListKind in styleLists.
void TestSchema::styleLists_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("expected");

    // Going by the expected lists, a user sees public styles, their own private ones and the one
    // without a creator; envelope lists keep only one-column styles, and label lists only styles
    // with more than one column or row.
    const int all = int(StyleListKind::AllStyles), labels = int(StyleListKind::Labels),
              envelopes = int(StyleListKind::Envelopes);
    // Test styles: t-a-pub (alice, 1x1), t-a-priv (alice, private, 1x1), t-a-lab (alice, private,
    // 2x6), t-o-priv (o'brien, private, 1x1), t-o-strip (o'brien, public, 1x10), t-shared (no
    // creator, private, 3x8).
    QTest::newRow("all, alice") << all << QStringLiteral("alice")
                                << QStringList {QStringLiteral("t-a-pub"), QStringLiteral("t-a-priv"),
                                       QStringLiteral("t-a-lab"), QStringLiteral("t-o-strip"),
                                       QStringLiteral("t-shared")};
    QTest::newRow("all, o'brien") << all << QStringLiteral("o'brien")
                                  << QStringList {QStringLiteral("t-a-pub"), QStringLiteral("t-o-priv"),
                                         QStringLiteral("t-o-strip"), QStringLiteral("t-shared")};
    QTest::newRow("labels, alice") << labels << QStringLiteral("alice")
                                   << QStringList {QStringLiteral("t-a-lab"), QStringLiteral("t-o-strip"),
                                          QStringLiteral("t-shared")};
    QTest::newRow("labels, o'brien") << labels << QStringLiteral("o'brien")
                                     << QStringList {QStringLiteral("t-o-strip"), QStringLiteral("t-shared")};
    QTest::newRow("envelopes, alice") << envelopes << QStringLiteral("alice")
                                      << QStringList {QStringLiteral("t-a-pub"), QStringLiteral("t-a-priv"),
                                             QStringLiteral("t-o-strip")};
    QTest::newRow("envelopes, o'brien") << envelopes << QStringLiteral("o'brien")
                                        << QStringList {QStringLiteral("t-a-pub"), QStringLiteral("t-o-priv"),
                                               QStringLiteral("t-o-strip")};
    // A name written to break out of its quotes only ever finds its own and public styles.
    QTest::newRow("all, hostile name") << all << QStringLiteral("x') or (1=1) or ('")
                                       << QStringList {QStringLiteral("t-a-pub"), QStringLiteral("t-o-strip"),
                                              QStringLiteral("t-shared")};
    QTest::newRow("envelopes, quote only")
        << envelopes << QStringLiteral("'") << QStringList {QStringLiteral("t-a-pub"), QStringLiteral("t-o-strip")};
}

// Adds six test styles and checks which of them each list shows for a user, that starter styles
// are listed and the order of rows.
void TestSchema::styleLists()
{
    QFETCH(int, kind);
    QFETCH(QString, user);
    QFETCH(QStringList, expected);

    auto db = freshDatabase();
    QVERIFY(db);
    // Each tuple is name, creator, Private, ColCount, RowCount and height; every style is 100
    // wide, so the heights set the size order.
    const QList<std::tuple<QString, QVariant, int, int, int, int>> styles
        = {{QStringLiteral("t-a-pub"), QStringLiteral("alice"), 0, 1, 1, 235},
            {QStringLiteral("t-a-priv"), QStringLiteral("alice"), 1, 1, 1, 148},
            {QStringLiteral("t-a-lab"), QStringLiteral("alice"), 1, 2, 6, 297},
            {QStringLiteral("t-o-priv"), QStringLiteral("o'brien"), 1, 1, 1, 205},
            {QStringLiteral("t-o-strip"), QStringLiteral("o'brien"), 0, 1, 10, 300},
            {QStringLiteral("t-shared"), QVariant(), 1, 3, 8, 297}};
    for (const auto &[name, owner, isPrivate, cols, rows, height] : styles) {
        const SqlResult r
            = db->exec(QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, UserName, Private, ColCount, RowCount, "
                                      "EnveloHeight, EnveloWidth) "
                                      "VALUES (:n, :u, :p, :c, :r, :h, 100)"),
                {{QStringLiteral("n"), name}, {QStringLiteral("u"), owner}, {QStringLiteral("p"), isPrivate},
                    {QStringLiteral("c"), cols}, {QStringLiteral("r"), rows}, {QStringLiteral("h"), height}});
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    const QString sql = StyleListStatement(StyleListKind(kind));
    // Only UserName is bound; the user's name goes in as a value, quotes and all.
    QSqlQuery q = db->select(sql, {{QStringLiteral("UserName"), user}});
    QVERIFY2(q.isActive(), qPrintable(db->lastError() + u'\n' + sql));
    QStringList found;
    QList<std::pair<int, double>> keys;
    bool starterListed = false;
    while (q.next()) {
        const QString name = q.value(QStringLiteral("EnvelopeName")).toString();
        // Rows not starting with "t-" are starter styles, which have no owner and are not private.
        if (name.startsWith(u"t-"))
            found << name;
        else
            starterListed = true;
        // Sort key: the All list orders by labels per sheet (ColCount × RowCount), then height
        // plus width, e.g. t-a-lab gives (12, 397); the other lists order by size only. Starter
        // rows take part in the order check too.
        const int cut = q.value(QStringLiteral("ColCount")).toInt() * q.value(QStringLiteral("RowCount")).toInt();
        const double size
            = q.value(QStringLiteral("EnveloHeight")).toDouble() + q.value(QStringLiteral("EnveloWidth")).toDouble();
        keys.append(kind == int(StyleListKind::AllStyles) ? std::pair<int, double>(cut, size)
                                                          : std::pair<int, double>(0, size));
    }
    // Sorted on both sides so only membership is compared here; order is checked through keys.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
    QVERIFY(starterListed);
    QVERIFY(std::is_sorted(keys.cbegin(), keys.cend()));
}

// Checks which signatures a user sees and their order in the list.
void TestSchema::signatureList()
{
    auto db = freshDatabase();
    QVERIFY(db);
    // Without the sample block of a new database.
    QVERIFY(db->exec(QStringLiteral("DELETE FROM Signature")).ok);
    // 'o''brien' is o'brien with the quote doubled inside the SQL literal.
    QVERIFY(
        db
            ->exec(QStringLiteral(
                "INSERT INTO Signature (Title, UserName, Private, RegisteredDate) VALUES "
                "('mine', 'o''brien', 1, '2024-01-01 00:00:00.000'), ('hers', 'alice', 1, '2024-01-03 00:00:00.000'), "
                "('public', 'alice', 0, '2024-01-02 00:00:00.000'), ('old', NULL, 1, NULL)"))
            .ok);
    QSqlQuery q = db->select(SignatureListStatement(), {{QStringLiteral("UserName"), QStringLiteral("o'brien")}});
    QStringList titles;
    while (q.next())
        titles << q.value(QStringLiteral("Title")).toString();
    // alice's private "hers" is hidden; the expected order puts the later date first and the
    // undated row last.
    QCOMPARE(titles, (QStringList {QStringLiteral("public"), QStringLiteral("mine"), QStringLiteral("old")}));
}

// Writes the shipped SQL files and checks that a file the user kept or changed is left as it is,
// that a folder that cannot be made is reported, and that help files are written.
void TestSchema::writeShippedFiles()
{
    const QString sqlDir = m_dir.filePath(QStringLiteral("app/DataBase/SQL"));
    QVERIFY(QDir().mkpath(sqlDir));
    // A copy statement the user keeps under another letter case stays as it is.
    const QString own = QDir(sqlDir).filePath(QStringLiteral("封筒コピーして新規登録.sql"));
    {
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("custom");
    }
    QString error;
    QVERIFY2(WriteShippedSqlFiles(sqlDir, &error), qPrintable(error));

    const QStringList entries = QDir(sqlDir).entryList(QDir::Files);
    // One file per shipped name: the user's file stands in for the style copy statement, which is
    // not written beside it.
    QCOMPARE(entries.size(), ShippedSqlFileNames().size());
    QVERIFY(!entries.contains(StyleCopySqlFileName));
    QFile ownFile(own);
    QVERIFY(ownFile.open(QIODevice::ReadOnly));
    QCOMPARE(ownFile.readAll(), QByteArray("custom"));
    // Every other shipped file is written with exactly its shipped bytes.
    for (const QString &name : ShippedSqlFileNames()) {
        if (name == StyleCopySqlFileName)
            continue;
        QFile f(QDir(sqlDir).filePath(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray content = f.readAll();
        QVERIFY(!content.isEmpty());
        QCOMPARE(content, ShippedFileContent(name));
    }
    // The template of a new sender block ships as Qt rich text.
    QVERIFY(ShippedFileContent(NewSignatureTemplateFileName).contains("<meta name=\"qrichtext\""));

    // A shipped file the user changed is not written again.
    {
        QFile f(QDir(sqlDir).filePath(NewSignatureTemplateFileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<p>mine</p>");
    }
    // A second write leaves the changed template as the user wrote it.
    QVERIFY(WriteShippedSqlFiles(sqlDir, &error));
    QFile html(QDir(sqlDir).filePath(NewSignatureTemplateFileName));
    QVERIFY(html.open(QIODevice::ReadOnly));
    QCOMPARE(html.readAll(), QByteArray("<p>mine</p>"));

    // A folder that cannot be made is an error with a reason.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    {
        // A plain file named "blocked" makes a folder below it impossible to create.
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    error.clear();
    QVERIFY(!WriteShippedSqlFiles(blocked + QStringLiteral("/SQL"), &error));
    QVERIFY(!error.isEmpty());

    const QString helpDir = m_dir.filePath(QStringLiteral("app/Help"));
    // The help template must be among the help files that are written.
    QVERIFY(ShippedHelpFileNames().contains(HelpTemplateFileName));
    QVERIFY(WriteShippedHelpFiles(helpDir, &error));
    QCOMPARE(QDir(helpDir).entryList(QDir::Files).size(), ShippedHelpFileNames().size());
    QVERIFY(!ShippedFileContent(HelpTemplateFileName).isEmpty());
    // A name that is not shipped gives no content.
    QVERIFY(ShippedFileContent(QStringLiteral("nothing.sql")).isEmpty());
}

// Checks that writing a list statement replaces the text of a file whose name differs only in
// letter case, keeping that file's name, and that line ends are written as CRLF.
void TestSchema::writeSqlTextFileReplacesOtherCase()
{
    const QString dir = m_dir.filePath(QStringLiteral("lists"));
    QVERIFY(QDir().mkpath(dir));
    {
        QFile f(QDir(dir).filePath(QStringLiteral("ラベルリスト.sql")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QString text = StyleListStatement(StyleListKind::Labels);
    QString error;
    QVERIFY2(WriteSqlTextFile(dir, StyleListFileName(StyleListKind::Labels), text, &error), qPrintable(error));
    // Only the file already there remains, under its own name, now holding the new text.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList {QStringLiteral("ラベルリスト.sql")});
    // FindFileNoCase ignores letter case and returns the path with the name as it is on disk.
    QCOMPARE(FindFileNoCase(dir, QStringLiteral("ラベルリスト.SQL")),
        QDir(dir).filePath(QStringLiteral("ラベルリスト.sql")));
    QFile f(QDir(dir).filePath(QStringLiteral("ラベルリスト.sql")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    QCOMPARE(content, (text + QStringLiteral("\r\n")).toUtf8());

    // Bare LF line ends become CRLF and a final CRLF is added: "a\nb" is written as "a\r\nb\r\n".
    QVERIFY(WriteSqlTextFile(dir, StyleListFileName(StyleListKind::Envelopes), QStringLiteral("a\nb"), &error));
    QFile g(QDir(dir).filePath(StyleListFileName(StyleListKind::Envelopes)));
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), QByteArray("a\r\nb\r\n"));
    // A name with no matching file gives an empty path.
    QVERIFY(FindFileNoCase(dir, QStringLiteral("none.sql")).isEmpty());
}

// The tests need no GUI, so main starts a non-GUI application before running the slots.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
