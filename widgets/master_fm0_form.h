#pragma once
// The common base of the program's dialogs and its key rules: F1 opens the window's help
// document, Enter moves to the next field (Shift+Enter to the previous one) except where the
// focused control gives Enter its own meaning. The base also remembers a window's place and size
// in the ini file and makes the push buttons of a window's commands.

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>

class IniFile;
class QAction;
class QKeyEvent;
class QPushButton;

// The key rules on their own, for windows that cannot derive from TMasterFM0Form (the main
// window is a QMainWindow): the window asks what a key press means and acts on it.

namespace MasterFM0Keys {

enum class Action { None, Help, FocusNext, FocusPrevious };

// Enter keeps its own meaning in data grids and string grids (and their cell editors), page
// controls, multi-line memos and rich-text editors, and on push buttons, which it presses.
bool EnterKeepsItsMeaning(const QWidget *focus);
Action ActionFor(const QWidget *focus, const QKeyEvent *event);
// The component name of a window, the class name without its leading "T" (TMainForm → MainForm);
// the help document of the window is named after it.
QString ComponentName(const QObject *window);
// Carries out the rule for a key pressed with focus in a window: F1 opens the window's help,
// Enter moves the focus (moveFocus(true) forward, moveFocus(false) back). True when handled.
bool Apply(const QWidget *focus, const QKeyEvent *event, const QString &helpName,
    const std::function<void(bool forward)> &moveFocus);

} // namespace MasterFM0Keys

// A window's place and size kept in the ini file under the window's section: Left and Top of its
// frame, Width and Height of its client area. Windows that cannot derive from TMasterFM0Form use
// these directly.

namespace WindowGeometry {

// Places the window as remembered; each value missing from the file comes from defaults.
void Read(QWidget &window, const IniFile &ini, const QString &section, const QRect &defaults);
// Writes the window's place and size; the caller may batch it with other keys of the section.
bool Write(const QWidget &window, IniFile &ini, const QString &section);

} // namespace WindowGeometry

class TMasterFM0Form : public QDialog
{
    Q_OBJECT
public:
    explicit TMasterFM0Form(QWidget *parent = nullptr);
    ~TMasterFM0Form() override;

    // Name of the help document opened by F1 (Help/<name>_Help.html).
    virtual QString helpName() const { return MasterFM0Keys::ComponentName(this); }
    // Esc closes the dialog only where a window asks for it.
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }
    bool escapeCloses() const { return m_escapeCloses; }

protected:
    // Key preview: every key pressed anywhere in this window passes here before the focused
    // control sees it; true swallows the key. Windows with their own key rules override it
    // and call this first.
    virtual bool FormKeyDown(QKeyEvent *event);

    // The window's place and size in the ini file (see WindowGeometry).
    void readGeometry(const IniFile &ini, const QString &section, const QRect &defaults)
    {
        WindowGeometry::Read(*this, ini, section, defaults);
    }
    void writeGeometry(IniFile &ini, const QString &section) const { WindowGeometry::Write(*this, ini, section); }

    // A push button in this window for a command, so that Enter on the focused button runs it; it
    // takes the command's text and tip and follows whether the command is enabled.
    QPushButton *buttonFor(QAction *action);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_escapeCloses = false;
};
