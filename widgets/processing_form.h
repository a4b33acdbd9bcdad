#pragma once
// The processing dialog that long loops show: a message, a progress bar and, for loops that
// can stop early, the abort button that sets ProcessingAborted. It registers itself as the
// view of ShowProcessing/StepProcessing/CloseProcessing.

#include "common/processing.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;

enum class FloatingNoticeLayer {
    AboveAll, // topmost over every window (the idle warning)
    BelowDialogs, // not kept on top: it steps aside for dialogs (TProcessingForm)
};
// Without title bar, semi-transparent, never taking the focus.
void PrepareFloatingNotice(
    QWidget *form, const QColor &background, FloatingNoticeLayer layer = FloatingNoticeLayer::AboveAll);
// Shows the notice without activating it, above a modal window that may be open.
void ShowFloatingNotice(QWidget *form);
// Width := label width + 30; centred on the primary screen with a random offset of -100 to 99
// pixels each way (so successive notices do not cover each other exactly); the button 10
// pixels from the right edge.
void PlaceFloatingNotice(QWidget *form, QLabel *label, QAbstractButton *button);

class TProcessingForm : public QWidget, public ProcessingView
{
    Q_OBJECT
public:
    static constexpr int HeightWithoutProgress = 40;
    static constexpr int HeightWithProgress = 90;

    explicit TProcessingForm(QWidget *parent = nullptr);
    ~TProcessingForm() override;

    // ProcessingView: message, progress maximum (0 or less: no progress bar) and the abort
    // button; the dialog is shown at once.
    void showProgress(const QString &message, int maximum, bool abortVisible) override;
    void setPosition(int position) override;
    void closeProgress() override;

    QLabel *MessageLabel = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *AbortBitBtn = nullptr;

    static QString defaultMessage();

protected:
    // A dialog shown while the window is up sets it aside until the dialog closes: a question,
    // the printer dialog or the preview is never covered.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void AbortBitBtnClick();

    bool m_showing = false; // between showProgress and closeProgress
    QList<QPointer<QWidget>> m_setAsideFor; // the dialogs open since the window was set aside
};
