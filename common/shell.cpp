/*
 * File and desktop helpers. IsFileInUse and SharedFileLock work through the same sibling lock file
 * from LockFilePath: a running copy holds a shared flock on it, and the in-use test tries a
 * non-blocking exclusive flock, which fails while any copy holds one. The other functions stand
 * alone: case-insensitive file lookup and SQL loading, opening files and help pages, writing
 * .desktop launchers through SaveFileBytes, and a blocking HEAD request for the reachability test.
 */
#include "common/shell.h"

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/save_file.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString LockFilePath(const QString &path)
{
    return path + QStringLiteral(".lock");
}

bool IsFileInUse(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    // A file we may not write counts as in use: compaction is skipped in doubt.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite))
        return true;
    probe.close();

    const QByteArray lockPath = QFile::encodeName(LockFilePath(path));
    // Creates the lock file when it is missing; any failure to open it counts as in use.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return true;
    // Non-blocking: it fails at once while any other descriptor holds a shared or exclusive lock,
    // and any other flock error also counts as in use.
    const bool inUse = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd); // closing drops the lock
    return inUse;
}

SharedFileLock::~SharedFileLock()
{
    release();
}

SharedFileLock::OpenResult SharedFileLock::open(const QString &path)
{
    // Drops any earlier descriptor and its lock first, so reopening never leaves a descriptor
    // open.
    release();
    const QByteArray lockPath = QFile::encodeName(LockFilePath(path));
    m_fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        return OpenResult::Opened;
    // Only permission and read-only-filesystem errors get the read-only retry; flock works on a
    // read-only descriptor.
    if (errno != EACCES && errno != EROFS && errno != EPERM)
        return OpenResult::Failed;
    m_fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd >= 0)
        return OpenResult::Opened;
    // ENOENT here means the lock file does not exist and could not be created either.
    return errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
}

bool SharedFileLock::lockShared(int timeoutMs)
{
    if (m_fd < 0)
        return false;
    if (timeoutMs < 0) {
        int rc;
        // Blocking wait, restarted when a signal interrupts it.
        while ((rc = ::flock(m_fd, LOCK_SH)) != 0 && errno == EINTR) { }
        m_locked = rc == 0;
        return m_locked;
    }
    // Polls the non-blocking lock every 20 ms until the deadline, so 100 ms gives about six tries.
    // EWOULDBLOCK and EINTR mean try again; any other error ends the wait at once.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(m_fd, LOCK_SH | LOCK_NB) == 0) {
            m_locked = true;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
}

bool SharedFileLock::tryExclusive()
{
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
        return false;
    m_locked = true;
    return true;
}

bool SharedFileLock::acquire(const QString &path)
{
    if (open(path) != OpenResult::Opened)
        return false;
    // A failed lock also closes the descriptor, so isOpen is false after a false return.
    if (!lockShared()) {
        release();
        return false;
    }
    return true;
}

void SharedFileLock::release()
{
    // Closing the descriptor drops any flock held through it; m_locked is cleared either way.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_locked = false;
}

QString FindFileNoCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    // The exact name is tried first; otherwise the first directory entry that matches ignoring
    // case is taken, so "Query.SQL" finds "query.sql". Directories never match.
    if (dir.exists(name) && QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const auto entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

QString LoadSqlText(const QString &name)
{
    const QString path = FindFileNoCase(SqlDir, name);
    if (path.isEmpty())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // A UTF-8 byte-order mark decodes to U+FEFF and would otherwise stay at the start of the SQL
    // text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool OpenFileWithShell(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool RunFileHidden(const QString &path)
{
    const QFileInfo info(path);
    // Starts the program in its own folder, with no arguments, and does not wait for it.
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
}

QString OpenFormHelp(const QString &windowName, bool openIt)
{
    const QString helpDir = ProgramDir() + QStringLiteral("Help/");
    const QString path = helpDir + windowName + QStringLiteral("_Help.html");
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(helpDir);
        // A template in the Help folder is preferred, with the built-in resource as fallback. A
        // help page that already exists is never overwritten.
        QString templatePath = helpDir + QStringLiteral("Helpテンプレート.html");
        if (!QFileInfo::exists(templatePath))
            templatePath = QStringLiteral(":/templates/Help/Helpテンプレート.html");
        if (!QFile::copy(templatePath, path))
            return QString();
        // Adds owner write so the page can be edited even when the template it came from was
        // read-only.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    }
    if (openIt)
        OpenFileWithShell(path);
    return path;
}

namespace {

// Quotes an argument of a desktop entry's Exec key (freedesktop.org Desktop Entry spec).
QString quoteExecArgument(QString arg)
{
    // Backslashes are doubled first, so the backslashes added later for quotes, backquotes and
    // dollars are not doubled again. A % is doubled so it is not read as a field code: /a/50%$x
    // becomes "/a/50%%\$x".
    arg.replace(u'\\', QStringLiteral("\\\\"));
    arg.replace(u'"', QStringLiteral("\\\""));
    arg.replace(u'`', QStringLiteral("\\`"));
    arg.replace(u'$', QStringLiteral("\\$"));
    arg.replace(u'%', QStringLiteral("%%"));
    return u'"' + arg + u'"';
}

QString flatten(QString text)
{
    // Line breaks become spaces, so a name or folder cannot end its line and start another key of
    // the entry.
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

QString CreateShortcut(const QString &targetPath, const QString &shortcutName, QStandardPaths::StandardLocation folder)
{
    const QString folderPath = QStandardPaths::writableLocation(folder);
    if (folderPath.isEmpty() || !QDir().mkpath(folderPath))
        return QString();
    const QFileInfo target(targetPath);
    QString safeName = shortcutName;
    // A slash would turn the name into a subfolder path, so it becomes an underscore.
    safeName.replace(u'/', u'_');
    const QString path = folderPath + u'/' + safeName + QStringLiteral(".desktop");
    const QString text
        = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nTerminal=false\n")
              .arg(flatten(shortcutName), quoteExecArgument(target.absoluteFilePath()), flatten(target.absolutePath()));
    // Saved through SaveFileBytes, so a failed write leaves any earlier launcher of that name as
    // it was.
    if (!SaveFileBytes(path, text.toUtf8()))
        return QString();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QString DefaultReachabilityUrl()
{
    return QStringLiteral("https://www.post.japanpost.jp/");
}

bool IsInternetReachable(int timeoutMs)
{
    // Reads the ini file on every call, so an address changed by another window takes effect at
    // once; the default applies when the key is missing.
    const IniFile ini(IniFilePath());
    const QUrl url(
        ini.readString(QStringLiteral("Network"), QStringLiteral("ReachabilityUrl"), DefaultReachabilityUrl()));
    return IsInternetReachable(url, timeoutMs);
}

bool IsInternetReachable(const QUrl &url, int timeoutMs)
{
    // Only http and https addresses are tried; anything else gives false without sending a
    // request.
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https")))
        return false;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects are not followed, so a redirect status counts as unreachable rather than as 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.head(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A second limit, 500 ms past the transfer timeout, ends the wait even if finished never
    // arrives; user input is held back while the loop runs.
    QTimer::singleShot(timeoutMs + 500, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // isFinished covers the time-out case: a reply that is still running counts as unreachable.
    const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError
        && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    // Stops a reply that is still running before the manager goes out of scope; deleteLater then
    // frees it.
    reply->abort();
    reply->deleteLater();
    return ok;
}
