#pragma once
// The Dialogs interface on Qt's standard dialogs.

#include "common/dialogs.h"

#include <QPointer>
#include <QWidget>

class QFontDialog;

// The font dialog as the program shows it: Japanese fonts listed, a Japanese sample, and the
// current font chosen. A face the system lacks (such as "ＭＳ Ｐ明朝") is shown as the font that
// stands in for it.
QFontDialog *MakeFontDialog(const QFont &initial, const QString &caption, QWidget *parent);
// What the dialog gives back: the initial face kept when the user left the stand-in chosen.
QFont ChosenDialogFont(const QFont &initial, const QFont &chosen);

class WidgetDialogs : public Dialogs
{
public:
    void setParentWindow(QWidget *parent) { m_parent = parent; }

    MsgButton message(MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton) override;
    int choose(MsgKind kind, const QString &text, const QStringList &buttons, int defaultButton) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &path, const QString &filter) override;
    std::optional<QFont> chooseFont(const QFont &initial, const QString &caption) override;
    std::optional<QColor> chooseColor(const QColor &initial, const QString &caption) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &initial) override;
    bool pickDateTime(QDateTime &value) override;

private:
    QWidget *parent() const;
    QPointer<QWidget> m_parent;
};
