#pragma once
// A plain table of texts as the import dialog and the sort dialog hold it: RowCount rows of
// ColCount cells, column 0 being a row-header column. Cells are addressed (column, row).

#include <QList>
#include <QString>
#include <QStringList>

class StringGrid
{
public:
    StringGrid() = default;
    StringGrid(int rowCount, int colCount);

    int rowCount() const { return int(m_rows.size()); }
    int colCount() const { return m_colCount; }
    // Resizing keeps the cells that remain; new cells are empty.
    void setRowCount(int count);
    void setColCount(int count);

    // Empty text outside the grid.
    QString cell(int col, int row) const;
    // False (and nothing changes) outside the grid.
    bool setCell(int col, int row, const QString &text);
    QStringList rowCells(int row) const;

    bool operator==(const StringGrid &other) const = default;

private:
    QList<QStringList> m_rows;
    int m_colCount = 0;
};

// Per row: the cells of columns 1 to ColCount-1, each followed by a tab, then a line break.
QString GridToTabText(const StringGrid &grid);
// Per row: every cell in double quotes (inner quotes doubled), joined by tabs; rows joined by
// line breaks. TabTextToGrid reads it back, tabs, line breaks and quotes in cells included.
QString GridToQuotedTabText(const StringGrid &grid);
// Fills every cell of the grid from the text: field c of line r goes to cell (c, r). A field
// that starts with a double quote runs to its closing quote (doubled quotes read as one) and
// may hold tabs and line breaks. Lines may end in CR LF, LF or CR. Cells without a field in
// the text are emptied, and the result is then false.
bool TabTextToGrid(const QString &text, StringGrid &grid);
