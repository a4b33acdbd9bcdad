#pragma once
// A folder on a small tmpfs filled to the last byte, for tests of writers on a full disk. Mounting
// needs root (or CAP_SYS_ADMIN); where it is not allowed the test skips with the reason.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

class FullDisk
{
public:
    // Mounts a tmpfs of sizeKb over folder (made if missing); what the folder held is copied in.
    explicit FullDisk(const QString &folder, int sizeKb = 256)
        : m_folder(QDir(folder).absolutePath())
    {
        QDir().mkpath(m_folder);
        copyTree(m_folder, m_saved.path());
        QProcess mount;
        mount.start(QStringLiteral("mount"),
            {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                QStringLiteral("size=%1k").arg(sizeKb), QStringLiteral("tmpfs"), m_folder});
        if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0) {
            m_error = QStringLiteral("cannot mount a tmpfs (needs root): ")
                + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() + mount.errorString();
            return;
        }
        m_mounted = true;
        copyTree(m_saved.path(), m_folder);
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString error() const { return m_error; }

    // Takes every free byte: a filler file grows until the disk refuses.
    bool fill()
    {
        const int fd = ::open(
            QFile::encodeName(m_folder + QStringLiteral("/.filler")).constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        for (size_t size = sizeof block; size > 0;) {
            if (::write(fd, block, size) < 0) {
                if (errno != ENOSPC) {
                    ::close(fd);
                    return false;
                }
                size /= 2;
            }
        }
        ::close(fd);
        return true;
    }

private:
    static void copyTree(const QString &from, const QString &to)
    {
        QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString target = to + path.mid(from.size());
            if (QFileInfo(path).isDir())
                QDir().mkpath(target);
            else
                QFile::copy(path, target);
        }
    }

    QString m_folder;
    QTemporaryDir m_saved;
    bool m_mounted = false;
    QString m_error;
};
