#pragma once
// The idle warning: a pale red notice on top of every window that never takes the focus, so
// typing goes on where it was. Its cancel button counts as activity.

#include <QWidget>

class QLabel;
class QPushButton;

class TCautionForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DesignedHeight = 40;

    explicit TCautionForm(QWidget *parent = nullptr);

    // Sets the message, places the notice like the processing dialog and shows it.
    void showMessage(const QString &message);

    QLabel *MessageLabel = nullptr;
    QPushButton *CancelBitBtn = nullptr;

signals:
    // The cancel button: the idle watch counts from now.
    void cancelled();
};
