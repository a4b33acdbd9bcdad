/*
 * Shows the rows of a dataset in an editable grid inside a modal window. ShowMaintenance opens the
 * dataset if it is not already active and binds it to the table model. It then runs the dialog,
 * and afterwards cancels any open edit, unbinds the model and closes the dataset. The model holds
 * the dataset only while ShowMaintenance runs, so DeleteCurrentRow first checks that the dataset
 * is active. The close action accepts the dialog, and the delete action removes the grid's current
 * row after a confirmation.
 */
#include "app/maintenance_list_form.h"

#include "common/dialogs.h"
#include "data/dataset.h"
#include "data/table_model.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TMaintenanceListForm::TMaintenanceListForm(Dataset *dataset, const QString &caption, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_dataset(dataset)
{
    setObjectName(QStringLiteral("TMaintenanceListForm"));
    setWindowTitle(caption);
    resize(960, 520);

    ActionClose = new QAction(QStringLiteral("閉じる(&X)"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionDelete = new QAction(QStringLiteral("削除(&D)"), this);
    ActionDelete->setObjectName(QStringLiteral("ActionDelete"));
    connect(ActionClose, &QAction::triggered, this, &QDialog::accept);
    connect(ActionDelete, &QAction::triggered, this, &TMaintenanceListForm::DeleteCurrentRow);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QToolBar(this);
    tools->addActions({ActionClose, ActionDelete});
    layout->addWidget(tools);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model starts with no record set; ShowMaintenance binds the dataset only for the time the
    // window is shown.
    m_model = new TableModel(nullptr, this);
    DBGrid1->setModel(m_model);
    // Every edit trigger starts editing in place, and what is typed goes through the model into
    // the dataset.
    DBGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(DBGrid1, 1);
}

int TMaintenanceListForm::ShowMaintenance()
{
    // A dataset that is already open is reused as it is, but it is still closed when the window
    // ends.
    if (!m_dataset->isActive()) {
        if (const DataResult opened = m_dataset->open(); !opened) {
            AppDialogs().error(opened.message);
            // The window is not shown when the dataset cannot be opened; the caller gets Rejected
            // after the error message.
            return Rejected;
        }
    }
    m_model->setRecordSet(m_dataset);
    m_model->setReadOnly(false);
    const int result = exec();
    // An edit left open is cancelled, as leaving a row does.
    if (m_dataset->isEditing())
        m_dataset->cancel();
    // The model is unbound before the dataset closes, so the grid no longer reads from a closed
    // record set.
    m_model->setRecordSet(nullptr);
    m_dataset->close();
    return result;
}

void TMaintenanceListForm::DeleteCurrentRow()
{
    const QModelIndex current = DBGrid1->currentIndex();
    // There is nothing to delete when the grid has no current cell or when the window is not
    // inside ShowMaintenance.
    if (!current.isValid() || !m_dataset->isActive())
        return;
    if (!AppDialogs().confirm(QStringLiteral("このレコードを削除しますか？")))
        return;
    // The dataset's current row is moved to the grid's row, so deleteRow removes the row the user
    // sees selected.
    m_dataset->setCurrentRow(current.row());
    // A failure that carries no message is not reported to the user.
    if (const DataResult deleted = m_dataset->deleteRow(); !deleted && !deleted.message.isEmpty())
        AppDialogs().error(deleted.message);
}
