/*
 * Holds the program-wide Dialogs pointer and the scripted implementation. AppDialogs returns
 * whatever SetAppDialogs installed, or a function-local ScriptedDialogs when nothing is installed.
 * ScriptedDialogs appends a Call record to calls for each request and answers from its queues:
 * answers for message, choices for choose, and values for the rest through nextValue. When a queue
 * is empty it falls back to defaults, and messages() reads back the texts of the message and
 * choose calls from that record.
 */
#include "common/dialogs.h"

namespace {

// Returns a reference to a function-local static, which starts null, so SetAppDialogs overwrites
// the same pointer that AppDialogs reads.
Dialogs *&currentDialogs()
{
    static Dialogs *dialogs = nullptr;
    return dialogs;
}

} // namespace

Dialogs &AppDialogs()
{
    if (!currentDialogs()) {
        // Created on first use only when nothing is installed; its recorded calls and queues
        // persist across later fallback uses.
        static ScriptedDialogs fallback;
        return fallback;
    }
    return *currentDialogs();
}

// Stores the pointer without taking ownership, so the object must outlive every use through
// AppDialogs; passing nullptr returns to the fallback.
void SetAppDialogs(Dialogs *dialogs)
{
    currentDialogs() = dialogs;
}

MsgButton ScriptedDialogs::message(MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton)
{
    calls.append({QStringLiteral("message"), kind, text, buttons, {}});
    if (!answers.isEmpty())
        return answers.dequeue();
    // The order is queued answer, then explicit default, then the first offered of Ok, Yes,
    // Ignore: Yes|No with no default gives Yes, while No alone gives Cancel.
    if (defaultButton != MsgButton::None)
        return defaultButton;
    for (MsgButton b : {MsgButton::Ok, MsgButton::Yes, MsgButton::Ignore}) {
        if (buttons.testFlag(b))
            return b;
    }
    return MsgButton::Cancel;
}

int ScriptedDialogs::choose(MsgKind kind, const QString &text, const QStringList &buttons, int defaultButton)
{
    Call call {QStringLiteral("choose"), kind, text, {}, {}};
    call.choices = buttons;
    calls.append(call);
    // A caption that the box does not offer answers as a closed box.
    if (!choices.isEmpty())
        return int(buttons.indexOf(choices.dequeue()));
    // Without a queued caption the default index answers when it is in range: with three captions,
    // 2 gives 2 and 3 gives -1.
    return defaultButton >= 0 && defaultButton < buttons.size() ? defaultButton : -1;
}

QVariant ScriptedDialogs::nextValue(const QString &what, const QString &text)
{
    // These records always carry kind Information; text holds the caption, which is empty for
    // pickDateTime.
    calls.append({what, MsgKind::Information, text, {}, {}});
    return values.isEmpty() ? QVariant() : values.dequeue();
}

QString ScriptedDialogs::openFileName(const QString &caption, const QString &, const QString &)
{
    return nextValue(QStringLiteral("openFileName"), caption).toString();
}

QString ScriptedDialogs::saveFileName(const QString &caption, const QString &, const QString &)
{
    return nextValue(QStringLiteral("saveFileName"), caption).toString();
}

std::optional<QFont> ScriptedDialogs::chooseFont(const QFont &, const QString &caption)
{
    const QVariant v = nextValue(QStringLiteral("chooseFont"), caption);
    if (!v.isValid())
        return std::nullopt;
    return v.value<QFont>();
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &, const QString &caption)
{
    const QVariant v = nextValue(QStringLiteral("chooseColor"), caption);
    if (!v.isValid())
        return std::nullopt;
    return v.value<QColor>();
}

std::optional<QString> ScriptedDialogs::inputText(const QString &caption, const QString &, const QString &)
{
    const QVariant v = nextValue(QStringLiteral("inputText"), caption);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

bool ScriptedDialogs::pickDateTime(QDateTime &value)
{
    const QVariant v = nextValue(QStringLiteral("pickDateTime"), QString());
    if (!v.isValid())
        return false;
    // value stays untouched when the queue is empty or holds an invalid QVariant.
    value = v.toDateTime();
    return true;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList texts;
    for (const Call &call : calls) {
        if (call.what == QStringLiteral("message") || call.what == QStringLiteral("choose"))
            texts << call.text;
    }
    return texts;
}
