#include "data/database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>
#include <QUrl>

#include <sqlite3.h>

namespace {

const QString kSavepoint = QStringLiteral("lumetta_statement");

// CDate(x) for values that are only known when the statement runs. Like Access it refuses
// what is no date-time instead of giving Null.
void sqliteCDate(sqlite3_context *context, int, sqlite3_value **argv)
{
    QString stored;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        sqlite3_result_null(context);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        stored = AccessDateNumberToStored(sqlite3_value_double(argv[0]));
        break;
    default:
        stored = AccessDateTextToStored(QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0])));
        break;
    }
    if (stored.isNull()) {
        sqlite3_result_error(context, "CDate: not a date-time", -1);
        return;
    }
    const QByteArray utf8 = stored.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// concat(a, b, …) as in PostgreSQL: Null arguments count as empty text.
void sqliteConcat(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    QByteArray joined;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        joined.append(text, sqlite3_value_bytes(argv[i]));
    }
    sqlite3_result_text(context, joined.constData(), int(joined.size()), SQLITE_TRANSIENT);
}

bool registerSqliteFunctions(const QSqlDatabase &db, QString *error)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        *error = QStringLiteral("no SQLite handle");
        return false;
    }
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    if (sqlite3_create_function_v2(
            h, "CDate", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteCDate, nullptr, nullptr, nullptr)
            != SQLITE_OK
        || sqlite3_create_function_v2(
               h, "concat", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sqliteConcat, nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    return true;
}

// SQLite keeps date-times as text in one sortable form (Qt would write "T" between date and time).
QVariant engineValue(const QVariant &value, SqlDialect dialect)
{
    if (dialect != SqlDialect::Sqlite)
        return value;
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(StoredDateTimeText(dt)) : QVariant(QMetaType::fromType<QString>());
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(StoredDateTimeText(QDateTime(d, QTime(0, 0))))
                           : QVariant(QMetaType::fromType<QString>());
    }
    default:
        return value;
    }
}

} // namespace

Database::Database(const QString &connectionName)
    : m_name(connectionName)
{
}

Database::~Database()
{
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlDatabase Database::addConnection(const QString &driver)
{
    if (QSqlDatabase::contains(m_name)) {
        if (QSqlDatabase::database(m_name, false).driverName() == driver)
            return QSqlDatabase::database(m_name, false);
        QSqlDatabase::removeDatabase(m_name);
    }
    return QSqlDatabase::addDatabase(driver, m_name);
}

bool Database::openSqlite(const QString &path, Access access)
{
    return openWith(path, true, access);
}
bool Database::createSqlite(const QString &path)
{
    return openWith(path, false, Access::ReadWrite);
}

void Database::setEngineError(const QSqlError &error)
{
    m_lastError = error.text();
    m_lastEngineMessage = error.databaseText();
    m_lastErrorCode = error.nativeErrorCode().toInt() & 0xff; // extended codes keep the primary one low
}

bool Database::openWith(const QString &path, bool mustExist, Access access)
{
    close();
    m_path = path;
    m_lastErrorCode = 0;
    m_lastEngineMessage.clear();
    if (mustExist && !QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("file not found: %1").arg(path);
        return false;
    }
    QSqlDatabase db = addConnection(QStringLiteral("QSQLITE"));
    // An existing file is named by a URI whose mode keeps the engine from creating a new, empty
    // file when this one has gone meanwhile.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs);
    if (mustExist) {
        const QString mode = access == Access::ReadOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
        db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) + mode);
        options += QStringLiteral(";QSQLITE_OPEN_URI");
    } else {
        db.setDatabaseName(path);
    }
    // Other copies of the program share the file: wait for their locks instead of failing.
    db.setConnectOptions(options);
    if (!db.open()) {
        setEngineError(db.lastError());
        return false;
    }
    m_dialect = SqlDialect::Sqlite;
    // SQLite opens anything lazily; reading the schema proves that the file is a database.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        setEngineError(probe.lastError());
        probe = QSqlQuery();
        db.close();
        return false;
    }
    probe = QSqlQuery();
    if (!registerSqliteFunctions(db, &m_lastError)) {
        db.close();
        return false;
    }
    return true;
}

bool Database::openPostgres(const DatabaseSettings &settings)
{
    close();
    m_path.clear();
    m_lastErrorCode = 0;
    m_lastEngineMessage.clear();
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_lastError = QStringLiteral("the PostgreSQL driver is not installed");
        return false;
    }
    QSqlDatabase db = addConnection(QStringLiteral("QPSQL"));
    // The driver adds its options to the connection string as they are: the whole string goes
    // there, quoted, so that service files and every libpq key work.
    db.setHostName(QString());
    db.setDatabaseName(QString());
    db.setUserName(QString());
    db.setPassword(QString());
    db.setPort(-1);
    db.setConnectOptions(settings.connectionInfo());
    if (!db.open()) {
        setEngineError(db.lastError());
        m_lastError = db.lastError().text();
        return false;
    }
    m_dialect = SqlDialect::Postgres;
    QSqlQuery setup(db);
    // Dates are written and read as ISO text in both engines.
    setup.exec(QStringLiteral("SET datestyle TO ISO, YMD"));
    // Date-time columns hold the local time of the client that wrote them, as in the SQLite
    // file. The driver sends a date-time as UTC and reads one back as local time: the session
    // converts in this computer's zone, so that what is written reads back the same and a
    // version column compares equal, whatever zone the server runs in.
    if (!setSessionTimeZone(QTimeZone::systemTimeZone(), QDateTime::currentDateTime())) {
        setEngineError(db.lastError());
        m_lastError = QStringLiteral("the server took no time zone: ") + m_lastError;
        db.close();
        return false;
    }
    return true;
}

bool Database::setSessionTimeZone(const QTimeZone &zone, const QDateTime &at)
{
    QSqlQuery query(connection());
    // By name, so that the server follows the zone's summer time; a name the server does not
    // know falls back to the zone's present offset from UTC.
    query.prepare(QStringLiteral("SELECT set_config('TimeZone', ?, false)"));
    query.addBindValue(QString::fromUtf8(zone.id()));
    if (!zone.id().isEmpty() && query.exec())
        return true;
    const int offset = zone.isValid() ? zone.offsetFromUtc(at) : at.offsetFromUtc();
    // As an interval the offset keeps its sign (a POSIX zone text would read it reversed).
    const QString interval = QStringLiteral("%1%2:%3")
                                 .arg(offset < 0 ? u'-' : u'+')
                                 .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
    QSqlQuery fallback(connection());
    if (fallback.exec(QStringLiteral("SET TIME ZONE INTERVAL '%1' HOUR TO MINUTE").arg(interval)))
        return true;
    setEngineError(fallback.lastError());
    return false;
}

void Database::close()
{
    m_inTransaction = false;
    m_counterColumns.clear();
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen())
        db.close();
}

bool Database::isReadOnly() const
{
    if (!isOpen() || m_dialect != SqlDialect::Sqlite)
        return false;
    const QVariant handle = connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
    return sqlite3_db_readonly(h, "main") == 1;
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && connection().isOpen();
}

bool Database::bindParams(QSqlQuery &query, const QVariantMap &params)
{
    for (const QString &name : SqlParameterNames(query.lastQuery())) {
        auto p = params.cbegin();
        while (p != params.cend() && p.key().compare(name, Qt::CaseInsensitive) != 0)
            ++p;
        if (p == params.cend()) {
            m_lastError = QStringLiteral("no value for parameter :%1").arg(name);
            return false;
        }
        query.bindValue(u':' + name, engineValue(p.value(), m_dialect));
    }
    return true;
}

bool Database::runStatement(QSqlQuery &query, const QString &sql, const QVariantMap &params)
{
    // PostgreSQL prepares on the server, which takes no DDL: statements without parameters
    // run directly.
    const bool ok = SqlParameterNames(sql).isEmpty() ? query.exec(sql)
                                                     : query.prepare(sql) && bindParams(query, params) && query.exec();
    if (!ok && query.lastError().isValid())
        setEngineError(query.lastError());
    return ok;
}

bool Database::runRaw(const QString &sql)
{
    QSqlQuery query(connection());
    if (!query.exec(sql)) {
        setEngineError(query.lastError());
        return false;
    }
    return true;
}

bool Database::beginGroup()
{
    if (m_inTransaction)
        return runRaw(QStringLiteral("SAVEPOINT ") + kSavepoint);
    if (!connection().transaction()) {
        m_lastError = connection().lastError().text();
        return false;
    }
    return true;
}

bool Database::endGroup(bool success)
{
    if (m_inTransaction) {
        const QString error = m_lastError;
        const bool undone = success || runRaw(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
        const bool released = runRaw(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
        if (!success)
            m_lastError = error;
        return success && undone && released;
    }
    if (success) {
        if (connection().commit())
            return true;
        m_lastError = connection().lastError().text();
    }
    const QString error = m_lastError;
    connection().rollback();
    m_lastError = error;
    return false;
}

QString Database::insertCounterColumn(const QString &sql)
{
    static const QRegularExpression insertInto(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+\"?(\\w+)\"?"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = insertInto.match(sql);
    if (!match.hasMatch() || sql.contains(QStringLiteral("RETURNING"), Qt::CaseInsensitive))
        return {};
    const QString table = match.captured(1).toLower();
    const auto known = m_counterColumns.constFind(table);
    if (known != m_counterColumns.cend())
        return *known;
    QSqlQuery query(connection());
    query.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                 "current_schema() AND table_name = ? AND is_identity = 'YES'"));
    query.addBindValue(table);
    QString column;
    if (query.exec() && query.next())
        column = u'"' + query.value(0).toString() + u'"';
    m_counterColumns.insert(table, column);
    return column;
}

SqlResult Database::exec(const QString &accessSql, const QVariantMap &params)
{
    SqlResult result;
    if (!isOpen()) {
        result.error = m_lastError = QStringLiteral("database not open");
        return result;
    }
    const QStringList statements = TranslateAccessSql(accessSql, m_dialect);
    if (statements.isEmpty()) {
        result.error = m_lastError = QStringLiteral("empty statement");
        return result;
    }
    // One engine statement is all or nothing by itself; a group needs a bracket. Inside a
    // transaction a savepoint keeps a failure from spoiling the rest of the transaction.
    const bool grouped = m_inTransaction || statements.size() > 1;
    if (grouped && !beginGroup()) {
        result.error = m_lastError;
        return result;
    }
    bool ok = true;
    for (const QString &sql : statements) {
        QSqlQuery query(connection());
        // PostgreSQL's driver asks lastval(), which fails (and spoils the transaction) after an
        // insert into a table without counter: the counter's value is returned by the insert.
        const QString counter = m_dialect == SqlDialect::Postgres ? insertCounterColumn(sql) : QString();
        if (!runStatement(query, counter.isEmpty() ? sql : sql + QStringLiteral(" RETURNING ") + counter, params)) {
            ok = false;
            break;
        }
        result.rowsAffected += qMax(0, query.numRowsAffected());
        if (m_dialect == SqlDialect::Sqlite)
            result.lastInsertId = query.lastInsertId();
        else if (!counter.isEmpty() && query.next())
            result.lastInsertId = query.value(0);
    }
    if (grouped)
        ok = endGroup(ok);
    result.ok = ok;
    if (!ok) {
        result.error = m_lastError;
        result.rowsAffected = 0;
        result.lastInsertId.clear();
    }
    return result;
}

QSqlQuery Database::select(const QString &accessSql, const QVariantMap &params)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return query;
    }
    const QStringList statements = TranslateAccessSql(accessSql, m_dialect);
    if (statements.size() != 1)
        m_lastError = QStringLiteral("not a single statement: %1").arg(accessSql);
    else
        runStatement(query, statements.first(), params);
    return query;
}

QSqlQuery Database::prepare(const QString &accessSql)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    prepareTranslated(query, accessSql);
    return query;
}

bool Database::prepareTranslated(QSqlQuery &query, const QString &accessSql)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("database not open");
        return false;
    }
    const QStringList statements = TranslateAccessSql(accessSql, m_dialect);
    if (statements.size() != 1) {
        m_lastError = QStringLiteral("not a single statement: %1").arg(accessSql);
        return false;
    }
    if (!query.prepare(statements.first())) {
        m_lastError = query.lastError().text();
        return false;
    }
    return true;
}

SqlResult Database::execScript(const QString &script)
{
    SqlResult total;
    if (!isOpen()) {
        total.error = m_lastError = QStringLiteral("database not open");
        return total;
    }
    if (!beginGroup()) {
        total.error = m_lastError;
        return total;
    }
    bool ok = true;
    for (const QString &statement : SplitSqlScript(script)) {
        QSqlQuery query(connection());
        if (!query.exec(statement)) {
            m_lastError = query.lastError().text() + QStringLiteral(" in: ") + statement.left(200);
            ok = false;
            break;
        }
    }
    total.ok = endGroup(ok);
    if (!total.ok)
        total.error = m_lastError;
    return total;
}

bool Database::transaction()
{
    if (m_inTransaction || !connection().transaction()) {
        m_lastError
            = m_inTransaction ? QStringLiteral("a transaction is already open") : connection().lastError().text();
        return false;
    }
    m_inTransaction = true;
    return true;
}

bool Database::commit()
{
    if (!connection().commit()) {
        m_lastError = connection().lastError().text();
        return false;
    }
    m_inTransaction = false;
    return true;
}

bool Database::rollback()
{
    m_inTransaction = false;
    if (!connection().rollback()) {
        m_lastError = connection().lastError().text();
        return false;
    }
    return true;
}
