/*
 * Keeps the import grid's cells in step with the column boxes: records fill columns 1 onwards, and
 * column 0 carries the row numbers. Rows and columns are removed or moved by copying cells inside
 * the grid, not by rebuilding it. Column removal keeps the width. BoxesAfterColumnRemoval and
 * PlacesAfterColumnRemoval shift the box lists the same way, so callers pass them the same column
 * list to keep each box above its column.
 */
#include "import/import_grid.h"

#include "import/address_text.h"

#include <algorithm>

StringGrid AddressCellsToGrid(const AddressCells &cells)
{
    StringGrid grid(int(cells.rows.size()), ImportGridColumns);
    for (int r = 0; r < cells.rows.size(); ++r) {
        const QStringList &row = cells.rows.at(r);
        // Cells past the twelfth of a record are dropped; the record's first cell lands in column
        // 1 because column 0 holds the numbers.
        for (int k = 0; k < row.size() && k < ColumnBoxCount; ++k)
            grid.setCell(k + 1, r, row.at(k));
    }
    return grid;
}

QList<QStringList> GridDataRows(const StringGrid &grid)
{
    QList<QStringList> rows;
    rows.reserve(grid.rowCount());
    for (int r = 0; r < grid.rowCount(); ++r)
        rows.append(grid.rowCells(r).mid(1));
    return rows;
}

void NumberGridRows(StringGrid &grid, int dataStartRow)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setCell(0, r, r < dataStartRow ? QString() : QString::number(r - dataStartRow + 1));
}

namespace {

QList<int> sortedUnique(QList<int> values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

void copyRow(StringGrid &grid, int from, int to)
{
    for (int c = 0; c < grid.colCount(); ++c)
        grid.setCell(c, to, grid.cell(c, from));
}

void copyColumn(StringGrid &grid, int from, int to)
{
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setCell(to, r, grid.cell(from, r));
}

} // namespace

void RemoveGridRows(StringGrid &grid, QList<int> rows)
{
    rows = sortedUnique(rows);
    // One pass copies the kept rows upward. target is where the next kept row goes, and next walks
    // the sorted removal list alongside r. Example: removing {1} from rows 0 to 3 copies row 2 to
    // 1 and row 3 to 2, then cuts the grid to 3 rows. Duplicates count once.
    int target = 0;
    for (int r = 0, next = 0; r < grid.rowCount(); ++r) {
        if (next < rows.size() && rows.at(next) == r) {
            ++next;
            continue;
        }
        if (target != r)
            copyRow(grid, r, target);
        ++target;
    }
    grid.setRowCount(target);
}

void RemoveGridColumns(StringGrid &grid, QList<int> columns)
{
    columns = sortedUnique(columns);
    // Starting at 1 means column 0 is never removed or shifted; a 0 in the list is simply never
    // met.
    int target = 1;
    for (int c = 1, next = 0; c < grid.colCount(); ++c) {
        if (next < columns.size() && columns.at(next) == c) {
            ++next;
            continue;
        }
        if (target != c)
            copyColumn(grid, c, target);
        ++target;
    }
    for (int c = target; c < grid.colCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r)
            grid.setCell(c, r, QString());
    }
}

namespace {

// The values of the boxes whose columns remain, moved left; the boxes at the end get empty.
template <typename T> QList<T> afterColumnRemoval(const QList<T> &boxes, QList<int> columns, T empty)
{
    columns = sortedUnique(columns);
    QList<T> kept;
    for (int k = 0; k < boxes.size(); ++k) {
        // Box k stands above column k+1. Example: boxes [a, b, c] with columns {2} give [a, c,
        // empty], the same length as given.
        if (!columns.contains(k + 1))
            kept.append(boxes.at(k));
    }
    while (kept.size() < boxes.size())
        kept.append(empty);
    return kept;
}

} // namespace

QList<ColumnItem> BoxesAfterColumnRemoval(const QList<ColumnItem> &boxes, QList<int> columns)
{
    return afterColumnRemoval(boxes, std::move(columns), ColumnItem::None);
}

QList<int> PlacesAfterColumnRemoval(const QList<int> &places, QList<int> columns)
{
    return afterColumnRemoval(places, std::move(columns), 0);
}

void MoveGridRow(StringGrid &grid, int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= grid.rowCount() || to >= grid.rowCount())
        return;
    const QStringList moved = grid.rowCells(from);
    // The row at from is saved, the rows between shift one step toward from, and the saved row
    // fills to. Example: from 1 to 3 moves rows 2 and 3 up to 1 and 2, and the old row 1 lands at
    // 3.
    const int step = from < to ? 1 : -1;
    for (int r = from; r != to; r += step)
        copyRow(grid, r + step, r);
    for (int c = 0; c < moved.size(); ++c)
        grid.setCell(c, to, moved.at(c));
}

void MoveGridColumn(StringGrid &grid, int from, int to)
{
    // Column 0 can be neither moved nor a target, so the row numbers stay in place; out-of-range
    // or equal positions change nothing.
    if (from == to || from < 1 || to < 1 || from >= grid.colCount() || to >= grid.colCount())
        return;
    QStringList moved;
    for (int r = 0; r < grid.rowCount(); ++r)
        moved.append(grid.cell(from, r));
    const int step = from < to ? 1 : -1;
    for (int c = from; c != to; c += step)
        copyColumn(grid, c + step, c);
    for (int r = 0; r < grid.rowCount(); ++r)
        grid.setCell(to, r, moved.at(r));
}
