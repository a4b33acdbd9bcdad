#pragma once
// A table that lives in memory: typed columns, rows kept in the order they were added, filter,
// named orders, a calculation rule for internal-calculated columns, and JSON storage.
//
// The JSON layout: {"table": NAME, "columns": [{"name": …, "type": …}, …], "rows": [{…}, …]}.
// Rows hold the stored columns by name; date-times as "yyyy-MM-ddTHH:mm:ss.zzz", yes/no as
// true/false, blobs as base64, null as null. Rows are written in the order they were added,
// whatever the filter and the active order.

#include "data/record_set.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <functional>
#include <vector>

class QIODevice;

// Writes the JSON text of a table (the layout above), a piece at a time, for rows kept anywhere:
// rowAt gives the values of rows 0 to rowCount − 1, every column of fields (computed ones too).
// False when a write fails.
bool WriteTableJson(QIODevice &device, const QString &tableName, const FieldList &fields, qint64 rowCount,
    const std::function<QVariantList(qint64)> &rowAt);

class MemTable : public RecordSet
{
    Q_OBJECT
public:
    explicit MemTable(const QString &tableName = {}, QObject *parent = nullptr);

    QString tableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }

    // Sets the columns; an open table is closed first (its rows are dropped).
    void setFields(const QList<FieldDef> &fields);

    // Drops every row; the table stays open.
    DataResult emptyTable();
    // Takes the values of every row shown, in the order shown (columns as in fields(), computed
    // ones as they stand), and leaves the table empty; a pending change is dropped. No copy of
    // the rows is made: for a reader that goes through them once.
    std::vector<QVariantList> takeRows();
    // Appends one row with these values and posts it: hooks, limits and the rule apply.
    DataResult appendRecord(const QVariantMap &values);

    // Saves every row (a pending change is posted first). Written atomically.
    DataResult save(const QString &path);
    QByteArray toJson();
    // Writes the JSON text to an open device, a piece at a time; false when a write fails.
    bool writeJson(QIODevice &device);
    // Replaces the rows by those of the file and leaves the table open on its first row.
    // Columns are matched by name: missing ones take their defaults, unknown ones are ignored.
    // A table without columns takes those of the file. A file that cannot be read or parsed,
    // or holds a value that does not fit its column, is an error and leaves the table as it
    // was. Stored internal-calculated values are kept as they are in the file.
    DataResult load(const QString &path);
    DataResult fromJson(const QByteArray &json);

protected:
    DataResult doOpen() override;

private:
    QString m_tableName;
};
