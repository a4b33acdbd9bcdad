/*
 * Wraps libzip for unpacking archives. Error codes become text, and an archive opens read-only
 * with a consistency check under a handle that discards it when released. Entry names are screened
 * by UnsafeZipEntryReason before ExtractZipEntry streams one entry into a new file. The extraction
 * keeps the entry's declared size, the bytes actually read and the file on disk in agreement, or
 * it removes the file.
 */
#include "maintenance/zip_entries.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

// The error struct is initialised from the code and released only after its message has been
// copied into the QString.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// On failure the returned handle is null and the message is written to error without a null check,
// so error must point somewhere.
ZipReader OpenZipArchive(const QString &path, QString *error)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive)
        *error = ZipErrorText(code);
    return ZipReader(archive);
}

QString UnsafeZipEntryReason(zip_t *archive, zip_uint64_t index, const QString &name)
{
    // Backslashes count as separators, so a name written with either kind is judged the same way;
    // a leading slash or a drive letter such as "C:" marks an absolute path.
    QString path = name;
    path.replace(u'\\', u'/');
    if (path.startsWith(u'/') || (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter()))
        return QStringLiteral("絶対パス");
    // Only a whole component equal to ".." matches; a component such as "a..b" or "..." passes.
    if (path.split(u'/').contains(QStringLiteral("..")))
        return QStringLiteral("上位フォルダー（..）を指す名前");
    // Unix archives keep the file mode in the high 16 bits of the external attributes: a symlink
    // with mode 0120777 gives 0xA1FF0000, whose shifted S_IFMT bits equal S_IFLNK. Entries from
    // other systems, or with unreadable attributes, are not treated as links.
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 && system == ZIP_OPSYS_UNIX
        && ((attributes >> 16) & S_IFMT) == S_IFLNK)
        return QStringLiteral("リンク");
    return QString();
}

bool ExtractZipEntry(zip_t *archive, zip_uint64_t index, const QString &target, zip_uint64_t maxSize,
    const std::function<void()> &halfway, QString *error)
{
    // The declared uncompressed size is required because it bounds the extraction and is compared
    // with the bytes read.
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    if (stat.size > maxSize) {
        *error = QStringLiteral("entry too large: %1 bytes").arg(stat.size);
        return false;
    }
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        *error = QString::fromUtf8(zip_strerror(archive));
        return false;
    }
    // The old file is removed first because NewOnly makes open fail when the target already
    // exists.
    QFile::remove(target);
    QFile out(target);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (!ok)
        *error = out.errorString();
    QByteArray buffer(16 * 1024, Qt::Uninitialized);
    zip_uint64_t written = 0;
    bool halfwayCalled = false;
    // Reads 16 KiB chunks until zip_fread returns 0 at the entry's end; a negative count or a
    // short write ends the loop with ok false.
    while (ok) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            // Also a wrong checksum, which the library tells at the end of the entry.
            *error = QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry)));
            ok = false;
        } else if (n == 0) {
            break;
        } else if (out.write(buffer.constData(), n) != n) {
            *error = out.errorString();
            ok = false;
        } else {
            written += zip_uint64_t(n);
            // Fires once, with the data so far flushed, after the first chunk that reaches half
            // the declared size but not all of it: for 100000 bytes that is after the fourth
            // chunk, at 65536 bytes. An entry read in a single chunk never triggers it.
            if (halfway && !halfwayCalled && written * 2 >= stat.size && written < stat.size) {
                halfwayCalled = true;
                out.flush();
                halfway();
            }
        }
    }
    zip_fclose(entry);
    // A shortfall against the declared size fails even when libzip reported no error.
    if (ok && written != stat.size) {
        *error = QStringLiteral("entry size %1, read %2").arg(stat.size).arg(written);
        ok = false;
    }
    // The data is flushed and synced to disk before success is reported; any earlier failure skips
    // both steps, and the partial file is removed.
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (!ok)
        QFile::remove(target);
    return ok;
}
