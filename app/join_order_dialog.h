#pragma once
// "結合の順序": the order in which the columns of each joined field of the import window are
// put together, one list per field with buttons that move the chosen column up or down.

#include "import/address_import.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;

class TJoinOrderDialog : public QDialog
{
    Q_OBJECT
public:
    // The fields of assignment fed by several columns; headers: the header cell of each column
    // (empty when the first row is data).
    TJoinOrderDialog(const ColumnAssignment &assignment, const QStringList &headers, QWidget *parent = nullptr);

    // One list per joined field, in field order; each item's data is its column (0 = "A").
    QList<QListWidget *> Lists;
    QList<ColumnItem> Fields;

    // Moves the current item of a list by delta places (−1 up, +1 down), where there is room.
    void moveCurrent(QListWidget *list, int delta);
    // Each column's place in its join as the lists show it (1, 2, …); 0 for a column in none.
    QList<int> places(int boxCount = ColumnBoxCount) const;
};
