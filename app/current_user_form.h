#pragma once
// The session list "利用者一覧": every run of the program recorded in PastRecord, all of them or
// the running ones, and the pruning of old sessions after the user saw how many go.

#include "widgets/master_fm0_form.h"

class QAction;
class QTableView;
class QToolBar;
class TableModel;
class TAtenaDB;

class TCurrentUserForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TCurrentUserForm(TAtenaDB &atena, QWidget *parent = nullptr);

    void ShowAll();
    void ShowRunning();
    // Asks for a date-time, deletes the sessions opened before it inside a transaction, shows
    // the list without them and commits only when the user confirms the count.
    void DeleteBefore();

    QAction *ActionClose = nullptr; // "閉じる(&X)"
    QAction *ActionAllUsers = nullptr; // "全ての利用者(&Z)"
    QAction *ActionRunning = nullptr; // "利用中(&Y)"
    QAction *ActionDeleteBefore = nullptr; // "指定日時以前の使用履歴を削除(&W)"
    QToolBar *ToolBar1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    TableModel *model() const { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void requery(const QString &sql);
    void reopen();

    TAtenaDB &m_atena;
    TableModel *m_model = nullptr;
};
