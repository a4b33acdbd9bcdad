#pragma once
// "用紙サイズ選択": the list of known paper sizes; the user takes one upright or turned, or
// edits the list.

#include "style/paper_size_choice.h"
#include "widgets/master_fm0_form.h"

class QPushButton;
class QTableView;
class TAtenaDB;
class TableModel;

class TEnvSizeGetForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TEnvSizeGetForm(TAtenaDB &atena, QWidget *parent = nullptr);
    ~TEnvSizeGetForm() override;

    // Opens the list on the paper of a style of this size (read-only row selection) without
    // showing the window; false when the list cannot be read (reason in *error).
    bool Prepare(double height, double width, QString *error = nullptr);
    // Prepare, then the modal window; the choice when it closed with one.
    PaperWindowResult Choose(double height, double width);

    // The last choice of this window; kept for the whole run.
    PaperWindowResult lastChoice() const { return m_choice; }
    EnvSizeDataset &sizes() { return *m_sizes; }

    QTableView *SizeDBGrid = nullptr;
    QPushButton *ButtonTake = nullptr;
    QPushButton *ButtonTurn = nullptr;
    QPushButton *ButtonCancel = nullptr;
    QPushButton *ButtonEdit = nullptr;

    void ActionTakeExecute(); // "サイズ取込み": upright
    void ActionTurnExecute(); // "縦横変換": height and width exchanged
    void ActionCancelExecute(); // "キャンセル"
    void ActionEditExecute(); // "編集": the list becomes editable
    bool isEditable() const;

    void done(int result) override;

protected:
    // While the list is editable: Insert adds a row, Ctrl+Delete deletes the current one.
    bool FormKeyDown(QKeyEvent *event) override;

private:
    void take(bool turned);
    void setEditable(bool editable);

    EnvSizeDataset *m_sizes = nullptr;
    TableModel *m_model = nullptr;
    PaperWindowResult m_choice;
};
