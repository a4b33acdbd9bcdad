#pragma once
// The print data of a run kept in a temporary file instead of memory, for the command line, whose
// lists may be far longer than memory should hold: the rows are taken from CustDataPT a piece at
// a time and read back as the check, the report and the saved print data read them.

#include "data/row_spool.h"
#include "print/print_data.h"

class MemTable;
class QIODevice;

class PrintDataSpool
{
public:
    // Moves every row of print, in the order shown and with its computed columns, after the rows
    // taken before, and leaves print empty. The first call takes print's columns.
    DataResult takeRows(MemTable &print);
    // The print rows as taken, before any widening. Every PrintRows made here reads on its own, so
    // two of them may be read in two threads at once (while no rows are taken or widened).
    qint64 printRowCount() const { return m_rows.count(); }
    PrintRows printRows() const;

    // Widens the rows for a run as ExpandPrintRows widens CustDataPT; fillerRow: the values of a
    // filler row of CustDataPT.
    void expand(const PrintRowExpansion &expansion, const QVariantList &fillerRow);
    // The rows of the run: copies and fillers included once expanded.
    qint64 rowCount() const { return m_expansion.rowCount(m_rows.count()); }
    PrintRows rows() const;
    // The run's rows as CustDataPT writes itself to JSON (MemTable::writeJson).
    bool writeJson(QIODevice &device) const;

    void clear();

private:
    QVariantList valuesAt(RowSpool::Reader &reader, qint64 index) const;

    QString m_tableName;
    FieldList m_fields;
    RowSpool m_rows;
    PrintRowExpansion m_expansion;
    QVariantList m_fillerRow;
};
