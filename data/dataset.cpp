/*
 * Runs a dataset's SELECT through Database, builds its field list and rows, and writes row changes
 * back to one base table by its key column. runQuery reads the base table's declared columns
 * before the select and keeps their names in m_tableColumns, which inBaseTable uses later to
 * refuse writes of columns the table lacks. Each result column takes its definition from the
 * declared columns, else from the table's declaration, else from the driver's value type. The
 * store methods build bracketed statements with named parameters, and they convert values with
 * toDbValue. A master link re-runs the query when the master's linked value changes.
 */
#include "data/dataset.h"

#include "data/database.h"
#include "data/schema.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString bracket(const QString &name)
{
    // Access-style bracket quoting for the table and column names in the statements built here.
    return u'[' + name + u']';
}

FieldType typeFromMeta(int typeId)
{
    // Used only for a column that is neither declared nor found in the base table. Every integer
    // width, 64-bit included, maps to Int32, and any type not listed here, strings among them,
    // becomes Text.
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Int32;
    case QMetaType::UChar:
    case QMetaType::Char:
        return FieldType::Byte;
    case QMetaType::Double:
        return FieldType::Double;
    case QMetaType::Float:
        return FieldType::Single;
    case QMetaType::Bool:
        return FieldType::Bool;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Text;
    }
}

// The column type from the type name of the table's declaration (Access and SQL spellings).
FieldDef fieldFromDeclaration(const QString &name, const QString &declared, bool primaryKey)
{
    FieldDef def;
    def.name = name;
    const QString t = declared.toUpper();
    // The first number after an opening parenthesis is the size, so VARCHAR(50) gives 50. A
    // declaration without one leaves size at its default.
    static const QRegularExpression sizeRx(QStringLiteral("\\((\\d+)"));
    const auto m = sizeRx.match(t);
    if (m.hasMatch())
        def.size = m.captured(1).toInt();
    auto has = [&](const char *word) { return t.contains(QLatin1String(word)); };
    // The tests run in order and the first match wins, so words that contain others are tested
    // first: TINYINT before INT, DATE/TIME before INT, and SINGLE/FLOAT4 before FLOA. Examples:
    // INTEGER on a key gives Counter, INT4 gives Int32, FLOAT8 gives Double, FLOAT4 gives Single,
    // TIMESTAMP gives DateTime and BYTEA gives Blob.
    if ((primaryKey && has("INT")) || has("COUNTER") || has("AUTOINCREMENT") || has("SERIAL"))
        def.type = FieldType::Counter;
    else if (has("BOOL") || has("YESNO") || t == u"BIT" || has("LOGICAL"))
        def.type = FieldType::Bool;
    else if (has("DATE") || has("TIME"))
        def.type = FieldType::DateTime;
    else if (has("TINYINT") || t == u"BYTE")
        def.type = FieldType::Byte;
    else if (has("INT") || t == u"LONG")
        def.type = FieldType::Int32;
    else if (has("SINGLE") || t == u"FLOAT4")
        def.type = FieldType::Single;
    else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL") || has("CURRENCY"))
        def.type = FieldType::Double;
    else if (has("BLOB") || has("BINARY") || has("IMAGE") || has("OLE") || has("BYTEA"))
        def.type = FieldType::Blob;
    else
        def.type = FieldType::Text;
    return def;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null and invalid values count as the same. Non-null values must be equal under
    // CompareFieldValues and also have the same type id, so int 1 and double 1.0 count as
    // different.
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb;
    return CompareFieldValues(a, b) == 0 && a.typeId() == b.typeId();
}

} // namespace

// A null db is allowed; opening and writing then fail with a message.
Dataset::Dataset(Database *db, QObject *parent)
    : RecordSet(parent)
    , m_db(db)
{
}

void Dataset::setSql(const QString &sql)
{
    close();
    m_sql = sql;
}

QHash<QString, FieldDef> Dataset::baseTableColumns() const
{
    QHash<QString, FieldDef> columns;
    // An empty map means the columns are unknown: no open database, no table, or a failed query.
    // inBaseTable then lets every column through.
    if (!m_db || !m_db->isOpen() || m_table.isEmpty())
        return columns;
    if (m_db->dialect() == SqlDialect::Sqlite) {
        QSqlQuery query(m_db->connection());
        QString quoted = m_table;
        quoted.replace(u'"', QStringLiteral("\"\""));
        if (query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted))) {
            while (query.next()) {
                const QString name = query.value(1).toString();
                // table_info gives the name in column 1, the declared type in 2 and the position
                // in the primary key in 5, which is 0 for a column outside the key. Keys are
                // lower-cased for look-up ignoring case.
                columns.insert(
                    name.toLower(), fieldFromDeclaration(name, query.value(2).toString(), query.value(5).toInt() > 0));
            }
        }
    } else {
        // The server's own type names (int4, varchar, float4, bool …) with the declared width;
        // the statements fold the table's name to lower case, and so does this look-up.
        QSqlQuery query(m_db->connection());
        query.prepare(QStringLiteral(
            "SELECT column_name, udt_name, character_maximum_length, is_identity FROM information_schema.columns "
            "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position"));
        query.addBindValue(m_table.toLower());
        if (query.exec()) {
            while (query.next()) {
                const QString name = query.value(0).toString();
                // The type name is upper-cased and given its length, so varchar with length 40
                // becomes VARCHAR(40) and is read like a SQLite declaration. An identity column is
                // passed as a key, so an integer identity becomes Counter.
                QString declared = query.value(1).toString().toUpper();
                if (!query.value(2).isNull())
                    declared += QStringLiteral("(%1)").arg(query.value(2).toInt());
                columns.insert(name.toLower(),
                    fieldFromDeclaration(spelling(name), declared, query.value(3).toString() == u"YES"));
            }
        }
    }
    return columns;
}

// PostgreSQL returns the names of columns in lower case: a name takes back its spelling from
// the declared columns, the statement's own text or the schema, as SQLite keeps it.
QString Dataset::spelling(const QString &name) const
{
    // Only PostgreSQL names already in lower case are looked up. A name with capitals is kept as
    // spelled.
    if (!m_db || m_db->dialect() != SqlDialect::Postgres || name != name.toLower())
        return name;
    for (const FieldDef &def : m_declared) {
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return def.name;
    }
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // The first identifier in the statement that matches ignoring case wins. Example: the server
    // column customername, with CustomerName in the SQL, returns CustomerName.
    for (auto it = word.globalMatch(m_sql); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (w.compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    const QString known = SchemaNameSpelling(name);
    // Falls back to the lower-case name when the schema knows no spelling.
    return known.isEmpty() ? name : known;
}

DataResult Dataset::runQuery(QList<FieldDef> *fields, std::vector<Row> *rows)
{
    if (!m_db)
        return DataResult::failure(QStringLiteral("データベースが指定されていません"));
    // The master's current value goes into the parameters before the select, so the detail's query
    // filters by it.
    if (m_master)
        m_params.insert(m_masterParam, masterValue());
    // The base table's columns are read first: on PostgreSQL a forward-only query fetches its
    // rows one by one, and any other statement run before the last row drops the rest.
    const QHash<QString, FieldDef> tableColumns = baseTableColumns();
    // m_tableColumns is rebuilt on every run, so inBaseTable always checks against the latest
    // look-up.
    m_tableColumns.clear();
    for (const FieldDef &def : tableColumns)
        m_tableColumns.append(def.name);

    QSqlQuery query = m_db->select(m_sql, m_params);
    if (!query.isActive())
        return DataResult::failure(m_db->lastError());

    const QSqlRecord record = query.record();
    fields->clear();
    // Marks which declared columns matched a result column, so the unmatched calculated ones can
    // be appended afterwards.
    QList<bool> declaredUsed(m_declared.size(), false);
    for (int i = 0; i < record.count(); ++i) {
        const QString name = spelling(record.fieldName(i));
        FieldDef def;
        bool found = false;
        for (int d = 0; d < m_declared.size(); ++d) {
            // Declared columns match ignoring case and win over the table's declaration.
            if (m_declared.at(d).name.compare(name, Qt::CaseInsensitive) == 0) {
                def = m_declared.at(d);
                declaredUsed[d] = true;
                found = true;
                break;
            }
        }
        if (!found) {
            const auto it = tableColumns.constFind(name.toLower());
            def = it != tableColumns.cend() ? it.value()
                                            : FieldDef::of(name, typeFromMeta(record.field(i).metaType().id()));
        }
        def.name = name;
        // A declared calculated column that the query itself returns is read as data, since its
        // value comes from the result.
        def.kind = found && def.isComputed() ? FieldKind::Data : def.kind;
        fields->append(def);
    }
    for (int d = 0; d < m_declared.size(); ++d) {
        if (!declaredUsed.at(d) && m_declared.at(d).isComputed())
            fields->append(m_declared.at(d));
    }

    // Positions below columnCount match record positions, because the result columns were appended
    // in record order first.
    FieldList list(*fields);
    const int columnCount = record.count();
    while (query.next()) {
        Row row;
        row.values.reserve(list.size());
        for (int i = 0; i < columnCount; ++i) {
            const QVariant raw = query.value(i);
            QVariant v;
            // A value that does not fit its declared type is kept as it came.
            if (!ConvertFieldValue(list.at(i), raw, &v))
                v = raw;
            row.values.append(v);
        }
        // Each appended calculated column starts as an invalid value, so every row has one value
        // for each field.
        for (int i = columnCount; i < list.size(); ++i)
            row.values.append(QVariant());
        rows->push_back(std::move(row));
    }
    return DataResult::success();
}

DataResult Dataset::doOpen()
{
    QList<FieldDef> fields;
    std::vector<Row> rows;
    // The field list and rows change only after the query has succeeded.
    const DataResult result = runQuery(&fields, &rows);
    if (!result)
        return result;
    setFieldList(fields);
    m_rows = std::move(rows);
    return result;
}

DataResult Dataset::refresh()
{
    if (!isActive())
        return open();
    // A pending edit is posted first; if posting fails, refresh stops with that result.
    const DataResult posted = checkBrowseMode();
    if (!posted)
        return posted;
    // The key value and the position are taken before the query, because the rows are replaced
    // below.
    const int key = fieldIndex(m_keyField);
    const QVariant keyValue = key >= 0 ? value(key) : QVariant();
    const int pos = currentRow();
    QList<FieldDef> fields;
    std::vector<Row> rows;
    const DataResult result = runQuery(&fields, &rows);
    // A failed query returns before anything is replaced, so the old rows and current row stay.
    if (!result)
        return result;
    beginUpdate();
    setFieldList(fields);
    replaceRows(std::move(rows));
    int target = -1;
    if (key >= 0 && keyValue.isValid())
        target = findRow([&](const RecordRef &row) { return sameValue(row.value(key), keyValue); });
    // Without a key match the old position is kept, clamped to the last row: position 7 with 5
    // rows gives 4. An empty result leaves target at -1.
    if (target < 0 && !isEmpty())
        target = std::min(pos, rowCount() - 1);
    moveTo(rowIndexAt(target), false);
    endUpdate();
    // afterScroll is called once, after endUpdate, because the current row may now be a different
    // record.
    if (hooks.afterScroll)
        hooks.afterScroll(*this);
    return DataResult::success();
}

void Dataset::setMasterLink(RecordSet *master, const QString &masterField, const QString &paramName)
{
    // Disconnects any previous master first, so at most one master drives this dataset. A null
    // master only clears the link.
    clearMasterLink();
    m_master = master;
    m_masterField = masterField;
    m_masterParam = paramName;
    if (!master)
        return;
    // All three signals go to followMaster, which re-runs the query only when the linked value
    // differs.
    m_masterConnections = {
        connect(master, &RecordSet::currentChanged, this, &Dataset::followMaster),
        connect(master, &RecordSet::reset, this, &Dataset::followMaster),
        connect(master, &RecordSet::rowChanged, this, &Dataset::followMaster),
    };
}

void Dataset::clearMasterLink()
{
    for (const auto &c : std::as_const(m_masterConnections))
        disconnect(c);
    m_masterConnections.clear();
    m_master = nullptr;
}

QVariant Dataset::masterValue() const
{
    // Invalid when the master has been destroyed (the QPointer is then null) or is closed.
    if (!m_master || !m_master->isActive())
        return QVariant();
    return m_master->value(m_masterField);
}

void Dataset::followMaster()
{
    // A closed detail ignores the master, and runQuery picks up the master's value when the detail
    // next opens.
    if (!isActive() || !m_master)
        return;
    const QVariant v = masterValue();
    // Compares with the parameter used last, so row changes that leave the master's value alone
    // cause no new query.
    if (sameValue(v, m_params.value(m_masterParam)))
        return;
    // A pending edit that cannot be posted is cancelled, so the reload always goes ahead.
    if (!checkBrowseMode())
        cancel();
    close();
    open();
}

DataResult Dataset::checkWritable() const
{
    if (!m_db)
        return DataResult::failure(QStringLiteral("データベースが指定されていません"));
    if (m_table.isEmpty())
        return DataResult::failure(QStringLiteral("更新するテーブルが指定されていません"));
    return DataResult::success();
}

// A value for a column of another table (a join) or an alias cannot be written back; it is
// refused rather than silently dropped.
bool Dataset::inBaseTable(const FieldDef &field) const
{
    // An empty list means the base table's columns could not be read, and then every column is
    // accepted.
    return m_tableColumns.isEmpty() || m_tableColumns.contains(field.name, Qt::CaseInsensitive);
}

DataResult Dataset::notInTable(const FieldDef &field) const
{
    return DataResult::failure(
        QStringLiteral("列 '%1' はテーブル '%2' にないため保存できません").arg(field.name, m_table));
}

QVariant Dataset::toDbValue(const FieldDef &field, const QVariant &value) const
{
    // Null or invalid values become an empty QVariant.
    if (!value.isValid() || value.isNull())
        return QVariant();
    const bool sqlite = m_db->dialect() == SqlDialect::Sqlite;
    switch (field.type) {
    case FieldType::DateTime:
        // SQLite holds date-times as ISO text, the other engines as their own type.
        return sqlite ? QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) : value;
    case FieldType::Bool:
        // SQLite stores booleans as 1 or 0; the other engines get a real bool.
        return sqlite ? QVariant(value.toBool() ? 1 : 0) : QVariant(value.toBool());
    default:
        return value;
    }
}

DataResult Dataset::storeInsert(QVariantList &values)
{
    const DataResult writable = checkWritable();
    if (!writable)
        return writable;
    QStringList columns, placeholders;
    QVariantMap params;
    for (int f = 0; f < m_fields.size(); ++f) {
        const FieldDef &def = m_fields.at(f);
        const QVariant v = values.value(f);
        // Non-data fields, the counter and null values are left out, so the table's defaults and
        // its counter fill those columns.
        if (def.kind != FieldKind::Data || def.type == FieldType::Counter || !v.isValid() || v.isNull())
            continue;
        if (!inBaseTable(def))
            return notInTable(def);
        // Parameters are numbered by written column, not by field index. Example: fields ID
        // (counter), Name and Note (null) give [Name] with :v0.
        const QString param = QStringLiteral("v%1").arg(columns.size());
        columns.append(bracket(def.name));
        placeholders.append(u':' + param);
        params.insert(param, toDbValue(def, v));
    }
    // With no values to write, DEFAULT VALUES still inserts a row.
    QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(bracket(m_table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(bracket(m_table), columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    const int key = fieldIndex(m_keyField);
    QVariant newKey;
    if (m_db->dialect() == SqlDialect::Sqlite) {
        const SqlResult result = m_db->exec(sql, params);
        if (!result)
            return DataResult::failure(result.error);
        newKey = result.lastInsertId;
    } else {
        // The driver's last-insert id is not the counter here; ask the statement for it.
        sql += QStringLiteral(" RETURNING %1").arg(bracket(m_keyField));
        QSqlQuery query = m_db->select(sql, params);
        if (!query.isActive())
            return DataResult::failure(m_db->lastError());
        if (query.next())
            newKey = query.value(0);
    }
    // The new key goes into values only when it converts to the key field's type; otherwise the
    // key value in values stays as it was.
    if (key >= 0 && newKey.isValid() && !newKey.isNull()) {
        QVariant converted;
        if (ConvertFieldValue(m_fields.at(key), newKey, &converted))
            values[key] = converted;
    }
    return DataResult::success();
}

DataResult Dataset::storeUpdate(const QVariantList &before, QVariantList &values)
{
    const DataResult writable = checkWritable();
    if (!writable)
        return writable;
    const int key = fieldIndex(m_keyField);
    if (key < 0)
        return DataResult::failure(QStringLiteral("キー列 '%1' がありません").arg(m_keyField));
    QStringList assignments;
    QVariantMap params;
    for (int f = 0; f < m_fields.size(); ++f) {
        const FieldDef &def = m_fields.at(f);
        // Only data fields whose value changed are assigned. The key is never assigned, because it
        // identifies the row.
        if (def.kind != FieldKind::Data || f == key || sameValue(before.value(f), values.value(f)))
            continue;
        if (!inBaseTable(def))
            return notInTable(def);
        const QString param = QStringLiteral("v%1").arg(assignments.size());
        assignments.append(bracket(def.name) + QStringLiteral(" = :") + param);
        params.insert(param, toDbValue(def, values.value(f)));
    }
    // No change means no statement at all, and the update succeeds.
    if (assignments.isEmpty())
        return DataResult::success();
    // The row is found by its key as it was read, taken from before.
    params.insert(QStringLiteral("keyvalue"), before.value(key));
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :keyvalue")
                      .arg(bracket(m_table), assignments.join(QStringLiteral(", ")), bracket(m_keyField));
    const int version = m_versionField.isEmpty() ? -1 : fieldIndex(m_versionField);
    if (version >= 0) {
        // checkVersion reads the stored version first; a mismatch stops the update before anything
        // is written.
        if (const DataResult same = checkVersion(before, key, version); !same)
            return same;
        // The server compares again while it writes, so that a change committed between the
        // check and the update is not overwritten either.
        const QVariant old = toDbValue(m_fields.at(version), before.value(version));
        // The extra condition is added only on PostgreSQL and only for a non-null old version,
        // because comparing with NULL would match no row.
        if (m_db->dialect() == SqlDialect::Postgres && old.isValid() && !old.isNull()) {
            sql += QStringLiteral(" AND %1 = :versionvalue").arg(bracket(m_versionField));
            params.insert(QStringLiteral("versionvalue"), old);
        }
    }
    const SqlResult result = m_db->exec(sql, params);
    if (!result)
        return DataResult::failure(result.error);
    // When no row was affected, a dataset with a version column reports the row as changed
    // elsewhere; otherwise it reports the row as deleted.
    if (result.rowsAffected == 0)
        return DataResult::failure(
            version >= 0 ? RowChangedElsewhereMessage : QStringLiteral("この行は他のユーザーによって削除されています"));
    return DataResult::success();
}

// The version column as the base table holds it now against the value read with the row.
DataResult Dataset::checkVersion(const QVariantList &before, int key, int version) const
{
    QSqlQuery query = m_db->select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :keyvalue")
                                       .arg(bracket(m_versionField), bracket(m_table), bracket(m_keyField)),
        {{QStringLiteral("keyvalue"), before.value(key)}});
    // An error of the select itself is passed on as its text.
    if (query.lastError().isValid())
        return DataResult::failure(query.lastError().text());
    // No row with the key means the row was deleted after it was read, which is reported as
    // changed elsewhere.
    if (!query.next())
        return DataResult::failure(RowChangedElsewhereMessage);
    QVariant stored;
    // The stored value is converted to the field's type before the comparison, because sameValue
    // also compares type ids. A value that does not convert is compared as it came.
    if (!ConvertFieldValue(m_fields.at(version), query.value(0), &stored))
        stored = query.value(0);
    if (!sameValue(stored, before.value(version)))
        return DataResult::failure(RowChangedElsewhereMessage);
    return DataResult::success();
}

DataResult Dataset::storeDelete(const QVariantList &values)
{
    const DataResult writable = checkWritable();
    if (!writable)
        return writable;
    const int key = fieldIndex(m_keyField);
    if (key < 0)
        return DataResult::failure(QStringLiteral("キー列 '%1' がありません").arg(m_keyField));
    // The row is found by its key alone. The count of affected rows is not checked, so a key that
    // matches no row still returns success.
    const SqlResult result
        = m_db->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :keyvalue").arg(bracket(m_table), bracket(m_keyField)),
            {{QStringLiteral("keyvalue"), values.value(key)}});
    if (!result)
        return DataResult::failure(result.error);
    return DataResult::success();
}
