#pragma once
// Who and where the program runs: computer, user, address, operating system, screen, version.

#include <QDateTime>
#include <QString>

struct PlatformIdentity
{
    QString computerName; // at most 15 characters
    QString loginName; // at most 15 characters
    QString localAddress; // dotted IPv4 with three digits per number, or empty
    QString osDescription; // one line, at most 100 characters
    QString screenSize; // "1920×1080", empty without a screen
};

// The identity of this run. Tests replace it here; nothing outside the program can.
PlatformIdentity CurrentIdentity();
void SetPlatformIdentity(const PlatformIdentity &identity);
void ResetPlatformIdentity();

QString GetComputerNameText();
QString GetLoginUserName();
QString GetLocalAddressText();
// Writes each of the four numbers of a dotted IPv4 address with at least three digits.
QString PadIpv4Address(const QString &address);
QString OsDescriptionText();
QString ScreenSizeText();

// "5.2.1.001": the first three numbers plain, the build number with three digits.
QString ProgramVersionText();
QString FormatVersionText(int major, int minor, int release, int build);
// Name of the program file without folder and extension.
QString ProgramFileBaseName();
// Last-write time of the program file (recorded with the version row of the database).
QDateTime ProgramFileWriteTime();
