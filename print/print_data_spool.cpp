#include "print/print_data_spool.h"

#include "data/mem_table.h"

DataResult PrintDataSpool::takeRows(MemTable &print)
{
    if (m_fields.isEmpty()) {
        m_tableName = print.tableName();
        m_fields = print.fields();
    }
    const int columns = m_fields.size();
    DataResult result = DataResult::success();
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
    return {m_rows.count(),
        [this, columns = PrintRowColumns(m_fields)](qint64 index) { return columns.of(m_rows.at(index)); }};
}

void PrintDataSpool::expand(const PrintRowExpansion &expansion, const QVariantList &fillerRow)
{
    m_expansion = expansion;
    m_fillerRow = fillerRow;
}

QVariantList PrintDataSpool::valuesAt(qint64 index) const
{
    const qint64 row = m_expansion.printRowOf(index);
    return row < 0 ? m_fillerRow : m_rows.at(row);
}

PrintRows PrintDataSpool::rows() const
{
    return {
        rowCount(), [this, columns = PrintRowColumns(m_fields)](qint64 index) { return columns.of(valuesAt(index)); }};
}

bool PrintDataSpool::writeJson(QIODevice &device) const
{
    return WriteTableJson(device, m_tableName, m_fields, rowCount(), [this](qint64 index) { return valuesAt(index); });
}

void PrintDataSpool::clear()
{
    m_rows.clear();
    m_expansion = {};
    m_fillerRow.clear();
}
