#pragma once
// A program folder of its own for one test: a temporary LUMETTA_APPDIR, a fixed identity and
// scripted dialogs, undone when the object goes out of scope. When LUMETTA_TEST_PG names a
// PostgreSQL cluster (the second run of tools/test), the folder's ini points the program at a
// new database of its own on that cluster.

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "pg_cluster.h"

#include <QTemporaryDir>

#include <memory>

class TestProgramFolder
{
public:
    explicit TestProgramFolder(const PlatformIdentity &identity = DefaultIdentity())
    {
        qputenv("LUMETTA_APPDIR", m_dir.path().toUtf8());
        SetPlatformIdentity(identity);
        SetAppDialogs(&dialogs);
        SetDataFolders();
        if (PgTestDatabase::requested()) {
            m_server = std::make_unique<PgTestDatabase>();
            if (!m_server->isReady())
                qFatal("no test database on the PostgreSQL cluster: %s", qPrintable(m_server->error()));
            const DatabaseSettings &s = m_server->settings();
            IniFile ini(m_dir.path() + QStringLiteral("/MivaneLumetta.ini"));
            IniWriteBatch batch(ini);
            const QString section = QStringLiteral("Database");
            ini.writeString(section, QStringLiteral("Engine"), QStringLiteral("PostgreSQL"));
            ini.writeString(section, QStringLiteral("Host"), s.host);
            ini.writeInteger(section, QStringLiteral("Port"), s.port);
            ini.writeString(section, QStringLiteral("DatabaseName"), s.databaseName);
            ini.writeString(section, QStringLiteral("User"), s.user);
            batch.commit();
        }
    }
    ~TestProgramFolder()
    {
        // A folder made for the next test may already have taken over.
        if (&AppDialogs() == &dialogs)
            SetAppDialogs(nullptr);
        if (qEnvironmentVariable("LUMETTA_APPDIR") == m_dir.path())
            qunsetenv("LUMETTA_APPDIR");
    }
    TestProgramFolder(const TestProgramFolder &) = delete;
    TestProgramFolder &operator=(const TestProgramFolder &) = delete;

    QString path() const { return m_dir.path(); }
    // Whether the program runs on the PostgreSQL cluster (no database file then).
    bool isPostgres() const { return m_server != nullptr; }
    QString databasePath() const { return m_dir.path() + QStringLiteral("/DataBase/AtenaData.db"); }

    static PlatformIdentity DefaultIdentity()
    {
        return {QStringLiteral("PC01"), QStringLiteral("tanaka"), QStringLiteral("192.168.001.010"),
            QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")};
    }

    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PgTestDatabase> m_server; // after m_dir: dropped before the folder goes
};
