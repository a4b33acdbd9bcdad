/*
 * Gathers the identity of this run (computer name, login name, first IPv4 address,
 * operating-system line and screen size) into one PlatformIdentity, plus version and program-file
 * texts. systemIdentity builds it from the system, and CurrentIdentity keeps that result in a
 * function-local static. SetPlatformIdentity stores a replacement in injectedIdentity, and
 * CurrentIdentity returns it instead until ResetPlatformIdentity clears it. The four name, address
 * and OS getters each read one field of CurrentIdentity, so they always agree with it.
 */
#include "common/platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QScreen>
#include <QStringList>
#include <QSysInfo>

#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace {

// The length cap for computer and login names; longer names are cut, not rejected.
constexpr int MaxNameLength = 15;

// Holds the identity a test has set; empty means the system identity is used.
std::optional<PlatformIdentity> &injectedIdentity()
{
    static std::optional<PlatformIdentity> identity;
    return identity;
}

QString accountName()
{
    // Looks up the effective user in the password database; when there is no entry or name, the
    // USER variable is used instead, which may itself be empty.
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

// Takes the first IPv4 address of the first interface that is up and not loopback, in the order Qt
// lists them. When there is none it returns empty, and PadIpv4Address passes that on as empty.
QString firstLocalIpv4()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return QString();
}

PlatformIdentity systemIdentity()
{
    PlatformIdentity id;
    // Keeps only the host part before the first dot, then at most 15 characters: "pc1.lan" becomes
    // "pc1".
    id.computerName = QHostInfo::localHostName().section(u'.', 0, 0).left(MaxNameLength);
    id.loginName = accountName().left(MaxNameLength);
    id.localAddress = PadIpv4Address(firstLocalIpv4());
    // Product name, kernel type and version, CPU architecture and word size on one line, cut to
    // 100 characters.
    id.osDescription = QString(QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelType() + u' '
        + QSysInfo::kernelVersion() + u' ' + QSysInfo::currentCpuArchitecture()
        + (QSysInfo::WordSize == 64 ? QStringLiteral(" 64-bit") : QStringLiteral(" 32-bit")))
                           .left(100);
    id.screenSize = ScreenSizeText();
    return id;
}

} // namespace

PlatformIdentity CurrentIdentity()
{
    if (injectedIdentity())
        return *injectedIdentity();
    // The system identity is built only on the first call. The screen size is filled in again when
    // empty, because that first call may run before a QGuiApplication exists.
    static const PlatformIdentity system = systemIdentity();
    PlatformIdentity id = system;
    if (id.screenSize.isEmpty())
        id.screenSize = ScreenSizeText();
    return id;
}

void SetPlatformIdentity(const PlatformIdentity &identity)
{
    injectedIdentity() = identity;
}
void ResetPlatformIdentity()
{
    injectedIdentity().reset();
}

QString GetComputerNameText()
{
    return CurrentIdentity().computerName;
}
QString GetLoginUserName()
{
    return CurrentIdentity().loginName;
}
QString GetLocalAddressText()
{
    return CurrentIdentity().localAddress;
}
QString OsDescriptionText()
{
    return CurrentIdentity().osDescription;
}

QString PadIpv4Address(const QString &address)
{
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return QString();
    QStringList padded;
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok);
        if (!ok || n < 0 || n > 255)
            return QString();
        padded << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    }
    return padded.join(u'.');
}

QString ScreenSizeText()
{
    // Empty in console runs: without a QGuiApplication there is no screen to ask.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return QString();
    const QSize size = screen->size();
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

QString FormatVersionText(int major, int minor, int release, int build)
{
    // The build number is padded to at least three digits but never cut: build 7 gives "007",
    // build 1234 gives "1234".
    return QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build, 3, 10, QLatin1Char('0'));
}

QString ProgramVersionText()
{
    return FormatVersionText(
        LUMETTA_VERSION_MAJOR, LUMETTA_VERSION_MINOR, LUMETTA_VERSION_PATCH, LUMETTA_VERSION_BUILD);
}

QString ProgramFileBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

QDateTime ProgramFileWriteTime()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}
