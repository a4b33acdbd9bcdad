/*
 * Turns the [Database] section of the installation's ini file, or a libpq connection string, into
 * a DatabaseSettings, and turns settings back into a libpq connection string or a short label for
 * the user. ReadDatabaseSettings and ParsePgConnectionString both refuse a password key.
 * connectionInfo writes only non-empty values, through addPair, which escapes each one with
 * quoted.
 */
#include "data/database_settings.h"

#include "common/app_paths.h"
#include "common/ini_file.h"

namespace {

// Writes the reason only when the caller passed somewhere to put it. A null error pointer just
// drops the reason.
void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// A value in libpq's quoting: single quotes around it, backslash before ' and \.
QString quoted(const QString &value)
{
    QString out = value;
    // Backslashes are doubled before quotes are escaped. The other order would double the
    // backslash added in front of each quote. Example: it's becomes 'it\'s'.
    out.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + out + u'\'';
}

void addPair(QString &out, const QString &key, const QString &value)
{
    // An empty value leaves out the whole key, so libpq uses its own default or the service file's
    // value for it.
    if (value.isEmpty())
        return;
    // Pairs are separated by single spaces, with none before the first.
    if (!out.isEmpty())
        out += u' ';
    out += key + u'=' + quoted(value);
}

} // namespace

QString DatabaseSettings::connectionInfo() const
{
    QString out;
    addPair(out, QStringLiteral("service"), service);
    addPair(out, QStringLiteral("host"), host);
    // A port of 0 means unset and is left out rather than written as port='0'.
    if (port > 0)
        addPair(out, QStringLiteral("port"), QString::number(port));
    addPair(out, QStringLiteral("dbname"), databaseName);
    addPair(out, QStringLiteral("user"), user);
    addPair(out, QStringLiteral("sslmode"), sslMode);
    addPair(out, QStringLiteral("application_name"), ProgramApplicationName);
    // A connect timeout of 10 seconds is added to every connection string, whatever the settings
    // hold.
    addPair(out, QStringLiteral("connect_timeout"), QStringLiteral("10"));
    return out;
}

QString DatabaseSettings::displayName() const
{
    // A service alone names the connection, but once a host is set the host form is shown even
    // with a service. Example: no host, port 5433 and dbname main give localhost:5433/main.
    if (!service.isEmpty() && host.isEmpty())
        return QStringLiteral("service=") + service;
    QString where = host.isEmpty() ? QStringLiteral("localhost") : host;
    if (port > 0)
        where += u':' + QString::number(port);
    return where + u'/' + databaseName;
}

QString InstallationIniPath()
{
    return ProgramDir() + QStringLiteral("MivaneLumetta.ini");
}

bool ReadDatabaseSettings(const IniFile &ini, DatabaseSettings *settings, QString *error)
{
    const QString section = QStringLiteral("Database");
    *settings = DatabaseSettings();
    // The settings are reset first, so every return leaves no earlier values behind, the SQLite
    // ones included. settings must not be null. Engine is matched ignoring case and surrounding
    // spaces, and an empty Engine means SQLite.
    const QString engine = ini.readString(section, QStringLiteral("Engine")).trimmed();
    if (engine.isEmpty() || engine.compare(QStringLiteral("SQLite"), Qt::CaseInsensitive) == 0)
        return true;
    if (engine.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) != 0) {
        setError(
            error, QStringLiteral("[Database] Engine=%1 は SQLite か PostgreSQL を指定してください。").arg(engine));
        return false;
    }
    // Any Password key is refused, even an empty one, because only the key's presence is tested.
    if (ini.hasKey(section, QStringLiteral("Password"))) {
        setError(error,
            QStringLiteral("[Database] に Password は書けません。パスワードは ~/.pgpass か "
                           "サービスファイルに置いてください。"));
        return false;
    }
    settings->engine = DatabaseEngine::Postgres;
    settings->service = ini.readString(section, QStringLiteral("Service")).trimmed();
    settings->host = ini.readString(section, QStringLiteral("Host")).trimmed();
    // A missing Port gives 0, which connectionInfo leaves out.
    settings->port = ini.readInteger(section, QStringLiteral("Port"), 0);
    settings->databaseName = ini.readString(section, QStringLiteral("DatabaseName")).trimmed();
    settings->user = ini.readString(section, QStringLiteral("User")).trimmed();
    settings->sslMode = ini.readString(section, QStringLiteral("SslMode")).trimmed();
    return true;
}

bool ParsePgConnectionString(const QString &text, DatabaseSettings *settings, QString *error)
{
    // The string is parsed into a local copy, and settings is assigned only at the end. Any
    // failure leaves the caller's settings as they were.
    DatabaseSettings result;
    result.engine = DatabaseEngine::Postgres;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype keyStart = i;
        // A key runs up to '=' or a space and is lower-cased, and spaces are skipped on both sides
        // of '='. Example: " Host = db1 " gives key host and value db1.
        while (i < n && text.at(i) != u'=' && !text.at(i).isSpace())
            ++i;
        const QString key = text.mid(keyStart, i - keyStart).toLower();
        while (i < n && text.at(i).isSpace())
            ++i;
        if (key.isEmpty() || i >= n || text.at(i) != u'=') {
            setError(error, QStringLiteral("malformed connection string: %1").arg(text));
            return false;
        }
        ++i;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                // Inside quotes a backslash takes the next character literally, which undoes the
                // escaping done by quoted(). A backslash with nothing after it is kept as a plain
                // character.
                if (c == u'\\' && i < n) {
                    value += text.at(i++);
                } else if (c == u'\'') {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed) {
                setError(error, QStringLiteral("malformed connection string: %1").arg(text));
                return false;
            }
        } else {
            // An unquoted value ends at the next space.
            while (i < n && !text.at(i).isSpace())
                value += text.at(i++);
        }
        if (key == u"password" || key == u"passfile") {
            setError(error,
                QStringLiteral("a connection string must not hold a password: "
                               "put it in ~/.pgpass or a service file"));
            return false;
        }
        // A repeated key overwrites the earlier value. hostaddr fills the same host field as host.
        if (key == u"service") {
            result.service = value;
        } else if (key == u"host" || key == u"hostaddr") {
            result.host = value;
        } else if (key == u"port") {
            bool ok = false;
            result.port = value.toInt(&ok);
            // The port must be a whole number from 1 to 65535, so abc, 0 and 70000 are all
            // refused.
            if (!ok || result.port <= 0 || result.port > 65535) {
                setError(error, QStringLiteral("bad port in connection string: %1").arg(value));
                return false;
            }
        } else if (key == u"dbname") {
            result.databaseName = value;
        } else if (key == u"user") {
            result.user = value;
        } else if (key == u"sslmode") {
            result.sslMode = value;
        } else {
            setError(error, QStringLiteral("unknown key in connection string: %1").arg(key));
            return false;
        }
    }
    // A string holding only user or sslmode is refused, and so is an empty string. At least one of
    // service, host or dbname must appear.
    if (result.service.isEmpty() && result.host.isEmpty() && result.databaseName.isEmpty()) {
        setError(error, QStringLiteral("the connection string names no service, host or database"));
        return false;
    }
    *settings = result;
    return true;
}
