/*
 * Provides frameless, semi-transparent notices that never take the focus, and the processing
 * window built on them. The free functions are used in order: PrepareFloatingNotice sets a window
 * up once, PlaceFloatingNotice sizes and places it from its label and button, and
 * ShowFloatingNotice shows it above any modal window. TProcessingForm registers itself as the
 * processing view and shows progress between showProgress and closeProgress. Through an
 * application-wide event filter it hides itself while dialogs are open and comes back when the
 * last one closes.
 */
#include "widgets/processing_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int LabelLeft = 15;
constexpr int LabelTop = 10;
constexpr int ButtonTop = 8;
constexpr int ProgressTop = 52;
constexpr int MinimumLabelWidth = 300;

QFont noticeFont()
{
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPixelSize(19);
    return font;
}

} // namespace

void PrepareFloatingNotice(QWidget *form, const QColor &background, FloatingNoticeLayer layer)
{
    // The tool-tip kind of window is what every platform shows without activating it (a tool
    // window may still be activated where the window manager ignores the hints). Only the
    // notice above all asks to stay on top; the other steps aside for dialogs instead.
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    if (layer == FloatingNoticeLayer::AboveAll)
        flags |= Qt::WindowStaysOnTopHint;
    form->setWindowFlags(flags);
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    // The window is 200 of 255 opaque, about 78 per cent.
    form->setWindowOpacity(200.0 / 255.0);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, background);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
}

void ShowFloatingNotice(QWidget *form)
{
    // A modal window blocks the input of every window that is not its own; made transient for
    // it, the notice's button still takes clicks while a modal dialog runs the loop.
    QWidget *owner = QApplication::activeModalWidget();
    // Without a modal window, the parent's top-level window owns the notice; with neither, the
    // notice has no transient parent.
    if (!owner && form->parentWidget())
        owner = form->parentWidget()->window();
    // winId() creates the native window, so windowHandle() is not null even before the first
    // show().
    form->winId();
    if (QWindow *window = form->windowHandle())
        window->setTransientParent(owner ? owner->windowHandle() : nullptr);
    form->show();
    form->raise();
}

void PlaceFloatingNotice(QWidget *form, QLabel *label, QAbstractButton *button)
{
    // The label holds its text on the left and leaves room for the button on its right.
    const int textWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
    // The button gets room only while it would be shown: its width plus 20.
    const int buttonRoom = button->isVisibleTo(form) ? button->width() + 20 : 0;
    // A 400-pixel text with a visible 75-pixel button gives 400+95+4 = 499, so the form is 529
    // wide and the button sits at x 444; a short text still gets at least 300.
    label->setGeometry(LabelLeft, LabelTop, std::max(MinimumLabelWidth, textWidth + buttonRoom + 4),
        QFontMetrics(label->font()).height() + 2);

    const int width = label->width() + 30;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen, a 1024 by 768 area at the origin is assumed.
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    QRandomGenerator *random = QRandomGenerator::global();
    const int left = area.left() + (area.width() - width) / 2 + random->bounded(-100, 100);
    const int top = area.top() + random->bounded(-100, 100) + area.height() / 2;
    // Only place and width are set; the height stays as FormShow sets it.
    form->setGeometry(left, top, width, form->height());
    button->move(width - button->width() - 10, ButtonTop);
}

TProcessingForm::TProcessingForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProcessingForm"));
    PrepareFloatingNotice(this, QColor(251, 249, 162), FloatingNoticeLayer::BelowDialogs);

    MessageLabel = new QLabel(defaultMessage(), this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setFont(noticeFont());

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);

    AbortBitBtn = new QPushButton(QStringLiteral("中止"), this);
    AbortBitBtn->setObjectName(QStringLiteral("AbortBitBtn"));
    AbortBitBtn->setFocusPolicy(Qt::NoFocus);
    AbortBitBtn->resize(75, 25);
    connect(AbortBitBtn, &QPushButton::clicked, this, &TProcessingForm::AbortBitBtnClick);

    // The window is 330 by 40 until the first FormShow.
    resize(MinimumLabelWidth + 30, HeightWithoutProgress);
    SetProcessingView(this);
    // Filtering the whole application lets the window see every dialog being shown or hidden.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TProcessingForm::~TProcessingForm()
{
    SetProcessingView(nullptr);
}

QString TProcessingForm::defaultMessage()
{
    return QStringLiteral("ただいま処理中 しばらくお待ちください");
}

void TProcessingForm::showProgress(const QString &message, int maximum, bool abortVisible)
{
    // An empty message shows the default text, and a negative maximum is taken as 0, which hides
    // the bar.
    MessageLabel->setText(message.isEmpty() ? defaultMessage() : message);
    AbortBitBtn->setVisible(abortVisible);
    ProgressBar1->setRange(0, std::max(maximum, 0));
    ProgressBar1->setValue(0);
    // Placement runs before m_showing is set and the window shown, so the window appears already
    // sized.
    FormShow();
    m_showing = true;
    ShowFloatingNotice(this);
}

void TProcessingForm::FormShow()
{
    PlaceFloatingNotice(this, MessageLabel, AbortBitBtn);
    // Each showing starts unaborted, so an abort from an earlier loop does not carry over.
    ProcessingAborted = false;
    if (ProgressBar1->maximum() <= 0) {
        resize(width(), HeightWithoutProgress);
        ProgressBar1->hide();
    } else {
        // The bar is inset 15 pixels on each side of the label.
        ProgressBar1->setGeometry(MessageLabel->x() + 15, ProgressTop, MessageLabel->width() - 30, 24);
        resize(width(), HeightWithProgress);
        ProgressBar1->show();
    }
}

void TProcessingForm::setPosition(int position)
{
    // Positions past the maximum are held at the maximum.
    ProgressBar1->setValue(std::min(position, ProgressBar1->maximum()));
}

void TProcessingForm::closeProgress()
{
    m_showing = false;
    // Clearing the list means a dialog that closes after this does not bring the window back.
    m_setAsideFor.clear();
    hide();
}

bool TProcessingForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show && event->type() != QEvent::Hide)
        return QWidget::eventFilter(watched, event);
    auto *window = qobject_cast<QWidget *>(watched);
    // Only other top-level windows that are dialogs or modal count; the filter never swallows an
    // event.
    if (!window || window == this || !window->isWindow() || !(qobject_cast<QDialog *>(window) || window->isModal()))
        return QWidget::eventFilter(watched, event);
    // Dialogs destroyed in the meantime are dropped, as their QPointers have gone null.
    m_setAsideFor.removeAll(nullptr);
    if (event->type() == QEvent::Show) {
        // A dialog shown while no progress is up is not recorded, so its closing brings nothing
        // back.
        if (m_showing && !m_setAsideFor.contains(window)) {
            m_setAsideFor.append(window);
            hide();
        }
    } else if (m_setAsideFor.removeAll(window) > 0 && m_setAsideFor.isEmpty() && m_showing) {
        // Once the dialog has left the modal stack, so the window belongs to the one below it.
        QTimer::singleShot(0, this, [this] {
            // The conditions are checked again when the timer fires, since progress may have
            // closed or another dialog opened in the meantime.
            if (m_showing && m_setAsideFor.isEmpty() && !isVisible())
                ShowFloatingNotice(this);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void TProcessingForm::AbortBitBtnClick()
{
    // This only sets the flag; stopping is left to the loop that reads ProcessingAborted.
    ProcessingAborted = true;
    QCoreApplication::processEvents();
}
