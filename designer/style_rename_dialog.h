#pragma once
// "登録": asked when an existing style is registered under a changed name.

#include "common/dialogs.h"

#include <QDialog>

class QPushButton;

class TStyleRenameForm : public QDialog
{
    Q_OBJECT
public:
    explicit TStyleRenameForm(QWidget *parent = nullptr);

    // The answer as the register command reads it: Ok "名前を変えて上書き保存", Retry
    // "変更された名前で新規登録", Cancel "Cancel" (also when the window is closed).
    MsgButton answer() const { return m_answer; }
    // Shows the dialog modally and returns the answer.
    static MsgButton Ask(QWidget *parent = nullptr);

    QPushButton *OverwriteButton = nullptr;
    QPushButton *NewStyleButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void finish(MsgButton answer);

    MsgButton m_answer = MsgButton::Cancel;
};
