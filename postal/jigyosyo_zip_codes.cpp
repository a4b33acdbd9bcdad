/*
 * Keeps the business-office zip codes as an in-memory set, filled either from the database table
 * or from the CSV, with a failure flag and message shared by both paths. Each load replaces the
 * whole set; a failed load empties it and sets the flag until a later success clears it.
 */
#include "postal/jigyosyo_zip_codes.h"

#include "data/database.h"

#include <QSqlQuery>

LoadResult JigyosyoZipCodes::reload(Database &db)
{
    LoadResult result;
    QSqlQuery query = db.select(QStringLiteral("Select ZipCode from JigyosyoZipCode"));
    if (!query.isActive()) {
        setLoadFailed(db.lastError());
        result.error = m_error;
        return result;
    }
    QSet<QString> codes;
    // Duplicate codes collapse into one entry, so rows counts distinct codes, not table rows.
    while (query.next())
        codes.insert(query.value(0).toString());
    m_codes = std::move(codes);
    m_failed = false;
    m_error.clear();
    result.ok = true;
    result.rows = int(m_codes.size());
    return result;
}

LoadResult JigyosyoZipCodes::loadCsv(const QString &path)
{
    const CsvRows csv = ReadPostalCsv(path);
    if (!csv.result) {
        setLoadFailed(csv.result.error);
        return csv.result;
    }
    QStringList codes;
    codes.reserve(csv.rows.size());
    for (const QStringList &row : csv.rows)
        if (row.size() >= 8)
            codes.append(row.at(7));
    setCodes(codes);
    LoadResult result;
    result.ok = true;
    result.rows = int(codes.size());
    return result;
}

void JigyosyoZipCodes::setCodes(const QStringList &codes)
{
    m_codes = QSet<QString>(codes.cbegin(), codes.cend());
    m_failed = false;
    m_error.clear();
}

void JigyosyoZipCodes::setLoadFailed(const QString &error)
{
    m_codes.clear();
    m_failed = true;
    m_error = error;
}
