#pragma once
// Refilling the two zip-code tables from Japan Post's lists: the archives KEN_ALL_ROME.zip and
// jigyosyo.zip (or the bare CSV files), read with libzip, parsed by column position and written
// in one transaction that first keeps the previous rows in the table's save table. Any failure
// rolls back: the table keeps its rows.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

enum class ZipTableKind { Address, Office };

struct ZipTableSpec
{
    ZipTableKind kind;
    QString table; // PostZipCode
    QString saveTable; // savePostZipCode
    QString archiveName; // KEN_ALL_ROME.zip, as Japan Post names it
    QString csvName; // KEN_ALL_ROME.CSV, the list inside the archive
    QString urlPath; // the archive's path on Japan Post's download host
    QString iniPathKey; // key of section "Network" that may replace urlPath
    QStringList columns; // the table's columns: the CSV's first columns go into them in order
    int zipColumn; // the column holding the seven-digit zip code
};

const ZipTableSpec &ZipTableSpecOf(ZipTableKind kind);
inline constexpr ZipTableKind AllZipTableKinds[] = {ZipTableKind::Address, ZipTableKind::Office};

// Which table a file is meant for: by the name of the file (KEN_ALL_ROME.zip / .CSV,
// jigyosyo.zip / JIGYOSYO.CSV, without regard to letter case), else by the list an archive holds.
std::optional<ZipTableKind> ZipTableKindOfFile(const QString &path);

struct ZipSource
{
    bool ok = false;
    QString error;
    QByteArray csv; // the list's bytes as published (CP932)
};

// The list of a table out of an archive (the entry named like the table's CSV, without regard to
// letter case; its checksum is verified) or out of a bare CSV file.
ZipSource ReadZipTableSource(const QString &path, ZipTableKind kind);

struct ZipRefreshResult
{
    bool ok = false;
    int count = 0; // data lines written
    QString error;
    explicit operator bool() const { return ok; }
};

// Replaces the table's rows with the list's rows, in one transaction: the save table is dropped
// and made again from the table, the table emptied and the list inserted through one prepared
// statement. A list without rows, a row with fewer columns than the table or without a
// seven-digit zip code, or any failing statement rolls everything back.
// A processing dialog that shows is stepped 100 times over the rows written.
ZipRefreshResult RefreshZipTable(Database &db, ZipTableKind kind, const QByteArray &csv);
ZipRefreshResult RefreshZipTableFromFile(Database &db, ZipTableKind kind, const QString &path);

// Rows of a table, or -1 when it cannot be read.
int CountZipTableRows(Database &db, ZipTableKind kind);

// The archives shipped with the program. They are looked for in this order: the folder named
// by LUMETTA_JAPANPOST_DIR (packaged installs, tests), the folder "japanpost" of the program
// folder (AppDir), of the folder of the program file, the installed data folder
// (../share/mivanelumetta/japanpost beside bin/), and the source tree this program was built
// from. The first folder holding the archive wins.
QStringList ShippedZipArchiveFolders();
QString ShippedZipArchivePath(ZipTableKind kind);

struct ZipSetUpResult
{
    bool ok = false;
    int addressRows = 0;
    int officeRows = 0;
    QString error;
};

// Fills both tables from the shipped archives, with the processing dialog showing the rows.
// A table whose archive is missing or unreadable keeps its rows; ok only when both were filled.
ZipSetUpResult FillZipTablesFromShippedArchives(Database &db);
