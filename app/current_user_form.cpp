/*
 * Lists the program's recorded sessions from the shared PastRecordQ dataset and lets the user
 * delete old ones. Each view change sets the dataset's SQL and goes through reopen, which detaches
 * the read-only model, reopens the dataset and attaches it again. Hiding the window detaches the
 * model and leaves the dataset closed with SessionListClosedSql. DeleteBefore deletes inside a
 * transaction, shows the remaining rows before asking, and commits or rolls back by the user's
 * answer.
 */
#include "app/current_user_form.h"

#include "common/dialogs.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "maintenance/housekeeping.h"

#include <QAction>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TCurrentUserForm::TCurrentUserForm(TAtenaDB &atena, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
{
    setObjectName(QStringLiteral("TCurrentUserForm"));
    setWindowTitle(QStringLiteral("利用者一覧"));
    resize(900, 480);

    // Creates each action with this form as its parent and sets its object name.
    auto make = [this](QAction *&action, const QString &name, const QString &caption) {
        action = new QAction(caption, this);
        action->setObjectName(name);
    };
    make(ActionClose, QStringLiteral("ActionClose"), QStringLiteral("閉じる(&X)"));
    make(ActionAllUsers, QStringLiteral("ActionAllUsers"), QStringLiteral("全ての利用者(&Z)"));
    make(ActionRunning, QStringLiteral("ActionRunning"), QStringLiteral("利用中(&Y)"));
    make(ActionDeleteBefore, QStringLiteral("ActionDeleteBefore"), QStringLiteral("指定日時以前の使用履歴を削除(&W)"));
    // Closing accepts the dialog rather than rejecting it.
    connect(ActionClose, &QAction::triggered, this, &QDialog::accept);
    connect(ActionAllUsers, &QAction::triggered, this, &TCurrentUserForm::ShowAll);
    connect(ActionRunning, &QAction::triggered, this, &TCurrentUserForm::ShowRunning);
    connect(ActionDeleteBefore, &QAction::triggered, this, &TCurrentUserForm::DeleteBefore);

    auto *layout = new QVBoxLayout(this);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->addActions({ActionClose, ActionAllUsers, ActionRunning, ActionDeleteBefore});
    layout->addWidget(ToolBar1);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The model starts with no record set; showEvent attaches the dataset.
    m_model = new TableModel(nullptr, this);
    m_model->setReadOnly(true);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(DBGrid1, 1);
}

void TCurrentUserForm::showEvent(QShowEvent *event)
{
    // The list is reopened on every show, so it reflects sessions started or ended while the
    // window was hidden.
    reopen();
    TMasterFM0Form::showEvent(event);
}

void TCurrentUserForm::hideEvent(QHideEvent *event)
{
    // The start-up finds its own row by ID; the list's order is not kept.
    m_model->setRecordSet(nullptr);
    // The model was detached first, so it does not read from a dataset that is being closed.
    m_atena.PastRecordQ->close();
    m_atena.PastRecordQ->setSql(SessionListClosedSql);
    TMasterFM0Form::hideEvent(event);
}

void TCurrentUserForm::reopen()
{
    Dataset *sessions = m_atena.PastRecordQ;
    // Detached before closing and attached again after opening, so the model never looks at a
    // closed dataset.
    m_model->setRecordSet(nullptr);
    sessions->close();
    const DataResult opened = sessions->open();
    // Attached even when opening failed, and the error is shown after that.
    m_model->setRecordSet(sessions);
    if (!opened)
        AppDialogs().error(opened.message);
}

void TCurrentUserForm::requery(const QString &sql)
{
    m_atena.PastRecordQ->setSql(sql);
    reopen();
}

void TCurrentUserForm::ShowAll()
{
    requery(AllSessionsSql);
}

void TCurrentUserForm::ShowRunning()
{
    requery(RunningSessionsSql);
}

void TCurrentUserForm::DeleteBefore()
{
    // The picker starts at the current moment; cancelling it leaves everything untouched.
    QDateTime cutoff = QDateTime::currentDateTime();
    if (!AppDialogs().pickDateTime(cutoff))
        return;
    Database &db = m_atena.db();
    if (!db.transaction()) {
        AppDialogs().error(db.lastError());
        return;
    }
    // A negative count means the delete failed; zero means nothing matched.
    const int count = DeleteSessionsBefore(db, cutoff);
    if (count < 0) {
        // The message is read before rollback, so it describes the failed delete and not the
        // rollback.
        const QString error = db.lastError();
        db.rollback();
        AppDialogs().error(error);
        return;
    }
    // The list shows what stays while the deletion waits for the answer.
    reopen();
    if (count == 0) {
        // Nothing was deleted, so the transaction is ended and the user is told.
        db.rollback();
        AppDialogs().information(QStringLiteral("削除対象がありません"));
        return;
    }
    // Cancel is the default button, so pressing Enter keeps the sessions.
    if (AppDialogs().message(MsgKind::Confirmation,
            QString::number(count) + QStringLiteral(" 件の削除を確定してよろしいですか"),
            MsgButton::Ok | MsgButton::Cancel, MsgButton::Cancel)
        == MsgButton::Ok) {
        // A failed commit is rolled back and its error shown.
        if (!db.commit()) {
            const QString error = db.lastError();
            db.rollback();
            AppDialogs().error(error);
        }
    } else {
        db.rollback();
    }
    // Shows the final state, whether the deletion was committed or rolled back.
    reopen();
}
