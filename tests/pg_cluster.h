#pragma once
// A database of its own for one test on the throwaway PostgreSQL cluster that tools/test starts
// (tools/pg-cluster): LUMETTA_TEST_PG holds the cluster's connection string. Without it the
// PostgreSQL runs of a test are skipped; the SQLite runs go on.

#include "data/database.h"
#include "data/database_settings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>

#include <memory>

class PgTestDatabase
{
public:
    PgTestDatabase()
    {
        const QString cluster = qEnvironmentVariable("LUMETTA_TEST_PG");
        if (cluster.isEmpty())
            return;
        QString error;
        DatabaseSettings admin;
        if (!ParsePgConnectionString(cluster, &admin, &error)) {
            m_error = error;
            return;
        }
        m_name = QStringLiteral("lumetta_t_") + QUuid::createUuid().toString(QUuid::Id128);
        if (!adminExec(admin, QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_name)))
            return;
        m_admin = admin;
        m_settings = admin;
        m_settings.databaseName = m_name;
    }
    ~PgTestDatabase()
    {
        if (!m_name.isEmpty() && m_error.isEmpty())
            adminExec(m_admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    PgTestDatabase(const PgTestDatabase &) = delete;
    PgTestDatabase &operator=(const PgTestDatabase &) = delete;

    static bool requested() { return !qEnvironmentVariableIsEmpty("LUMETTA_TEST_PG"); }
    bool isReady() const { return !m_name.isEmpty() && m_error.isEmpty(); }
    QString error() const { return m_error; }
    const DatabaseSettings &settings() const { return m_settings; }
    QString connectionString() const { return m_settings.connectionInfo(); }

private:
    bool adminExec(const DatabaseSettings &admin, const QString &sql)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg_test_admin"));
            db.setConnectOptions(admin.connectionInfo());
            if (!db.open()) {
                m_error = db.lastError().text();
            } else {
                QSqlQuery query(db);
                ok = query.exec(sql);
                if (!ok)
                    m_error = query.lastError().text();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg_test_admin"));
        return ok;
    }

    QString m_name;
    QString m_error;
    DatabaseSettings m_admin;
    DatabaseSettings m_settings;
};

// A new, empty database for one test on the engine of this run: an SQLite file at the path
// given, or a database of its own on the cluster when LUMETTA_TEST_PG is set.
class ScratchDatabase
{
public:
    static bool onServer() { return PgTestDatabase::requested(); }

    bool open(Database &db, const QString &sqlitePath)
    {
        if (!onServer()) {
            if (!db.createSqlite(sqlitePath))
                m_error = db.lastError();
            return m_error.isEmpty();
        }
        m_server = std::make_unique<PgTestDatabase>();
        if (!m_server->isReady()) {
            m_error = m_server->error();
            return false;
        }
        if (!db.openPostgres(m_server->settings()))
            m_error = db.lastError();
        return m_error.isEmpty();
    }
    QString error() const { return m_error; }
    const DatabaseSettings *serverSettings() const { return m_server ? &m_server->settings() : nullptr; }

private:
    std::unique_ptr<PgTestDatabase> m_server;
    QString m_error;
};
