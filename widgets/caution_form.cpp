/*
 * Builds the idle warning as a message label and a cancel button, placed and shown by the same
 * floating-notice helpers as the processing dialog, and forwards the button's click as cancelled.
 */
#include "widgets/caution_form.h"

#include "widgets/processing_form.h"

#include <QLabel>
#include <QPushButton>

TCautionForm::TCautionForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CautionForm"));
    PrepareFloatingNotice(this, QColor(255, 185, 185));

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(19);
    MessageLabel->setFont(font);

    CancelBitBtn = new QPushButton(QStringLiteral("キャンセル"), this);
    CancelBitBtn->setObjectName(QStringLiteral("CancelBitBtn"));
    // With NoFocus a click on the button leaves the keyboard focus in the window where the user
    // was typing.
    CancelBitBtn->setFocusPolicy(Qt::NoFocus);
    CancelBitBtn->resize(90, 25);
    connect(CancelBitBtn, &QPushButton::clicked, this, &TCautionForm::cancelled);

    resize(330, DesignedHeight);
}

void TCautionForm::showMessage(const QString &message)
{
    MessageLabel->setText(message);
    PlaceFloatingNotice(this, MessageLabel, CancelBitBtn);
    ShowFloatingNotice(this);
}
