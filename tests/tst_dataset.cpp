// Runs against SQLite and, with LUMETTA_TEST_PG (the second run of tools/test), against
// PostgreSQL.
#include "data/dataset.h"

#include "common/dialogs.h"
#include "data/database.h"
#include "data/table_model.h"
#include "pg_cluster.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Declares its columns with names such as YESNO, SINGLE, DATETIME and LONGBINARY, which SQLite
// accepts as written. openTypesColumnsFromTheTable expects the Dataset to turn them into Bool,
// Single, DateTime and Blob fields. Strict exists only for its NOT NULL Name, which
// failedWritesKeepTheChange needs for a post that must fail.
const char *schema = R"(
CREATE TABLE EnvelopeStyle (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EnvelopeName TEXT(30),
  EnveloHeight DOUBLE,
  EnveloWidth DOUBLE,
  PostTop DOUBLE,
  PostLeft DOUBLE,
  PostBarCodeTop DOUBLE,
  ColCount INTEGER,
  RowCount INTEGER,
  TopMargin DOUBLE,
  BottomMargin DOUBLE,
  LeftMargin DOUBLE,
  RightMargin DOUBLE,
  ColumnSpace DOUBLE,
  PostFrameLeft SINGLE,
  Fixed YESNO NOT NULL DEFAULT 0,
  UserName TEXT(50),
  RegisteredDate DATETIME,
  SignatureImage LONGBINARY);
CREATE TABLE EnvFont (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EnvID INTEGER,
  PostCode_Name TEXT(255),
  PostCode_Size INTEGER);
CREATE TABLE EnvSize (EnveShu TEXT(50), Tate INTEGER, Yoko INTEGER);
CREATE TABLE Strict (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL);
)";

// The current user for the hooks: a row whose UserName is non-empty and differs from this name
// counts as someone else's.
const QString loginName = QStringLiteral("yamada");

// std::nearbyint follows the current rounding mode, which by default rounds to the nearest integer
// and sends halves to the even one: 88.4 gives 88, 88.5 gives 88 and 89.5 gives 90.
double roundHalfEven(double x)
{
    return std::nearbyint(x);
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no row.
QVariant scalar(Database &db, const QString &sql, const QVariantMap &params = {})
{
    QSqlQuery q = db.select(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

// Qt Test runs init before every slot and cleanup after it, so each test gets a new folder, a new
// connection and freshly created tables.
class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openTypesColumnsFromTheTable();
    void postRoundTrip();
    void updateWritesOnlyChangedColumns();
    void hooksRefuseEditAndDelete();
    void positionLimitsSetWhenEditBegins();
    void masterDetailFollowsCurrentRow();
    void refreshKeepsRowAndSqlCanChange();
    void calculatedAndLookupColumns();
    void failedWritesKeepTheChange();
    void modelOverQuery();

private:
    // Inserts one EnvelopeStyle row with one column, one row and a fixed timestamp, and returns
    // the new key. A null user string is stored as NULL; an empty but non-null one is stored as
    // ''.
    int addStyle(const QString &name, double height, double width, const QString &user = {}, bool fixed = false);

    // Released in cleanup in reverse order: the Database before the ScratchDatabase it was opened
    // through, and both before the folder that holds the file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScratchDatabase> m_scratch;
    std::unique_ptr<Database> m_db;
};

void TestDataset::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_scratch = std::make_unique<ScratchDatabase>();
    m_db = std::make_unique<Database>(QStringLiteral("tst_dataset"));
    // On failure the message shows the ScratchDatabase's own error text.
    QVERIFY2(m_scratch->open(*m_db, m_dir->filePath(QStringLiteral("AtenaData.db"))), qPrintable(m_scratch->error()));
    // With SQLite the schema text runs unchanged as one script.
    if (!ScratchDatabase::onServer()) {
        const SqlResult created = m_db->execScript(QString::fromUtf8(schema));
        QVERIFY2(created, qPrintable(created.error));
        return;
    }
    // The same tables through the translator, which maps the declared types for the server.
    QString accessSchema = QString::fromUtf8(schema);
    // Only the key declarations are rewritten; every other declared type stays as in the SQLite
    // run, so both runs are meant to produce the same field types.
    accessSchema.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("COUNTER"));
    // The statements run one at a time. The first one that fails ends init through QVERIFY2.
    for (const QString &statement : SplitSqlScript(accessSchema)) {
        const SqlResult created = m_db->exec(statement);
        QVERIFY2(created, qPrintable(created.error));
    }
}

// The order matters: the connection goes first, then the scratch database, then the temporary
// folder.
void TestDataset::cleanup()
{
    m_db.reset();
    m_scratch.reset();
    m_dir.reset();
}

int TestDataset::addStyle(const QString &name, double height, double width, const QString &user, bool fixed)
{
    const SqlResult r = m_db->exec(
        QStringLiteral("INSERT INTO EnvelopeStyle (EnvelopeName, EnveloHeight, EnveloWidth, ColCount, RowCount, "
                       "UserName, Fixed, RegisteredDate) VALUES (:n, :h, :w, 1, 1, :u, :f, '2024-03-05 14:07:09.123')"),
        {{QStringLiteral("n"), name}, {QStringLiteral("h"), height}, {QStringLiteral("w"), width},
            {QStringLiteral("u"), user.isNull() ? QVariant() : QVariant(user)}, {QStringLiteral("f"), fixed}});
    // Returns 0 when the insert gave no key, because an invalid QVariant converts to 0.
    return r.lastInsertId.toInt();
}

void TestDataset::openTypesColumnsFromTheTable()
{
    const int id = addStyle(QStringLiteral("長形3号"), 235, 120, loginName, true);
    Dataset q(m_db.get());
    // The CRLF between clauses checks that line breaks inside the SQL do not keep the dataset from
    // finding its columns.
    q.setSql(QStringLiteral("SELECT *\r\nFROM EnvelopeStyle"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    // The FieldDefs only add a caption and a default here. Each column's type and size still come
    // from the table's declared types.
    q.setFieldDefs({FieldDef::text(QStringLiteral("EnvelopeName"), 30, QStringLiteral("書式名")),
        FieldDef::of(QStringLiteral("ColCount"), FieldType::Int32, QStringLiteral("列")).withDefault(1)});
    // Opening should emit exactly one state change, from Inactive to Browse.
    QSignalSpy states(&q, &RecordSet::stateChanged);
    QVERIFY(q.open());
    QCOMPARE(states.count(), 1);
    QCOMPARE(q.state(), DatasetState::Browse);
    QCOMPARE(q.field(QStringLiteral("ID"))->type, FieldType::Counter);
    QCOMPARE(q.field(QStringLiteral("Fixed"))->type, FieldType::Bool);
    QCOMPARE(q.field(QStringLiteral("RegisteredDate"))->type, FieldType::DateTime);
    QCOMPARE(q.field(QStringLiteral("PostFrameLeft"))->type, FieldType::Single);
    QCOMPARE(q.field(QStringLiteral("SignatureImage"))->type, FieldType::Blob);
    // The size comes from the TEXT(50) declaration.
    QCOMPARE(q.field(QStringLiteral("UserName"))->size, 50);
    QCOMPARE(q.field(QStringLiteral("EnvelopeName"))->caption(), QStringLiteral("書式名"));
    QCOMPARE(q.value(QStringLiteral("ID")), QVariant(id));
    QCOMPARE(q.value(QStringLiteral("Fixed")), QVariant(true));
    // The milliseconds in the stored text '14:07:09.123' have to survive the conversion to
    // QDateTime.
    QCOMPARE(
        q.value(QStringLiteral("RegisteredDate")).toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123)));
    QCOMPARE(q.value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("長形3号"));
    // PostTop was never inserted, so it must read back as null rather than 0.
    QVERIFY(q.value(QStringLiteral("PostTop")).isNull());
    // Field names are found ignoring case, as in SQL.
    QCOMPARE(q.value(QStringLiteral("envelopename")).toString(), QStringLiteral("長形3号"));

    // A failing query leaves the dataset closed and says why.
    Dataset bad(m_db.get());
    // The failure has to show up in the DataResult message and leave the state Inactive.
    bad.setSql(QStringLiteral("SELECT * FROM NoSuchTable"));
    const DataResult r = bad.open();
    QVERIFY(!r);
    QVERIFY(r.message.contains(QStringLiteral("NoSuchTable")));
    QCOMPARE(bad.state(), DatasetState::Inactive);
}

// Appends one row with values of every awkward type, posts it, reads it back through a second
// Dataset, then edits and deletes it by key.
void TestDataset::postRoundTrip()
{
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    q.setFieldDefs({FieldDef::of(QStringLiteral("ColCount"), FieldType::Int32).withDefault(1),
        FieldDef::of(QStringLiteral("Fixed"), FieldType::Bool).withDefault(false)});
    QVERIFY(q.open());
    QVERIFY(q.isEmpty());

    const QDateTime registered(QDate(2024, 12, 31), QTime(23, 59, 58, 7));
    // The explicit length of 24 keeps the bytes after the embedded NUL: 19 bytes of RTF, the NUL,
    // then "tail". A blob column must return all 24.
    const QByteArray rtf("{\\rtf1\\ansi 署名}\0tail", 24);
    // The quotes and the statement text only stay harmless if values are bound as parameters. The
    // count at 454 confirms that EnvFont still exists.
    const QString name = QStringLiteral("O'Brien'); DROP TABLE EnvFont;"); // 30 characters, as declared
    QVERIFY(q.append());
    QCOMPARE(q.state(), DatasetState::Insert);
    // Append fills ColCount from the FieldDef default of 1.
    QCOMPARE(q.value(QStringLiteral("ColCount")), QVariant(1));
    QVERIFY(q.setValue(QStringLiteral("EnvelopeName"), name));
    QVERIFY(q.setValue(QStringLiteral("EnveloHeight"), 235.5));
    QVERIFY(q.setValue(QStringLiteral("PostFrameLeft"), 44.3));
    QVERIFY(q.setValue(QStringLiteral("Fixed"), true));
    QVERIFY(q.setValue(QStringLiteral("RegisteredDate"), registered));
    QVERIFY(q.setValue(QStringLiteral("SignatureImage"), rtf));
    // The counter key stays null while inserting. After the post it holds the generated ID, which
    // must equal max(ID).
    QVERIFY(q.value(QStringLiteral("ID")).isNull());
    const DataResult posted = q.post();
    QVERIFY2(posted, qPrintable(posted.message));
    QCOMPARE(q.state(), DatasetState::Browse);

    const QVariant id = q.value(QStringLiteral("ID"));
    QCOMPARE(id, scalar(*m_db, QStringLiteral("SELECT max(ID) FROM EnvelopeStyle")));
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM EnvFont")).toInt(), 0); // the table is still there
    // Text in the SQLite file, the server's own type there.
    const QVariant storedDate = scalar(*m_db, QStringLiteral("SELECT RegisteredDate FROM EnvelopeStyle"));
    // SQLite returns the date as text and PostgreSQL as a QDateTime. Both are turned into one text
    // form, with 7 ms written as ".007".
    QCOMPARE(storedDate.typeId() == QMetaType::QDateTime ? StoredDateTimeText(storedDate.toDateTime())
                                                         : storedDate.toString(),
        QStringLiteral("2024-12-31 23:59:58.007"));
    // The Bool field is stored as the integer 1.
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT Fixed FROM EnvelopeStyle")).toInt(), 1);

    Dataset again(m_db.get());
    // The :ID placeholder is filled from setParam before the query runs.
    again.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle WHERE ID = :ID"));
    again.setTable(QStringLiteral("EnvelopeStyle"));
    again.setParam(QStringLiteral("ID"), id);
    QVERIFY(again.open());
    QCOMPARE(again.rowCount(), 1);
    // Every field of the reread row must equal what the posting dataset held after the post.
    for (int f = 0; f < q.fields().size(); ++f)
        QCOMPARE(again.value(f), q.value(f));
    QCOMPARE(again.value(QStringLiteral("EnvelopeName")).toString(), name);
    QCOMPARE(again.value(QStringLiteral("PostFrameLeft")).toDouble(), double(44.3f));
    QCOMPARE(again.value(QStringLiteral("SignatureImage")).toByteArray(), rtf);

    // Edit and delete go by the key.
    addStyle(QStringLiteral("other"), 1, 1);
    QVERIFY(again.edit());
    QVERIFY(again.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("角形2号")));
    QVERIFY(again.setValue(QStringLiteral("Fixed"), false));
    QVERIFY(again.post());
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle WHERE ID = :id"),
                 {{QStringLiteral("id"), id}})
                 .toString(),
        QStringLiteral("角形2号"));
    QCOMPARE(
        scalar(*m_db, QStringLiteral("SELECT Fixed FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), id}})
            .toInt(),
        0);
    // The only row in this dataset's result goes, so the dataset is empty afterwards.
    QVERIFY(again.deleteRow());
    QVERIFY(again.isEmpty());
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM EnvelopeStyle")).toInt(), 1);
}

// The dataset's copy of the row still holds width 100 when the width changes behind it. Posting a
// name change must leave the width at 105.
void TestDataset::updateWritesOnlyChangedColumns()
{
    const int id = addStyle(QStringLiteral("A"), 148, 100);
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    QVERIFY(q.open());
    // Another copy of the program changes the width meanwhile.
    QVERIFY(m_db->exec(
        QStringLiteral("UPDATE EnvelopeStyle SET EnveloWidth = 105 WHERE ID = :id"), {{QStringLiteral("id"), id}}));
    QVERIFY(q.edit());
    QVERIFY(q.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("B")));
    QVERIFY(q.post());
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT EnveloWidth FROM EnvelopeStyle")).toDouble(), 105.0);
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle")).toString(), QStringLiteral("B"));
    // Posting an unchanged edit writes nothing, and succeeds.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM EnvelopeStyle")));
    QVERIFY(q.edit());
    QVERIFY(q.post());
}

// Builds two rows owned by "suzuki", one Fixed and one not, and checks that the before-hooks can
// refuse edit and delete with a warning.
void TestDataset::hooksRefuseEditAndDelete()
{
    const int foreignFixed = addStyle(QStringLiteral("foreign fixed"), 235, 120, QStringLiteral("suzuki"), true);
    const int foreignFree = addStyle(QStringLiteral("foreign"), 235, 120, QStringLiteral("suzuki"), false);
    ScriptedDialogs dialogs;
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle ORDER BY ID"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    // An empty or NULL UserName counts as the current user's own row.
    auto foreign = [](RecordSet &set) {
        const QString user = set.value(QStringLiteral("UserName")).toString();
        return !user.isEmpty() && user != loginName;
    };
    // When beforeEdit returns false, edit reports refused and the dataset stays in Browse.
    q.hooks.beforeEdit = [&](RecordSet &set) {
        if (foreign(set) && set.value(QStringLiteral("Fixed")).toBool()) {
            dialogs.message(MsgKind::Warning,
                QStringLiteral("恐れ入りますが、Fixedされた書式は作成者以外は変更できません!!"), MsgButton::Abort,
                MsgButton::Abort);
            return false;
        }
        return true;
    };
    q.hooks.beforeDelete = [&](RecordSet &set) {
        if (foreign(set)) {
            dialogs.message(MsgKind::Warning, QStringLiteral("恐れ入りますが、登録したユーザー以外は削除できません!!"),
                MsgButton::Abort, MsgButton::Abort);
            return false;
        }
        return true;
    };
    const QDateTime now = QDateTime::currentDateTime();
    q.hooks.beforePost = [&](RecordSet &set) { return bool(set.setValue(QStringLiteral("RegisteredDate"), now)); };
    q.hooks.afterInsert = [&](RecordSet &set) { set.setValue(QStringLiteral("UserName"), loginName); };
    QVERIFY(q.open());
    // The spy starts after open, so only state changes from edit and delete are counted.
    QSignalSpy states(&q, &RecordSet::stateChanged);

    // ORDER BY ID puts the Fixed foreign row first.
    QCOMPARE(q.value(QStringLiteral("ID")).toInt(), foreignFixed);
    // A refused edit must emit no state change at all.
    QVERIFY(q.edit().refused());
    QCOMPARE(q.state(), DatasetState::Browse);
    QCOMPARE(states.count(), 0);
    // A refused delete leaves the row in both the dataset and the table.
    QVERIFY(q.deleteRow().refused());
    QCOMPARE(q.rowCount(), 2);
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM EnvelopeStyle")).toInt(), 2);
    // One warning for each of the two refusals.
    QCOMPARE(dialogs.messages().size(), 2);

    // A foreign style that is not Fixed can be edited; deleting it is still refused, and the
    // edit in progress survives the refusal.
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("ID")).toInt(), foreignFree);
    QVERIFY(q.edit());
    QVERIFY(q.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("changed")));
    // A refused delete during an edit must not cancel the edit or lose its pending value.
    QVERIFY(q.deleteRow().refused());
    QCOMPARE(q.state(), DatasetState::Edit);
    QCOMPARE(q.value(QStringLiteral("EnvelopeName")).toString(), QStringLiteral("changed"));
    QVERIFY(q.post());
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT UserName FROM EnvelopeStyle WHERE ID = :id"),
                 {{QStringLiteral("id"), foreignFree}})
                 .toString(),
        QStringLiteral("suzuki"));
    // The stored text has to keep milliseconds, or the parsed time would not equal now.
    QCOMPARE(
        QDateTime::fromString(scalar(*m_db, QStringLiteral("SELECT RegisteredDate FROM EnvelopeStyle WHERE ID = :id"),
                                  {{QStringLiteral("id"), foreignFree}})
                                  .toString(),
            Qt::ISODateWithMs),
        now);

    // A new row takes the login name; it can be deleted by its creator.
    QVERIFY(q.append());
    QVERIFY(q.post());
    const QVariant own = q.value(QStringLiteral("ID"));
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT UserName FROM EnvelopeStyle WHERE ID = :id"),
                 {{QStringLiteral("id"), own}})
                 .toString(),
        loginName);
    // The row belongs to the login user, so beforeDelete allows it and the count returns to 2.
    QVERIFY(q.deleteRow());
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM EnvelopeStyle")).toInt(), 2);
}

// The position limits are fixed from the label size when an edit begins: a preset that
// changes the paper first is still held to the old limits, and its first value beyond them is
// refused while the values before it stay in the edit.
void TestDataset::positionLimitsSetWhenEditBegins()
{
    // Height 88.4 with one row and NULL margins, which read as 0, gives a label height of 88.4
    // when the edit begins.
    addStyle(QStringLiteral("small"), 88.4, 60);
    ScriptedDialogs dialogs;
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    q.setDialogs(&dialogs);
    // LabelHeight has no column in the table; it exists only as this calculated field.
    q.setFieldDefs({FieldDef::of(QStringLiteral("LabelHeight"), FieldType::Double).withKind(FieldKind::Calculated)});
    // The calculation guards against a row count of 0 and then yields 0.
    q.setCalcFields([](RecordRef &row) {
        const double rows = row.value(QStringLiteral("RowCount")).toDouble();
        const double height = row.value(QStringLiteral("EnveloHeight")).toDouble()
            - row.value(QStringLiteral("TopMargin")).toDouble() - row.value(QStringLiteral("BottomMargin")).toDouble();
        row.setValue(QStringLiteral("LabelHeight"), rows != 0 ? height / rows : 0.0);
    });
    // 88.4 rounds to 88, so PostTop and PostBarCodeTop are limited to 0..88 for the whole edit.
    q.hooks.afterEdit = [](RecordSet &set) {
        const double h = roundHalfEven(set.value(QStringLiteral("LabelHeight")).toDouble());
        for (const char *column : {"PostTop", "PostBarCodeTop"})
            set.setFieldRange(QString::fromLatin1(column), 0, h);
    };
    QVERIFY(q.open());
    QVERIFY(q.edit());
    // The label height is recalculated to 148, but the limits stay 0..88, set when the edit began.
    QVERIFY(q.setValue(QStringLiteral("EnveloHeight"), 148));
    QCOMPARE(q.value(QStringLiteral("LabelHeight")).toDouble(), 148.0);
    QVERIFY(q.setValue(QStringLiteral("PostTop"), 14));
    QVERIFY(q.setValue(QStringLiteral("PostBarCodeTop"), 88));
    // 100 is above 88, so it is refused. The message names the value, the field and the range, and
    // goes once to the dialogs as an error.
    const DataResult refused = q.setValue(QStringLiteral("PostBarCodeTop"), 100);
    QVERIFY(refused.refused());
    const QString message = QStringLiteral(
        "100 はフィールド 'PostBarCodeTop' の値として有効ではありません。有効な範囲は 0 から 88 までです");
    QCOMPARE(refused.message, message);
    QCOMPARE(dialogs.messages(), QStringList {message});
    QCOMPARE(dialogs.calls.at(0).kind, MsgKind::Error);
    // The refused value is not applied, and the earlier accepted 88 and 148 remain in the edit.
    QCOMPARE(q.value(QStringLiteral("PostBarCodeTop")).toDouble(), 88.0);
    QCOMPARE(q.value(QStringLiteral("EnveloHeight")).toDouble(), 148.0);
    QCOMPARE(q.state(), DatasetState::Edit);
    QVERIFY(q.post());
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT PostBarCodeTop FROM EnvelopeStyle")).toDouble(), 88.0);
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT EnveloHeight FROM EnvelopeStyle")).toDouble(), 148.0);
}

void TestDataset::masterDetailFollowsCurrentRow()
{
    const int first = addStyle(QStringLiteral("first"), 235, 120);
    const int second = addStyle(QStringLiteral("second"), 148, 100);
    // One font row for each style, keyed by EnvID.
    for (const auto &[envId, font] : {std::pair {first, "Arial"}, std::pair {second, "ＭＳ Ｐ明朝"}})
        QVERIFY(m_db->exec(QStringLiteral("INSERT INTO EnvFont (EnvID, PostCode_Name) VALUES (:e, :n)"),
            {{QStringLiteral("e"), envId}, {QStringLiteral("n"), QString::fromUtf8(font)}}));

    Dataset styles(m_db.get());
    styles.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle ORDER BY ID"));
    styles.setTable(QStringLiteral("EnvelopeStyle"));
    Dataset fonts(m_db.get());
    // :ID is the detail's parameter and receives the master's ID field through setMasterLink.
    fonts.setSql(QStringLiteral("Select *\r\nFrom EnvFont\r\nWhere EnvID = :ID\r\nOrder by EnvID"));
    fonts.setTable(QStringLiteral("EnvFont"));
    fonts.setMasterLink(&styles, QStringLiteral("ID"), QStringLiteral("ID"));
    QVERIFY(styles.open());
    QVERIFY(fonts.open());
    // Once opened, the detail shows only the font of the current master row, the first style.
    QCOMPARE(fonts.rowCount(), 1);
    QCOMPARE(fonts.value(QStringLiteral("PostCode_Name")).toString(), QStringLiteral("Arial"));

    QVERIFY(styles.next());
    // Moving the master rewrites the detail's parameter and reloads it.
    QCOMPARE(fonts.param(QStringLiteral("ID")), QVariant(second));
    QCOMPARE(fonts.value(QStringLiteral("PostCode_Name")).toString(), QStringLiteral("ＭＳ Ｐ明朝"));

    // A pending change of the detail is posted before it follows the master.
    QVERIFY(fonts.edit());
    QVERIFY(fonts.setValue(QStringLiteral("PostCode_Size"), 18));
    // Moving the master posts the detail's pending size of 18 first, which the query against the
    // table then finds.
    QVERIFY(styles.first());
    QCOMPARE(fonts.value(QStringLiteral("PostCode_Name")).toString(), QStringLiteral("Arial"));
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT PostCode_Size FROM EnvFont WHERE EnvID = :e"),
                 {{QStringLiteral("e"), second}})
                 .toInt(),
        18);

    // A new style has no font row until it is stored and given one.
    QVERIFY(styles.append());
    // The appended master row has no ID yet, so the detail holds no rows.
    QVERIFY(fonts.isEmpty());
    QVERIFY(styles.setValue(QStringLiteral("EnvelopeName"), QStringLiteral("new")));
    QVERIFY(styles.post());
    const QVariant newId = styles.value(QStringLiteral("ID"));
    // After the post the detail's parameter is the new key, so a font row can be appended with
    // that EnvID.
    QCOMPARE(fonts.param(QStringLiteral("ID")), newId);
    QVERIFY(fonts.append());
    QVERIFY(fonts.setValue(QStringLiteral("EnvID"), newId));
    QVERIFY(fonts.post());
    // Moving away and back reloads the detail from the table, which shows that the font row was
    // stored.
    QVERIFY(styles.first());
    QVERIFY(styles.last());
    QCOMPARE(fonts.rowCount(), 1);
    QCOMPARE(fonts.value(QStringLiteral("EnvID")), newId);

    // Closing the master empties the detail.
    styles.close();
    // The detail stays open but holds no rows once the master is closed.
    QVERIFY(fonts.isEmpty());
    QVERIFY(fonts.isActive());
}

// Checks locate, that refresh keeps the current row by key, and that changing the SQL closes the
// dataset.
void TestDataset::refreshKeepsRowAndSqlCanChange()
{
    addStyle(QStringLiteral("b"), 1, 1);
    const int c = addStyle(QStringLiteral("c"), 1, 1);
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle ORDER BY EnvelopeName"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    QVERIFY(q.open());
    // Rows are sorted b, c. The case-insensitive search finds "c" at index 1.
    QVERIFY(q.locate(QStringLiteral("EnvelopeName"), QStringLiteral("C"), RecordSet::CaseInsensitive));
    QCOMPARE(q.currentRow(), 1);
    // A failed search leaves the current row where it was.
    QVERIFY(!q.locate(QStringLiteral("EnvelopeName"), QStringLiteral("C")));
    QCOMPARE(q.currentRow(), 1);

    // "a" sorts first, so after refresh "c" sits at index 2, and the current row must follow its
    // key there.
    addStyle(QStringLiteral("a"), 1, 1);
    int scrolls = 0;
    q.hooks.afterScroll = [&](RecordSet &) { ++scrolls; };
    QVERIFY(q.refresh());
    QCOMPARE(q.rowCount(), 3);
    QCOMPARE(q.currentRow(), 2);
    QCOMPARE(q.value(QStringLiteral("ID")).toInt(), c);
    // One refresh causes exactly one afterScroll call.
    QCOMPARE(scrolls, 1);

    // The row disappeared elsewhere: the same position.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM EnvelopeStyle WHERE ID = :id"), {{QStringLiteral("id"), c}}));
    QVERIFY(q.refresh());
    QCOMPARE(q.currentRow(), 1);

    int closes = 0;
    q.hooks.beforeClose = [&](RecordSet &) { ++closes; };
    // Setting new SQL on an open dataset closes it, running beforeClose once.
    q.setSql(QStringLiteral("SELECT ID, EnvelopeName FROM EnvelopeStyle WHERE EnvelopeName = :name"));
    QCOMPARE(closes, 1);
    QCOMPARE(q.state(), DatasetState::Inactive);
    q.setParam(QStringLiteral("name"), QStringLiteral("b"));
    QVERIFY(q.open());
    // The fields are rebuilt from the new SELECT list, which has two columns.
    QCOMPARE(q.fields().size(), 2);
    QCOMPARE(q.rowCount(), 1);

    // Walking the rows.
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle ORDER BY EnvelopeName DESC"));
    QVERIFY(q.open());
    QStringList names;
    for (q.first(); !q.eof(); q.next())
        names << q.value(QStringLiteral("EnvelopeName")).toString();
    // After the deletion only b and a remain, in descending order.
    QCOMPARE(names, (QStringList {QStringLiteral("b"), QStringLiteral("a")}));
}

void TestDataset::calculatedAndLookupColumns()
{
    // Paper sizes are looked up by exact (height, width) pairs.
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO EnvSize VALUES ('A4', 297, 210), ('はがき', 148, 100)")));
    // 297.4 by 210.4 matches no paper at open, so PaperName starts empty.
    const int id = addStyle(QStringLiteral("A4 2列"), 297.4, 210.4);
    QVERIFY(m_db->exec(QStringLiteral("UPDATE EnvelopeStyle SET ColCount = 2, RowCount = 6 WHERE ID = :id"),
        {{QStringLiteral("id"), id}}));

    Dataset sizes(m_db.get());
    sizes.setSql(QStringLiteral("Select * From EnvSize Order by EnveShu"));
    QVERIFY(sizes.open());
    // The hash needs exact double equality, so 297.4 does not find 297.
    QHash<QPair<double, double>, QString> paperNames;
    for (sizes.first(); !sizes.eof(); sizes.next())
        paperNames.insert(
            {sizes.value(QStringLiteral("Tate")).toDouble(), sizes.value(QStringLiteral("Yoko")).toDouble()},
            sizes.value(QStringLiteral("EnveShu")).toString());

    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM EnvelopeStyle"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    q.setFieldDefs({FieldDef::of(QStringLiteral("LabelWidth"), FieldType::Double, QStringLiteral("ラベル幅"))
                        .withKind(FieldKind::Calculated)
                        .withFormat(QStringLiteral("0.00")),
        FieldDef::of(QStringLiteral("LabelHeight"), FieldType::Double)
            .withKind(FieldKind::Calculated)
            .withFormat(QStringLiteral("0.00")),
        FieldDef::narrowText(QStringLiteral("PaperName"), 50).withKind(FieldKind::Lookup)});
    // With width 210.4, 2 columns and NULL margins and spacing: (210 − 0 − 0 − 1·0) / 2 = 105,
    // shown as "105.00". The height is 297.4 / 6 = 49.566…, shown as "49.57".
    q.setCalcFields([&](RecordRef &row) {
        auto num = [&](const char *name) { return row.value(QString::fromLatin1(name)).toDouble(); };
        const double cols = num("ColCount"), rows = num("RowCount");
        if (cols != 0 && rows != 0) {
            row.setValue(QStringLiteral("LabelWidth"),
                (roundHalfEven(num("EnveloWidth")) - num("LeftMargin") - num("RightMargin")
                    - (cols - 1) * num("ColumnSpace"))
                    / cols);
            row.setValue(
                QStringLiteral("LabelHeight"), (num("EnveloHeight") - num("TopMargin") - num("BottomMargin")) / rows);
        }
        // A missing pair yields an empty QString from QHash::value.
        row.setValue(QStringLiteral("PaperName"), paperNames.value({num("EnveloHeight"), num("EnveloWidth")}));
    });
    QVERIFY(q.open());
    const int widthField = q.fieldIndex(QStringLiteral("LabelWidth"));
    // The three defined fields come after the table's columns, in the order they were declared.
    QCOMPARE(widthField, q.fields().size() - 3); // calculated columns follow the result columns
    QCOMPARE(q.displayText(0, widthField), QStringLiteral("105.00"));
    QCOMPARE(q.displayText(0, q.fieldIndex(QStringLiteral("LabelHeight"))), QStringLiteral("49.57"));
    QCOMPARE(q.value(QStringLiteral("PaperName")).toString(), QString());

    QVERIFY(q.edit());
    QVERIFY(q.setValue(QStringLiteral("EnveloHeight"), 297));
    QVERIFY(q.setValue(QStringLiteral("EnveloWidth"), 210));
    // Exact 297 and 210 now match the A4 row, so the lookup is recalculated during the edit.
    QCOMPARE(q.value(QStringLiteral("PaperName")).toString(), QStringLiteral("A4"));
    // A lookup field cannot be set directly.
    QVERIFY(!q.setValue(QStringLiteral("PaperName"), QStringLiteral("x")));
    QVERIFY(q.post()); // calculated columns are never written
    // The post stores the table columns; the width 210 set during the edit reaches the table.
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT EnveloWidth FROM EnvelopeStyle")).toDouble(), 210.0);
}

void TestDataset::failedWritesKeepTheChange()
{
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT * FROM Strict"));
    q.setTable(QStringLiteral("Strict"));
    QVERIFY(q.open());
    // The appended row leaves Name null, which breaks NOT NULL.
    QVERIFY(q.append());
    const DataResult r = q.post();
    QVERIFY(!r);
    // The messages differ by engine: SQLite reports a NOT NULL constraint failure, PostgreSQL a
    // not-null constraint violation.
    QVERIFY2(r.message.contains(QStringLiteral("NOT NULL"), Qt::CaseInsensitive)
            || r.message.contains(QStringLiteral("not-null")),
        qPrintable(r.message));
    // After the failed insert the row and the Insert state remain, so the user can fix the value
    // and post again.
    QCOMPARE(q.state(), DatasetState::Insert);
    QCOMPARE(q.rowCount(), 1);
    QVERIFY(q.setValue(QStringLiteral("Name"), QStringLiteral("ok")));
    QVERIFY(q.post());

    // The row was deleted elsewhere: the update fails and the edit stays.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Strict")));
    QVERIFY(q.edit());
    QVERIFY(q.setValue(QStringLiteral("Name"), QStringLiteral("again")));
    // The UPDATE finds no row with that key, and the post counts that as a failure.
    QVERIFY(!q.post());
    QCOMPARE(q.state(), DatasetState::Edit);
    // Cancel returns the field to the last stored value.
    QVERIFY(q.cancel());
    QCOMPARE(q.value(QStringLiteral("Name")).toString(), QStringLiteral("ok"));

    // Without a base table nothing is written.
    Dataset readOnly(m_db.get());
    readOnly.setSql(QStringLiteral("SELECT Name FROM Strict"));
    QVERIFY(readOnly.open());
    QVERIFY(readOnly.append());
    QVERIFY(readOnly.setValue(QStringLiteral("Name"), QStringLiteral("x")));
    QVERIFY(!readOnly.post());
    QVERIFY(readOnly.cancel());
    QVERIFY(readOnly.isEmpty());

    // An alias is not a column of the table: its change is refused, not dropped.
    Dataset aliased(m_db.get());
    // Title is an alias, not a column of Strict, so the post must fail and name it.
    aliased.setSql(QStringLiteral("SELECT ID, Name AS Title FROM Strict"));
    aliased.setTable(QStringLiteral("Strict"));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Strict (Name) VALUES ('x')")));
    QVERIFY(aliased.open());
    QVERIFY(aliased.edit());
    QVERIFY(aliased.setValue(QStringLiteral("Title"), QStringLiteral("y")));
    const DataResult dropped = aliased.post();
    QVERIFY(!dropped);
    QVERIFY(dropped.message.contains(QStringLiteral("Title")));
    QCOMPARE(aliased.state(), DatasetState::Edit);
}

// TableModel shows the dataset's rows and columns. The model tester checks the model's consistency
// on every change.
void TestDataset::modelOverQuery()
{
    addStyle(QStringLiteral("a"), 1, 1);
    Dataset q(m_db.get());
    q.setSql(QStringLiteral("SELECT ID, EnvelopeName, Fixed FROM EnvelopeStyle"));
    q.setTable(QStringLiteral("EnvelopeStyle"));
    q.setFieldDefs({FieldDef::text(QStringLiteral("EnvelopeName"), 30, QStringLiteral("書式名"))});
    TableModel model(&q);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(q.open());
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("書式名"));
    // The counter column is not editable through the model.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable)); // the counter
    // setData on the model writes through, so the new name is in the table straight after.
    QVERIFY(model.setData(model.index(0, 1), QStringLiteral("封筒")));
    QCOMPARE(
        scalar(*m_db, QStringLiteral("SELECT EnvelopeName FROM EnvelopeStyle")).toString(), QStringLiteral("封筒"));
    // An appended row that has not been posted shows as a second model row, and cancel plus
    // refresh removes it.
    QVERIFY(q.append());
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(q.cancel());
    QVERIFY(q.refresh());
    QCOMPARE(model.rowCount(), 1);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
