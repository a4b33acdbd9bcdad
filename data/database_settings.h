#pragma once
// Which engine holds the shared database, from the [Database] section of the installation's
// ini file or from a libpq connection string. A password is never part of it: libpq reads it
// from the user's ~/.pgpass or a service file (PGSERVICE, service=).

#include <QString>

class IniFile;

enum class DatabaseEngine { Sqlite, Postgres };

struct DatabaseSettings
{
    DatabaseEngine engine = DatabaseEngine::Sqlite;
    QString service;
    QString host;
    int port = 0;
    QString databaseName;
    QString user;
    QString sslMode;

    bool isPostgres() const { return engine == DatabaseEngine::Postgres; }
    // The libpq connection string, with the program's application_name so that the server can
    // tell its sessions apart from other programs'.
    QString connectionInfo() const;
    // What the user is shown: the server and database, or the service.
    QString displayName() const;
};

// The name every connection of the program gives the server.
inline const QString ProgramApplicationName = QStringLiteral("MivaneLumetta");

// The installation's ini file in the program folder, shared by every user of the installation.
QString InstallationIniPath();

// [Database] Engine=SQLite|PostgreSQL, Service, Host, Port, DatabaseName, User, SslMode.
// A missing section or Engine means SQLite. False with a reason for an unknown engine or a
// Password key (passwords belong in ~/.pgpass).
bool ReadDatabaseSettings(const IniFile &ini, DatabaseSettings *settings, QString *error);

// "service=NAME", or "host=… port=… dbname=… user=… sslmode=…" (values may be single-quoted).
// False with a reason for a password, an unknown key or a malformed string.
bool ParsePgConnectionString(const QString &text, DatabaseSettings *settings, QString *error);
