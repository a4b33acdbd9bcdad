/*
 * Refills the zip-code tables from the postal lists. Two spec records hold each table's names,
 * archive and CSV entry, URL path, column order and zip-code column, and every function reaches
 * them through ZipTableSpecOf. A file is classified by its name or by the entry its archive holds.
 * Its CSV bytes are read from disk or out of the archive with the checksum verified.
 * RefreshZipTable then writes them in one transaction: batched into unnested arrays on PostgreSQL,
 * row by row elsewhere. The shipped-archive helpers search a list of folders and fill both tables
 * under one processing dialog.
 */
#include "postal/zip_table_refresh.h"

#include "common/app_paths.h"
#include "common/processing.h"
#include "data/database.h"
#include "postal/zip_town_lookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <zip.h>

#include <memory>

namespace {

// Address list: the first four CSV columns fill the table in order, and column 0 holds the zip
// code.
const ZipTableSpec AddressSpec {ZipTableKind::Address, QStringLiteral("PostZipCode"), QStringLiteral("savePostZipCode"),
    QStringLiteral("KEN_ALL_ROME.zip"), QStringLiteral("KEN_ALL_ROME.CSV"),
    QStringLiteral("/zipcode/dl/roman/KEN_ALL_ROME.zip"), QStringLiteral("PostZipCodePath"),
    {QStringLiteral("ZipCode"), QStringLiteral("Prefectures"), QStringLiteral("Municipalities"),
        QStringLiteral("Machi")},
    0};

// Office list: eight columns, with the zip code in the eighth (index 7), the same column
// JigyosyoZipCodes reads from the CSV.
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

// The path is prefixed to libzip's message; the returned handle is null on failure.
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
        // Entries without a name are skipped. Only the last path component is compared, so
        // "data/ken_all_rome.csv" matches, and the first match wins.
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

// Exactly seven ASCII digits: full-width digits or a hyphenated code such as "100-0001" fail.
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
    // A name match decides without opening the file; a renamed file is recognised only when it
    // ends in .zip and holds one of the lists, with Address tried first.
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
    // Anything not ending in .zip is taken as a bare CSV and read whole, as it stands.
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
    // Entries above 512 MiB, or without a declared size, are refused before a buffer of that size
    // is allocated.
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
    // zip_fread may return fewer bytes than asked for, so the loop runs until the buffer is full;
    // a 0 before that means the entry is shorter than declared and counts as a failure.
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
    // Any further byte means the entry is longer than declared, which fails as well.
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

namespace {

// The server's types of the table's columns, in the order of spec.columns; empty when one is missing.
QStringList serverColumnTypes(Database &db, const ZipTableSpec &spec)
{
    // The table name is lowered because PostgreSQL stores unquoted identifiers in lower case; only
    // columns of the current schema are read.
    QSqlQuery query(db.connection());
    query.prepare(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                 "WHERE table_schema = current_schema() AND table_name = ?"));
    query.addBindValue(spec.table.toLower());
    QHash<QString, QString> types;
    // Only type names of lower-case letters and spaces, such as "character varying" or "integer",
    // are kept, since they are pasted into the SQL as CAST(? AS type[]). A failed query leaves the
    // map empty, and the result is then empty too.
    static const QRegularExpression typeName(QStringLiteral("^[a-z ]+$"));
    if (query.exec()) {
        while (query.next()) {
            const QString type = query.value(1).toString();
            if (typeName.match(type).hasMatch())
                types.insert(query.value(0).toString(), type);
        }
    }
    QStringList ordered;
    for (const QString &column : spec.columns) {
        const QString type = types.value(column.toLower());
        if (type.isEmpty())
            return {};
        ordered.append(type);
    }
    return ordered;
}

// One value of a PostgreSQL array written as text: quoted, with quote and backslash escaped.
void appendArrayElement(QString &array, const QString &value, bool first)
{
    // For example, the values a"b and c\d build "a\"b","c\\d"; flush wraps the whole list in
    // braces.
    if (!first)
        array += u',';
    array += u'"';
    for (const QChar c : value) {
        if (c == u'"' || c == u'\\')
            array += u'\\';
        array += c;
    }
    array += u'"';
}

} // namespace

ZipRefreshResult RefreshZipTable(Database &db, ZipTableKind kind, const QByteArray &csv)
{
    const ZipTableSpec &spec = ZipTableSpecOf(kind);
    // Everything below runs inside this transaction, so rollBack also undoes the save-table copy
    // and the delete, not only the inserted rows.
    if (!db.transaction())
        return failed(db.lastError());
    auto rollBack = [&db](const QString &error) {
        db.rollback();
        return failed(error);
    };
    db.exec(QStringLiteral("Drop Table ") + spec.saveTable); // missing before the first refresh
    // The current rows are copied into the freshly made save table before the table is emptied.
    if (const SqlResult saved = db.exec(QStringLiteral("SELECT * INTO   %1 FROM  %2").arg(spec.saveTable, spec.table));
        !saved)
        return rollBack(saved.error);
    if (const SqlResult emptied = db.exec(QStringLiteral("Delete  * FROM  ") + spec.table); !emptied)
        return rollBack(emptied.error);

    // Plain positional placeholders, and binding by position, which is what a quarter of a
    // million values want. A server answers every statement over the network: there the rows go
    // 10,000 at a time, each column as one array bound as a parameter and unnested into rows.
    const int width = int(spec.columns.size());
    // PostgreSQL gets one INSERT … SELECT FROM unnest over one typed array per column; other
    // dialects run a plain VALUES insert once per row.
    const bool server = db.dialect() == SqlDialect::Postgres;
    constexpr int batchRows = 10000;
    QStringList marks;
    if (server) {
        const QStringList types = serverColumnTypes(db, spec);
        // Without a usable type for every column the array casts cannot be written, so the refresh
        // rolls back before inserting anything.
        if (types.size() != width)
            return rollBack(QStringLiteral("%1: the columns of the table cannot be read").arg(spec.table));
        for (const QString &type : types)
            marks.append(QStringLiteral("CAST(? AS %1[])").arg(type));
    } else {
        for (int c = 0; c < width; ++c)
            marks.append(QStringLiteral("?"));
    }
    QSqlQuery insert(db.connection());
    if (!insert.prepare(
            (server ? QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)"))
                .arg(spec.table, spec.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
        return rollBack(insert.lastError().text());

    QString error;
    // Holds one array body per column, growing by one element per pending row; flush binds each as
    // {…}, clears it and executes, sending up to 10,000 rows in one statement.
    QStringList arrays(width);
    int pendingRows = 0;
    auto flush = [&] {
        for (int c = 0; c < width; ++c) {
            insert.bindValue(c, QString(u'{' + arrays.at(c) + u'}'));
            arrays[c].clear();
        }
        pendingRows = 0;
        if (insert.exec())
            return true;
        error = insert.lastError().text();
        return false;
    };

    // The processing dialog is stepped 100 times over the rows; the list's size gives the guess.
    const qsizetype stepEvery = qMax<qsizetype>(1, csv.size() / (kind == ZipTableKind::Address ? 89 : 139) / 100);
    int count = 0;
    const LoadResult read = ForEachPostalCsvRow(csv, [&](const QStringList &row) {
        // The row is checked before any value is queued; returning false stops the parser, and the
        // message set here rolls everything back.
        if (row.size() < width || !isSevenDigits(row.at(spec.zipColumn))) {
            error = QStringLiteral("%1: line %2 is not a row of %3").arg(spec.csvName).arg(count + 1).arg(spec.table);
            return false;
        }
        if (server) {
            for (int c = 0; c < width; ++c)
                appendArrayElement(arrays[c], row.at(c), pendingRows == 0);
            // A full batch is sent at once; pendingRows restarts at 0, so the next row's first
            // element again goes in without a leading comma.
            if (++pendingRows == batchRows && !flush())
                return false;
        } else {
            for (int c = 0; c < width; ++c)
                insert.bindValue(c, row.at(c));
            if (!insert.exec()) {
                error = insert.lastError().text();
                return false;
            }
        }
        if (++count % stepEvery == 0)
            StepProcessing();
        return true;
    });
    // The last, partial batch is sent only when parsing succeeded; a failure there is reported
    // through error, which is checked below.
    if (read && error.isEmpty() && pendingRows > 0)
        flush();
    // finish tells the driver that no more results will be fetched before the transaction ends.
    insert.finish();
    if (!read)
        return rollBack(read.error);
    if (!error.isEmpty())
        return rollBack(error);
    // A list without rows would leave the table empty, so it is refused like any other error.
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

// -1 distinguishes a failed query from an empty table, which counts 0.
int CountZipTableRows(Database &db, ZipTableKind kind)
{
    QSqlQuery query = db.select(QStringLiteral("Select Count(*) From ") + ZipTableSpecOf(kind).table);
    return query.isActive() && query.next() ? query.value(0).toInt() : -1;
}

QStringList ShippedZipArchiveFolders()
{
    QStringList folders;
    // Folders are normalised and given a trailing slash, empty ones are dropped, and a duplicate
    // keeps only its first place, so the search order holds.
    auto add = [&folders](const QString &folder) {
        if (folder.isEmpty())
            return;
        const QString clean = withSlash(QDir::cleanPath(folder));
        if (!folders.contains(clean))
            folders.append(clean);
    };
    add(qEnvironmentVariable("LUMETTA_JAPANPOST_DIR"));
    add((AppDir.isEmpty() ? ProgramDir() : AppDir) + QStringLiteral("japanpost"));
    // The program file's folder is known only once an application object exists.
    if (QCoreApplication::instance()) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        add(programFolder + QStringLiteral("/japanpost"));
        add(programFolder + QStringLiteral("/../share/mivanelumetta/japanpost"));
    }
    // LUMETTA_SOURCE_DIR is a macro pasted into the string at build time, so this entry names the
    // source tree's folder.
    add(QStringLiteral(LUMETTA_SOURCE_DIR "/resources/japanpost"));
    return folders;
}

QString ShippedZipArchivePath(ZipTableKind kind)
{
    const QString name = ZipTableSpecOf(kind).archiveName;
    // The first folder holding a regular file of that name wins; the result is empty when none
    // does.
    for (const QString &folder : ShippedZipArchiveFolders())
        if (QFileInfo(folder + name).isFile())
            return folder + name;
    return QString();
}

ZipSetUpResult FillZipTablesFromShippedArchives(Database &db)
{
    ZipSetUpResult result;
    QStringList errors;
    // One dialog spans both tables with 200 steps, matching two refreshes of about 100 steps each.
    ShowProcessing(QStringLiteral("郵便番号データをデータベースにセットしています"), 200, false);
    for (const ZipTableKind kind : AllZipTableKinds) {
        const QString path = ShippedZipArchivePath(kind);
        // A missing archive fails that table only; the other table is still refreshed, each in its
        // own transaction.
        const ZipRefreshResult refreshed = path.isEmpty()
            ? failed(QStringLiteral("%1 was not shipped with the program").arg(ZipTableSpecOf(kind).archiveName))
            : RefreshZipTableFromFile(db, kind, path);
        if (!refreshed)
            errors.append(refreshed.error);
        (kind == ZipTableKind::Address ? result.addressRows : result.officeRows) = refreshed.count;
    }
    CloseProcessing();
    // ok holds only when both tables were refreshed; a failed table reports 0 rows, and the
    // messages are joined one per line.
    result.ok = errors.isEmpty();
    result.error = errors.join(u'\n');
    return result;
}
