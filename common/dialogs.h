#pragma once
// Every message box, file chooser, font or colour dialog and date picker that program logic
// needs goes through this interface: windows get the Qt implementation, tests a scripted one.

#include <QColor>
#include <QDateTime>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

enum class MsgKind { Information, Warning, Error, Confirmation };

enum class MsgButton {
    None = 0x0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
    Close = 0x80,
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // Shows a modal message box; returns the button pressed (Cancel or No when closed).
    virtual MsgButton message(
        MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton = MsgButton::None)
        = 0;
    // A message box with buttons of its own captions, left to right; returns the index of the
    // button pressed, or -1 when the box was closed without one.
    virtual int choose(MsgKind kind, const QString &text, const QStringList &buttons, int defaultButton = 0) = 0;
    // Empty text when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &path, const QString &filter) = 0;
    virtual std::optional<QFont> chooseFont(const QFont &initial, const QString &caption) = 0;
    virtual std::optional<QColor> chooseColor(const QColor &initial, const QString &caption) = 0;
    virtual std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &initial) = 0;
    // The date-time picker; true and the new value when the user confirms.
    virtual bool pickDateTime(QDateTime &value) = 0;

    // Shorthands for the usual message kinds.
    void information(const QString &text) { message(MsgKind::Information, text, MsgButton::Ok); }
    void warning(const QString &text) { message(MsgKind::Warning, text, MsgButton::Ok); }
    void error(const QString &text) { message(MsgKind::Error, text, MsgButton::Ok); }
    bool confirm(const QString &text)
    {
        return message(MsgKind::Confirmation, text, MsgButton::Yes | MsgButton::No) == MsgButton::Yes;
    }
};

// The dialogs of this program run. Without a window system the scripted implementation,
// answering every question with its default button, stands in.
Dialogs &AppDialogs();
void SetAppDialogs(Dialogs *dialogs);

// Records every call and answers from queues; for tests and batch runs.
class ScriptedDialogs : public Dialogs
{
public:
    struct Call
    {
        QString what; // "message", "choose", "openFileName", "saveFileName", "chooseFont", "chooseColor", "inputText",
                      // "pickDateTime"
        MsgKind kind = MsgKind::Information;
        QString text;
        MsgButtons buttons;
        QStringList choices; // the captions of a choose call
    };

    QList<Call> calls;
    QQueue<MsgButton> answers; // next message answers; when empty: the default button,
                               // else Ok, Yes, Ignore, in that order of preference
    QQueue<QString> choices; // next answers of choose, by caption; when empty: the default button
    QQueue<QVariant> values; // next answers of the other dialogs (QString, QFont, QColor, QDateTime);
                             // an invalid QVariant means the user cancelled

    MsgButton message(MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton) override;
    int choose(MsgKind kind, const QString &text, const QStringList &buttons, int defaultButton) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &path, const QString &filter) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &caption) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &caption) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &initial) override;
    bool pickDateTime(QDateTime &value) override;

    // Texts of the message and choose calls, in order.
    QStringList messages() const;

private:
    QVariant nextValue(const QString &what, const QString &text);
};
