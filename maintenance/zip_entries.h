#pragma once
// Reading zip archives safely: opening with a consistency check, the test that keeps an entry
// inside the folder it is unpacked into, and the extraction of one entry into a new file.

#include <QString>

#include <zip.h>

#include <functional>
#include <memory>

struct ZipDiscard
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipReader = std::unique_ptr<zip_t, ZipDiscard>;

QString ZipErrorText(int code);
// Opens path read-only; null with the library's reason in error when it is no whole archive.
ZipReader OpenZipArchive(const QString &path, QString *error);

// Why an entry must not be extracted: an absolute path, a name that climbs out of the folder
// with "..", or a link. Empty when the entry is safe.
QString UnsafeZipEntryReason(zip_t *archive, zip_uint64_t index, const QString &name);

// Writes entry index of archive to target (a new file), refusing entries larger than maxSize;
// halfway is called once in the middle. A failed extraction leaves no file.
bool ExtractZipEntry(zip_t *archive, zip_uint64_t index, const QString &target, zip_uint64_t maxSize,
    const std::function<void()> &halfway, QString *error);
