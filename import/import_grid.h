#pragma once
// The import grid's cells: filled from an address file, numbered, with whole rows and columns
// removed or moved. Column 0 holds the row numbers; columns 1 to 12 the cells "A" to "L".

#include "common/string_grid.h"
#include "import/address_import.h"

#include <QList>
#include <QStringList>

struct AddressCells;

inline constexpr int ImportGridColumns = ColumnBoxCount + 1;

// A grid of one row per record and 13 columns, the k-th cell of a record in column k.
StringGrid AddressCellsToGrid(const AddressCells &cells);
// The cells of columns 1 to 12 of every row, as the conversion takes them.
QList<QStringList> GridDataRows(const StringGrid &grid);

// "行番号セット": column 0 of the first data row shows 1, the next 2 …; a header row's is empty.
void NumberGridRows(StringGrid &grid, int dataStartRow);

// Removes the rows; the rows below move up.
void RemoveGridRows(StringGrid &grid, QList<int> rows);
// Removes data columns (1 to 12): the columns to their right move left and the grid keeps its
// width, empty columns appearing at the right end.
void RemoveGridColumns(StringGrid &grid, QList<int> columns);
// The box choices after RemoveGridColumns: each box takes the choice of the box whose column
// moved into its place; boxes without a column left become empty. Box k stands above column k+1.
QList<ColumnItem> BoxesAfterColumnRemoval(const QList<ColumnItem> &boxes, QList<int> columns);
// The join places of the boxes (AssignColumns) after RemoveGridColumns, moved the same way.
QList<int> PlacesAfterColumnRemoval(const QList<int> &places, QList<int> columns);

// Moves a whole row or data column to another place, the others closing up.
void MoveGridRow(StringGrid &grid, int from, int to);
void MoveGridColumn(StringGrid &grid, int from, int to);
