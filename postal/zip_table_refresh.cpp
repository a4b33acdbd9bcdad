#include "postal/zip_table_refresh.h"

#include "common/app_paths.h"
#include "common/processing.h"
#include "data/database.h"
#include "postal/zip_town_lookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <zip.h>

#include <memory>

namespace {

const ZipTableSpec AddressSpec {ZipTableKind::Address, QStringLiteral("PostZipCode"), QStringLiteral("savePostZipCode"),
    QStringLiteral("KEN_ALL_ROME.zip"), QStringLiteral("KEN_ALL_ROME.CSV"),
    QStringLiteral("/zipcode/dl/roman/KEN_ALL_ROME.zip"), QStringLiteral("PostZipCodePath"),
    {QStringLiteral("ZipCode"), QStringLiteral("Prefectures"), QStringLiteral("Municipalities"),
        QStringLiteral("Machi")},
    0};

const ZipTableSpec OfficeSpec {ZipTableKind::Office, QStringLiteral("JigyosyoZipCode"),
    QStringLiteral("saveJigyosyoZipCode"), QStringLiteral("jigyosyo.zip"), QStringLiteral("JIGYOSYO.CSV"),
    QStringLiteral("/zipcode/dl/jigyosyo/zip/jigyosyo.zip"), QStringLiteral("JigyosyoZipCodePath"),
    {QStringLiteral("JISCode"), QStringLiteral("NameKana"), QStringLiteral("NameKanji"), QStringLiteral("Prefectures"),
        QStringLiteral("Municipalities"), QStringLiteral("Town"), QStringLiteral("AddNo"), QStringLiteral("ZipCode")},
    7};

struct ZipArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;

ZipArchive openArchive(const QString &path, QString *error)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
    }
    return ZipArchive(archive);
}

// The entry whose file name (without folder) equals name without regard to letter case; -1 if none.
zip_int64_t findEntry(zip_t *archive, const QString &name)
{
    const zip_int64_t entries = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char *raw = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString entry = QString::fromUtf8(raw).section(u'/', -1);
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool isArchiveName(const QString &path)
{
    return path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive);
}

bool isSevenDigits(const QString &text)
{
    if (text.size() != 7)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

ZipRefreshResult failed(const QString &error)
{
    ZipRefreshResult result;
    result.error = error;
    return result;
}

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

const ZipTableSpec &ZipTableSpecOf(ZipTableKind kind)
{
    return kind == ZipTableKind::Address ? AddressSpec : OfficeSpec;
}

std::optional<ZipTableKind> ZipTableKindOfFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    for (const ZipTableKind kind : AllZipTableKinds) {
        const ZipTableSpec &spec = ZipTableSpecOf(kind);
        if (name.compare(spec.archiveName, Qt::CaseInsensitive) == 0
            || name.compare(spec.csvName, Qt::CaseInsensitive) == 0)
            return kind;
    }
    if (!isArchiveName(path))
        return std::nullopt;
    QString error;
    const ZipArchive archive = openArchive(path, &error);
    if (!archive)
        return std::nullopt;
    for (const ZipTableKind kind : AllZipTableKinds)
        if (findEntry(archive.get(), ZipTableSpecOf(kind).csvName) >= 0)
            return kind;
    return std::nullopt;
}

ZipSource ReadZipTableSource(const QString &path, ZipTableKind kind)
{
    ZipSource source;
    const ZipTableSpec &spec = ZipTableSpecOf(kind);
    if (!isArchiveName(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            source.error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return source;
        }
        source.csv = file.readAll();
        source.ok = true;
        return source;
    }

    const ZipArchive archive = openArchive(path, &source.error);
    if (!archive)
        return source;
    const zip_int64_t index = findEntry(archive.get(), spec.csvName);
    if (index < 0) {
        source.error = QStringLiteral("%1: no %2 in the archive").arg(path, spec.csvName);
        return source;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || stat.size > zip_uint64_t(512) * 1024 * 1024) {
        source.error = QStringLiteral("%1: %2 cannot be read").arg(path, spec.csvName);
        return source;
    }
    zip_file_t *entry = zip_fopen_index(archive.get(), zip_uint64_t(index), 0);
    if (!entry) {
        source.error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_strerror(archive.get())));
        return source;
    }
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    qsizetype done = 0;
    bool readFailed = false;
    while (done < bytes.size()) {
        const zip_int64_t n = zip_fread(entry, bytes.data() + done, zip_uint64_t(bytes.size() - done));
        if (n <= 0) {
            readFailed = true;
            break;
        }
        done += qsizetype(n);
    }
    // Reading to the end verifies the checksum: a damaged entry fails here.
    char extra = 0;
    if (!readFailed && zip_fread(entry, &extra, 1) != 0)
        readFailed = true;
    if (readFailed)
        source.error = QStringLiteral("%1: %2: %3")
                           .arg(path, spec.csvName, QString::fromUtf8(zip_error_strerror(zip_file_get_error(entry))));
    zip_fclose(entry);
    if (readFailed)
        return source;
    source.csv = std::move(bytes);
    source.ok = true;
    return source;
}

ZipRefreshResult RefreshZipTable(Database &db, ZipTableKind kind, const QByteArray &csv)
{
    const ZipTableSpec &spec = ZipTableSpecOf(kind);
    if (!db.transaction())
        return failed(db.lastError());
    auto rollBack = [&db](const QString &error) {
        db.rollback();
        return failed(error);
    };
    db.exec(QStringLiteral("Drop Table ") + spec.saveTable); // missing before the first refresh
    if (const SqlResult saved = db.exec(QStringLiteral("SELECT * INTO   %1 FROM  %2").arg(spec.saveTable, spec.table));
        !saved)
        return rollBack(saved.error);
    if (const SqlResult emptied = db.exec(QStringLiteral("Delete  * FROM  ") + spec.table); !emptied)
        return rollBack(emptied.error);

    // Plain positional placeholders: the statement is the same in every engine, and binding
    // by position is what a quarter of a million values want. A server answers every statement
    // over the network, so there the rows go in batches, many to a statement.
    const int width = int(spec.columns.size());
    const int batchRows = db.dialect() == SqlDialect::Postgres ? 1000 : 1;
    QStringList marks;
    for (int c = 0; c < width; ++c)
        marks.append(QStringLiteral("?"));
    const QString group = u'(' + marks.join(QStringLiteral(", ")) + u')';
    auto prepareFor = [&](QSqlQuery &query, int rows) {
        QStringList groups;
        for (int r = 0; r < rows; ++r)
            groups.append(group);
        return query.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(spec.table, spec.columns.join(QStringLiteral(", ")), groups.join(QStringLiteral(", "))));
    };
    QSqlQuery insert(db.connection());
    if (!prepareFor(insert, batchRows))
        return rollBack(insert.lastError().text());

    QString error;
    QVariantList pending;
    pending.reserve(batchRows * width);
    auto flush = [&](QSqlQuery &query) {
        for (int i = 0; i < pending.size(); ++i)
            query.bindValue(i, pending.at(i));
        pending.clear();
        if (query.exec())
            return true;
        error = query.lastError().text();
        return false;
    };

    // The processing dialog is stepped 100 times over the rows; the list's size gives the guess.
    const qsizetype stepEvery = qMax<qsizetype>(1, csv.size() / (kind == ZipTableKind::Address ? 89 : 139) / 100);
    int count = 0;
    const LoadResult read = ForEachPostalCsvRow(csv, [&](const QStringList &row) {
        if (row.size() < width || !isSevenDigits(row.at(spec.zipColumn))) {
            error = QStringLiteral("%1: line %2 is not a row of %3").arg(spec.csvName).arg(count + 1).arg(spec.table);
            return false;
        }
        for (int c = 0; c < width; ++c)
            pending.append(row.at(c));
        if (pending.size() == batchRows * width && !flush(insert))
            return false;
        if (++count % stepEvery == 0)
            StepProcessing();
        return true;
    });
    insert.finish();
    if (read && error.isEmpty() && !pending.isEmpty()) {
        QSqlQuery rest(db.connection());
        if (!prepareFor(rest, int(pending.size() / width)))
            error = rest.lastError().text();
        else
            flush(rest);
    }
    if (!read)
        return rollBack(read.error);
    if (!error.isEmpty())
        return rollBack(error);
    if (count == 0)
        return rollBack(QStringLiteral("%1: the list holds no rows").arg(spec.csvName));
    if (!db.commit())
        return rollBack(db.lastError());
    ZipRefreshResult result;
    result.ok = true;
    result.count = count;
    return result;
}

ZipRefreshResult RefreshZipTableFromFile(Database &db, ZipTableKind kind, const QString &path)
{
    const ZipSource source = ReadZipTableSource(path, kind);
    if (!source.ok)
        return failed(source.error);
    return RefreshZipTable(db, kind, source.csv);
}

int CountZipTableRows(Database &db, ZipTableKind kind)
{
    QSqlQuery query = db.select(QStringLiteral("Select Count(*) From ") + ZipTableSpecOf(kind).table);
    return query.isActive() && query.next() ? query.value(0).toInt() : -1;
}

QStringList ShippedZipArchiveFolders()
{
    QStringList folders;
    auto add = [&folders](const QString &folder) {
        if (folder.isEmpty())
            return;
        const QString clean = withSlash(QDir::cleanPath(folder));
        if (!folders.contains(clean))
            folders.append(clean);
    };
    add(qEnvironmentVariable("LUMETTA_JAPANPOST_DIR"));
    add((AppDir.isEmpty() ? ProgramDir() : AppDir) + QStringLiteral("japanpost"));
    if (QCoreApplication::instance()) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        add(programFolder + QStringLiteral("/japanpost"));
        add(programFolder + QStringLiteral("/../share/mivanelumetta/japanpost"));
    }
    add(QStringLiteral(LUMETTA_SOURCE_DIR "/resources/japanpost"));
    return folders;
}

QString ShippedZipArchivePath(ZipTableKind kind)
{
    const QString name = ZipTableSpecOf(kind).archiveName;
    for (const QString &folder : ShippedZipArchiveFolders())
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return QString();
}

ZipSetUpResult FillZipTablesFromShippedArchives(Database &db)
{
    ZipSetUpResult result;
    QStringList errors;
    ShowProcessing(QStringLiteral("郵便番号データをデータベースにセットしています"), 200, false);
    for (const ZipTableKind kind : AllZipTableKinds) {
        const QString path = ShippedZipArchivePath(kind);
        const ZipRefreshResult refreshed = path.isEmpty()
            ? failed(QStringLiteral("%1 was not shipped with the program").arg(ZipTableSpecOf(kind).archiveName))
            : RefreshZipTableFromFile(db, kind, path);
        if (!refreshed)
            errors.append(refreshed.error);
        (kind == ZipTableKind::Address ? result.addressRows : result.officeRows) = refreshed.count;
    }
    CloseProcessing();
    result.ok = errors.isEmpty();
    result.error = errors.join(u'\n');
    return result;
}
