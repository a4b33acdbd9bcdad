#pragma once
// The connection to the shared database. Statements are written in Access SQL and translated
// for the engine; every value from outside is bound as a parameter.

#include "data/access_sql.h"
#include "data/database_settings.h"

#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimeZone>
#include <QVariant>
#include <QVariantMap>

struct SqlResult
{
    bool ok = false;
    QString error;
    int rowsAffected = 0;
    QVariant lastInsertId;
    explicit operator bool() const { return ok; }
};

class Database
{
public:
    explicit Database(const QString &connectionName = QStringLiteral("AtenaDB"));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing SQLite file; never creates one (a missing file is an error here). A
    // read-only open never writes the file; a read-write one falls back to reading when the
    // file cannot be written (isReadOnly() tells).
    enum class Access { ReadWrite, ReadOnly };
    bool openSqlite(const QString &path, Access access = Access::ReadWrite);
    // Creates a new SQLite file (the caller checked that none exists) and opens it.
    bool createSqlite(const QString &path);
    // Opens the server's database the settings name (host, service …); libpq finds the password
    // in ~/.pgpass or the service file. The session carries the program's application_name.
    bool openPostgres(const DatabaseSettings &settings);
    void close();
    bool isOpen() const;
    QString filePath() const { return m_path; }
    QString lastError() const { return m_lastError; }
    // The engine's result code of the last failure (SQLite's primary code; 0 when the last
    // failure did not come from the engine) and the engine's own words for it.
    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastEngineMessage() const { return m_lastEngineMessage; }
    // Whether the open connection can only read (opened so, or the file is not writable).
    bool isReadOnly() const;
    // How long a statement waits for another connection's lock before it fails (default 10 s).
    void setBusyTimeout(int milliseconds) { m_busyTimeoutMs = milliseconds; }
    SqlDialect dialect() const { return m_dialect; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }

    // Runs one Access statement (translated into as many engine statements as it needs).
    // Named parameters (":ID") are bound from params, names compared without regard to case;
    // a parameter without a value is an error. A statement that fails changes nothing: the
    // engine statements of one Access statement run together, and inside a transaction a
    // failed statement is undone alone while the transaction goes on.
    SqlResult exec(const QString &accessSql, const QVariantMap &params = {});
    // Runs a statement that returns rows; the query is positioned before the first row.
    // On failure the query is inactive and lastError() says why.
    QSqlQuery select(const QString &accessSql, const QVariantMap &params = {});
    // Prepares one Access statement to be run many times (bulk loads): bind with bindParams,
    // then call exec() on the query. On failure the query is not prepared and lastError() says why.
    QSqlQuery prepare(const QString &accessSql);
    bool bindParams(QSqlQuery &query, const QVariantMap &params);
    // Runs a script of engine SQL (schema scripts, not translated) statement by statement in
    // one transaction: a failing statement stops it and undoes the whole script.
    SqlResult execScript(const QString &script);

    bool transaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_inTransaction; }

private:
    // PostgreSQL: the zone the session reads and writes date-time columns in.
    bool setSessionTimeZone(const QTimeZone &zone, const QDateTime &at);
    bool openWith(const QString &path, bool mustExist, Access access);
    void setEngineError(const QSqlError &error);
    QSqlDatabase addConnection(const QString &driver);
    bool runStatement(QSqlQuery &query, const QString &sql, const QVariantMap &params);
    bool prepareTranslated(QSqlQuery &query, const QString &accessSql);
    bool runRaw(const QString &sql);
    // The counter column (quoted) of the table an INSERT statement adds to; empty for another
    // statement or a table without counter.
    QString insertCounterColumn(const QString &sql);
    // Brackets a group of statements so that a failure undoes all of them.
    bool beginGroup();
    bool endGroup(bool success);

    QString m_name;
    QString m_path;
    QString m_lastError;
    int m_lastErrorCode = 0;
    QString m_lastEngineMessage;
    int m_busyTimeoutMs = 10000;
    SqlDialect m_dialect = SqlDialect::Sqlite;
    bool m_inTransaction = false;
    QHash<QString, QString> m_counterColumns; // table in lower case → its counter column
};
