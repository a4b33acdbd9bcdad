#pragma once
// A program folder of its own for one test: a temporary LUMETTA_APPDIR, a fixed identity and
// scripted dialogs, undone when the object goes out of scope.

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"

#include <QTemporaryDir>

class TestProgramFolder
{
public:
    explicit TestProgramFolder(const PlatformIdentity &identity = DefaultIdentity())
    {
        qputenv("LUMETTA_APPDIR", m_dir.path().toUtf8());
        SetPlatformIdentity(identity);
        SetAppDialogs(&dialogs);
        SetDataFolders();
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
    QString databasePath() const { return m_dir.path() + QStringLiteral("/DataBase/AtenaData.db"); }

    static PlatformIdentity DefaultIdentity()
    {
        return {QStringLiteral("PC01"), QStringLiteral("tanaka"), QStringLiteral("192.168.001.010"),
            QStringLiteral("Debian GNU/Linux 12 x86_64 64-bit"), QStringLiteral("1920×1080")};
    }

    ScriptedDialogs dialogs;

private:
    QTemporaryDir m_dir;
};
