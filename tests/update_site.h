#pragma once
// A distribution site for the update tests on the loopback server: a download page with the
// version, the link to the second page and the archive's SHA-256, a second page naming the
// archive on the file server, and the archive itself, built here with libzip.

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "maintenance/update_check.h"

#include "loopback_http_server.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

struct ArchiveEntry
{
    QString name; // ending in "/" for a folder
    QByteArray content; // a link's target for a link
    bool link = false;
};

// Writes a zip archive with the given entries, in order.
inline bool WriteTestArchive(const QString &path, const QList<ArchiveEntry> &entries)
{
    QFile::remove(path);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    for (const ArchiveEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(u'/')) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The buffer must live until the archive is closed: libzip frees its own copy.
            void *copy = malloc(size_t(entry.content.size()) + 1);
            memcpy(copy, entry.content.constData(), size_t(entry.content.size()));
            zip_source_t *source = zip_source_buffer(archive, copy, zip_uint64_t(entry.content.size()), 1);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        if (entry.link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    return zip_close(archive) == 0;
}

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class UpdateSite
{
public:
    static constexpr const char *PagePath = "/software/mivanelumetta";
    static constexpr const char *SecondPagePath = "/download/file/mivanelumetta-latest";
    static constexpr const char *ArchivePath = "/files/2026/MivaneLumetta.zip";

    LoopbackHttpServer server;
    QByteArray newProgram = QByteArrayLiteral("#!/bin/sh\necho new program\n");
    QTemporaryDir work;

    bool start() { return server.listen() && work.isValid(); }
    QString fileServerBase() const { return server.baseUrl() + QStringLiteral("/files/"); }

    // The archive: the program in a folder of its own, and any other entries.
    bool publishArchive(const QList<ArchiveEntry> &extra = {})
    {
        QList<ArchiveEntry> entries {{QStringLiteral("MivaneLumetta/"), {}, false},
            {QStringLiteral("MivaneLumetta/MivaneLumetta"), newProgram, false},
            {QStringLiteral("MivaneLumetta/README.txt"), QByteArrayLiteral("new version"), false}};
        entries += extra;
        const QString path = work.path() + QStringLiteral("/published.zip");
        if (!WriteTestArchive(path, entries))
            return false;
        archive = FileBytes(path);
        server.routes[ArchivePath].body = archive;
        return true;
    }

    // The pages; digest: what the page publishes (the archive's own by default, none when
    // withDigest is false).
    void publishPages(const QString &version, bool withDigest = true, const QByteArray &digestOf = {})
    {
        const QByteArray digest
            = QCryptographicHash::hash(digestOf.isEmpty() ? archive : digestOf, QCryptographicHash::Sha256).toHex();
        QByteArray page = "<html><body><h1>MivaneLumetta<span class=\"version\">" + version.toUtf8()
            + "</span></h1>\n<p><a href=\"/download/file/mivanelumetta-latest\">MivaneLumetta.zip</a>";
        if (withDigest)
            page += " SHA256:" + digest.toUpper();
        page += "</p></body></html>\n";
        server.routes[PagePath].body = page;
        server.routes[SecondPagePath].body = "<html><a href=\"" + fileServerBase().toUtf8()
            + "2026/MivaneLumetta.zip\"><img src=\"x.png\"></a></html>";
    }

    // The reachability test asks this server; the update settings name its pages.
    void configure(IniFile &ini) const
    {
        ini.writeString(QStringLiteral("Network"), QStringLiteral("ReachabilityUrl"), server.baseUrl() + u'/');
        ini.writeString(UpdateSection, QStringLiteral("DownloadPageUrl"), server.baseUrl() + QLatin1String(PagePath));
        ini.writeString(UpdateSection, QStringLiteral("SiteBaseUrl"), server.baseUrl());
        ini.writeString(UpdateSection, QStringLiteral("FileServerBaseUrl"), fileServerBase());
        ini.writeInteger(UpdateSection, QStringLiteral("TimeoutSec"), 10);
    }

    QByteArray archive;
    UpdateSite() { server.routes["/"].body = "ok"; }
};
