#pragma once
// Town names per zip code, as the address zip-code table (PostZipCode) lists them. The code
// builder cuts the part of an address up to the town name off with them before it extracts
// the address number, so that town names such as 三番町 or 北3条西 leak no numbers.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringTokenizer>

#include <functional>

class Database;

// One row of the table, as the table holds it.
struct ZipTownRow
{
    QString zipCode; // ZipCode
    QString prefectures; // Prefectures
    QString municipalities; // Municipalities, "札幌市　中央区" with the full-width blank
    QString machi; // Machi, with its notes: 北六条東（１～７丁目）
};

// A row prepared for matching; every text is folded as addresses are (FoldAddressText).
struct ZipTown
{
    QString prefecture;
    QStringList municipalities; // 札幌市中央区, 中央区, 札幌市
    QStringList towns; // every way the town may be written: 北3条西, 北三条西
    bool representative = false; // 以下に掲載がない場合: the zip gets no barcode
};

ZipTown PrepareZipTown(const ZipTownRow &row);

// The prepared rows of one zip code packed into one text, so that a look-up per address
// touches little memory: rows are separated by U+001E, a row's fields by U+001F, the forms
// of a list by U+001D. Copies share the text.
class ZipTowns
{
public:
    ZipTowns() = default;
    void append(const ZipTown &row);
    bool isEmpty() const { return m_packed.isEmpty(); }
    bool isRepresentative() const;
    // The rows unpacked again.
    QList<ZipTown> rows() const;

    // Calls visit(prefecture, municipalities, towns, representative) for every row; the two
    // lists come as views whose forms are separated by ListSeparator.
    template <typename Visit> void visitRows(Visit &&visit) const;

    static constexpr char16_t RowSeparator = 0x1E;
    static constexpr char16_t FieldSeparator = 0x1F;
    static constexpr char16_t ListSeparator = 0x1D;

private:
    QString m_packed;
};

template <typename Visit> void ZipTowns::visitRows(Visit &&visit) const
{
    for (const QStringView row : qTokenize(m_packed, QChar(RowSeparator))) {
        QStringView fields[4];
        int n = 0;
        for (const QStringView field : qTokenize(row, QChar(FieldSeparator))) {
            if (n < 4)
                fields[n++] = field;
        }
        visit(fields[0], fields[1], fields[2], fields[3] == u"R");
    }
}

class ZipTownLookup
{
public:
    virtual ~ZipTownLookup() = default;
    // True when the table holds no rows at all; the builder then relies on the rules alone.
    virtual bool isEmpty() const = 0;
    // The prepared rows of a seven-digit zip code (half-width digits); empty when unknown.
    virtual ZipTowns townsFor(const QString &zip7) const = 0;
};

struct LoadResult
{
    bool ok = false;
    QString error;
    int rows = 0;
    explicit operator bool() const { return ok; }
};

// The rows held in memory. Filled from the table's rows in table order (a long town name is
// split over consecutive rows of the same zip code, and they are joined again here), or from
// Japan Post's KEN_ALL.CSV or KEN_ALL_ROME.CSV (CP932 or UTF-8).
class MemoryZipTownLookup : public ZipTownLookup
{
public:
    bool isEmpty() const override { return m_towns.isEmpty(); }
    ZipTowns townsFor(const QString &zip7) const override;

    void clear() { m_towns.clear(); }
    // Replaces the contents.
    void setRows(const QList<ZipTownRow> &rows);
    LoadResult loadCsv(const QString &path);
    qsizetype zipCount() const { return m_towns.size(); }

private:
    QHash<int, ZipTowns> m_towns;
};

// What the data module needs: the rows of PostZipCode, in table order.
MemoryZipTownLookup ZipTownLookupFromRows(const QList<ZipTownRow> &rows);
// Fills towns from the PostZipCode table of an open database.
LoadResult LoadZipTownsFromDatabase(Database &db, MemoryZipTownLookup &towns);

// Reads a CSV file of Japan Post's zip-code lists (quoted fields, CP932 or UTF-8) into rows of
// fields. Lines that hold no field are skipped.
struct CsvRows
{
    LoadResult result;
    QList<QStringList> rows;
};
CsvRows ReadPostalCsv(const QString &path);
CsvRows ParsePostalCsv(QByteArray bytes);
// The same lines handed one by one to visit, which returns false to stop; result.rows counts
// the lines handed over.
LoadResult ForEachPostalCsvRow(QByteArray bytes, const std::function<bool(const QStringList &)> &visit);
// The address rows of KEN_ALL (15 columns: zip in the 3rd, names in the 7th to 9th) or of
// KEN_ALL_ROME and the table itself (zip and the three names in the first four).
QList<ZipTownRow> ZipTownRowsFromCsv(const QList<QStringList> &rows);
