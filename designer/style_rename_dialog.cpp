/*
 * Builds a modal three-button question and maps each button to a MsgButton: overwrite to Ok, new
 * registration to Retry, Cancel to Cancel. Ask runs the dialog on the stack and returns what
 * finish stored. The stored answer starts as Cancel, so closing the window by any other means also
 * reads as Cancel.
 */
#include "designer/style_rename_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TStyleRenameForm::TStyleRenameForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StyleRenameForm"));
    setWindowTitle(QStringLiteral("登録"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("名前が変更されています。"), this);
    text->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(text);

    auto *buttons = new QHBoxLayout;
    OverwriteButton = new QPushButton(QStringLiteral("名前を変えて上書き保存"), this);
    OverwriteButton->setObjectName(QStringLiteral("OverwriteButton"));
    NewStyleButton = new QPushButton(QStringLiteral("変更された名前で新規登録"), this);
    NewStyleButton->setObjectName(QStringLiteral("NewStyleButton"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    for (QPushButton *button : {OverwriteButton, NewStyleButton, CancelButton}) {
        // No button is auto-default, so Enter presses none of the three.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(OverwriteButton, &QPushButton::clicked, this, [this] { finish(MsgButton::Ok); });
    connect(NewStyleButton, &QPushButton::clicked, this, [this] { finish(MsgButton::Retry); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { finish(MsgButton::Cancel); });
}

void TStyleRenameForm::finish(MsgButton answer)
{
    m_answer = answer;
    // Only Cancel rejects and both other answers accept; Ask reads answer(), not the exec result.
    if (answer == MsgButton::Cancel)
        reject();
    else
        accept();
}

MsgButton TStyleRenameForm::Ask(QWidget *parent)
{
    TStyleRenameForm form(parent);
    form.exec();
    return form.answer();
}
