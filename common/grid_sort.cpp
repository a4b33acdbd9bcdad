/*
 * Implements the import grid's sort. SortGrid calls SortGridPass once per key, from the last key
 * to the first. Each pass asks GridColumnIsNumeric whether its column compares by value or by
 * text, builds one key per data row, stable-sorts the row indices and copies whole rows back in
 * the new order. The numeric check and the key building read numbers with the same locale setup,
 * so they agree on what counts as a number.
 */
#include "common/grid_sort.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace {

QLocale numberLocale()
{
    // Thousands separators are not part of a number here: "1,000" sorts as text.
    QLocale locale = QLocale::system();
    // "1,000" fails to parse, so a column holding it sorts as text.
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

std::optional<double> readNumber(const QLocale &locale, const QString &text)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Infinities and NaN would break the ordering; such a column sorts as text.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

QString GridColumnLetter(int column)
{
    QString letters;
    // Letters are counted with no zero digit, so 1 is subtracted before each one. For 28: (27 %
    // 26) = 1 gives 'B', n becomes 1, then 0 gives 'A', so the result is "AB". A column of 0 or
    // less gives an empty string.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QStringList GridSortColumnNames(const StringGrid &grid, int titleRow)
{
    QStringList names;
    for (int column = 1; column < grid.colCount(); ++column) {
        QString name = grid.cell(column, titleRow);
        // The first entry, for column 1, keeps its cell text even when blank.
        if (column > 1 && name.trimmed().isEmpty())
            name = GridColumnLetter(column);
        names.append(name);
    }
    return names;
}

bool GridColumnIsNumeric(const StringGrid &grid, int column, int firstDataRow)
{
    const QLocale locale = numberLocale();
    for (int row = firstDataRow; row < grid.rowCount(); ++row) {
        const QString key = grid.cell(column, row);
        // Empty cells never disqualify a column, so a column with only empty cells or no data rows
        // counts as numeric.
        if (!key.isEmpty() && !readNumber(locale, key))
            return false;
    }
    return true;
}

bool SortGridPass(StringGrid &grid, const GridSortKey &key, const GridSortOptions &options, int firstDataRow)
{
    firstDataRow = std::max(firstDataRow, 0);
    // A negative firstDataRow has been clamped to 0; a grid without data rows is left untouched.
    const int count = grid.rowCount() - firstDataRow;
    if (count <= 0)
        return false;

    const bool numeric = options.numerical && GridColumnIsNumeric(grid, key.column, firstDataRow);
    const QLocale locale = numberLocale();
    std::vector<double> numbers;
    QStringList texts;
    if (numeric) {
        numbers.reserve(count);
        for (int i = 0; i < count; ++i)
            numbers.push_back(readNumber(locale, grid.cell(key.column, firstDataRow + i)).value_or(0.0));
    } else {
        texts.reserve(count);
        const QLocale textLocale = QLocale::system();
        for (int i = 0; i < count; ++i) {
            const QString cell = grid.cell(key.column, firstDataRow + i);
            // Case is folded with the system locale's lowercasing, and the comparison below is
            // then exact.
            texts.append(options.ignoreCase ? textLocale.toLower(cell) : cell);
        }
    }

    // A stable sort keeps rows with equal keys in their order; any stable sort gives the one
    // and only such result, so the library's merge sort serves.
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    if (numeric) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return numbers[a] < numbers[b]; });
    } else {
        // Ordinal: by UTF-16 code units, as the keys' character codes.
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return QString::compare(texts[a], texts[b], Qt::CaseSensitive) < 0; });
    }

    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append(grid.rowCells(firstDataRow + i));
    for (int i = 0; i < count; ++i) {
        // Ascending puts the i-th smallest at firstDataRow + i, descending at rowCount - 1 - i;
        // three data rows from row 1 sorted as a, b, c land at rows 3, 2, 1.
        const int target = key.order == GridSortOrder::Ascending ? firstDataRow + i : grid.rowCount() - 1 - i;
        const QStringList &cells = rows[order[i]];
        for (int column = 0; column < grid.colCount(); ++column)
            grid.setCell(column, target, cells.value(column));
    }
    return numeric;
}

void SortGrid(StringGrid &grid, const QList<GridSortKey> &keys, const GridSortOptions &options, int firstDataRow)
{
    // Each pass's numeric result is discarded; an empty key list leaves the grid unchanged.
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
        SortGridPass(grid, keys[i], options, firstDataRow);
}
