/*
 * Lets the user order the columns of each field that several columns feed. The constructor builds
 * one list per such field, with each item holding its column in its data, and keeps the lists in
 * Lists and their fields in Fields. Up and down buttons move the current item through moveCurrent.
 * After the dialog is accepted, places reads each column's position back, which the import form
 * takes as the join order.
 */
#include "app/join_order_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TJoinOrderDialog::TJoinOrderDialog(const ColumnAssignment &assignment, const QStringList &headers, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("JoinOrderDialog"));
    setWindowTitle(QStringLiteral("結合の順序"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("列を選んで「上へ」「下へ」で順序を変えてください。"), this));

    const QStringList names = ColumnItemNames();
    for (int f = 0; f < ColumnItemCount; ++f) {
        const auto field = ColumnItem(f);
        // Only fields fed by two or more columns have an order to choose; the others get no list.
        const QList<int> columns = assignment.columns(field);
        if (columns.size() < 2)
            continue;
        auto *group = new QGroupBox(names.at(f), this);
        auto *list = new QListWidget(group);
        list->setObjectName(QStringLiteral("JoinList%1").arg(f));
        for (const int column : columns) {
            const QString header = headers.value(column).trimmed();
            // The label is the column letter, with the header text after two spaces when the
            // header is not blank; column 2 with header "住所" shows "C  住所".
            auto *item = new QListWidgetItem(
                QString(QChar(u'A' + column)) + (header.isEmpty() ? QString() : QStringLiteral("  ") + header));
            // The column number travels with the item, so places can read it back after any
            // reordering.
            item->setData(Qt::UserRole, column);
            list->addItem(item);
        }
        // The first item starts current, so the buttons work without a click first.
        list->setCurrentRow(0);
        auto *up = new QPushButton(QStringLiteral("上へ"), group);
        auto *down = new QPushButton(QStringLiteral("下へ"), group);
        // Each button is bound to its own list; the lambda captures the list pointer.
        connect(up, &QPushButton::clicked, this, [this, list] { moveCurrent(list, -1); });
        connect(down, &QPushButton::clicked, this, [this, list] { moveCurrent(list, +1); });
        auto *buttons = new QVBoxLayout;
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch();
        auto *row = new QHBoxLayout(group);
        row->addWidget(list, 1);
        row->addLayout(buttons);
        layout->addWidget(group);
        Lists.append(list);
        Fields.append(field);
    }

    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

void TJoinOrderDialog::moveCurrent(QListWidget *list, int delta)
{
    const int from = list->currentRow();
    const int to = from + delta;
    // Does nothing when no item is current or the move would leave the list, as with up on the
    // first row.
    if (from < 0 || to < 0 || to >= list->count())
        return;
    // Taking the item out and inserting it at the target moves it; the current row then follows
    // it.
    list->insertItem(to, list->takeItem(from));
    list->setCurrentRow(to);
}

QList<int> TJoinOrderDialog::places(int boxCount) const
{
    // Columns in no list keep 0.
    QList<int> places(boxCount, 0);
    for (const QListWidget *list : Lists) {
        for (int row = 0; row < list->count(); ++row) {
            const int column = list->item(row)->data(Qt::UserRole).toInt();
            // Columns outside 0 to boxCount−1 are skipped, so they cannot index past the result.
            if (column >= 0 && column < boxCount)
                places[column] = row + 1;
        }
    }
    return places;
}
