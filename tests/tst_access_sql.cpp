/*
 * Runs the program's Access-style SQL against small SQLite databases through Database and checks
 * how TranslateAccessSql rewrites it for PostgreSQL. Each test that needs data calls openFixture,
 * which builds a new SQLite file in the temporary folder from fixtureScript, in either the current
 * layout or the layout from before the upgrade. Statements go through Database::select or exec,
 * while raw() runs plain SQLite SQL on the same connection to inspect what they did. rowsText
 * turns result rows into one string so that every outcome is compared as text. cleanup() destroys
 * the Database after each test and data row, and postgresText needs no database at all.
 */
#include "data/access_sql.h"
#include "data/database.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The five items that have an Orientation column; PostCode is handled apart because neither layout
// gives it one.
const QStringList kFontItems = {QStringLiteral("Add1"), QStringLiteral("Add2"), QStringLiteral("Name1"),
    QStringLiteral("Name2"), QStringLiteral("Custcode")};

// The font columns in the order the program's copy statement names them.
QStringList fontColumns()
{
    // PostCode comes first with four columns and no Orientation, so the list holds 4 + 5 × 5 = 29
    // names.
    QStringList cols {QStringLiteral("PostCode_Name"), QStringLiteral("PostCode_Size"),
        QStringLiteral("PostCode_Style"), QStringLiteral("PostCode_Color")};
    for (const QString &item : kFontItems) {
        // Each other item gets its columns in this order, which must match the order the program's
        // copy statement uses.
        for (const char *suffix : {"_Name", "_Size", "_Orientation", "_Style", "_Color"})
            cols << item + QLatin1StringView(suffix);
    }
    // The same list serves as both the target and the source columns of the copy, so any column
    // missing here would be dropped by the copy without notice.
    return cols;
}

// The font-copy statement, one item a line as the program writes it.
QString fontCopyStatement()
{
    // ID is left out so the table assigns a new key. EnvID on the target side lines up with the
    // :NewEnvID parameter on the source side, so the new row copies every font column of row :ID
    // but belongs to the new style.
    QStringList target = QStringList {QStringLiteral("EnvID")} + fontColumns();
    QStringList source = QStringList {QStringLiteral(":NewEnvID")} + fontColumns();
    // Every name goes on its own tab-indented line ending in ", \n", and the last one closes the
    // column list with " )\n". The whitespace is kept so the test runs the statement exactly as
    // the program writes it.
    QString sql = QStringLiteral("INSERT INTO EnvFont ( \n");
    for (qsizetype i = 0; i < target.size(); ++i)
        sql += QStringLiteral("\t\t") + target.at(i)
            + (i + 1 < target.size() ? QStringLiteral(", \n") : QStringLiteral(" )\n"));
    sql += QStringLiteral("SELECT \n");
    // The SELECT list follows the same layout as the target list, except that its last line has no
    // closing parenthesis.
    for (qsizetype i = 0; i < source.size(); ++i)
        sql += QStringLiteral("\t\t") + source.at(i)
            + (i + 1 < source.size() ? QStringLiteral(", \n") : QStringLiteral(" \n"));
    // No table alias is used: the source rows come from EnvFont itself, picked by the :ID
    // parameter.
    sql += QStringLiteral("FROM EnvFont\nWhere ID = :ID");
    return sql;
}

// The tables the statements touch, with a few rows each. "old" gives the layout of a database
// from before the upgrade: no Private flags, bold flags instead of font style and colour, no
// ScreenSize, no PostZipCode.
QString fixtureScript(bool old)
{
    // In the old layout each item has a Bold flag and no Style or Color, and no column has a
    // default. That gives EnvFont 2 + 3 + 5 × 4 = 25 columns.
    QString fontCols;
    QString fontValues1, fontValues2;
    if (old) {
        fontCols = QStringLiteral("PostCode_Name VARCHAR(255), PostCode_Size INTEGER, PostCode_Bold BOOLEAN");
        for (const QString &item : kFontItems)
            fontCols
                += QStringLiteral(", %1_Name VARCHAR(255), %1_Size INTEGER, %1_Bold BOOLEAN, %1_Orientation INTEGER")
                       .arg(item);
    } else {
        // The current layout has 2 + 4 + 5 × 5 = 31 columns, which is the count the failing ALTER
        // rows check stays at.
        fontCols = QStringLiteral("PostCode_Name VARCHAR(255) DEFAULT 'Arial', PostCode_Size INTEGER DEFAULT 14, "
                                  "PostCode_Style TINYINT, PostCode_Color CHAR(20)");
        for (const QString &item : kFontItems)
            fontCols += QStringLiteral(
                ", %1_Name VARCHAR(255), %1_Size INTEGER DEFAULT 14, %1_Orientation INTEGER DEFAULT 0, "
                "%1_Style TINYINT, %1_Color CHAR(20)")
                            .arg(item);
    }
    QString script = QStringLiteral(
        "CREATE TABLE EnvelopeStyle (ID INTEGER PRIMARY KEY AUTOINCREMENT, EnvelopeName VARCHAR(30),"
        " EnveloHeight DOUBLE, EnveloWidth DOUBLE, ColCount INTEGER DEFAULT 1, RowCount INTEGER DEFAULT 1,"
        " Fixed BOOLEAN NOT NULL DEFAULT 0, UserName VARCHAR(50), LastUserName VARCHAR(50),"
        " LastUseDateTime DATETIME, RegisteredDate DATETIME%1);\n"
        "INSERT INTO EnvelopeStyle (ID, EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, UserName,"
        " LastUserName, LastUseDateTime%2) VALUES\n"
        " (1, 'A4 12面', 297, 210, 3, 4, 'yamada', 'sato', '2024-03-01 10:00:00.000'%3),\n"
        " (2, '長形3号', 235, 120, 1, 1, NULL, 'yamada', '2024-03-02 10:00:00.000'%4),\n"
        " (3, 'はがき(1)', 148, 100, 1, 1, 'sato', NULL, NULL%4),\n"
        " (4, '秘密', 148, 100, 1, 1, 'sato', NULL, NULL%3),\n"
        " (5, 'A4 2列', 297, 210, 2, 1, 'sato', NULL, NULL%4);\n"
        "CREATE TABLE EnvFont (ID INTEGER PRIMARY KEY AUTOINCREMENT, EnvID INTEGER, %5);\n"
        "INSERT INTO EnvFont (ID, EnvID, PostCode_Name, PostCode_Size, Add1_Name, Name2_Size) VALUES\n"
        " (1, 1, 'Arial', 14, 'ＭＳ Ｐ明朝', 20), (2, 2, 'Arial', 16, 'ＭＳ 明朝', 24), (3, 99, 'Arial', 9, NULL, 9);\n"
        "CREATE TABLE EnvSize (EnveShu VARCHAR(50), Tate INTEGER, Yoko INTEGER);\n"
        "INSERT INTO EnvSize VALUES ('A4', 297, 210), ('はがき', 148, 100), ('B5', 257, 182);\n"
        "CREATE TABLE Signature (ID INTEGER PRIMARY KEY AUTOINCREMENT, Title VARCHAR(100), SignatureImage BLOB,"
        " FPrint BOOLEAN NOT NULL DEFAULT 1, Fixed BOOLEAN NOT NULL DEFAULT 0, UserName VARCHAR(255),"
        " RegisteredDate DATETIME, LastUseDateTime DATETIME%1);\n"
        "INSERT INTO Signature (ID, Title, UserName, RegisteredDate, LastUseDateTime%2) VALUES\n"
        " (1, '会社', 'yamada', '2024-01-10 09:00:00.000', '2024-03-01 10:00:00.000'%3),\n"
        " (2, '自宅', NULL, '2024-03-05 14:07:09.500', NULL%4),\n"
        " (3, '秘密', 'sato', '2024-02-01 00:00:00.000', NULL%3);\n"
        "CREATE TABLE ConstDef (Class1 VARCHAR(255), Class2 VARCHAR(255), S1 VARCHAR(255), NI1 INTEGER, DT DATETIME);\n"
        "INSERT INTO ConstDef VALUES ('バージョン', NULL, '5.2.1.001', NULL, '2024-03-05 14:07:09.000'),\n"
        " ('署名フレーム', 'PenStyle', '実線', 0, NULL), ('署名フレーム', 'PenStyle', '破線', 1, NULL),\n"
        " ('その他', 'PenStyle', 'x', 9, NULL);\n"
        "CREATE TABLE PrintUserStyle (ID INTEGER PRIMARY KEY AUTOINCREMENT, ComName VARCHAR(255), UserName "
        "VARCHAR(255),"
        " PrintEnvID INTEGER, PrintLabelID INTEGER, PrintTime DATETIME);\n"
        "INSERT INTO PrintUserStyle (ID, ComName, UserName, PrintEnvID, PrintTime) VALUES\n"
        " (1, 'PC1', 'yamada', 1, '2024-03-05 14:07:08.999'), (2, 'PC1', 'yamada', 2, '2024-03-05 14:07:09.000'),\n"
        " (3, 'PC2', 'sato', 1, '2024-03-05 14:07:09.500'), (4, 'PC2', 'sato', 3, '2023-12-31 23:59:59.000');\n"
        "CREATE TABLE PastRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT, OpenTimeStamp DATETIME, CloseTimeStamp "
        "DATETIME,"
        " ComName VARCHAR(30), UserName VARCHAR(30), OS VARCHAR(100), LocalAddress VARCHAR(20)%6);\n"
        "INSERT INTO PastRecord (ID, OpenTimeStamp, CloseTimeStamp, ComName, UserName) VALUES\n"
        " (1, '2024-03-04 08:00:00.000', '2024-03-04 17:00:00.000', 'PC1', 'yamada'),\n"
        " (2, '2024-03-05 14:07:08.999', NULL, 'PC1', 'yamada'),\n"
        " (3, '2024-03-05 14:07:09.000', NULL, 'PC2', 'sato'),\n"
        " (4, '2024-03-06 09:00:00.000', '2024-03-06 18:00:00.000', 'PC2', 'sato');\n"
        "CREATE TABLE JigyosyoZipCode (JISCode INTEGER, NameKana VARCHAR(255), NameKanji VARCHAR(255),"
        " Prefectures VARCHAR(255), Municipalities VARCHAR(255), Town VARCHAR(255), AddNo VARCHAR(255), ZipCode "
        "VARCHAR(255));\n"
        "INSERT INTO JigyosyoZipCode VALUES (13101, 'ﾆﾂﾎﾟﾝﾕｳﾋﾞﾝ', '日本郵便', '東京都', '千代田区', '大手町', "
        "'２丁目３－１', '1008798'),\n"
        " (1101, 'ｻﾂﾎﾟﾛｼ', '札幌市', '北海道', '札幌市中央区', '北一条西', '２丁目', '0608611');\n"
        "CREATE TABLE UsedFileList (FileName VARCHAR(255), TouchTime DATETIME);\n"
        "INSERT INTO UsedFileList VALUES ('a.csv', '2024-03-05 14:07:08.999'), ('b.csv', '2024-03-05 14:07:09.000'),\n"
        " ('c.csv', '2024-03-05 14:07:09.500'), ('d.csv', '2023-12-31 23:59:59.000');\n");
    // A single arg() call fills %1 to %6 in one pass. The old layout gets empty text everywhere
    // except %5, so it has no Private and no ScreenSize column, and PastRecord has 7 columns
    // instead of 8.
    script = script.arg(old ? QString() : QStringLiteral(", Private BOOLEAN NOT NULL DEFAULT 0"),
        old ? QString() : QStringLiteral(", Private"), old ? QString() : QStringLiteral(", 1"),
        old ? QString() : QStringLiteral(", 0"), fontCols,
        old ? QString() : QStringLiteral(", ScreenSize VARCHAR(20)"));
    // Only the current layout has PostZipCode, so that createZip can succeed during the upgrade.
    // Its rows are inserted out of zip order, so an unordered query shows the order of insertion
    // and an ordered one shows the sort.
    if (!old) {
        script += QStringLiteral("CREATE TABLE PostZipCode (ZipCode VARCHAR(7), Prefectures VARCHAR(20), "
                                 "Municipalities VARCHAR(30), Machi VARCHAR(120));\n"
                                 "INSERT INTO PostZipCode VALUES ('1000001', '東京都', '千代田区', '千代田'), "
                                 "('0600000', '北海道', '札幌市中央区', ''),\n"
                                 " ('9000000', '沖縄県', '那覇市', '');\n");
    }
    return script;
}

// Rows of a query as text: values joined by ",", rows by ";", Null as NULL.
QString rowsText(QSqlQuery &query, const QStringList &columns = {})
{
    // No rows give an empty string, which is what a lookup that finds nothing is compared with.
    QStringList rows;
    while (query.next()) {
        const QSqlRecord rec = query.record();
        QStringList values;
        // Without names, every column of the record is written in record order. With names, only
        // those columns are written, in the order given.
        const int count = columns.isEmpty() ? rec.count() : int(columns.size());
        for (int i = 0; i < count; ++i) {
            const int at = columns.isEmpty() ? i : rec.indexOf(columns.at(i));
            // A name the result does not have ends the whole dump with "no column X", so the
            // comparison fails and shows which column was missing.
            if (at < 0)
                return QStringLiteral("no column ") + columns.at(i);
            const QVariant v = query.value(at);
            values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        rows << values.join(u',');
    }
    return rows.join(u';');
}

} // namespace

class TestAccessSql : public QObject
{
    Q_OBJECT

private:
    // Holds every fixture file of the run and is removed with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    // Numbers the fixture files db1.sqlite, db2.sqlite and so on, so every openFixture call starts
    // from a file that has never been used.
    int m_count = 0;

    void openFixture(bool old)
    {
        // A new Database takes the place of any earlier one. cleanup() has usually already reset
        // it.
        m_db = std::make_unique<Database>(QStringLiteral("tst_access_sql"));
        const QString path = m_dir.filePath(QStringLiteral("db%1.sqlite").arg(++m_count));
        // QVERIFY2 inside this helper returns only from the helper, so a caller must check
        // QTest::currentTestFailed() before going on.
        QVERIFY2(m_db->createSqlite(path), qPrintable(m_db->lastError()));
        const SqlResult r = m_db->execScript(fixtureScript(old));
        QVERIFY2(r.ok, qPrintable(r.error));
    }
    // Runs engine SQL as it stands, for checking what a statement did.
    QString raw(const QString &sql)
    {
        QSqlQuery q(m_db->connection());
        if (!q.exec(sql))
            return QStringLiteral("error: ") + q.lastError().text();
        return rowsText(q);
    }
    QString columnsOf(const QString &table)
    {
        // The table's column names in declaration order, separated by spaces. The upgrade checks
        // use it to see where added columns went and that dropped ones are gone.
        return raw(QStringLiteral("SELECT group_concat(name, ' ') FROM pragma_table_info('%1')").arg(table));
    }
    // All schema SQL from sqlite_master joined into one string. Equal strings before and after a
    // statement show that a failed statement left the schema as it was.
    QString schemaText() { return raw(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")); }

private slots:
    void cleanup() { m_db.reset(); }

    // Every statement the program issues, run against a small database. A row with "pick"
    // is a query: the picked columns of its rows are compared. Otherwise "check" is run after
    // the statement and its result compared.
    void statements_data()
    {
        // Rows made by query() are compared on their picked columns. Rows made by run() state
        // whether exec should succeed, and their check query goes through raw() afterwards.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("pick");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        const QVariantMap yamada {{QStringLiteral("UserName"), QStringLiteral("yamada")}};
        // A query row always expects success and has no check query.
        auto query = [&](const char *name, const QString &sql, const QVariantMap &params, const QStringList &pick,
                         const QString &expected) {
            QTest::newRow(name) << sql << params << true << pick << QString() << expected;
        };
        // A run row binds no parameters, and its expected text is the result of the check query,
        // not of the statement itself.
        auto run = [&](const char *name, const QString &sql, bool ok, const QString &check, const QString &expected) {
            QTest::newRow(name) << sql << none << ok << QStringList() << check << expected;
        };
        const QStringList id {QStringLiteral("ID")};
        const QStringList zip {QStringLiteral("ZipCode")};

        // EnvelopeStyle
        query("style dataset", QStringLiteral("SELECT *\nFROM EnvelopeStyle"), none, id, QStringLiteral("1;2;3;4;5"));
        // yamada sees his own style 1 and the public styles 2, 3 and 5, but not sato's private
        // style 4. Sorted by cell count, then height plus width, then width: 3 (1 cell, 248), 2 (1
        // cell, 355), 5 (2 cells), 1 (12 cells).
        query("all styles list",
            QStringLiteral("SELECT * FROM EnvelopeStyle\nWHERE (UserName = :UserName)\n"
                           "or (UserName is Null) or (Private = False)\n"
                           "ORDER BY (ColCount * RowCount), (EnveloHeight+EnveloWidth), EnveloWidth, ID"),
            yamada, id, QStringLiteral("3;2;5;1"));
        // Only styles 1 and 5 have more than one cell. Both measure 507, so cell count decides the
        // order: 5 (2 cells) comes before 1 (12 cells).
        query("label list",
            QStringLiteral("SELECT * FROM EnvelopeStyle\nWHERE ((UserName = :UserName)\n"
                           "or (UserName is Null) or (Private = False))\n"
                           "and ((ColCount > 1) or (RowCount  > 1))\n"
                           "ORDER BY (EnveloHeight+EnveloWidth), (ColCount * RowCount), EnveloWidth, ID"),
            yamada, id, QStringLiteral("5;1"));
        // Style 5 counts as an envelope because it has one row, and style 1, with 3 × 4 cells, is
        // left out. The sizes 248, 355 and 507 give the order 3;2;5.
        query("envelope list",
            QStringLiteral("SELECT * FROM EnvelopeStyle\nWHERE ((UserName = :UserName)\n"
                           "or (UserName is Null) or (Private = False))\n"
                           "and ((ColCount = 1) or (RowCount  = 1))\n"
                           "ORDER BY (EnveloHeight+EnveloWidth), EnveloWidth, ID"),
            yamada, id, QStringLiteral("3;2;5"));
        // The parameter is bound as an integer.
        query("stored style name", QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle\nwhere ID = :ID"),
            {{QStringLiteral("ID"), 2}}, {QStringLiteral("EnvelopeName")}, QStringLiteral("長形3号"));
        // Only row 5 matches the bound name.
        query("style name taken", QStringLiteral("Select ID from EnvelopeStyle where EnvelopeName = :Name"),
            {{QStringLiteral("Name"), QStringLiteral("A4 2列")}}, id, QStringLiteral("5"));
        // The name is written into the statement as a literal, not bound as a parameter.
        query("postcard name taken", QStringLiteral("Select ID From EnvelopeStyle Where EnvelopeName = 'はがき(1)'"),
            none, id, QStringLiteral("3"));
        // Without ORDER BY the rows come back in key order here.
        query("any style", QStringLiteral("Select ID From EnvelopeStyle"), none, id, QStringLiteral("1;2;3;4;5"));
        // Two picked columns come out joined by "," within each row.
        query("statement dataset", QStringLiteral("SELECT  * From EnvelopeStyle"), none,
            {QStringLiteral("ID"), QStringLiteral("EnveloHeight")}, QStringLiteral("1,297;2,235;3,148;4,148;5,297"));
        // The column already exists in the current layout, so the statement has to fail.
        // statements() then also checks that the schema did not change.
        run("add Private to current table", QStringLiteral("ALTER TABLE  EnvelopeStyle ADD COLUMN Private YESNO"),
            false, QStringLiteral("SELECT count(*) FROM pragma_table_info('EnvelopeStyle') WHERE name = 'Private'"),
            QStringLiteral("1"));
        // typeof shows that the False literal is stored as the integer 0 and not as text. Every
        // row gives "integer0", and DISTINCT folds them into one value.
        run("clear style Private", QStringLiteral("Update EnvelopeStyle Set Private = False"), true,
            QStringLiteral("SELECT group_concat(DISTINCT typeof(Private) || Private) FROM EnvelopeStyle"),
            QStringLiteral("integer0"));
        // count(column) counts only non-Null values, so 5,0,0,0,5 means every row lost its three
        // user fields and kept its name.
        run("clear style creators",
            QStringLiteral(
                "UPDATE EnvelopeStyle Set\nUserName = Null, \nLastUserName = Null, \nLastUseDateTime = Null"),
            true,
            QStringLiteral("SELECT count(*), count(UserName), count(LastUserName), count(LastUseDateTime), "
                           "count(EnvelopeName) FROM EnvelopeStyle"),
            QStringLiteral("5,0,0,0,5"));

        // EnvFont
        query("fonts of a style", QStringLiteral("Select *\nFrom EnvFont\nWhere EnvID = :ID\nOrder by EnvID"),
            {{QStringLiteral("id"), 2}}, {QStringLiteral("ID"), QStringLiteral("PostCode_Size")},
            QStringLiteral("2,16"));
        // The parameter keys NEWENVID and ID are written in a different case from the
        // placeholders. The copy of row 2 gets ID 4, the next free key, and carries row 2's
        // default Custcode_Orientation of 0.
        QTest::newRow("copy a font row")
            << fontCopyStatement() << QVariantMap {{QStringLiteral("NEWENVID"), 7}, {QStringLiteral("ID"), 2}} << true
            << QStringList()
            << QStringLiteral("SELECT EnvID, PostCode_Size, Add1_Name, Name2_Size, Custcode_Orientation "
                              "FROM EnvFont WHERE ID > 3")
            << QStringLiteral("7,16,ＭＳ 明朝,24,0");
        // All twelve columns already exist, so the statement fails and the table keeps its 31
        // columns.
        run("add style and colour to current table",
            QStringLiteral("ALTER TABLE EnvFont \nADD PostCode_Style Byte, PostCode_Color  Char(20), \n"
                           "    Add1_Style     Byte, Add1_Color      Char(20), \n"
                           "    Add2_Style     Byte, Add2_Color      Char(20), \n"
                           "    Name1_Style    Byte, Name1_Color     Char(20), \n"
                           "    Name2_Style    Byte, Name2_Color     Char(20), \n"
                           "    Custcode_Style Byte, Custcode_Color  Char(20) "),
            false, QStringLiteral("SELECT count(*) FROM pragma_table_info('EnvFont')"), QStringLiteral("31"));
        // None of the Bold columns exists in the current layout, so the drop fails and the column
        // count stays at 31.
        run("drop bold flags that are gone",
            QStringLiteral("ALTER TABLE EnvFont \nDROP PostCode_Bold, \n     Add1_Bold, \n     Add2_Bold, \n"
                           "     Name1_Bold, \n     Name2_Bold, \n     Custcode_Bold"),
            false, QStringLiteral("SELECT count(*) FROM pragma_table_info('EnvFont')"), QStringLiteral("31"));

        // EnvSize
        query("paper sizes", QStringLiteral("Select *\nFrom EnvSize\nOrder by EnveShu"), none,
            {QStringLiteral("EnveShu"), QStringLiteral("Tate")}, QStringLiteral("A4,297;B5,257;はがき,148"));

        // Signature
        query("sender blocks", QStringLiteral("Select *\nfrom Signature\nOrder by  RegisteredDate DESC"), none, id,
            QStringLiteral("2;3;1"));
        // yamada gets his private signature 1 and the public signature 2, but not sato's private
        // 3. Newest registration first gives 2;1.
        query("sender blocks of a user",
            QStringLiteral("SELECT * FROM Signature\nWHERE (UserName = :UserName)\n"
                           "or (UserName is Null) or (Private = False)\nOrder by  RegisteredDate DESC"),
            yamada, id, QStringLiteral("2;1"));
        // The parameter key is written in lower case while the placeholder is :Title.
        query("sender title taken", QStringLiteral("Select ID from Signature where Title = :Title"),
            {{QStringLiteral("title"), QStringLiteral("自宅")}}, id, QStringLiteral("2"));
        // Fails for the same reason as the style table: Private already exists.
        run("add Private to current signature table", QStringLiteral("ALTER TABLE  Signature ADD COLUMN Private YESNO"),
            false, QStringLiteral("SELECT count(*) FROM pragma_table_info('Signature') WHERE name = 'Private'"),
            QStringLiteral("1"));
        // All three signatures end up 0, including the two that were private.
        run("clear signature Private", QStringLiteral("Update Signature Set Private = False"), true,
            QStringLiteral("SELECT group_concat(Private) FROM Signature"), QStringLiteral("0,0,0"));
        // Title stays filled in all three rows while the user name and last-use time are cleared.
        run("clear signature creators",
            QStringLiteral("UPDATE Signature Set\nUserName = Null, \nLastUseDateTime = Null"), true,
            QStringLiteral("SELECT count(*), count(UserName), count(LastUseDateTime), count(Title) FROM Signature"),
            QStringLiteral("3,0,0,3"));

        // ConstDef
        query("pen styles",
            QStringLiteral("SELECT S1 as  線種名,\n       NI1 as 線種\nFROM ConstDef\n"
                           "WHERE (Class1 = '署名フレーム') AND (Class2 = 'PenStyle')"),
            none, {QStringLiteral("線種名"), QStringLiteral("線種")}, QStringLiteral("実線,0;破線,1"));
        // The aliases become the column names that rowsText picks. The stored time comes back in
        // the same text form it was inserted in.
        query("version row",
            QStringLiteral("SELECT  S1 as Version,\n              DT as ExeDateTime \nFROM ConstDef \n"
                           "WHERE ConstDef.Class1 = 'バージョン' "),
            none, {QStringLiteral("Version"), QStringLiteral("ExeDateTime")},
            QStringLiteral("5.2.1.001,2024-03-05 14:07:09.000"));
        // Adds a second バージョン row whose S1 is Null, so count(S1) stays at 1.
        run("add version row", QStringLiteral("Insert Into ConstDef (Class1) Values ('バージョン')"), true,
            QStringLiteral("SELECT count(*), count(S1) FROM ConstDef WHERE Class1 = 'バージョン'"),
            QStringLiteral("2,1"));

        // PrintUserStyle
        query("print history", QStringLiteral("Select *\nFrom PrintUserStyle\nOrder by PrintTime DESC"), none, id,
            QStringLiteral("3;2;1;4"));
        // Row 1 at 14:07:08.999 and the 2023 row 4 are deleted. Row 2, exactly at the cutoff, is
        // not less than it and stays.
        run("delete old prints",
            QStringLiteral("Delete From PrintUserStyle\nwhere PrintTime < CDate('2024-03-05 14:07:09')"), true,
            QStringLiteral("SELECT ID FROM PrintUserStyle ORDER BY ID"), QStringLiteral("2;3"));

        // PastRecord
        query("sessions newest first", QStringLiteral("Select * From PastRecord\nOrder By ID DESC"), none, id,
            QStringLiteral("4;3;2;1"));
        // The same result as the row above, with the statement written on one line.
        query("all sessions", QStringLiteral("Select * From PastRecord Order by ID DESC"), none, id,
            QStringLiteral("4;3;2;1"));
        // Only sessions 2 and 3 have no CloseTimeStamp.
        query("running sessions",
            QStringLiteral("Select * From PastRecord Where CloseTimeStamp is null Order By ID DESC"), none, id,
            QStringLiteral("3;2"));
        // Without ORDER BY the rows come back in insertion order.
        query("sessions unordered", QStringLiteral("Select * From PastRecord"), none, id, QStringLiteral("1;2;3;4"));
        // Session 1 (a day earlier) and session 2 (.999 before the cutoff) are deleted. Session 3,
        // exactly at the cutoff, and session 4 stay.
        run("delete old sessions",
            QStringLiteral("Delete From PastRecord\nWhere OpenTimeStamp < CDate('2024-03-05 14:07:09')"), true,
            QStringLiteral("SELECT ID FROM PastRecord ORDER BY ID"), QStringLiteral("3;4"));
        // ScreenSize is already the eighth column, so the statement fails and the table is
        // unchanged.
        run("add ScreenSize to current table", QStringLiteral("ALTER TABLE  PastRecord \nAdd ScreenSize TEXT(20)"),
            false, QStringLiteral("SELECT count(*) FROM pragma_table_info('PastRecord')"), QStringLiteral("8"));

        // PostZipCode
        query("zip codes", QStringLiteral("Select *\nFrom PostZipCode\nOrder By ZipCode"), none, zip,
            QStringLiteral("0600000;1000001;9000000"));
        // No order is given, so the zip codes come back as inserted: 1000001, 0600000, 9000000.
        query("zip table for refill", QStringLiteral("SELECT * FROM  PostZipCode"), none, zip,
            QStringLiteral("1000001;0600000;9000000"));
        // Sorting the zip text puts 0600000 first.
        query("zip codes after refill", QStringLiteral("Select * From PostZipCode Order By ZipCode"), none, zip,
            QStringLiteral("0600000;1000001;9000000"));
        // The lookup binds the zip code as text.
        query("zip code lookup", QStringLiteral("Select ZipCode From PostZipCode Where ZipCode = :ZipCode"),
            {{QStringLiteral("ZipCode"), QStringLiteral("1000001")}}, zip, QStringLiteral("1000001"));
        // The table already exists, so the statement fails and its three rows are kept.
        run("create zip table that exists",
            QStringLiteral("CREATE TABLE PostZipCode \n( ZipCode TEXT(7), Prefectures TEXT(20), Municipalities "
                           "TEXT(30), Machi TEXT(120) )"),
            false, QStringLiteral("SELECT count(*) FROM PostZipCode"), QStringLiteral("3"));
        // A DROP of a table that does not exist fails. The check confirms that no such table was
        // made along the way.
        run("drop missing zip copy", QStringLiteral("Drop Table savePostZipCode"), false,
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'savePostZipCode'"), QStringLiteral("0"));
        // The Access SELECT … INTO makes a new table. The check shows it holds the same rows in
        // the same order under the same four column names.
        run("keep zip codes", QStringLiteral("SELECT * INTO   savePostZipCode FROM  PostZipCode"), true,
            QStringLiteral("SELECT (SELECT group_concat(ZipCode) FROM savePostZipCode), "
                           "(SELECT group_concat(name, ' ') FROM pragma_table_info('savePostZipCode'))"),
            QStringLiteral("1000001,0600000,9000000,ZipCode Prefectures Municipalities Machi"));
        // The Access form "Delete *" empties the table, where plain SQLite would reject the star.
        run("empty zip table", QStringLiteral("Delete  * FROM  PostZipCode"), true,
            QStringLiteral("SELECT count(*) FROM PostZipCode"), QStringLiteral("0"));

        // JigyosyoZipCode
        query("office zip codes", QStringLiteral("Select *\nFrom JigyosyoZipCode\nOrder By ZipCode"), none, zip,
            QStringLiteral("0608611;1008798"));
        // Without ORDER BY the two office rows come back in insertion order.
        query("office zip code set", QStringLiteral("Select ZipCode from JigyosyoZipCode"), none, zip,
            QStringLiteral("1008798;0608611"));
        // The same insertion order, read the way the refill reads it.
        query("office zip table for refill", QStringLiteral("SELECT * FROM  JigyosyoZipCode"), none, zip,
            QStringLiteral("1008798;0608611"));
        // Sorting the zip text puts 0608611 first.
        query("office zip codes after refill", QStringLiteral("SELECT * FROM  JigyosyoZipCode Order By ZipCode"), none,
            zip, QStringLiteral("0608611;1008798"));
        // The lookup binds the office zip code as text.
        query("office zip lookup", QStringLiteral("Select ZipCode from JigyosyoZipCode Where ZipCode = :ZipCode"),
            {{QStringLiteral("ZipCode"), QStringLiteral("1008798")}}, zip, QStringLiteral("1008798"));
        // 1000001 exists only in PostZipCode, so the office lookup finds nothing and is compared
        // with an empty string.
        query("office zip lookup miss", QStringLiteral("Select ZipCode From JigyosyoZipCode Where ZipCode = :ZipCode"),
            {{QStringLiteral("ZipCode"), QStringLiteral("1000001")}}, zip, QString());
        // The failed drop leaves the real office table and its two rows untouched.
        run("drop missing office zip copy", QStringLiteral("Drop Table saveJigyosyoZipCode"), false,
            QStringLiteral("SELECT count(*) FROM JigyosyoZipCode"), QStringLiteral("2"));
        // The copy keeps all eight columns of the office table, not just ZipCode.
        run("keep office zip codes", QStringLiteral("SELECT * INTO   saveJigyosyoZipCode FROM  JigyosyoZipCode"), true,
            QStringLiteral("SELECT (SELECT group_concat(ZipCode) FROM saveJigyosyoZipCode), "
                           "(SELECT count(*) FROM pragma_table_info('saveJigyosyoZipCode'))"),
            QStringLiteral("1008798,0608611,8"));
        // "Delete *" empties the office table as well.
        run("empty office zip table", QStringLiteral("Delete  * FROM  JigyosyoZipCode"), true,
            QStringLiteral("SELECT count(*) FROM JigyosyoZipCode"), QStringLiteral("0"));

        // UsedFileList
        run("delete old used files",
            QStringLiteral("Delete From UsedFileList\nwhere TouchTime < CDate('2024-03-05 14:07:09')"), true,
            QStringLiteral("SELECT group_concat(FileName) FROM UsedFileList"), QStringLiteral("b.csv,c.csv"));
    }
    // Every data row starts on a fresh current-layout database, so rows cannot affect each other.
    void statements()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantMap, params);
        QFETCH(bool, ok);
        QFETCH(QStringList, pick);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        openFixture(false);
        // Stops here when the fixture could not be built, because the QVERIFY2 in openFixture
        // returned only from that helper.
        if (QTest::currentTestFailed())
            return;
        // A row with picked columns is a query. Its result is compared, and its check column is
        // not used.
        if (!pick.isEmpty()) {
            QSqlQuery q = m_db->select(sql, params);
            QVERIFY2(q.isActive(), qPrintable(m_db->lastError()));
            QCOMPARE(rowsText(q, pick), expected);
            return;
        }
        // The schema is taken before the statement so that an expected failure can be shown to
        // have changed nothing.
        const QString before = schemaText();
        const SqlResult r = m_db->exec(sql, params);
        // The message shows the error when the statement failed, or "succeeded" when it should
        // have failed and did not.
        QVERIFY2(r.ok == ok, qPrintable(r.ok ? QStringLiteral("succeeded") : r.error));
        // Only expected failures get the schema comparison, since successful ALTER or CREATE
        // statements are meant to change it.
        if (!ok)
            QCOMPARE(schemaText(), before);
        // The check runs for both successes and failures: a failure must leave the data as well as
        // the schema unchanged.
        QCOMPARE(raw(check), expected);
    }

    // The upgrade over a database from before it, and then once more over the upgraded one.
    void upgradeOldDatabase()
    {
        // The old layout, with no Private, Bold flags instead of Style and Color, no ScreenSize
        // and no PostZipCode.
        openFixture(true);
        const QString addPrivate = QStringLiteral("ALTER TABLE  %1 ADD COLUMN Private YESNO");
        const QString clearPrivate = QStringLiteral("Update %1 Set Private = False");
        const QString addFontStyle = QStringLiteral(
            "ALTER TABLE EnvFont \nADD PostCode_Style Byte, PostCode_Color  Char(20), \n"
            "    Add1_Style     Byte, Add1_Color      Char(20), \n    Add2_Style     Byte, Add2_Color      Char(20), \n"
            "    Name1_Style    Byte, Name1_Color     Char(20), \n    Name2_Style    Byte, Name2_Color     Char(20), \n"
            "    Custcode_Style Byte, Custcode_Color  Char(20) ");
        const QString dropBold
            = QStringLiteral("ALTER TABLE EnvFont \nDROP PostCode_Bold, \n     Add1_Bold, \n     Add2_Bold, \n"
                             "     Name1_Bold, \n     Name2_Bold, \n     Custcode_Bold");
        const QString createZip = QStringLiteral("CREATE TABLE PostZipCode \n( ZipCode TEXT(7), Prefectures TEXT(20), "
                                                 "Municipalities TEXT(30), Machi TEXT(120) )");
        const QString addScreen = QStringLiteral("ALTER TABLE  PastRecord \nAdd ScreenSize TEXT(20)");
        // The steps in the order the upgrade runs them. Each table's Private column is added
        // before it is cleared.
        const QStringList once = {addPrivate.arg(u"EnvelopeStyle"), clearPrivate.arg(u"EnvelopeStyle"),
            addPrivate.arg(u"Signature"), clearPrivate.arg(u"Signature"), addFontStyle, dropBold, createZip, addScreen};
        // On the old layout every step has to succeed. The message names the statement that
        // failed.
        for (const QString &sql : once) {
            const SqlResult r = m_db->exec(sql);
            QVERIFY2(r.ok, qPrintable(sql + QStringLiteral(": ") + r.error));
        }
        // Style rows that were never given a Private value read 0 after the clear.
        QCOMPARE(raw(QStringLiteral("SELECT group_concat(Private) FROM EnvelopeStyle")), QStringLiteral("0,0,0,0,0"));
        QCOMPARE(raw(QStringLiteral("SELECT group_concat(Private) FROM Signature")), QStringLiteral("0,0,0"));
        // A yes/no column added later is never Null, also for rows added without it.
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Signature (Title) VALUES ('新')")));
        QCOMPARE(raw(QStringLiteral("SELECT Private FROM Signature WHERE Title = '新'")), QStringLiteral("0"));
        // The old columns keep their places without the six Bold flags, and the twelve new columns
        // follow at the end: 25 − 6 + 12 = 31.
        QCOMPARE(columnsOf(QStringLiteral("EnvFont")),
            QStringLiteral("ID EnvID PostCode_Name PostCode_Size Add1_Name Add1_Size Add1_Orientation "
                           "Add2_Name Add2_Size Add2_Orientation Name1_Name Name1_Size Name1_Orientation "
                           "Name2_Name Name2_Size Name2_Orientation Custcode_Name Custcode_Size Custcode_Orientation "
                           "PostCode_Style PostCode_Color Add1_Style Add1_Color Add2_Style Add2_Color "
                           "Name1_Style Name1_Color Name2_Style Name2_Color Custcode_Style Custcode_Color"));
        // The Add1 columns show the stored types in the order Name, Size, Orientation, Style,
        // Color. The Access type Byte is stored as TINYINT, and Char(20) is kept.
        QCOMPARE(
            raw(QStringLiteral("SELECT group_concat(type) FROM pragma_table_info('EnvFont') WHERE name LIKE 'Add1_%'")),
            QStringLiteral("VARCHAR(255),INTEGER,INTEGER,TINYINT,CHAR(20)"));
        // The Access type TEXT(n) is stored as VARCHAR(n).
        QCOMPARE(
            raw(QStringLiteral("SELECT group_concat(name || ' ' || type, ', ') FROM pragma_table_info('PostZipCode')")),
            QStringLiteral(
                "ZipCode VARCHAR(7), Prefectures VARCHAR(20), Municipalities VARCHAR(30), Machi VARCHAR(120)"));
        // The column added to PastRecord also gets its TEXT(20) stored as VARCHAR(20).
        QCOMPARE(raw(QStringLiteral("SELECT type FROM pragma_table_info('PastRecord') WHERE name = 'ScreenSize'")),
            QStringLiteral("VARCHAR(20)"));
        // The converted font table takes the copy statement.
        const SqlResult copy
            = m_db->exec(fontCopyStatement(), {{QStringLiteral("NewEnvID"), 5}, {QStringLiteral("ID"), 1}});
        // The statement names Style and Color columns that exist only after the upgrade, so it can
        // only succeed on the converted table.
        QVERIFY2(copy.ok, qPrintable(copy.error));
        // The copy of row 1 gets ID 4 and keeps its Add1_Name.
        QCOMPARE(
            raw(QStringLiteral("SELECT EnvID, Add1_Name FROM EnvFont WHERE ID > 3")), QStringLiteral("5,ＭＳ Ｐ明朝"));

        // Over the upgraded database every schema statement fails and changes nothing.
        const QString before = schemaText();
        // The clearPrivate statements are left out because an UPDATE would succeed again. Every
        // other step must now fail.
        for (const QString &sql : {addPrivate.arg(u"EnvelopeStyle"), addPrivate.arg(u"Signature"), addFontStyle,
                 dropBold, createZip, addScreen}) {
            // The schema is compared after each statement, so each one is shown to have changed
            // nothing on its own.
            QVERIFY2(!m_db->exec(sql).ok, qPrintable(sql));
            QCOMPARE(schemaText(), before);
        }
    }

    // A statement of several columns is all or nothing.
    void partialAlterChangesNothing()
    {
        // The old layout is used because it has Bold flags to drop and no Style or Color columns
        // yet.
        openFixture(true);
        // Adds Name2_Color early, so the ADD below fails on its fourth column after three columns
        // that could have been added.
        QVERIFY(m_db->exec(QStringLiteral("ALTER TABLE EnvFont ADD COLUMN Name2_Color Char(20)")));
        const QString before = columnsOf(QStringLiteral("EnvFont"));
        // Add1_Style, Add1_Color and Name2_Style are new, but Name2_Color is a duplicate. The
        // whole statement fails, and the column list is the same as before.
        QVERIFY(!m_db->exec(QStringLiteral("ALTER TABLE EnvFont ADD Add1_Style Byte, Add1_Color Char(20), "
                                           "Name2_Style Byte, Name2_Color Char(20), Custcode_Style Byte")));
        QCOMPARE(columnsOf(QStringLiteral("EnvFont")), before);
        // PostCode_Bold and Add1_Bold exist but NoSuch_Bold does not, so none of the four columns
        // may be dropped.
        QVERIFY(
            !m_db->exec(QStringLiteral("ALTER TABLE EnvFont DROP PostCode_Bold, Add1_Bold, NoSuch_Bold, Add2_Bold")));
        QCOMPARE(columnsOf(QStringLiteral("EnvFont")), before);
        // Inside a transaction the failure is undone alone and the transaction goes on.
        QVERIFY(m_db->transaction());
        QVERIFY(m_db->exec(QStringLiteral("Delete From UsedFileList Where FileName = 'a.csv'")));
        // This fails on its Name2_Color duplicate, after Add1_Style, which could have been added.
        QVERIFY(!m_db->exec(QStringLiteral("ALTER TABLE EnvFont ADD Add1_Style Byte, Name2_Color Char(20)")));
        QVERIFY(m_db->commit());
        QCOMPARE(columnsOf(QStringLiteral("EnvFont")), before);
        // One of the four used files is gone, which shows the delete was committed while the
        // failed ALTER was undone.
        QCOMPARE(raw(QStringLiteral("SELECT count(*) FROM UsedFileList")), QStringLiteral("3"));
    }

    // What Access makes of literals, names and operators, seen through SQLite.
    void expressions_data()
    {
        // Each expression is put after "SELECT " and its single result row is compared as text.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("expected");
        const QVariantMap none;
        // Nothing inside a quoted literal is rewritten: not brackets, True, &, :P, the comment
        // dashes or CDate. Only the doubled quote becomes one quote.
        QTest::newRow("text literal untouched") << QStringLiteral("'it''s [x] True & :P -- CDate(''1'')'") << none
                                                << QStringLiteral("it's [x] True & :P -- CDate('1')");
        // Double-quoted text is a string here, not a name. A doubled double quote stands for one,
        // and a single quote inside needs no escape.
        QTest::newRow("double-quoted text")
            << QStringLiteral("\"say \"\"hi\"\" it's\"") << none << QStringLiteral("say \"hi\" it's");
        // True and False become 1 and 0, and Not True becomes 0.
        QTest::newRow("True and False") << QStringLiteral("True, False, Not True") << none << QStringLiteral("1,0,0");
        // Slashes and one-digit fields are brought into the stored form YYYY-MM-DD hh:mm:ss.zzz,
        // so 4:07:09 becomes 04:07:09.000.
        QTest::newRow("CDate slashes, short fields")
            << QStringLiteral("CDate('2024/3/5 4:07:09')") << none << QStringLiteral("2024-03-05 04:07:09.000");
        QTest::newRow("CDate date only") << QStringLiteral("CDate('2024-03-05')") << none
                                         << QStringLiteral("2024-03-05 00:00:00.000");
        // A time without a date falls on 1899-12-30.
        QTest::newRow("CDate time only") << QStringLiteral("CDate('14:07')") << none
                                         << QStringLiteral("1899-12-30 14:07:00.000");
        // A number counts days from 1899-12-30 and its fraction is the time of day: 45356 days is
        // 2024-03-05, and .5 is 12:00.
        QTest::newRow("CDate of a number")
            << QStringLiteral("CDate(45356.5)") << none << QStringLiteral("2024-03-05 12:00:00.000");
        // The parameter key "when" is matched against the placeholder :When whatever the case.
        QTest::newRow("CDate of a parameter")
            << QStringLiteral("CDate(:When)")
            << QVariantMap {{QStringLiteral("when"), QStringLiteral("2024-3-5 14:07:09")}}
            << QStringLiteral("2024-03-05 14:07:09.000");
        // CDate of Null gives Null, which rowsText writes as NULL, and not an error.
        QTest::newRow("CDate of Null") << QStringLiteral("CDate(Null)") << none << QStringLiteral("NULL");
        // In a #…# date the month comes first, so 3/5/2024 is March 5.
        QTest::newRow("hash date US order")
            << QStringLiteral("#3/5/2024 14:07:09#") << none << QStringLiteral("2024-03-05 14:07:09.000");
        QTest::newRow("hash date ISO") << QStringLiteral("#2024-03-05#") << none
                                       << QStringLiteral("2024-03-05 00:00:00.000");
        // CDate gives text in the stored form, so stored times compare correctly as text. The
        // equal time is not less (0), and .999 is less (1).
        QTest::newRow("stored date compares with CDate")
            << QStringLiteral("'2024-03-05 14:07:09.000' < CDate('2024-03-05 14:07:09'), "
                              "'2024-03-05 14:07:08.999' < CDate('2024-03-05 14:07:09')")
            << none << QStringLiteral("0,1");
        // Now() has the 23-character stored form. substr from position 11 keeps the space before
        // the time, which is why the expected text reads "23, 00:00:00.000,1".
        QTest::newRow("Now and Date in stored form")
            << QStringLiteral("length(Now()), substr(Date(), 11), Date() <= Now()") << none
            << QStringLiteral("23, 00:00:00.000,1");
        // & turns Null into empty text and the number 1 into "1", giving "a1".
        QTest::newRow("ampersand joins, Null as empty")
            << QStringLiteral("'a' & Null & 1") << none << QStringLiteral("a1");
        // 1 + 2 is added before & joins, giving "x3". & itself binds tighter than =, so 'a' & 'b'
        // = 'ab' is 1.
        QTest::newRow("ampersand binds looser than +")
            << QStringLiteral("'x' & 1 + 2, 'a' & 'b' = 'ab'") << none << QStringLiteral("x3,1");
        // & works on the result of a function call and on a parenthesised & expression alike.
        QTest::newRow("ampersand with a call")
            << QStringLiteral("Trim(' ab ') & ('z' & 'y')") << none << QStringLiteral("abzy");
        // The bracketed name finds the Japanese alias of the subquery.
        QTest::newRow("bracketed Japanese name")
            << QStringLiteral("[線種名] FROM (SELECT '実線' AS 線種名)") << none << QStringLiteral("実線");
        // :n and :N are one parameter bound once, so the result is 2 + 2 = 4.
        QTest::newRow("parameter used twice")
            << QStringLiteral(":n + :N") << QVariantMap {{QStringLiteral("N"), 2}} << QStringLiteral("4");
    }
    // Uses a fresh fixture like the other tests, even though most expressions read no table.
    void expressions()
    {
        QFETCH(QString, expr);
        QFETCH(QVariantMap, params);
        QFETCH(QString, expected);
        // Fresh current-layout fixture, as for every other data row.
        openFixture(false);
        QSqlQuery q = m_db->select(QStringLiteral("SELECT ") + expr, params);
        QVERIFY2(q.isActive(), qPrintable(m_db->lastError()));
        QCOMPARE(rowsText(q), expected);
    }

    // Each statement here must fail instead of running with a guessed value.
    void badStatementsFail_data()
    {
        QTest::addColumn<QString>("sql");
        // A date that cannot be read makes the statement fail instead of comparing with Null.
        QTest::newRow("not a date") << QStringLiteral("Delete From UsedFileList Where TouchTime < CDate('x')");
        // A placeholder with no bound value makes the statement fail.
        QTest::newRow("parameter without value") << QStringLiteral("Delete From UsedFileList Where FileName = :Name");
        // A statement of nothing but whitespace is an error, not a no-op.
        QTest::newRow("empty statement") << QStringLiteral("  \n ");
    }
    // After each failure UsedFileList still has all four rows, so nothing was deleted.
    void badStatementsFail()
    {
        // Only the SQL varies between the rows.
        QFETCH(QString, sql);
        // Fresh fixture, so the four-row count below holds.
        openFixture(false);
        // exec must report failure for every row.
        QVERIFY(!m_db->exec(sql).ok);
        // The count shows the failed statement deleted nothing.
        QCOMPARE(raw(QStringLiteral("SELECT count(*) FROM UsedFileList")), QStringLiteral("4"));
    }

    // The expected value is a list because one Access statement can become several PostgreSQL
    // statements.
    void postgresText_data()
    {
        // Access text in; the PostgreSQL statements expected out.
        QTest::addColumn<QString>("sql");
        // Each list gives the statements in the order they are to be run.
        QTest::addColumn<QStringList>("expected");
        // The star is removed and the rest of the spacing is kept.
        QTest::newRow("delete star") << QStringLiteral("Delete  * FROM  PostZipCode")
                                     << QStringList {QStringLiteral("DELETE FROM  PostZipCode")};
        // SELECT … INTO becomes CREATE TABLE … AS SELECT, with the target name moved to the front.
        QTest::newRow("select into") << QStringLiteral("SELECT * INTO   savePostZipCode FROM  PostZipCode")
                                     << QStringList {QStringLiteral(
                                            "CREATE TABLE savePostZipCode AS SELECT * FROM  PostZipCode")};
        // A yes/no column becomes a BOOLEAN that is never Null and defaults to FALSE.
        QTest::newRow("yes/no column")
            << QStringLiteral("ALTER TABLE  Signature ADD COLUMN Private YESNO")
            << QStringList {QStringLiteral("ALTER TABLE Signature ADD COLUMN Private BOOLEAN NOT NULL DEFAULT FALSE")};
        // A numeric default of 0 becomes FALSE, and -1 or 1 become TRUE. A column that already
        // says NOT NULL keeps it; the others get NOT NULL after their default.
        QTest::newRow("yes/no defaults as numbers")
            << QStringLiteral("CREATE TABLE T (A YESNO NOT NULL DEFAULT 0, B BIT DEFAULT -1, C LOGICAL DEFAULT 1)")
            << QStringList {
                   QStringLiteral("CREATE TABLE T (A BOOLEAN NOT NULL DEFAULT FALSE, B BOOLEAN DEFAULT TRUE NOT NULL, "
                                  "C BOOLEAN DEFAULT TRUE NOT NULL)")};
        // A multi-column ADD is split into one ALTER per column. Byte becomes SMALLINT and
        // Char(20) becomes VARCHAR(20).
        QTest::newRow("several columns")
            << QStringLiteral(
                   "ALTER TABLE EnvFont \nADD PostCode_Style Byte, PostCode_Color  Char(20), \n    Add1_Style Byte")
            << QStringList {QStringLiteral("ALTER TABLE EnvFont ADD COLUMN PostCode_Style SMALLINT"),
                   QStringLiteral("ALTER TABLE EnvFont ADD COLUMN PostCode_Color VARCHAR(20)"),
                   QStringLiteral("ALTER TABLE EnvFont ADD COLUMN Add1_Style SMALLINT")};
        // A multi-column DROP is split the same way, one DROP COLUMN per name.
        QTest::newRow("drop several") << QStringLiteral("ALTER TABLE EnvFont \nDROP PostCode_Bold, \n     Add1_Bold")
                                      << QStringList {QStringLiteral("ALTER TABLE EnvFont DROP COLUMN PostCode_Bold"),
                                             QStringLiteral("ALTER TABLE EnvFont DROP COLUMN Add1_Bold")};
        // Every Access type maps to a PostgreSQL type. COUNTER becomes an identity column, and the
        // named primary key constraint moves onto the ID column.
        QTest::newRow("create table types")
            << QStringLiteral("CREATE TABLE T (ID COUNTER, A TEXT(7), B LONG, C SINGLE, D DOUBLE, E DATETIME, F MEMO, "
                              "G LONGBINARY, H YESNO, CONSTRAINT PK PRIMARY KEY (ID))")
            << QStringList {QStringLiteral("CREATE TABLE T (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                                           "A VARCHAR(7), B INTEGER, C REAL, D DOUBLE PRECISION, E TIMESTAMP, F TEXT, "
                                           "G BYTEA, H BOOLEAN NOT NULL DEFAULT FALSE)")};
        // A CDate literal becomes a TIMESTAMP literal with milliseconds added, and True becomes
        // TRUE.
        QTest::newRow("date literal and booleans")
            << QStringLiteral(
                   "Delete From PastRecord Where OpenTimeStamp < CDate('2024-03-05 14:07:09') And Fixed = True")
            << QStringList {
                   QStringLiteral("Delete From PastRecord Where OpenTimeStamp < TIMESTAMP '2024-03-05 14:07:09.000' "
                                  "And Fixed = TRUE")};
        // Bracketed names become quoted names in lower case, matching how PostgreSQL folds plain
        // names. Plain names and aliases are left as they are.
        QTest::newRow("brackets fold like plain names")
            << QStringLiteral("SELECT [EnvelopeName], S1 as  線種名 FROM [Envelope Style] WHERE ID = :ID")
            << QStringList {
                   QStringLiteral("SELECT \"envelopename\", S1 as  線種名 FROM \"envelope style\" WHERE ID = :ID")};
        // & becomes CONCAT over its operands in order. Quoted text, including CDate('x') inside
        // it, is copied unchanged.
        QTest::newRow("literal untouched, concat")
            << QStringLiteral("SELECT 'True [a] CDate(''x'')' & Title, Left(Title, 2) & 'z' FROM Signature")
            << QStringList {QStringLiteral(
                   "SELECT CONCAT('True [a] CDate(''x'')', Title), CONCAT(Left(Title, 2), 'z') FROM Signature")};
        // A parameter joined with & is cast to TEXT. The same parameter as a function argument is
        // not cast, and ":x" inside a literal is not taken for a parameter.
        QTest::newRow("concat of a parameter")
            << QStringLiteral("SELECT ':x ' & :Name & Title, Left(:Name, 2) & 'z' FROM Signature")
            << QStringList {QStringLiteral(
                   "SELECT CONCAT(':x ', CAST(:Name AS TEXT), Title), CONCAT(Left(:Name, 2), 'z') FROM Signature")};
        // Now() becomes LOCALTIMESTAMP(3), and CDate of a parameter becomes a cast to TIMESTAMP.
        QTest::newRow("runtime CDate, Now")
            << QStringLiteral("UPDATE PastRecord Set CloseTimeStamp = Now() Where OpenTimeStamp < CDate(:T)")
            << QStringList {QStringLiteral("UPDATE PastRecord Set CloseTimeStamp = LOCALTIMESTAMP(3) "
                                           "Where OpenTimeStamp < CAST(:T AS TIMESTAMP)")};
        // TOP n is removed from the select list and becomes LIMIT n after the ORDER BY.
        QTest::newRow("top n") << QStringLiteral("Select Top 5 ID, Title From Signature Order By RegisteredDate DESC")
                               << QStringList {QStringLiteral(
                                      "Select ID, Title From Signature Order By RegisteredDate DESC LIMIT 5")};
        // DISTINCT is kept, TOP becomes a closing LIMIT, and INTO turns the statement into CREATE
        // TABLE … AS.
        QTest::newRow("distinct top n into")
            << QStringLiteral("SELECT DISTINCT TOP 2 UserName INTO Saved FROM EnvelopeStyle")
            << QStringList {
                   QStringLiteral("CREATE TABLE Saved AS SELECT DISTINCT UserName FROM EnvelopeStyle LIMIT 2")};
        // Each IIf becomes a CASE expression, nested ones included, True becomes TRUE, and Like
        // becomes the case-insensitive ILIKE.
        QTest::newRow("iif nested, like")
            << QStringLiteral("SELECT IIf(Fixed, '固定', IIf(Private = True, '個人', '共有')) FROM EnvelopeStyle "
                              "WHERE EnvelopeName Like :N")
            << QStringList {
                   QStringLiteral("SELECT CASE WHEN Fixed THEN '固定' ELSE CASE WHEN Private = TRUE THEN "
                                  "'個人' ELSE '共有' END END FROM EnvelopeStyle WHERE EnvelopeName ILIKE :N")};
        // Like after a table name and dot, and Top used as a column, are names and stay as
        // written.
        QTest::newRow("names that are not keywords")
            << QStringLiteral("SELECT T.Like, Top FROM T") << QStringList {QStringLiteral("SELECT T.Like, Top FROM T")};
    }
    // Checks only the translation; no database is opened and nothing is run.
    void postgresText()
    {
        // Input statement of the row.
        QFETCH(QString, sql);
        // Expected PostgreSQL statements, in order.
        QFETCH(QStringList, expected);
        // The statement text has to match exactly, spacing included.
        QCOMPARE(TranslateAccessSql(sql, SqlDialect::Postgres), expected);
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestAccessSql)
#include "tst_access_sql.moc"
