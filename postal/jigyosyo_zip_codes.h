#pragma once
// The individual zip codes of large-volume business offices (JigyosyoZipCode), held in
// memory so that building the barcodes of a list runs no query per row. Reload it whenever
// the table changes.

#include "postal/zip_town_lookup.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Database;

class JigyosyoZipCodes
{
public:
    // Reads every ZipCode of the table. On failure the set is empty and loadFailed() holds
    // until the next successful load: rows built meanwhile get the unknown-error words.
    LoadResult reload(Database &db);
    // Japan Post's JIGYOSYO.CSV (the code in the 8th column), CP932 or UTF-8.
    LoadResult loadCsv(const QString &path);
    void setCodes(const QStringList &codes);
    void setLoadFailed(const QString &error);

    // Compares the text as it stands, as the table's ZipCode = '…' look-up does.
    bool contains(const QString &zipCode) const { return m_codes.contains(zipCode); }
    bool loadFailed() const { return m_failed; }
    QString lastError() const { return m_error; }
    qsizetype size() const { return m_codes.size(); }

private:
    QSet<QString> m_codes;
    bool m_failed = false;
    QString m_error;
};
