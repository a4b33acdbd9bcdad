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

using namespace Qt::StringLiterals;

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
    while (q.next())
        columns.append({q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0});
    return columns;
}

QSqlRecord fetchRow(Database &db, const QString &table, const QString &where, const QVariantMap &params = {})
{
    QSqlQuery q = db.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params);
    if (!q.next())
        return {};
    return q.record();
}

int count(Database &db, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q = db.select(sql, params);
    return q.next() ? q.value(0).toInt() : -1;
}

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
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const ColumnInfo &c = columns[i];
        if (c.name == QStringLiteral("ID"))
            continue;
        const QString type = c.type.toUpper();
        QVariant value;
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
        const QString param = QStringLiteral("p%1").arg(i);
        sets.append(c.name + QStringLiteral(" = :") + param);
        params.insert(param, value);
    }
    params.insert(QStringLiteral("rowid"), id);
    return db
        .exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = :rowid").arg(table, sets.join(QStringLiteral(", "))), params)
        .ok;
}

// Rounds halves to the even neighbour, as the label size and the position limits do.
double roundEven(double v)
{
    return std::nearbyint(v);
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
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

void TestSchema::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Each column as "name|declared type|default|nn" (nn: NOT NULL); an empty default means the
// column starts out NULL.
void TestSchema::columns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");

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

    QStringList style = {u"ID|INTEGER||"_s, u"EnvelopeName|VARCHAR(30)||"_s, u"EnveloHeight|DOUBLE||"_s,
        u"EnveloWidth|DOUBLE||"_s, u"HoriVerti|INTEGER|0|"_s};
    for (const char *item : {"Post", "Add1", "Add2", "Name1", "Name2", "PostBarCode", "CustCode"})
        style << QString::fromLatin1(item) + u"Top|DOUBLE||"_s << QString::fromLatin1(item) + u"Left|DOUBLE||"_s;
    style << u"PrintCustCode|BOOLEAN|1|nn"_s << u"Hagaki|BOOLEAN|0|nn"_s << u"AddLine1|BOOLEAN|0|nn"_s
          << u"NameLine1|BOOLEAN|0|nn"_s << u"PostFrameTop|DOUBLE||"_s << u"PostFrameLeft|FLOAT||"_s
          << u"PostFrameWidthA|FLOAT||"_s << u"PostFrameWidthB|FLOAT||"_s << u"PostFrameWidthC|FLOAT||"_s
          << u"BottomMargin|DOUBLE||"_s << u"LeftMargin|DOUBLE||"_s << u"RightMargin|DOUBLE||"_s
          << u"ColumnSpace|DOUBLE||"_s << u"ColCount|INTEGER|1|"_s << u"RowCount|INTEGER|1|"_s
          << u"TopMargin|DOUBLE||"_s << u"Fixed|BOOLEAN|0|nn"_s << u"UserName|VARCHAR(50)||"_s
          << u"LastUserName|VARCHAR(50)||"_s << u"LastUseDateTime|DATETIME||"_s << u"RegisteredDate|DATETIME||"_s
          << u"Private|BOOLEAN|0|nn"_s;

    QTest::newRow("EnvelopeStyle") << u"EnvelopeStyle"_s << style;
    QTest::newRow("EnvFont") << u"EnvFont"_s << fonts;
    QTest::newRow("EnvSize") << u"EnvSize"_s
                             << QStringList {u"EnveShu|VARCHAR(50)||"_s, u"Tate|INTEGER||"_s, u"Yoko|INTEGER||"_s};
    QTest::newRow("Signature") << u"Signature"_s
                               << QStringList {u"ID|INTEGER||"_s, u"Title|VARCHAR(100)||"_s, u"SignatureImage|BLOB||"_s,
                                      u"FTop|FLOAT||"_s, u"FWidth|FLOAT||"_s, u"FHeight|FLOAT||"_s, u"FLeft|FLOAT||"_s,
                                      u"FPrint|BOOLEAN|1|nn"_s, u"FPenStyle|INTEGER||"_s, u"FPenWidth|INTEGER||"_s,
                                      u"FRoundRect|BOOLEAN|0|nn"_s, u"TTop|FLOAT||"_s, u"TLeft|FLOAT||"_s,
                                      u"Fixed|BOOLEAN|0|nn"_s, u"UserName|VARCHAR(255)||"_s, u"Private|BOOLEAN|0|nn"_s,
                                      u"RegisteredDate|DATETIME||"_s, u"LastUseDateTime|DATETIME||"_s};
    QTest::newRow("ConstDef") << u"ConstDef"_s
                              << QStringList {u"Class1|VARCHAR(50)||"_s, u"Class2|VARCHAR(50)||"_s,
                                     u"S1|VARCHAR(255)||"_s, u"NI1|INTEGER||"_s, u"DT|DATETIME||"_s};
    QTest::newRow("PrintUserStyle") << u"PrintUserStyle"_s
                                    << QStringList {u"ID|INTEGER||"_s, u"ComName|VARCHAR(255)||"_s,
                                           u"UserName|VARCHAR(255)||"_s, u"PrintEnvID|INTEGER||"_s,
                                           u"PrintLabelID|INTEGER||"_s, u"PrintTime|DATETIME||"_s};
    QTest::newRow("PastRecord") << u"PastRecord"_s
                                << QStringList {u"ID|INTEGER||"_s, u"OpenTimeStamp|DATETIME||"_s,
                                       u"CloseTimeStamp|DATETIME||"_s, u"ComName|VARCHAR(30)||"_s,
                                       u"UserName|VARCHAR(30)||"_s, u"OS|VARCHAR(100)||"_s,
                                       u"LocalAddress|VARCHAR(20)||"_s, u"ScreenSize|VARCHAR(20)||"_s};
    QTest::newRow("PostZipCode") << u"PostZipCode"_s
                                 << QStringList {u"ZipCode|VARCHAR(7)||"_s, u"Prefectures|VARCHAR(20)||"_s,
                                        u"Municipalities|VARCHAR(30)||"_s, u"Machi|VARCHAR(120)||"_s};
    QTest::newRow("JigyosyoZipCode") << u"JigyosyoZipCode"_s
                                     << QStringList {u"JISCode|INTEGER||"_s, u"NameKana|VARCHAR(255)||"_s,
                                            u"NameKanji|VARCHAR(255)||"_s, u"Prefectures|VARCHAR(255)||"_s,
                                            u"Municipalities|VARCHAR(255)||"_s, u"Town|VARCHAR(255)||"_s,
                                            u"AddNo|VARCHAR(255)||"_s, u"ZipCode|VARCHAR(255)||"_s};
}

void TestSchema::columns()
{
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
    QCOMPARE(actualNames, expectedNames);

    // A row given nothing but its key takes the listed defaults and NULL elsewhere.
    QVERIFY2(db->exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)).ok, qPrintable(db->lastError()));
    QSqlQuery q(db->connection());
    QVERIFY(q.exec(QStringLiteral("SELECT * FROM %1 WHERE rowid = last_insert_rowid()").arg(table)));
    QVERIFY(q.next());
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QStringList def = columns[i].split(u'|');
        const QString &name = def[0];
        QCOMPARE(actual[i].type, def[1]);
        QVERIFY2(actual[i].notNull == (def[3] == u"nn"), qPrintable(name));
        const QVariant value = q.value(name);
        if (name == u"ID")
            QVERIFY(value.toLongLong() > 0);
        else if (def[2].isEmpty())
            QVERIFY2(value.isNull(), qPrintable(name));
        else
            QCOMPARE(value.toString(), def[2]);
    }

    // A required yes/no column refuses NULL.
    for (const QString &def : columns) {
        if (def.endsWith(u"|nn")) {
            const QString name = def.section(u'|', 0, 0);
            QVERIFY(!db->exec(QStringLiteral("UPDATE %1 SET %2 = NULL").arg(table, name)).ok);
        }
    }
}

void TestSchema::indexes()
{
    auto db = freshDatabase();
    QVERIFY(db);
    for (const QString &table : {u"PostZipCode"_s, u"JigyosyoZipCode"_s}) {
        QSqlQuery list(db->connection());
        QVERIFY(list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(table)));
        QStringList indexed;
        while (list.next()) {
            QSqlQuery info(db->connection());
            QVERIFY(info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(list.value(1).toString())));
            while (info.next())
                indexed << info.value(2).toString();
        }
        QCOMPARE(indexed, QStringList {u"ZipCode"_s});
    }
    QSqlQuery plan(db->connection());
    QVERIFY(plan.exec(u"EXPLAIN QUERY PLAN SELECT * FROM PostZipCode WHERE ZipCode = '1000001'"_s));
    QVERIFY(plan.next());
    QVERIFY2(plan.value(3).toString().contains(u"INDEX"), qPrintable(plan.value(3).toString()));
}

void TestSchema::failedSchemaLeavesNothing()
{
    // A table that the script creates late makes it fail; everything before is rolled back.
    Database db(u"tst_schema_partial"_s);
    QVERIFY(db.createSqlite(m_dir.filePath(u"partial.db"_s)));
    QVERIFY(db.exec(u"CREATE TABLE UsedFileList (X INTEGER)"_s).ok);
    QString error;
    QVERIFY(!CreateDatabaseFromSchema(db, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(count(db, u"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'"_s), 1);

    Database closed(u"tst_schema_closed"_s);
    QVERIFY(!CreateDatabaseFromSchema(closed, &error));
    QVERIFY(!error.isEmpty());
}

void TestSchema::referenceRows()
{
    auto db = freshDatabase();
    QVERIFY(db);

    // The paper name is looked up by size, so no size may appear twice.
    QCOMPARE(
        count(*db, u"SELECT count(*) FROM (SELECT Tate, Yoko FROM EnvSize GROUP BY Tate, Yoko HAVING count(*) > 1)"_s),
        0);
    QCOMPARE(
        count(*db, u"SELECT count(*) FROM EnvSize WHERE Tate IS NULL OR Yoko IS NULL OR Tate <= 0 OR Yoko <= 0"_s), 0);
    const QList<std::tuple<QString, int, int>> papers
        = {{u"はがき"_s, 148, 100}, {u"往復はがき"_s, 148, 200}, {u"長形3号"_s, 235, 120}, {u"長形4号"_s, 205, 90},
            {u"角形2号"_s, 332, 240}, {u"洋形2号"_s, 162, 114}, {u"A4"_s, 297, 210}, {u"B5"_s, 257, 182}};
    for (const auto &[name, tate, yoko] : papers) {
        const QSqlRecord row = fetchRow(*db, u"EnvSize"_s, u"EnveShu = :n"_s, {{u"n"_s, name}});
        QVERIFY2(!row.isEmpty(), qPrintable(name));
        QCOMPARE(row.value(u"Tate"_s).toInt(), tate);
        QCOMPARE(row.value(u"Yoko"_s).toInt(), yoko);
    }

    QSqlQuery pens = db->select(SignPenStyleQSql + u"\r\nORDER BY NI1"_s);
    QStringList names;
    QList<int> numbers;
    while (pens.next()) {
        names << pens.value(u"線種名"_s).toString();
        numbers << pens.value(u"線種"_s).toInt();
    }
    QCOMPARE(names, (QStringList {u"実線"_s, u"破線"_s, u"点線"_s, u"一点鎖線"_s, u"二点鎖線"_s, u"線なし"_s}));
    QCOMPARE(numbers, (QList<int> {0, 1, 2, 3, 4, 5}));

    // The version row is the start-up's to create.
    QSqlQuery version = db->select(VersionQSql);
    QVERIFY(version.isActive());
    QVERIFY(!version.next());
}

void TestSchema::starterStyles()
{
    auto db = freshDatabase();
    QVERIFY(db);
    QSqlQuery q = db->select(u"SELECT * FROM EnvelopeStyle ORDER BY ID"_s);
    int styles = 0, labels = 0, vertical = 0, postcards = 0;
    while (q.next()) {
        ++styles;
        const QSqlRecord s = q.record();
        const QString name = s.value(u"EnvelopeName"_s).toString();
        QVERIFY2(s.value(u"UserName"_s).isNull(), qPrintable(name));
        QCOMPARE(s.value(u"Fixed"_s).toInt(), 0);
        QCOMPARE(s.value(u"Private"_s).toInt(), 0);
        QVERIFY(name.size() <= 30);

        // Every position lies within the limits the designer puts on it.
        const auto d = [&](const char *c) { return s.value(QLatin1String(c)).toDouble(); };
        const int cols = s.value(u"ColCount"_s).toInt(), rows = s.value(u"RowCount"_s).toInt();
        const double labelWidth
            = (roundEven(d("EnveloWidth")) - d("LeftMargin") - d("RightMargin") - (cols - 1) * d("ColumnSpace")) / cols;
        const double labelHeight = (d("EnveloHeight") - d("TopMargin") - d("BottomMargin")) / rows;
        for (const char *item : {"Post", "Add1", "Add2", "Name1", "Name2", "PostBarCode", "CustCode"}) {
            const double top = s.value(QLatin1String(item) + u"Top"_s).toDouble();
            const double left = s.value(QLatin1String(item) + u"Left"_s).toDouble();
            QVERIFY2(top >= 0 && top <= roundEven(labelHeight), qPrintable(name + u' ' + QLatin1String(item)));
            QVERIFY2(left >= 0 && left <= roundEven(labelWidth), qPrintable(name + u' ' + QLatin1String(item)));
        }
        if (cols > 1 || rows > 1)
            ++labels;
        if (s.value(u"Hagaki"_s).toBool()) {
            QCOMPARE(d("PostFrameTop"), 12.0);
            QCOMPARE(float(d("PostFrameWidthA")), 19.7f);
            QCOMPARE(float(d("PostFrameWidthB")), 21.6f);
            QCOMPARE(float(d("PostFrameWidthC")), 47.7f);
            QVERIFY(d("PostFrameLeft") + d("PostFrameWidthC") <= labelWidth);
        }
        if (d("EnveloHeight") == 148 && d("EnveloWidth") == 100) {
            ++postcards;
            QVERIFY(s.value(u"Hagaki"_s).toBool());
            QCOMPARE(float(d("PostFrameLeft")), 44.3f);
        }

        // One font row, with the vertical font variants exactly for vertical writing.
        const bool isVertical = s.value(u"HoriVerti"_s).toInt() == 1;
        vertical += isVertical;
        QSqlQuery f = db->select(EnvFontQSql, {{u"ID"_s, s.value(u"ID"_s)}});
        QVERIFY(f.next());
        QVERIFY(!f.value(u"PostCode_Name"_s).toString().startsWith(u'@'));
        for (const char *item : {"Add1", "Add2", "Name1", "Name2", "Custcode"}) {
            const QString font = f.value(QLatin1String(item) + u"_Name"_s).toString();
            QVERIFY2(font.startsWith(u'@') == isVertical, qPrintable(name + u' ' + font));
            QVERIFY(f.value(QLatin1String(item) + u"_Size"_s).toInt() > 0);
        }
        QVERIFY2(!f.next(), qPrintable(name));
    }
    QVERIFY(styles >= 4);
    QVERIFY(labels >= 1);
    QVERIFY(vertical >= 1);
    QVERIFY(postcards >= 1);
    QCOMPARE(count(*db, u"SELECT count(*) FROM EnvFont"_s), styles);
}

void TestSchema::datasetStatementsRun()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const QList<std::pair<const char *, QString>> statements
        = {{"EnvelopeStyleQ", EnvelopeStyleQSql}, {"EnvFontQ", EnvFontQSql}, {"EnvelopeSizeQ", EnvelopeSizeQSql},
            {"SignatureQ", SignatureQSql}, {"SignPenStyleQ", SignPenStyleQSql}, {"VersionQ", VersionQSql},
            {"PrintUserStyleQ", PrintUserStyleQSql}, {"PastRecordQ", PastRecordQSql}, {"PostZipCodeQ", PostZipCodeQSql},
            {"JigyosyoZipCodeQ", JigyosyoZipCodeQSql}, {"SelectJigyosyoZipCodeQ", SelectJigyosyoZipCodeQSql},
            {"all styles", StyleListStatement(StyleListKind::AllStyles, u"u"_s)},
            {"labels", StyleListStatement(StyleListKind::Labels, u"u"_s)},
            {"envelopes", StyleListStatement(StyleListKind::Envelopes, u"u"_s)},
            {"signatures", SignatureListStatement(u"u"_s)}};
    for (const auto &[name, sql] : statements) {
        QSqlQuery q = db->select(sql, {{u"ID"_s, 1}});
        QVERIFY2(q.isActive(), qPrintable(QLatin1String(name) + u": "_s + db->lastError()));
    }
    QSqlQuery version = db->select(VersionQSql);
    QCOMPARE(version.record().fieldName(0), u"Version"_s);
    QCOMPARE(version.record().fieldName(1), u"ExeDateTime"_s);
}

void TestSchema::fontCopyStatementLayout()
{
    const QString text = FontCopyStatementText();
    QCOMPARE(shippedText(FontCopySqlFileName), text + u"\r\n"_s);

    const QStringList lines = text.split(u"\r\n"_s);
    QCOMPARE(lines.size(), 64);
    QCOMPARE(lines[0], u"INSERT INTO EnvFont ( "_s);
    QCOMPARE(lines[31], u"SELECT "_s);
    QCOMPARE(lines[62], u"FROM EnvFont"_s);
    QCOMPARE(lines[63], u"Where ID = :ID"_s);
    QStringList inserted, selected;
    for (int i = 1; i <= 30; ++i) {
        QVERIFY(lines[i].startsWith(u"\t\t"));
        QVERIFY(lines[i + 31].startsWith(u"\t\t"));
        const QString insertEnd = i < 30 ? u", "_s : u" )"_s;
        const QString selectEnd = i < 30 ? u", "_s : u" "_s;
        QVERIFY2(lines[i].endsWith(insertEnd), qPrintable(lines[i]));
        QVERIFY2(lines[i + 31].endsWith(selectEnd) && !lines[i + 31].endsWith(u"  "), qPrintable(lines[i + 31]));
        inserted << lines[i].mid(2).chopped(2);
        selected << lines[i + 31].mid(2).chopped(i < 30 ? 2 : 1);
    }
    QCOMPARE(inserted.mid(0, 6),
        (QStringList {u"EnvID"_s, u"PostCode_Name"_s, u"PostCode_Size"_s, u"PostCode_Style"_s, u"PostCode_Color"_s,
            u"Add1_Name"_s}));
    QCOMPARE(
        inserted.mid(6, 4), (QStringList {u"Add1_Size"_s, u"Add1_Orientation"_s, u"Add1_Style"_s, u"Add1_Color"_s}));
    QCOMPARE(selected.first(), u":NewEnvID"_s);
    QCOMPARE(selected.mid(1), inserted.mid(1));

    // Every font column of the table is copied.
    auto db = freshDatabase();
    QVERIFY(db);
    QSet<QString> tableColumns;
    for (const ColumnInfo &c : tableInfo(*db, u"EnvFont"_s))
        tableColumns << c.name;
    tableColumns.remove(u"ID"_s);
    QCOMPARE(QSet<QString>(inserted.cbegin(), inserted.cend()), tableColumns);
}

void TestSchema::styleCopyStatement()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const qlonglong source
        = fetchRow(*db, u"EnvelopeStyle"_s, u"EnvelopeName = 'A4 ラベル 12面'"_s).value(u"ID"_s).toLongLong();
    QVERIFY(fillDistinct(*db, u"EnvelopeStyle"_s, source));
    const QSqlRecord before = fetchRow(*db, u"EnvelopeStyle"_s, u"ID = :id"_s, {{u"id"_s, source}});

    const QString newName = u"New(1)_O'Neil's 封筒"_s;
    const QString user = u"o'neil"_s;
    const SqlResult r = db->exec(
        shippedText(StyleCopySqlFileName), {{u"ID"_s, source}, {u"NewName"_s, newName}, {u"UserName"_s, user}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);
    const QSqlRecord copy = fetchRow(*db, u"EnvelopeStyle"_s, u"EnvelopeName = :n"_s, {{u"n"_s, newName}});
    QVERIFY(!copy.isEmpty());
    QVERIFY(copy.value(u"ID"_s).toLongLong() != source);
    QCOMPARE(copy.value(u"UserName"_s).toString(), user);
    for (int i = 0; i < before.count(); ++i) {
        const QString field = before.fieldName(i);
        if (field == u"ID" || field == u"EnvelopeName" || field == u"UserName")
            continue;
        QVERIFY2(copy.value(field) == before.value(i), qPrintable(field));
    }
    // The source is untouched.
    QCOMPARE(fetchRow(*db, u"EnvelopeStyle"_s, u"ID = :id"_s, {{u"id"_s, source}}).value(u"EnvelopeName"_s),
        before.value(u"EnvelopeName"_s));
}

void TestSchema::fontCopyStatement()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const qlonglong source = count(*db, u"SELECT min(ID) FROM EnvFont"_s);
    QVERIFY(fillDistinct(*db, u"EnvFont"_s, source));
    const QSqlRecord before = fetchRow(*db, u"EnvFont"_s, u"ID = :id"_s, {{u"id"_s, source}});

    const SqlResult r = db->exec(FontCopyStatementText(), {{u"NewEnvID"_s, 777}, {u"ID"_s, source}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);
    const QSqlRecord copy = fetchRow(*db, u"EnvFont"_s, u"EnvID = 777"_s);
    QVERIFY(!copy.isEmpty());
    for (int i = 0; i < before.count(); ++i) {
        const QString field = before.fieldName(i);
        if (field != u"ID" && field != u"EnvID")
            QVERIFY2(copy.value(field) == before.value(i), qPrintable(field));
    }
}

void TestSchema::signatureCopyStatement()
{
    auto db = freshDatabase();
    QVERIFY(db);
    QVERIFY(db->exec(u"INSERT INTO Signature (Title) VALUES ('社長')"_s).ok);
    const qlonglong source = count(*db, u"SELECT max(ID) FROM Signature"_s);
    QVERIFY(fillDistinct(*db, u"Signature"_s, source));
    QVERIFY(db->exec(u"UPDATE Signature SET Fixed = 1, UserName = 'alice' WHERE ID = :id"_s, {{u"id"_s, source}}).ok);
    const QSqlRecord before = fetchRow(*db, u"Signature"_s, u"ID = :id"_s, {{u"id"_s, source}});

    const QString title = u"New(1)_社長's 署名"_s;
    const QString now = u"2099-01-02 03:04:05.000"_s;
    const SqlResult r = db->exec(shippedText(SignatureCopySqlFileName),
        {{u"ID"_s, source}, {u"NewTitle"_s, title}, {u"UserName"_s, u"o'neil"_s}, {u"Time"_s, now}});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);

    // The copy is the newest block, belongs to the copier and is not locked.
    QSqlQuery list = db->select(SignatureQSql);
    QVERIFY(list.next());
    const QSqlRecord copy = list.record();
    QCOMPARE(copy.value(u"Title"_s).toString(), title);
    QCOMPARE(copy.value(u"UserName"_s).toString(), u"o'neil"_s);
    QCOMPARE(copy.value(u"RegisteredDate"_s).toString(), now);
    QCOMPARE(copy.value(u"Fixed"_s).toInt(), 0);
    QVERIFY(!before.value(u"SignatureImage"_s).toByteArray().isEmpty());
    for (int i = 0; i < before.count(); ++i) {
        const QString field = before.fieldName(i);
        if (QStringList {u"ID"_s, u"Title"_s, u"UserName"_s, u"RegisteredDate"_s, u"Fixed"_s}.contains(field))
            continue;
        QVERIFY2(copy.value(field) == before.value(i), qPrintable(field));
    }
}

void TestSchema::orphanFontDelete()
{
    auto db = freshDatabase();
    QVERIFY(db);
    const int fonts = count(*db, u"SELECT count(*) FROM EnvFont"_s);
    QVERIFY(db->exec(u"INSERT INTO EnvFont (EnvID) VALUES (9999)"_s).ok);
    QVERIFY(db->exec(u"INSERT INTO EnvFont (EnvID) VALUES (NULL)"_s).ok);
    // A style deleted without its font row leaves an orphan too.
    const qlonglong style = count(*db, u"SELECT min(ID) FROM EnvelopeStyle"_s);
    QVERIFY(db->exec(u"DELETE FROM EnvelopeStyle WHERE ID = :id"_s, {{u"id"_s, style}}).ok);

    const SqlResult r = db->exec(shippedText(OrphanFontDeleteSqlFileName));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 3);
    QCOMPARE(count(*db, u"SELECT count(*) FROM EnvFont"_s), fonts - 1);
    QCOMPARE(count(*db,
                 u"SELECT count(*) FROM EnvFont WHERE EnvID NOT IN (SELECT ID FROM EnvelopeStyle) OR EnvID IS NULL"_s),
        0);
}

void TestSchema::styleLists_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("expected");

    const int all = int(StyleListKind::AllStyles), labels = int(StyleListKind::Labels),
              envelopes = int(StyleListKind::Envelopes);
    // Test styles: t-a-pub (alice, 1x1), t-a-priv (alice, private, 1x1), t-a-lab (alice, private,
    // 2x6), t-o-priv (o'brien, private, 1x1), t-o-strip (o'brien, public, 1x10), t-shared (no
    // creator, private, 3x8).
    QTest::newRow("all, alice") << all << u"alice"_s
                                << QStringList {
                                       u"t-a-pub"_s, u"t-a-priv"_s, u"t-a-lab"_s, u"t-o-strip"_s, u"t-shared"_s};
    QTest::newRow("all, o'brien") << all << u"o'brien"_s
                                  << QStringList {u"t-a-pub"_s, u"t-o-priv"_s, u"t-o-strip"_s, u"t-shared"_s};
    QTest::newRow("labels, alice") << labels << u"alice"_s << QStringList {u"t-a-lab"_s, u"t-o-strip"_s, u"t-shared"_s};
    QTest::newRow("labels, o'brien") << labels << u"o'brien"_s << QStringList {u"t-o-strip"_s, u"t-shared"_s};
    QTest::newRow("envelopes, alice") << envelopes << u"alice"_s
                                      << QStringList {u"t-a-pub"_s, u"t-a-priv"_s, u"t-o-strip"_s};
    QTest::newRow("envelopes, o'brien") << envelopes << u"o'brien"_s
                                        << QStringList {u"t-a-pub"_s, u"t-o-priv"_s, u"t-o-strip"_s};
    // A name written to break out of its quotes only ever finds its own and public styles.
    QTest::newRow("all, hostile name") << all << u"x') or (1=1) or ('"_s
                                       << QStringList {u"t-a-pub"_s, u"t-o-strip"_s, u"t-shared"_s};
    QTest::newRow("envelopes, quote only") << envelopes << u"'"_s << QStringList {u"t-a-pub"_s, u"t-o-strip"_s};
}

void TestSchema::styleLists()
{
    QFETCH(int, kind);
    QFETCH(QString, user);
    QFETCH(QStringList, expected);

    auto db = freshDatabase();
    QVERIFY(db);
    const QList<std::tuple<QString, QVariant, int, int, int, int>> styles
        = {{u"t-a-pub"_s, u"alice"_s, 0, 1, 1, 235}, {u"t-a-priv"_s, u"alice"_s, 1, 1, 1, 148},
            {u"t-a-lab"_s, u"alice"_s, 1, 2, 6, 297}, {u"t-o-priv"_s, u"o'brien"_s, 1, 1, 1, 205},
            {u"t-o-strip"_s, u"o'brien"_s, 0, 1, 10, 300}, {u"t-shared"_s, QVariant(), 1, 3, 8, 297}};
    for (const auto &[name, owner, isPrivate, cols, rows, height] : styles) {
        const SqlResult r = db->exec(u"INSERT INTO EnvelopeStyle (EnvelopeName, UserName, Private, ColCount, RowCount, "
                                     u"EnveloHeight, EnveloWidth) "
                                     "VALUES (:n, :u, :p, :c, :r, :h, 100)"_s,
            {{u"n"_s, name}, {u"u"_s, owner}, {u"p"_s, isPrivate}, {u"c"_s, cols}, {u"r"_s, rows}, {u"h"_s, height}});
        QVERIFY2(r.ok, qPrintable(r.error));
    }

    const QString sql = StyleListStatement(StyleListKind(kind), user);
    QSqlQuery q = db->select(sql);
    QVERIFY2(q.isActive(), qPrintable(db->lastError() + u'\n' + sql));
    QStringList found;
    QList<std::pair<int, double>> keys;
    bool starterListed = false;
    while (q.next()) {
        const QString name = q.value(u"EnvelopeName"_s).toString();
        if (name.startsWith(u"t-"))
            found << name;
        else
            starterListed = true;
        const int cut = q.value(u"ColCount"_s).toInt() * q.value(u"RowCount"_s).toInt();
        const double size = q.value(u"EnveloHeight"_s).toDouble() + q.value(u"EnveloWidth"_s).toDouble();
        keys.append(kind == int(StyleListKind::AllStyles) ? std::pair<int, double>(cut, size)
                                                          : std::pair<int, double>(0, size));
    }
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(found, expected);
    QVERIFY(starterListed);
    QVERIFY(std::is_sorted(keys.cbegin(), keys.cend()));
}

void TestSchema::signatureList()
{
    auto db = freshDatabase();
    QVERIFY(db);
    QVERIFY(
        db->exec(u"INSERT INTO Signature (Title, UserName, Private, RegisteredDate) VALUES "
                 "('mine', 'o''brien', 1, '2024-01-01 00:00:00.000'), ('hers', 'alice', 1, '2024-01-03 00:00:00.000'), "
                 "('public', 'alice', 0, '2024-01-02 00:00:00.000'), ('old', NULL, 1, NULL)"_s)
            .ok);
    QSqlQuery q = db->select(SignatureListStatement(u"o'brien"_s));
    QStringList titles;
    while (q.next())
        titles << q.value(u"Title"_s).toString();
    QCOMPARE(titles, (QStringList {u"public"_s, u"mine"_s, u"old"_s}));
}

void TestSchema::writeShippedFiles()
{
    const QString sqlDir = m_dir.filePath(u"app/DataBase/SQL"_s);
    QVERIFY(QDir().mkpath(sqlDir));
    // A copy statement the user keeps under another letter case stays as it is.
    const QString own = QDir(sqlDir).filePath(u"封筒コピーして新規登録.sql"_s);
    {
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("custom");
    }
    QString error;
    QVERIFY2(WriteShippedSqlFiles(sqlDir, &error), qPrintable(error));

    const QStringList entries = QDir(sqlDir).entryList(QDir::Files);
    QCOMPARE(entries.size(), ShippedSqlFileNames().size());
    QVERIFY(!entries.contains(StyleCopySqlFileName));
    QFile ownFile(own);
    QVERIFY(ownFile.open(QIODevice::ReadOnly));
    QCOMPARE(ownFile.readAll(), QByteArray("custom"));
    for (const QString &name : ShippedSqlFileNames()) {
        if (name == StyleCopySqlFileName)
            continue;
        QFile f(QDir(sqlDir).filePath(name));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(name));
        const QByteArray content = f.readAll();
        QVERIFY(!content.isEmpty());
        QCOMPARE(content, ShippedFileContent(name));
    }
    QVERIFY(ShippedFileContent(NewSignatureRtfFileName).startsWith("{\\rtf1"));

    // A shipped file the user changed is not written again.
    {
        QFile f(QDir(sqlDir).filePath(NewSignatureRtfFileName));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 mine}");
    }
    QVERIFY(WriteShippedSqlFiles(sqlDir, &error));
    QFile rtf(QDir(sqlDir).filePath(NewSignatureRtfFileName));
    QVERIFY(rtf.open(QIODevice::ReadOnly));
    QCOMPARE(rtf.readAll(), QByteArray("{\\rtf1 mine}"));

    // A folder that cannot be made is an error with a reason.
    const QString blocked = m_dir.filePath(u"blocked"_s);
    {
        QFile f(blocked);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    error.clear();
    QVERIFY(!WriteShippedSqlFiles(blocked + u"/SQL"_s, &error));
    QVERIFY(!error.isEmpty());

    const QString helpDir = m_dir.filePath(u"app/Help"_s);
    QVERIFY(ShippedHelpFileNames().contains(HelpTemplateFileName));
    QVERIFY(WriteShippedHelpFiles(helpDir, &error));
    QCOMPARE(QDir(helpDir).entryList(QDir::Files).size(), ShippedHelpFileNames().size());
    QVERIFY(!ShippedFileContent(HelpTemplateFileName).isEmpty());
    QVERIFY(ShippedFileContent(u"nothing.sql"_s).isEmpty());
}

void TestSchema::writeSqlTextFileReplacesOtherCase()
{
    const QString dir = m_dir.filePath(u"lists"_s);
    QVERIFY(QDir().mkpath(dir));
    {
        QFile f(QDir(dir).filePath(u"ラベルリスト.sql"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QString text = StyleListStatement(StyleListKind::Labels, u"山田'"_s);
    QString error;
    QVERIFY2(WriteSqlTextFile(dir, StyleListFileName(StyleListKind::Labels), text, &error), qPrintable(error));
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList {u"ラベルリスト.sql"_s});
    QCOMPARE(FindFileNoCase(dir, u"ラベルリスト.SQL"_s), QDir(dir).filePath(u"ラベルリスト.sql"_s));
    QFile f(QDir(dir).filePath(u"ラベルリスト.sql"_s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray content = f.readAll();
    QCOMPARE(content, (text + u"\r\n"_s).toUtf8());
    QVERIFY(content.contains(QString(u"'山田'''"_s).toUtf8()));

    QVERIFY(WriteSqlTextFile(dir, StyleListFileName(StyleListKind::Envelopes), u"a\nb"_s, &error));
    QFile g(QDir(dir).filePath(StyleListFileName(StyleListKind::Envelopes)));
    QVERIFY(g.open(QIODevice::ReadOnly));
    QCOMPARE(g.readAll(), QByteArray("a\r\nb\r\n"));
    QVERIFY(FindFileNoCase(dir, u"none.sql"_s).isEmpty());
}

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
