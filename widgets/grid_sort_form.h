#pragma once
// The sort dialog "並べ替え" of the import grid: up to eight columns in priority order, each
// ascending or descending, with the letter-case and numeric options, and undo back to the grid
// as it was when the dialog opened. It works on the grid's cells; the owner shows them.

#include "common/grid_sort.h"
#include "common/string_grid.h"
#include "widgets/master_fm0_form.h"

#include <QList>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;

class TGridSortForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    static constexpr int PriorityCount = 8;

    // refresh runs after the cells changed (a sort or the undo), so the owner can show them.
    TGridSortForm(StringGrid &grid, std::function<void()> refresh, QWidget *parent = nullptr);

    // The owner's row renumbering (the import dialog's ActionRowNoSet), run after every sort.
    void setRowNumbering(std::function<void()> rowNoSet) { m_rowNoSet = std::move(rowNoSet); }
    // Rows above the data (default 1); the last of them is the title row.
    void setFixedRows(int fixedRows) { m_fixedRows = fixedRows; }

    QList<QLabel *> priorityLabels;
    QList<QComboBox *> ComboBoxSortCol; // ComboBoxSortCol0 … ComboBoxSortCol7
    QList<QComboBox *> ComboBoxSortOrder; // ComboBoxSortOrder0 … ComboBoxSortOrder7
    QCheckBox *CheckBoxCaseSensitive = nullptr;
    QCheckBox *CheckBoxNumerical = nullptr;
    QAction *ActionSort2 = nullptr;
    QAction *ActionClose = nullptr;
    QAction *EditUndo1 = nullptr;

    // The grid as quoted tab text when the dialog was shown, for the undo.
    QString SaveGridText;

    // The keys chosen in the dialog, highest priority first.
    QList<GridSortKey> chosenKeys() const;
    GridSortOptions chosenOptions() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void sortGrid();
    void undo();

    StringGrid &m_grid;
    std::function<void()> m_refresh;
    std::function<void()> m_rowNoSet;
    int m_fixedRows = 1;
    bool m_saved = false;
};
