/*
 * Builds the sort dialog over a string grid it holds by reference. The dialog has eight rows of
 * column and order boxes, two option boxes, and sort, undo and close actions shown as buttons.
 * Each show that does not come from the window system takes a snapshot of the grid as quoted tab
 * text and refills the column boxes from the title row. Sorting turns the chosen boxes into keys
 * and options for SortGrid, then runs the owner's renumbering and refresh callbacks. Undo writes
 * the snapshot back into the grid.
 */
#include "widgets/grid_sort_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Ascending = QStringLiteral("昇順");
const QString Descending = QStringLiteral("降順");

} // namespace

TGridSortForm::TGridSortForm(StringGrid &grid, std::function<void()> refresh, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_grid(grid)
    , m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("GridSortForm"));
    setWindowTitle(QStringLiteral("並べ替え"));
    setEscapeCloses(true);

    auto *rows = new QGridLayout;
    for (int p = 0; p < PriorityCount; ++p) {
        const QString caption
            = p == 0 ? QStringLiteral("最優先") : QStringLiteral("優先順") + QChar(u'１' + p); // full-width digit
        auto *label = new QLabel(caption, this);
        auto *column = new QComboBox(this);
        column->setObjectName(QStringLiteral("ComboBoxSortCol%1").arg(p));
        column->setMaxVisibleItems(15);
        auto *order = new QComboBox(this);
        order->setObjectName(QStringLiteral("ComboBoxSortOrder%1").arg(p));
        order->addItems({Ascending, Descending});
        label->setBuddy(column);
        rows->addWidget(label, p, 0);
        rows->addWidget(column, p, 1);
        rows->addWidget(order, p, 2);
        priorityLabels.append(label);
        ComboBoxSortCol.append(column);
        ComboBoxSortOrder.append(order);
    }
    // Only the column-box column stretches, so the labels and the order boxes keep their width.
    rows->setColumnStretch(1, 1);

    CheckBoxCaseSensitive = new QCheckBox(QStringLiteral("大/小文字を区別しない"), this);
    CheckBoxCaseSensitive->setObjectName(QStringLiteral("CheckBoxCaseSensitive"));
    CheckBoxCaseSensitive->setChecked(true);
    CheckBoxNumerical = new QCheckBox(QStringLiteral("全てが数字の列は値でソート "), this);
    CheckBoxNumerical->setObjectName(QStringLiteral("CheckBoxNumerical"));
    CheckBoxNumerical->setChecked(true);

    ActionSort2 = new QAction(QStringLiteral("ソート"), this);
    ActionSort2->setObjectName(QStringLiteral("ActionSort2"));
    ActionClose = new QAction(QStringLiteral("閉じる(&Z)"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    EditUndo1 = new QAction(QStringLiteral("元に戻す(&Y)"), this);
    EditUndo1->setObjectName(QStringLiteral("EditUndo1"));
    EditUndo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // With WindowShortcut, Ctrl+Z triggers the undo wherever the focus is in this dialog's window.
    EditUndo1->setShortcutContext(Qt::WindowShortcut);
    addActions({ActionSort2, ActionClose, EditUndo1});
    connect(ActionSort2, &QAction::triggered, this, &TGridSortForm::sortGrid);
    connect(ActionClose, &QAction::triggered, this, &QDialog::close);
    connect(EditUndo1, &QAction::triggered, this, &TGridSortForm::undo);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buttonFor(ActionSort2));
    buttons->addWidget(buttonFor(EditUndo1));
    buttons->addStretch();
    buttons->addWidget(buttonFor(ActionClose));

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(CheckBoxCaseSensitive);
    layout->addWidget(CheckBoxNumerical);
    layout->addLayout(buttons);
}

void TGridSortForm::showEvent(QShowEvent *event)
{
    TMasterFM0Form::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Only a show from the program takes a new snapshot, so undo keeps going back to the
    // grid as it first appeared.
    if (!event->spontaneous())
        FormShow();
}

void TGridSortForm::FormShow()
{
    SaveGridText = GridToQuotedTabText(m_grid);
    m_saved = true;
    // The title row is the last fixed row, index m_fixedRows - 1, clamped to 0 when there are no
    // fixed rows.
    const QStringList names = GridSortColumnNames(m_grid, std::max(m_fixedRows - 1, 0));
    for (QComboBox *column : std::as_const(ComboBoxSortCol)) {
        column->clear();
        column->addItems(names);
        // Index -1 leaves every priority unset, so a sort uses only the columns the user picks.
        column->setCurrentIndex(-1);
    }
    for (QComboBox *order : std::as_const(ComboBoxSortOrder))
        order->setCurrentIndex(0);
}

QList<GridSortKey> TGridSortForm::chosenKeys() const
{
    QList<GridSortKey> keys;
    for (int p = 0; p < PriorityCount; ++p) {
        const int k = ComboBoxSortCol[p]->currentIndex();
        // Unset priorities are skipped, so picking a column only in the third row yields a single
        // key.
        if (k < 0)
            continue;
        const bool descending = ComboBoxSortOrder[p]->currentText() == Descending;
        // The key column is k + 1, so the first entry of the list stands for grid column 1.
        keys.append({k + 1, descending ? GridSortOrder::Descending : GridSortOrder::Ascending});
    }
    return keys;
}

GridSortOptions TGridSortForm::chosenOptions() const
{
    return {CheckBoxCaseSensitive->isChecked(), CheckBoxNumerical->isChecked()};
}

void TGridSortForm::sortGrid()
{
    SortGrid(m_grid, chosenKeys(), chosenOptions(), m_fixedRows);
    // Also without any key: the rows are renumbered all the same.
    if (m_rowNoSet)
        m_rowNoSet();
    if (m_refresh)
        m_refresh();
}

void TGridSortForm::undo()
{
    // Before the first show there is no snapshot, so undo does nothing.
    if (!m_saved)
        return;
    // Undo can be repeated, and each time it restores the same snapshot.
    TabTextToGrid(SaveGridText, m_grid);
    if (m_refresh)
        m_refresh();
}
