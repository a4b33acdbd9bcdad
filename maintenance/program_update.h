#pragma once
// Installing a downloaded version of the program: the archive is checked against the SHA-256
// that the download page published before anything is unpacked; its entries are unpacked
// inside the unpack folder only; the old program file stays beside the new one as
// B(own version).ex_ (with a counter when that name is taken), and is put back when the new
// one cannot take its place.

#include <QString>

#include <functional>

// Points of an install, for the tests that disturb it half-way.
enum class InstallStep { Verified, Unpacked, NewProgramCopied, OldProgramKept };

struct InstallRequest
{
    QString archive; // the downloaded archive
    QString expectedSha256; // as published; an empty one refuses the archive
    QString publishedVersion;
    QString ownVersion;
    QString programFile; // the running program, replaced in its own folder
    QString unpackFolder; // the per-user Temp folder
    std::function<void(InstallStep)> stepReached;
};

enum class InstallStatus {
    Done,
    DigestMissing, // the download page published no SHA-256
    DigestMismatch, // the archive is not the published one
    Unreadable, // not a zip archive, or damaged
    Unsafe, // an entry names a path outside the unpack folder, or a link
    NoProgram, // the archive holds no program where it should
    Failed, // copying or renaming failed; the old program is in place
};

struct InstallResult
{
    InstallStatus status = InstallStatus::Failed;
    QString message; // for the user, Japanese
    QString detail;
    QString keptProgram; // where the old program now lies
    bool ok() const { return status == InstallStatus::Done; }
};

// The name of the program inside the archive's folder: "MivaneLumetta" with the program file's
// own extension.
QString PackagedProgramName(const QString &programFile);
// The name the old program is kept under: folder + B + "(" + own + ").ex_", or with "(k)"
// before ".ex_" for the first k = 1, 2, … that is free; B is the program file's name without
// its extension.
QString KeptProgramPath(const QString &programFile, const QString &ownVersion);
// The lower-case SHA-256 of a file; empty when it cannot be read.
QString Sha256OfFile(const QString &path);

InstallResult InstallProgramUpdate(const InstallRequest &request);
