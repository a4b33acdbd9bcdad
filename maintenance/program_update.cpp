/*
 * Verifies a downloaded program archive, unpacks it and puts the new program in place of the
 * running one, in a fixed order. First the digest check, then a check of every entry name, then
 * unpacking under the unpack folder. Next, a copy of the packaged program is placed beside the
 * running one under a versioned name, and two renames keep the old program and install the new
 * one. stepReached, when set, is called after each stage; each failure returns through failure()
 * with a status, a Japanese message and a detail.
 */
#include "maintenance/program_update.h"

#include "maintenance/zip_entries.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// No program of ours comes near this; larger entries are not unpacked.
constexpr zip_uint64_t MaxEntrySize = zip_uint64_t(2) * 1024 * 1024 * 1024;

InstallResult failure(InstallStatus status, const QString &message, const QString &detail = QString())
{
    InstallResult result;
    result.status = status;
    result.message = message;
    result.detail = detail;
    return result;
}

const QString GeneralFailure = QStringLiteral("何らかの理由により更新を失敗しました。");

// True when the existing folder dir lies inside folder root (no link leads out of it).
bool staysInside(const QString &root, const QString &dir)
{
    // canonicalFilePath resolves links and is empty for a path that does not exist, so both
    // folders must exist and a link leading elsewhere fails. The "/" after top keeps a sibling
    // such as root + "x" from passing as inside root.
    const QString top = QFileInfo(root).canonicalFilePath();
    const QString inner = QFileInfo(dir).canonicalFilePath();
    return !top.isEmpty() && !inner.isEmpty() && (inner == top || inner.startsWith(top + u'/'));
}

// The folder of the archive's first entry (the archive holds the program in a folder).
QString firstFolder(const QString &firstEntry)
{
    // The folder part is everything up to the last slash of the first entry: "pkg/" and
    // "pkg/a.txt" both give "pkg/", and a bare "readme" gives an empty text.
    const qsizetype slash = firstEntry.lastIndexOf(u'/');
    return slash < 0 ? QString() : firstEntry.left(slash + 1);
}

} // namespace

QString PackagedProgramName(const QString &programFile)
{
    const QString suffix = QFileInfo(programFile).suffix();
    return QStringLiteral("MivaneLumetta") + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

QString KeptProgramPath(const QString &programFile, const QString &ownVersion)
{
    const QFileInfo info(programFile);
    const QString stem = info.absolutePath() + u'/' + info.completeBaseName() + u'(' + ownVersion + u')';
    QString path = stem + QStringLiteral(".ex_");
    // Existing files and links, even dangling links that exists() reports as absent, push the
    // counter on: B(1.2).ex_, then B(1.2)(1).ex_, then B(1.2)(2).ex_.
    for (int k = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++k)
        path = stem + QStringLiteral("(%1).ex_").arg(k);
    return path;
}

QString Sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read error part-way also gives the empty text, so a partly read file never yields a
    // digest.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

InstallResult InstallProgramUpdate(const InstallRequest &request)
{
    auto reached = [&request](InstallStep step) {
        if (request.stepReached)
            request.stepReached(step);
    };

    // Downloaded code runs only when it is the archive that was published.
    const QString expected = request.expectedSha256.trimmed().toLower();
    // The published value is trimmed and lower-cased to match Sha256OfFile's lower-case hex; an
    // empty one refuses the archive before the file is read.
    if (expected.isEmpty())
        return failure(InstallStatus::DigestMissing,
            QStringLiteral("公開ページにファイルの確認用の値（SHA-256）が載っていないため、更新を中止しました。\r\n"
                           "ダウンロードしたファイルは使われていません。"));
    const QString actual = Sha256OfFile(request.archive);
    if (actual.isEmpty())
        return failure(InstallStatus::Unreadable, GeneralFailure, request.archive);
    if (actual != expected)
        return failure(InstallStatus::DigestMismatch,
            QStringLiteral(
                "ダウンロードしたファイルが公開されたものと一致しない（SHA-256 が違う）ため、更新を中止しました"
                "。\r\nファイルが壊れているか、別のファイルです。"),
            QStringLiteral("published %1, file %2").arg(expected, actual));
    reached(InstallStep::Verified);

    QString error;
    const ZipReader archive = OpenZipArchive(request.archive, &error);
    if (!archive)
        return failure(InstallStatus::Unreadable, GeneralFailure, error);
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries <= 0)
        return failure(InstallStatus::NoProgram, GeneralFailure, QStringLiteral("empty archive"));
    // Every entry is checked before the first one is unpacked.
    QStringList names;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            return failure(InstallStatus::Unreadable, GeneralFailure, QString::fromUtf8(zip_strerror(archive.get())));
        const QString name = QString::fromUtf8(raw);
        const QString unsafe = UnsafeZipEntryReason(archive.get(), zip_uint64_t(i), name);
        if (!unsafe.isEmpty())
            return failure(InstallStatus::Unsafe,
                QStringLiteral(
                    "更新ファイルに展開先のフォルダーの外を指す項目（%1：%2）があるため、更新を中止しました。")
                    .arg(unsafe, name),
                name);
        // The names are kept so that the unpacking loop reuses exactly the names that were
        // checked.
        names << name;
    }

    const QString folder = QDir::cleanPath(request.unpackFolder);
    if (!QDir().mkpath(folder))
        return failure(InstallStatus::Failed, GeneralFailure, QStringLiteral("cannot create %1").arg(folder));
    for (zip_int64_t i = 0; i < entries; ++i) {
        const QString name = names.at(i);
        const QString target = folder + u'/' + name;
        if (name.endsWith(u'/')) {
            // A folder entry is created first and checked afterwards, since canonicalFilePath
            // needs an existing folder; one that resolves outside the unpack folder fails the
            // install.
            if (!QDir().mkpath(target) || !staysInside(folder, target))
                return failure(InstallStatus::Failed, GeneralFailure, QStringLiteral("cannot create %1").arg(target));
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        // A file's parent folder must resolve inside the unpack folder, and an existing link at
        // the target is refused so that the write cannot follow it elsewhere.
        if (!QDir().mkpath(parent) || !staysInside(folder, parent) || QFileInfo(target).isSymLink())
            return failure(InstallStatus::Unsafe, GeneralFailure, QStringLiteral("outside the folder: %1").arg(name));
        if (!ExtractZipEntry(archive.get(), zip_uint64_t(i), target, MaxEntrySize, {}, &error))
            return failure(InstallStatus::Unreadable, GeneralFailure, error);
    }
    reached(InstallStep::Unpacked);

    const QFileInfo program(request.programFile);
    // The program is looked for only in the first entry's folder, under the packaged name.
    const QString unpacked = folder + u'/' + firstFolder(names.constFirst()) + PackagedProgramName(request.programFile);
    if (!QFileInfo(unpacked).isFile())
        return failure(InstallStatus::NoProgram, GeneralFailure, QStringLiteral("no program at %1").arg(unpacked));

    const QString appFolder = program.absolutePath() + u'/';
    const QString suffix = program.suffix().isEmpty() ? QString() : u'.' + program.suffix();
    // The copy takes the published version into its name beside the running program, e.g.
    // B(2.0).exe for B.exe. A leftover of that name is removed first because QFile::copy does not
    // overwrite.
    const QString newProgram = appFolder + program.completeBaseName() + u'(' + request.publishedVersion + u')' + suffix;
    const QString kept = KeptProgramPath(request.programFile, request.ownVersion);
    QFile::remove(newProgram);
    if (!QFile::copy(unpacked, newProgram)) {
        QFile::remove(newProgram);
        return failure(InstallStatus::Failed, GeneralFailure, QStringLiteral("cannot copy to %1").arg(newProgram));
    }
    // An unpacked file carries no execute rights: the new program gets those of the old one.
    QFile::setPermissions(newProgram, QFile::permissions(request.programFile));
    reached(InstallStep::NewProgramCopied);

    // The running program is moved aside before the new one takes its name; if that fails, the
    // copy is removed and nothing else has changed.
    if (!QFile::rename(request.programFile, kept)) {
        QFile::remove(newProgram);
        return failure(InstallStatus::Failed, GeneralFailure,
            QStringLiteral("cannot rename %1 to %2").arg(request.programFile, kept));
    }
    reached(InstallStep::OldProgramKept);
    if (!QFile::rename(newProgram, request.programFile)) {
        // Never leave the installation without a program: the old one goes back.
        const bool restored = QFile::rename(kept, request.programFile);
        QFile::remove(newProgram);
        InstallResult result = failure(InstallStatus::Failed, GeneralFailure,
            QStringLiteral("cannot rename %1 to %2%3")
                .arg(newProgram, request.programFile,
                    restored ? QStringLiteral("; the old program is back")
                             : QStringLiteral("; the old program stays at ") + kept));
        // keptProgram is set only when the old program could not be moved back, telling the caller
        // where it now lies.
        if (!restored)
            result.keptProgram = kept;
        return result;
    }

    InstallResult result;
    result.status = InstallStatus::Done;
    result.keptProgram = kept;
    return result;
}
