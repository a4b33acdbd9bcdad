#pragma once
// The connection to the shared database. Statements are written in Access SQL and translated
// for the engine; every value from outside is bound as a parameter.

#include "data/access_sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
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

    // Opens an existing SQLite file; never creates one (a missing file is an error here).
    bool openSqlite(const QString &path);
    // Creates a new SQLite file (the caller checked that none exists) and opens it.
    bool createSqlite(const QString &path);
    void close();
    bool isOpen() const;
    QString filePath() const { return m_path; }
    QString lastError() const { return m_lastError; }
    SqlDialect dialect() const { return m_dialect; }
    QSqlDatabase connection() const;
    QString connectionName() const { return m_name; }

    // Runs one Access statement (translated into as many engine statements as it needs).
    // Named parameters (":ID") are bound from params.
    SqlResult exec(const QString &accessSql, const QVariantMap &params = {});
    // Runs a statement that returns rows; the query is positioned before the first row.
    // On failure the query is inactive and lastError() says why.
    QSqlQuery select(const QString &accessSql, const QVariantMap &params = {});
    // Runs several statements separated by ";" lines (schema scripts); stops at the first failure.
    SqlResult execScript(const QString &script);

    bool transaction();
    bool commit();
    bool rollback();

private:
    bool openWith(const QString &path, bool mustExist);
    bool prepareAndBind(QSqlQuery &query, const QString &sql, const QVariantMap &params);

    QString m_name;
    QString m_path;
    QString m_lastError;
    SqlDialect m_dialect = SqlDialect::Sqlite;
};
