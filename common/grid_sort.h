#pragma once
// The multi-key sort of the import grid. Each key is one stable pass over the data rows; the
// passes run from the lowest priority to the highest, so the highest decides first and the
// lower ones order the rows it leaves equal.

#include "common/string_grid.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class GridSortOrder { Ascending, Descending };

struct GridSortOptions
{
    bool ignoreCase = true; // "大/小文字を区別しない"
    bool numerical = true; // "全てが数字の列は値でソート "
};

struct GridSortKey
{
    int column = 1; // grid column; column 0 is the row-header column
    GridSortOrder order = GridSortOrder::Ascending;
};

// "A" for grid column 1, "B" for 2 … "Z", then "AA", "AB" ….
QString GridColumnLetter(int column);

// The column choices of the sort dialog: the cells of the title row without column 0; every
// entry after the first that is blank after trimming becomes the letter of its column.
// Entry k stands for grid column k + 1.
QStringList GridSortColumnNames(const StringGrid &grid, int titleRow);

// True when every non-empty cell of the column's data rows reads as a number in the
// program's locale (then the column sorts by value, empty cells counting as 0).
bool GridColumnIsNumeric(const StringGrid &grid, int column, int firstDataRow);

// One stable pass over the rows from firstDataRow down, whole rows moving together. A
// descending pass writes the ascending result back from the last row upwards, so rows with
// equal keys also come out in reverse of their previous order. Returns true when the pass
// compared the keys as numbers.
bool SortGridPass(StringGrid &grid, const GridSortKey &key, const GridSortOptions &options, int firstDataRow);

// Keys in priority order (highest first); the passes run from the last key to the first.
void SortGrid(StringGrid &grid, const QList<GridSortKey> &keys, const GridSortOptions &options, int firstDataRow);
