#pragma once
// The update check of the main window: the check at the first showing (is a newer version
// published?) and the command "更新の確認" with its questions, the download into a file the
// user chooses, the install and the restart. Messages go through Dialogs.

#include "maintenance/program_update.h"
#include "maintenance/update_check.h"

#include <QString>

#include <functional>

class ProgramUpdateFlow
{
public:
    // Reads the settings of the ini file and takes the running program's version and file.
    ProgramUpdateFlow();

    UpdateSettings settings;
    QString ownVersion;
    QString programFile;
    QString unpackFolder; // the per-user Temp folder
    QString downloadsFolder; // the user's Downloads folder (XDG)
    std::function<bool()> reachable; // the internet reachability test
    // Ends the program through the shutdown sequence and then starts the given program.
    std::function<void(const QString &program)> restart;
    // The update was installed and the user restarts later: the menu item goes.
    std::function<void()> installedWithoutRestart;
    std::function<void(InstallStep)> installStepReached; // for tests

    // The start-up check: the published version, empty when none was found. Silent when no
    // download page is configured; otherwise a failure is told to the user.
    QString StartUpCheck();
    // True when the start-up check finds a version newer than the own one.
    bool NewerVersionPublished() { return IsNewerVersion(StartUpCheck(), ownVersion); }

    // ActionDownloadNewVer.
    void DownloadNewVer();

    // Asks where to save the archive (proposed: Downloads + its file name) and downloads it
    // there. The chosen file, or empty when the user cancelled or the download failed.
    QString Download(const QString &archiveAddress);
    // Installs from the downloaded archive; true on success.
    bool Install(const QString &archive, const QString &expectedSha256, const QString &publishedVersion);
};
