/*
 * Checks the per-user folder layout and small file helpers against a temporary program folder. It
 * covers where data, SQL, backup, JSON and ini files live, when a file counts as in use, SQL
 * loading that ignores letter case, help page creation, the reachability probe and desktop
 * shortcut text. initTestCase points the program folder at the temporary dir and sets the computer
 * and user names before SetDataFolders, and every later test relies on that order.
 */
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/platform.h"
#include "common/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestUserFiles : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_appDir;

private slots:
    void initTestCase()
    {
        // The program folder comes from this variable, so it must be set before SetDataFolders
        // reads it.
        qputenv("LUMETTA_APPDIR", m_appDir.path().toUtf8());
        // The computer and user names form the per-user folder name under UsersFiles.
        SetPlatformIdentity({QStringLiteral("PC01"), QStringLiteral("yamada"), {}, {}, {}});
        SetDataFolders();
    }

    void folders()
    {
        // AppDir ends in a slash, so the other folders are built by plain concatenation.
        QCOMPARE(AppDir, m_appDir.path() + u'/');
        QCOMPARE(DataBaseDir, AppDir + QStringLiteral("DataBase/"));
        QCOMPARE(SqlDir, DataBaseDir + QStringLiteral("SQL/"));
        QCOMPARE(BackupDir, DataBaseDir + QStringLiteral("DBBackUp/"));
    }

    void userFilePath_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("expected"); // relative to the per-user folder
        QTest::addColumn<QString>("createdDir"); // relative to the per-user folder
        // An empty path yields the per-user folder itself with no trailing slash, and a backslash
        // works as a separator like a slash. Only the folder part of a file path is created; a
        // file at the top creates nothing beyond the user folder.
        QTest::newRow("folder itself") << QString() << QString() << QString();
        QTest::newRow("subfolder") << QStringLiteral("Temp/") << QStringLiteral("/Temp") << QStringLiteral("/Temp");
        QTest::newRow("backslash subfolder")
            << QStringLiteral("Temp\\") << QStringLiteral("/Temp") << QStringLiteral("/Temp");
        QTest::newRow("file in subfolder") << QStringLiteral("Json/PrintOption.Json")
                                           << QStringLiteral("/Json/PrintOption.Json") << QStringLiteral("/Json");
        QTest::newRow("ini") << QStringLiteral("Lumetta.Ini") << QStringLiteral("/Lumetta.Ini") << QString();
    }
    void userFilePath()
    {
        QFETCH(QString, relative);
        QFETCH(QString, expected);
        QFETCH(QString, createdDir);
        const QString base = m_appDir.path() + QStringLiteral("/UsersFiles/PC01_yamada");
        QCOMPARE(UserFilePath(relative), base + expected);
        // When createdDir is empty, this checks that the user folder itself exists.
        QVERIFY(QFileInfo(base + createdDir).isDir());
    }

    void userJsonPathAddsExtension()
    {
        const QString base = m_appDir.path() + QStringLiteral("/UsersFiles/PC01_yamada/Json/");
        // A bare name gets .Json added, while a name with its own extension, in any letter case,
        // is kept as given.
        QCOMPARE(UserJsonPath(QStringLiteral("UsedFileList")), base + QStringLiteral("UsedFileList.Json"));
        QCOMPARE(UserJsonPath(QStringLiteral("最後の印刷.json")), base + QStringLiteral("最後の印刷.json"));
        QCOMPARE(IniFilePath(), m_appDir.path() + QStringLiteral("/UsersFiles/PC01_yamada/Lumetta.Ini"));
    }

    void fileInUse()
    {
        const QString path = m_appDir.filePath(QStringLiteral("shared.db"));
        // A missing file is not in use.
        QVERIFY(!IsFileInUse(path)); // missing
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!IsFileInUse(path));
        {
            SharedFileLock lock;
            QVERIFY(lock.acquire(path));
            // While a SharedFileLock holds the file it counts as in use, and leaving the scope
            // releases it.
            QVERIFY(IsFileInUse(path));
        }
        QVERIFY(!IsFileInUse(path));
        if (geteuid() != 0) { // root may write any file
            QFile::setPermissions(path, QFileDevice::ReadOwner);
            // A file that cannot be opened for writing also counts as in use.
            QVERIFY(IsFileInUse(path));
        }
    }

    void loadSqlTextIgnoresLetterCase()
    {
        QDir().mkpath(SqlDir);
        QFile file(SqlDir + QStringLiteral("ラベルリスト.Sql"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SELECT * FROM EnvelopeStyle\r\nWHERE ID = 1");
        file.close();
        // The file was saved as .Sql and is asked for as .sql; the text comes back unchanged, CRLF
        // included, and an unknown name gives an empty string.
        QCOMPARE(LoadSqlText(QStringLiteral("ラベルリスト.sql")),
            QStringLiteral("SELECT * FROM EnvelopeStyle\r\nWHERE ID = 1"));
        QCOMPARE(LoadSqlText(QStringLiteral("ない.sql")), QString());
    }

    void helpPageIsMadeFromTheTemplate()
    {
        // The first call writes the page from a template and returns its path under Help.
        const QString path = OpenFormHelp(QStringLiteral("TLoadOptionForm"), false);
        QCOMPARE(path, AppDir + QStringLiteral("Help/TLoadOptionForm_Help.html"));
        QVERIFY(QFileInfo(path).size() > 0);
        // A page the user wrote is kept.
        QFile page(path);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<p>mine</p>");
        page.close();
        // A second call finds the existing page and leaves the user's content alone.
        QCOMPARE(OpenFormHelp(QStringLiteral("TLoadOptionForm"), false), path);
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), QByteArray("<p>mine</p>"));
    }

    void reachabilityFollowsTheIniAddress()
    {
        IniFile ini(IniFilePath());
        // Nothing listens on the discard port: an error is false, never an exception or a hang.
        ini.writeString(
            QStringLiteral("Network"), QStringLiteral("ReachabilityUrl"), QStringLiteral("http://127.0.0.1:9/"));
        QVERIFY(!IsInternetReachable(2000));
        ini.writeString(
            QStringLiteral("Network"), QStringLiteral("ReachabilityUrl"), QStringLiteral("file:///etc/passwd"));
        QVERIFY(!IsInternetReachable(2000));
    }

    void shortcutQuotesItsTarget()
    {
        // Disabling test mode makes QStandardPaths use the real locations, so the desktop follows
        // this variable into the temporary dir.
        qputenv("XDG_DESKTOP_DIR", m_appDir.filePath(QStringLiteral("Desktop")).toUtf8());
        QStandardPaths::setTestModeEnabled(false);
        const QString target = m_appDir.filePath(QStringLiteral("my \"app\" $HOME.bin"));
        // The target name holds quotes, a blank and a dollar sign.
        const QString link = CreateShortcut(target, QStringLiteral("宛名印刷"), QStandardPaths::TempLocation);
        QVERIFY(!link.isEmpty());
        QFile file(link);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("Name=宛名印刷\n")));
        // The Exec value is wrapped in double quotes, with each quote and dollar sign escaped by a
        // backslash so the launcher neither splits nor expands it.
        QVERIFY(text.contains(
            QStringLiteral("Exec=\"") + m_appDir.path() + QStringLiteral("/my \\\"app\\\" \\$HOME.bin\"\n")));
        QFile::remove(link);
    }
};

QTEST_GUILESS_MAIN(TestUserFiles)
#include "tst_user_files.moc"
