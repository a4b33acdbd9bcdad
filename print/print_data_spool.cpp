/*
 * Keeps the print rows of a run in a RowSpool instead of a table. takeRows drains a MemTable into
 * the spool, and expand records how one run widens those rows with copies and a filler row.
 * printRows, rows and writeJson each open a reader of their own over the same spool. Columns and
 * table name come from the first takeRows, so it has to run before any reading. clear drops the
 * rows and the widening but keeps the columns.
 */
#include "print/print_data_spool.h"

#include "data/mem_table.h"

DataResult PrintDataSpool::takeRows(MemTable &print)
{
    // Only a first fill sets the columns; later calls read print by the column positions stored
    // then.
    if (m_fields.isEmpty()) {
        m_tableName = print.tableName();
        m_fields = print.fields();
    }
    const int columns = m_fields.size();
    DataResult result = DataResult::success();
    // Stops at the first failed append, but print is still emptied and that failure is returned.
    for (int pos = 0; result && pos < print.rowCount(); ++pos) {
        QVariantList values;
        values.reserve(columns);
        for (int f = 0; f < columns; ++f)
            values.append(print.valueAt(pos, f)); // computed columns are worked out here
        result = m_rows.append(values);
    }
    print.emptyTable();
    return result;
}

PrintRows PrintDataSpool::printRows() const
{
    // Each reading of the rows has a reader of its own: the check may read them in another
    // thread while the report reads them.
    return {m_rows.count(),
        [reader = std::shared_ptr<RowSpool::Reader>(m_rows.reader()), columns = PrintRowColumns(m_fields)](
            qint64 index) { return columns.of(reader->at(index)); }};
}

void PrintDataSpool::expand(const PrintRowExpansion &expansion, const QVariantList &fillerRow)
{
    m_expansion = expansion;
    m_fillerRow = fillerRow;
}

QVariantList PrintDataSpool::valuesAt(RowSpool::Reader &reader, qint64 index) const
{
    // A negative row from the expansion marks a filler, which reads the stored filler values
    // instead of a spooled row.
    const qint64 row = m_expansion.printRowOf(index);
    return row < 0 ? m_fillerRow : reader.at(row);
}

PrintRows PrintDataSpool::rows() const
{
    // The lambda captures this, so these PrintRows must not outlive the spool, and each call reads
    // the expansion current at that time.
    return {rowCount(),
        [this, reader = std::shared_ptr<RowSpool::Reader>(m_rows.reader()), columns = PrintRowColumns(m_fields)](
            qint64 index) { return columns.of(valuesAt(*reader, index)); }};
}

bool PrintDataSpool::writeJson(QIODevice &device) const
{
    const std::unique_ptr<RowSpool::Reader> reader = m_rows.reader();
    return WriteTableJson(
        device, m_tableName, m_fields, rowCount(), [&](qint64 index) { return valuesAt(*reader, index); });
}

void PrintDataSpool::clear()
{
    m_rows.clear();
    m_expansion = {};
    m_fillerRow.clear();
}
