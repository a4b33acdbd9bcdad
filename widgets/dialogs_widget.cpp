/*
 * Implements the program's dialog interface on Qt's standard dialogs. Each dialog is parented to
 * the active modal widget when one is open, so a dialog opened from another dialog appears above
 * it. A message translates between the program's buttons and Qt's through one table, both for the
 * buttons it offers and for the one clicked. A font is chosen in a font dialog set to the Japanese
 * writing system; an initial face the system lacks is shown as its substitute and, when kept,
 * mapped back to that face.
 */
#include "widgets/dialogs_widget.h"

#include "widgets/get_date_time_form.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// This table pairs each program button with a Qt standard button. message uses it three times: to
// build the offered set, to set the default and to map the result back.
const struct
{
    MsgButton ours;
    QMessageBox::StandardButton qt;
} buttonMap[] = {
    {MsgButton::Ok, QMessageBox::Ok},
    {MsgButton::Cancel, QMessageBox::Cancel},
    {MsgButton::Yes, QMessageBox::Yes},
    {MsgButton::No, QMessageBox::No},
    {MsgButton::Abort, QMessageBox::Abort},
    {MsgButton::Retry, QMessageBox::Retry},
    {MsgButton::Ignore, QMessageBox::Ignore},
    {MsgButton::Close, QMessageBox::Close},
};

} // namespace

QWidget *WidgetDialogs::parent() const
{
    // An open modal dialog comes before the window given to setParentWindow. That window may be
    // unset or already deleted, and the QPointer then yields null.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_parent.data();
}

namespace {

// The icon and the title of a message of this kind.
void setKind(QMessageBox &box, MsgKind kind)
{
    switch (kind) {
    case MsgKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setWindowTitle(QStringLiteral("情報"));
        break;
    case MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setWindowTitle(QStringLiteral("警告"));
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setWindowTitle(QStringLiteral("エラー"));
        break;
    case MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(QStringLiteral("確認"));
        break;
    }
}

QString boxText(QString text)
{
    // A CR LF pair becomes a single line feed.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

MsgButton WidgetDialogs::message(MsgKind kind, const QString &text, MsgButtons buttons, MsgButton defaultButton)
{
    QMessageBox box(parent());
    box.setText(boxText(text));
    setKind(box, kind);
    QMessageBox::StandardButtons standard;
    for (const auto &b : buttonMap) {
        if (buttons.testFlag(b.ours))
            standard |= b.qt;
    }
    // When buttons holds none of the table's flags, the box still gets an Ok button so it can be
    // answered.
    box.setStandardButtons(standard ? standard : QMessageBox::Ok);
    for (const auto &b : buttonMap) {
        if (b.ours == defaultButton)
            box.setDefaultButton(b.qt);
    }
    const int result = box.exec();
    for (const auto &b : buttonMap) {
        if (b.qt == result)
            return b.ours;
    }
    // When the result matches no entry of the table, the answer is Cancel if Cancel was offered
    // and No otherwise.
    return buttons.testFlag(MsgButton::Cancel) ? MsgButton::Cancel : MsgButton::No;
}

int WidgetDialogs::choose(MsgKind kind, const QString &text, const QStringList &buttons, int defaultButton)
{
    QMessageBox box(parent());
    box.setText(boxText(text));
    setKind(box, kind);
    QList<QAbstractButton *> added;
    for (const QString &caption : buttons)
        added << box.addButton(caption, QMessageBox::ActionRole);
    // A default index outside the list leaves the box's own default in place.
    if (defaultButton >= 0 && defaultButton < added.size())
        box.setDefaultButton(static_cast<QPushButton *>(added.at(defaultButton)));
    box.exec();
    // This is the index of the clicked caption, or -1 when the box was closed without one of the
    // added buttons.
    return int(added.indexOf(box.clickedButton()));
}

QString WidgetDialogs::openFileName(const QString &caption, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent(), caption, folder, filter);
}

QString WidgetDialogs::saveFileName(const QString &caption, const QString &path, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent(), caption, path, filter);
}

QFontDialog *MakeFontDialog(const QFont &initial, const QString &caption, QWidget *parent)
{
    auto *dialog = new QFontDialog(parent);
    dialog->setWindowTitle(caption);
    // The writing-system box is the dialog's only combo box: on Japanese it lists the fonts
    // that can write Japanese and shows a Japanese sample.
    if (auto *writingSystem = dialog->findChild<QComboBox *>()) {
        const int japanese
            = writingSystem->findText(QFontDatabase::writingSystemName(QFontDatabase::Japanese), Qt::MatchFixedString);
        if (japanese >= 0) {
            writingSystem->setCurrentIndex(japanese);
            // The box acts on activation, as when the user picks an entry.
            emit writingSystem->activated(japanese);
        }
    }
    QFont shown = initial;
    // The dialog gets the resolved family, which the system has, so a missing face is shown
    // selected as its substitute.
    shown.setFamily(QFontInfo(initial).family());
    dialog->setCurrentFont(shown);
    return dialog;
}

QFont ChosenDialogFont(const QFont &initial, const QFont &chosen)
{
    QFont font = chosen;
    // When the user kept the substitute family, the initial face name comes back, so a setting
    // that names a missing face is not rewritten to the substitute.
    if (chosen.family() == QFontInfo(initial).family())
        font.setFamily(initial.family());
    return font;
}

std::optional<QFont> WidgetDialogs::chooseFont(const QFont &initial, const QString &caption)
{
    QFontDialog *dialog = MakeFontDialog(initial, caption, parent());
    // The selected font is read before the dialog is deleted here, rather than leaving the dialog
    // alive until its parent goes.
    const bool ok = dialog->exec() == QDialog::Accepted;
    const QFont chosen = dialog->selectedFont();
    delete dialog;
    if (!ok)
        return std::nullopt;
    return ChosenDialogFont(initial, chosen);
}

std::optional<QColor> WidgetDialogs::chooseColor(const QColor &initial, const QString &caption)
{
    const QColor color = QColorDialog::getColor(initial, parent(), caption);
    // An invalid color means the user cancelled.
    if (!color.isValid())
        return std::nullopt;
    return color;
}

std::optional<QString> WidgetDialogs::inputText(const QString &caption, const QString &prompt, const QString &initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(parent(), caption, prompt, QLineEdit::Normal, initial, &ok);
    // ok tells a cancel apart from an accepted empty text, which comes back as an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

bool WidgetDialogs::pickDateTime(QDateTime &value)
{
    return PickDateTime(value, parent());
}
