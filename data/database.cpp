#include "data/database.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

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

bool Database::openSqlite(const QString &path) { return openWith(path, true); }
bool Database::createSqlite(const QString &path) { return openWith(path, false); }

bool Database::openWith(const QString &path, bool mustExist)
{
    close();
    m_path = path;
    if (mustExist && !QFileInfo(path).isFile()) {
        m_lastError = QStringLiteral("file not found: %1").arg(path);
        return false;
    }
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    // Other copies of the program share the file: wait for their locks instead of failing.
    db.setConnectOptions(mustExist ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000;QSQLITE_OPEN_READWRITE")
                                   : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        return false;
    }
    m_dialect = SqlDialect::Sqlite;
    // SQLite opens anything lazily; reading the schema proves that the file is a database.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        m_lastError = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        return false;
    }
    return true;
}

void Database::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (db.isOpen())
        db.close();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && connection().isOpen();
}

bool Database::prepareAndBind(QSqlQuery &query, const QString &sql, const QVariantMap &params)
{
    if (!query.prepare(sql)) {
        m_lastError = query.lastError().text();
        return false;
    }
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
    auto it = placeholder.globalMatch(sql);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        for (auto p = params.cbegin(); p != params.cend(); ++p) {
            if (p.key().compare(name, Qt::CaseInsensitive) == 0) {
                query.bindValue(u':' + name, p.value());
                break;
            }
        }
    }
    return true;
}

SqlResult Database::exec(const QString &accessSql, const QVariantMap &params)
{
    SqlResult result;
    if (!isOpen()) {
        result.error = m_lastError = QStringLiteral("database not open");
        return result;
    }
    const QStringList statements = TranslateAccessSql(accessSql, m_dialect);
    for (const QString &sql : statements) {
        QSqlQuery query(connection());
        if (!prepareAndBind(query, sql, params) || !query.exec()) {
            if (query.lastError().isValid())
                m_lastError = query.lastError().text();
            result.error = m_lastError;
            return result;
        }
        result.rowsAffected += query.numRowsAffected();
        result.lastInsertId = query.lastInsertId();
    }
    result.ok = true;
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
    if (statements.size() != 1) {
        m_lastError = QStringLiteral("not a single query: %1").arg(accessSql);
        return query;
    }
    if (prepareAndBind(query, statements.first(), params) && !query.exec())
        m_lastError = query.lastError().text();
    return query;
}

SqlResult Database::execScript(const QString &script)
{
    SqlResult total;
    const QStringList parts = script.split(QRegularExpression(QStringLiteral(";\\s*(\\r?\\n|$)")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString statement = part.trimmed();
        if (statement.isEmpty() || statement.startsWith(QStringLiteral("--")) && !statement.contains(u'\n'))
            continue;
        QSqlQuery query(connection());
        if (!query.exec(statement)) {
            total.error = m_lastError = query.lastError().text() + QStringLiteral(" in: ") + statement.left(200);
            return total;
        }
    }
    total.ok = true;
    return total;
}

bool Database::transaction() { return connection().transaction(); }
bool Database::commit() { return connection().commit(); }
bool Database::rollback() { return connection().rollback(); }
