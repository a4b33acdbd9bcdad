#pragma once
// Gives the program's Access (Jet) SQL statements the same effect in SQLite and PostgreSQL.

#include <QString>
#include <QStringList>

enum class SqlDialect { Sqlite, Postgres };

// One Access statement becomes one or more statements of the engine (a multi-column
// ALTER TABLE becomes one statement per column). Parameters (:Name) are left in place.
QStringList TranslateAccessSql(const QString &accessSql, SqlDialect dialect);
