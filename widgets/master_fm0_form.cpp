/*
 * Gives the program's dialogs their shared keyboard and window behaviour. Each TMasterFM0Form
 * filters key presses for the whole application. For a key aimed at one of its own controls, F1
 * opens the form's help and Enter or Shift+Enter moves the focus forward or back, except where
 * Enter already has a meaning: buttons, item views, tab widgets and multi-line text. Escape closes
 * the dialog only when the form allows it. WindowGeometry reads a window's size and position from
 * an ini section and writes them back in one batch.
 */
#include "widgets/master_fm0_form.h"

#include "common/ini_file.h"
#include "common/shell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace MasterFM0Keys {

bool EnterKeepsItsMeaning(const QWidget *focus)
{
    if (!focus)
        return false;
    // A push button keeps Enter, so Enter presses it as usual.
    if (qobject_cast<const QPushButton *>(focus))
        return true;
    // Cell editors sit inside the grid's viewport; memos and tab bars may be wrapped too.
    for (const QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QTabWidget *>(w)
            || qobject_cast<const QTabBar *>(w) || qobject_cast<const QPlainTextEdit *>(w)
            || qobject_cast<const QTextEdit *>(w))
            return true;
    }
    return false;
}

Action ActionFor(const QWidget *focus, const QKeyEvent *event)
{
    // The keypad flag is dropped, so Enter on the numeric keypad acts like Return.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_F1 && modifiers == Qt::NoModifier)
        return Action::Help;
    // Enter with Ctrl or Alt is left to the focused control.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) && !EnterKeepsItsMeaning(focus))
        return modifiers == Qt::ShiftModifier ? Action::FocusPrevious : Action::FocusNext;
    return Action::None;
}

QString ComponentName(const QObject *window)
{
    QString name = QString::fromLatin1(window->metaObject()->className());
    // A leading T before a capital letter is removed: TGridSortForm gives GridSortForm, while a
    // class named T or Table keeps its name.
    if (name.size() > 1 && name.startsWith(u'T') && name.at(1).isUpper())
        name.remove(0, 1);
    return name;
}

} // namespace MasterFM0Keys

namespace WindowGeometry {

void Read(QWidget &window, const IniFile &ini, const QString &section, const QRect &defaults)
{
    // The defaults rectangle supplies each value the section lacks.
    window.resize(ini.readInteger(section, QStringLiteral("Width"), defaults.width()),
        ini.readInteger(section, QStringLiteral("Height"), defaults.height()));
    // The size is the client area and the position is the frame's corner, matching what Write
    // stores, so reading back restores the same place.
    window.move(ini.readInteger(section, QStringLiteral("Left"), defaults.left()),
        ini.readInteger(section, QStringLiteral("Top"), defaults.top()));
}

bool Write(const QWidget &window, IniFile &ini, const QString &section)
{
    const QRect frame = window.frameGeometry();
    // The batch groups the four writes, and its commit reports whether they were saved.
    IniWriteBatch batch(ini);
    ini.writeInteger(section, QStringLiteral("Width"), window.width());
    ini.writeInteger(section, QStringLiteral("Height"), window.height());
    ini.writeInteger(section, QStringLiteral("Left"), frame.left());
    ini.writeInteger(section, QStringLiteral("Top"), frame.top());
    return batch.commit();
}

} // namespace WindowGeometry

TMasterFM0Form::TMasterFM0Form(QWidget *parent)
    : QDialog(parent)
{
    // The application filter sees a key before the focused control does.
    qApp->installEventFilter(this);
}

TMasterFM0Form::~TMasterFM0Form()
{
    qApp->removeEventFilter(this);
}

// Returns true when the key became an action, so the caller swallows it. moveFocus receives true
// to go forward and false to go back.
bool MasterFM0Keys::Apply(const QWidget *focus, const QKeyEvent *event, const QString &helpName,
    const std::function<void(bool forward)> &moveFocus)
{
    switch (ActionFor(focus, event)) {
    case Action::Help:
        OpenFormHelp(helpName);
        return true;
    case Action::FocusNext:
        moveFocus(true);
        return true;
    case Action::FocusPrevious:
        moveFocus(false);
        return true;
    case Action::None:
        break;
    }
    return false;
}

QPushButton *TMasterFM0Form::buttonFor(QAction *action)
{
    auto *button = new QPushButton(action->text(), this);
    button->setObjectName(action->objectName() + QStringLiteral("Button"));
    // With autoDefault off, these buttons never become the button that Enter presses.
    button->setAutoDefault(false);
    button->setToolTip(action->toolTip());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // From now on the button follows the action's enabled state, and the next line sets its
    // starting state.
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
    return button;
}

bool TMasterFM0Form::FormKeyDown(QKeyEvent *event)
{
    return MasterFM0Keys::Apply(
        focusWidget(), event, helpName(), [this](bool forward) { focusNextPrevChild(forward); });
}

bool TMasterFM0Form::eventFilter(QObject *watched, QEvent *event)
{
    // A key press reaches the filter once for the focused control and again for each parent
    // it propagates to; only the first delivery counts.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const QWidget *focus = focusWidget();
        // Only presses in this form's own window count: those on the focused control, or on the
        // form itself when nothing has focus. Presses in other windows pass through.
        if (widget->window() == this && (widget == focus || (!focus && widget == this)))
            return FormKeyDown(static_cast<QKeyEvent *>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void TMasterFM0Form::keyPressEvent(QKeyEvent *event)
{
    // Unless setEscapeCloses(true) was called, Escape is ignored and passed on instead of
    // rejecting the dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_escapeCloses) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
