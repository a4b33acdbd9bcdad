#pragma once
// Files and the desktop: the in-use test, SQL text files, opening files and help pages,
// desktop shortcuts and the internet reachability test.

#include <QStandardPaths>
#include <QString>
#include <QUrl>

// False when the file does not exist. Otherwise true when another running copy holds the
// file's lock (path + ".lock"), or when the file cannot be opened for reading and writing.
bool IsFileInUse(const QString &path);

// Holds a shared lock on path + ".lock" while the database is connected, so that other copies
// see the file as in use. Released on destruction or release(). A copy that creates or
// replaces the database holds the lock exclusively meanwhile.
class SharedFileLock
{
public:
    SharedFileLock() = default;
    ~SharedFileLock();
    SharedFileLock(const SharedFileLock &) = delete;
    SharedFileLock &operator=(const SharedFileLock &) = delete;

    // Opens the lock file without locking it: created when missing; opened for reading alone
    // where it cannot be written (a lock needs no write access). Missing: there is none and
    // none can be made (a read-only folder).
    enum class OpenResult { Opened, Missing, Failed };
    OpenResult open(const QString &path);
    // The shared lock, waiting while another copy holds the file exclusively: at most
    // timeoutMs, or for ever when it is negative. False on time-out.
    bool lockShared(int timeoutMs = -1);
    // The exclusive lock without waiting; false while any other copy holds the file.
    bool tryExclusive();
    // Opens and takes the shared lock, waiting as long as it takes.
    bool acquire(const QString &path);
    void release();
    bool isOpen() const { return m_fd >= 0; }
    bool isHeld() const { return m_fd >= 0 && m_locked; }

private:
    int m_fd = -1;
    bool m_locked = false;
};

QString LockFilePath(const QString &path);

// The file of that name in folder (matched without regard to letter case), or empty.
QString FindFileNoCase(const QString &folder, const QString &name);
// The whole text of SqlDir + name (name matched without regard to letter case); empty on error.
QString LoadSqlText(const QString &name);

// Opens a file with the desktop's registered program.
bool OpenFileWithShell(const QString &path);
// Starts a program or script without a window of ours and without waiting for it.
bool RunFileHidden(const QString &path);
// Opens AppDir/Help/<windowName>_Help.html, first copying the template there when missing.
// Returns the path it opened (empty when nothing could be opened).
QString OpenFormHelp(const QString &windowName, bool openIt = true);
// Writes an XDG .desktop launcher for target into the given standard folder (the desktop).
// Returns the file written, or empty when any step failed.
QString CreateShortcut(const QString &targetPath, const QString &shortcutName,
    QStandardPaths::StandardLocation folder = QStandardPaths::DesktopLocation);

// Sends a HEAD request to the address in the ini file (section "Network", key
// "ReachabilityUrl"); true exactly when the answer is 200. Blocks until answer or time-out.
bool IsInternetReachable(int timeoutMs = 8000);
// The same test against the given address.
bool IsInternetReachable(const QUrl &url, int timeoutMs = 8000);
QString DefaultReachabilityUrl();
