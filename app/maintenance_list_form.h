#pragma once
// The maintenance views "書式一覧メンテナンス" and "署名一覧メンテ": every row of the style list or
// the sender-block list in an editable grid. Changes go through the dataset and its rules
// (a locked row stays locked); a row is deleted after a question.

#include "widgets/master_fm0_form.h"

class Dataset;
class QAction;
class QTableView;
class TableModel;

class TMaintenanceListForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    TMaintenanceListForm(Dataset *dataset, const QString &caption, QWidget *parent = nullptr);

    // Opens the dataset, shows the window modally and closes the dataset afterwards.
    int ShowMaintenance();
    // Deletes the current row after the user confirmed it.
    void DeleteCurrentRow();

    QAction *ActionClose = nullptr; // "閉じる(&X)"
    QAction *ActionDelete = nullptr; // "削除(&D)"
    QTableView *DBGrid1 = nullptr;
    TableModel *model() const { return m_model; }

private:
    Dataset *m_dataset;
    TableModel *m_model = nullptr;
};
