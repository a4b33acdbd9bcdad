/*
 * A modal dialog that lists paper sizes from an EnvSizeDataset, shown through a TableModel in a
 * QTableView, and returns the chosen size as a PaperWindowResult. Choose calls Prepare, which
 * reopens the dataset and selects the row that ShowPaperListRow finds for the given height and
 * width, and then runs exec. take posts any pending edit, converts the current row through
 * TakePaper and stores m_choice before accepting. Editing stays off until the Edit button; in edit
 * mode Insert appends a row and Ctrl+Delete deletes one after confirmation. done posts or cancels
 * a pending edit before the window closes.
 */
#include "designer/env_size_get_form.h"

#include "common/dialogs.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TEnvSizeGetForm::TEnvSizeGetForm(TAtenaDB &atena, QWidget *parent)
    : TMasterFM0Form(parent)
{
    setWindowTitle(QStringLiteral("用紙サイズ選択"));
    // The dataset and its model are children of the dialog and use the data module's one
    // connection.
    m_sizes = new EnvSizeDataset(&atena.db(), this);
    m_model = new TableModel(m_sizes, this);
    m_model->setColumns({QStringLiteral("EnveShu"), QStringLiteral("Tate"), QStringLiteral("Yoko")});
    // Each changed row is posted when the user leaves it (or when the window closes).
    m_model->setAutoPost(false);
    // A refusal with an empty message shows no dialog.
    connect(m_model, &TableModel::editRefused, this, [](const QString &message) {
        if (!message.isEmpty())
            AppDialogs().error(message);
    });

    SizeDBGrid = new QTableView(this);
    SizeDBGrid->setModel(m_model);
    SizeDBGrid->verticalHeader()->hide();
    SizeDBGrid->horizontalHeader()->setStretchLastSection(true);
    // A double-click takes the size only in browse mode. In edit mode AllEditTriggers makes the
    // same double-click start cell editing instead.
    connect(SizeDBGrid, &QTableView::doubleClicked, this, [this] {
        if (!isEditable())
            ActionTakeExecute();
    });
    connect(SizeDBGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex &current) {
            // Keeps the dataset's cursor in step with the grid and skips the call when the dataset
            // already stands on that row. A failed move with an empty message is shown to no one.
            if (current.isValid() && current.row() != m_sizes->currentRow()) {
                const DataResult moved = m_sizes->setCurrentRow(current.row());
                if (!moved && !moved.message.isEmpty())
                    AppDialogs().error(moved.message);
            }
        });

    ButtonTake = new QPushButton(QStringLiteral("サイズ取込み(&Y)"), this);
    ButtonTurn = new QPushButton(QStringLiteral("縦横変換(&X)"), this);
    ButtonCancel = new QPushButton(QStringLiteral("キャンセル(&Z)"), this);
    ButtonEdit = new QPushButton(QStringLiteral("編集(&W)"), this);
    connect(ButtonTake, &QPushButton::clicked, this, &TEnvSizeGetForm::ActionTakeExecute);
    connect(ButtonTurn, &QPushButton::clicked, this, &TEnvSizeGetForm::ActionTurnExecute);
    connect(ButtonCancel, &QPushButton::clicked, this, &TEnvSizeGetForm::ActionCancelExecute);
    connect(ButtonEdit, &QPushButton::clicked, this, &TEnvSizeGetForm::ActionEditExecute);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {ButtonTake, ButtonTurn, ButtonCancel, ButtonEdit})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SizeDBGrid);
    layout->addLayout(buttons);
    resize(360, 420);
    // The dialog starts in browse mode, with whole rows selected and no editing.
    setEditable(false);
}

TEnvSizeGetForm::~TEnvSizeGetForm() = default;

bool TEnvSizeGetForm::Prepare(double height, double width, QString *error)
{
    // Closing first makes open read the rows again, so each Prepare shows the table's current
    // contents.
    if (m_sizes->isActive())
        m_sizes->close();
    const DataResult opened = m_sizes->open();
    if (!opened) {
        if (error)
            *error = opened.message;
        return false;
    }
    setEditable(false);
    const int row = ShowPaperListRow(*m_sizes, height, width);
    // A negative row means no listed size matched, and then nothing is selected.
    if (row >= 0) {
        SizeDBGrid->setCurrentIndex(m_model->index(row, 0));
        SizeDBGrid->selectRow(row);
    }
    return true;
}

PaperWindowResult TEnvSizeGetForm::Choose(double height, double width)
{
    QString error;
    if (!Prepare(height, width, &error)) {
        AppDialogs().error(error);
        // The dialog is never shown, and the caller gets a default-constructed result.
        return {};
    }
    const bool ok = exec() == QDialog::Accepted;
    PaperWindowResult result = m_choice;
    // ok comes from exec alone, so a cancel returns ok false even when m_choice still holds an
    // earlier pick.
    result.ok = ok;
    return result;
}

void TEnvSizeGetForm::take(bool turned)
{
    // With no active or no non-empty dataset, nothing is taken and the dialog stays open.
    if (!m_sizes->isActive() || m_sizes->isEmpty())
        return;
    // A row being edited is stored before it is taken.
    const DataResult posted = m_sizes->checkBrowseMode();
    if (!posted) {
        AppDialogs().error(posted.message);
        return;
    }
    const PaperSize paper {m_sizes->value(QStringLiteral("EnveShu")).toString(),
        m_sizes->value(QStringLiteral("Tate")).toInt(), m_sizes->value(QStringLiteral("Yoko")).toInt()};
    // The Turn button passes turned as true. The choice's TateSize, YokoSize and Katasiki fill
    // m_choice after its leading true.
    const PaperChoice choice = TakePaper(paper, turned);
    m_choice = {true, choice.TateSize, choice.YokoSize, choice.Katasiki};
    accept();
}

void TEnvSizeGetForm::ActionTakeExecute()
{
    take(false);
}

void TEnvSizeGetForm::ActionTurnExecute()
{
    take(true);
}

void TEnvSizeGetForm::ActionCancelExecute()
{
    reject();
}

void TEnvSizeGetForm::ActionEditExecute()
{
    setEditable(true);
}

bool TEnvSizeGetForm::isEditable() const
{
    return !m_model->isReadOnly();
}

void TEnvSizeGetForm::setEditable(bool editable)
{
    m_model->setReadOnly(!editable);
    // Edit mode selects single cells so that each cell can be edited, while browse mode selects
    // whole rows.
    SizeDBGrid->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    SizeDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SizeDBGrid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

bool TEnvSizeGetForm::FormKeyDown(QKeyEvent *event)
{
    // The base form gets the key first; only keys it leaves unhandled, in edit mode with an open
    // dataset, reach the Insert and Delete handling.
    if (TMasterFM0Form::FormKeyDown(event))
        return true;
    if (!isEditable() || !m_sizes->isActive())
        return false;
    DataResult result;
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        result = m_sizes->append();
        if (result)
            SizeDBGrid->setCurrentIndex(m_model->index(m_sizes->currentRow(), 0));
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier && !m_sizes->isEmpty()) {
        if (AppDialogs().confirm(QStringLiteral("レコードを削除しますか?")))
            result = m_sizes->deleteRow();
    } else {
        return false;
    }
    if (!result && !result.message.isEmpty())
        AppDialogs().error(result.message);
    // The key counts as handled even when the user declined the deletion.
    return true;
}

void TEnvSizeGetForm::done(int result)
{
    // A row still being edited is posted when the window closes.
    if (m_sizes->isActive()) {
        const DataResult posted = m_sizes->checkBrowseMode();
        if (!posted) {
            AppDialogs().error(posted.message);
            // When posting fails, the error is shown and the edit is discarded, so the window
            // still closes.
            m_sizes->cancel();
        }
    }
    TMasterFM0Form::done(result);
}
