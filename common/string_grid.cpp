/*
 * A fixed-size grid of text cells, stored as rows of QStringList that are each kept at m_colCount
 * entries, with conversions to and from tab-separated text. splitQuotedTabText parses quoted,
 * tab-separated lines, and TabTextToGrid pours those fields into a grid whose size the caller has
 * already set. GridToQuotedTabText writes every cell quoted. GridToTabText writes unquoted text
 * without the first column.
 */
#include "common/string_grid.h"

#include <algorithm>

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// Parses tab-separated lines ending in CR LF, LF or CR. A quote opens a quoted field only as its
// first character, and text after the closing quote joins the field: "ab"cd gives abcd. Example:
// "a""b"<tab>c<CR><LF> gives one line with the fields a"b and c.
QList<QStringList> splitQuotedTabText(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // lineOpen keeps a last line that has no closing break; text ending in a break adds no empty
    // line after it.
    bool lineOpen = false;
    while (i < n) {
        lineOpen = true;
        if (field.isEmpty() && text[i] == u'"') {
            // Quoted field: up to the closing quote, "" standing for one quote.
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        }
        // Up to the next tab or line break (after a closing quote normally nothing is left).
        while (i < n && text[i] != u'\t' && text[i] != u'\r' && text[i] != u'\n')
            field += text[i++];
        fields.append(field);
        field.clear();
        if (i >= n)
            break;
        if (text[i] == u'\t') {
            ++i;
            if (i >= n)
                fields.append(QString()); // a trailing tab ends in an empty field
            continue;
        }
        // Line break: CR LF, LF or CR.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        ++i;
        lines.append(fields);
        fields.clear();
        lineOpen = false;
    }
    if (lineOpen)
        lines.append(fields);
    return lines;
}

QString quoted(const QString &cell)
{
    QString inner = cell;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

StringGrid::StringGrid(int rowCount, int colCount)
{
    // The column count is set first, so the rows that setRowCount creates get that width.
    setColCount(colCount);
    setRowCount(rowCount);
}

void StringGrid::setRowCount(int count)
{
    // Negative counts become 0. New rows are filled with empty cells, and shrinking drops rows
    // from the end.
    count = std::max(count, 0);
    m_rows.resize(count);
    for (QStringList &row : m_rows)
        row.resize(m_colCount);
}

void StringGrid::setColCount(int count)
{
    m_colCount = std::max(count, 0);
    for (QStringList &row : m_rows)
        row.resize(m_colCount);
}

QString StringGrid::cell(int col, int row) const
{
    // Positions out of range read as empty rather than failing; arguments come column first, then
    // row.
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_colCount)
        return {};
    return m_rows[row][col];
}

bool StringGrid::setCell(int col, int row, const QString &text)
{
    if (row < 0 || row >= rowCount() || col < 0 || col >= m_colCount)
        return false;
    m_rows[row][col] = text;
    return true;
}

QStringList StringGrid::rowCells(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Returns a copy of the row; a row out of range gives an empty list.
    return m_rows[row];
}

QString GridToTabText(const StringGrid &grid)
{
    QString text;
    for (int r = 0; r < grid.rowCount(); ++r) {
        // Column 0 is left out, and every cell, the last one included, is followed by a tab: cells
        // a, b, c give b<tab>c<tab><CR><LF>. Cells are not quoted.
        for (int c = 1; c < grid.colCount(); ++c)
            text += grid.cell(c, r) + u'\t';
        text += LineBreak;
    }
    return text;
}

QString GridToQuotedTabText(const StringGrid &grid)
{
    QStringList lines;
    lines.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList cells;
        cells.reserve(grid.colCount());
        // Every cell is quoted with inner quotes doubled, so tabs and line breaks inside a cell
        // stay inside its quotes; lines are joined without a final break.
        for (int c = 0; c < grid.colCount(); ++c)
            cells.append(quoted(grid.cell(c, r)));
        lines.append(cells.join(u'\t'));
    }
    return lines.join(LineBreak);
}

bool TabTextToGrid(const QString &text, StringGrid &grid)
{
    const QList<QStringList> lines = splitQuotedTabText(text);
    bool complete = true;
    // The grid keeps its size. Extra lines and fields are dropped without changing the result,
    // while missing ones clear their cells and make it false: a 2×2 grid given a<tab>b<CR><LF>c
    // gets an empty bottom-right cell and returns false.
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QStringList fields = r < lines.size() ? lines[r] : QStringList();
        for (int c = 0; c < grid.colCount(); ++c) {
            if (c < fields.size()) {
                grid.setCell(c, r, fields[c]);
            } else {
                grid.setCell(c, r, QString());
                complete = false;
            }
        }
    }
    return complete;
}
