/*
 * Builds the backup and maintenance dialog and runs its commands. Each action, reachable from the
 * menu and from a button, calls one member: BackUp, Restore, Compact, DeleteOldBackUps or
 * BatchOptimize. These call the maintenance functions under a wait cursor and report in a coloured
 * log and a message box. The log is kept as a list of lines and rendered again as HTML on each
 * change, so the index that log returns lets a progress line be replaced later by its result. The
 * memo field drives the archive-name label: it is refreshed on every edit and reset when the
 * dialog is shown.
 */
#include "app/back_up_zip_form.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "datamodule/atena_db.h"
#include "maintenance/database_maintenance.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Green marks a step in progress, navy a finished one and red a failure.
const QColor Green = QColor(0, 128, 0);
const QColor Navy = QColor(0, 0, 128);
const QColor Red = QColor(192, 0, 0);

// The wait cursor while a command runs.
class WaitCursor
{
public:
    // The cursor is held for the object's lifetime. Scoping it in a block ends the wait before the
    // result dialog opens.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString withDetail(const QString &message, const QString &detail)
{
    // The detail, when present, follows the message after a blank line.
    return detail.isEmpty() ? message : message + QStringLiteral("\r\n\r\n") + detail;
}

} // namespace

TBackUpZipForm::TBackUpZipForm(TAtenaDB &atena, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
{
    setObjectName(QStringLiteral("TBackUpZipForm"));
    setWindowTitle(QStringLiteral(" バックアップ  &  データメンテナンス"));
    resize(620, 460);

    // Creates one action, owned by the dialog, that calls the given member function when
    // triggered.
    auto make = [this](QAction *&action, const QString &name, const QString &caption, void (TBackUpZipForm::*run)()) {
        action = new QAction(caption, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
    };
    make(ActionBackUp, QStringLiteral("ActionBackUp"), QStringLiteral("バックアップ(書庫作成)"),
        &TBackUpZipForm::BackUp);
    make(
        ActionRestore, QStringLiteral("ActionRestore"), QStringLiteral("リストア(書庫解凍)"), &TBackUpZipForm::Restore);
    make(ActionCompact, QStringLiteral("ActionCompact"), QStringLiteral("データベースの最適化"),
        &TBackUpZipForm::Compact);
    make(ActionDeleteOldBackUps, QStringLiteral("ActionDeleteOldBackUps"),
        QStringLiteral("6月以上前のバックアップの削除"), &TBackUpZipForm::DeleteOldBackUps);
    make(ActionBatchOptimize, QStringLiteral("ActionBatchOptimize"), QStringLiteral("一括最適化"),
        &TBackUpZipForm::BatchOptimize);
    // Close accepts the dialog instead of running a command.
    ActionClose = new QAction(QStringLiteral("閉じる"), this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    connect(ActionClose, &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->addAction(ActionBackUp);
    MainMenu1->addAction(ActionRestore);
    // The compact and old-backup commands also sit in this submenu.
    QMenu *single = MainMenu1->addMenu(QStringLiteral("個別ﾒﾝﾃﾅﾝｽ(&V)"));
    single->addActions({ActionCompact, ActionDeleteOldBackUps});
    MainMenu1->addAction(ActionBatchOptimize);
    MainMenu1->addAction(ActionClose);
    layout->setMenuBar(MainMenu1);

    auto *names = new QGridLayout;
    auto *memoLabel = new QLabel(QStringLiteral("メモ"), this);
    FileNameEdit = new QLineEdit(this);
    FileNameEdit->setObjectName(QStringLiteral("FileNameEdit"));
    FileNameEdit->setToolTip(QStringLiteral("圧縮ファイルに覚えやすい名前をつけます"));
    auto *archiveLabel = new QLabel(QStringLiteral("書庫名"), this);
    FileNameLabel = new QLabel(this);
    FileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(memoLabel, 0, 0);
    names->addWidget(FileNameEdit, 0, 1);
    names->addWidget(archiveLabel, 1, 0);
    names->addWidget(FileNameLabel, 1, 1);
    layout->addLayout(names);

    auto *buttons = new QHBoxLayout;
    // The buttons use the same actions, so a button and its menu entry run the same member.
    for (QAction *action : {ActionBackUp, ActionRestore, ActionCompact, ActionDeleteOldBackUps, ActionBatchOptimize})
        buttons->addWidget(buttonFor(action));
    layout->addLayout(buttons);

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    layout->addWidget(RichEdit1, 1);

    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(buttonFor(ActionClose));
    layout->addLayout(closeRow);

    // The label names the archive that a backup writes (see showArchiveName).
    connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { showArchiveName(); });
}

void TBackUpZipForm::showEvent(QShowEvent *event)
{
    // The memo is reset to its default each time the dialog opens. The label is refreshed
    // explicitly as well, because setting unchanged text emits no textChanged.
    FileNameEdit->setText(DefaultBackupMemo());
    showArchiveName();
    TMasterFM0Form::showEvent(event);
}

void TBackUpZipForm::showArchiveName()
{
    // Always the name that the backup writes, so that the user finds the archive by it.
    FileNameLabel->setText(BackupArchiveName(FileNameEdit->text()));
}

int TBackUpZipForm::log(const QString &text, const QColor &color)
{
    // Returns the new line's index so that replaceLog can rewrite it later.
    m_log.append({text, color});
    renderLog();
    return int(m_log.size()) - 1;
}

void TBackUpZipForm::replaceLog(int index, const QString &text, const QColor &color)
{
    // An index out of range is ignored, but the log is still rendered.
    if (index >= 0 && index < m_log.size())
        m_log[index] = {text, color};
    renderLog();
}

void TBackUpZipForm::renderLog()
{
    QString html;
    // Text is HTML-escaped. The trailing non-breaking space gives empty lines a height so blank
    // separator lines stay visible.
    for (const LogLine &line : std::as_const(m_log))
        html += QStringLiteral("<div style=\"color:%1\">%2&nbsp;</div>")
                    .arg(line.color.name(), line.text.toHtmlEscaped());
    RichEdit1->setHtml(html);
    // Moving the cursor to the end scrolls to the newest line.
    RichEdit1->moveCursor(QTextCursor::End);
}

void TBackUpZipForm::BackUp()
{
    const QString memo = FileNameEdit->text();
    // A memo problem stops the backup before any work is done.
    const QString problem = MemoProblem(memo);
    if (!problem.isEmpty()) {
        AppDialogs().warning(problem);
        return;
    }
    QString path;
    ArchiveResult result;
    {
        WaitCursor wait;
        // The function fills path with the archive it wrote, which is then logged.
        result = BackUpDatabase(m_atena, memo, &path);
    }
    if (result) {
        log(path + QStringLiteral(" を作成しました。"), Navy);
        AppDialogs().information(result.message);
    } else {
        log(result.message, Red);
        AppDialogs().error(withDetail(result.message, result.detail));
    }
}

void TBackUpZipForm::Restore()
{
    // The folder is created first so the file dialog can open in it.
    QDir().mkpath(BackupDir);
    const QString archive = AppDialogs().openFileName(QStringLiteral("リストアする書庫ファイル"), BackupDir,
        QStringLiteral("書庫ファイル (*.zip *.Zip *.ZIP);;すべてのファイル (*)"));
    if (archive.isEmpty())
        return;
    RestoreResult result;
    {
        WaitCursor wait;
        result = RestoreDatabase(m_atena, archive);
    }
    if (result.ok()) {
        log(archive + QStringLiteral(" からリストアしました。"), Navy);
        if (!result.safetyCopy.isEmpty())
            log(QStringLiteral("リストア前のデータベース: ") + result.safetyCopy, Navy);
        // The callback runs only after a successful restore, and only when one is set.
        if (databaseReplaced)
            databaseReplaced();
        AppDialogs().information(result.message);
        return;
    }
    // Only the first line of the message goes to the log. The dialog shows all of it, as a warning
    // when the database is in use and as an error otherwise.
    log(result.message.section(QStringLiteral("\r\n"), 0, 0), Red);
    const MsgKind kind = result.status == RestoreStatus::InUse ? MsgKind::Warning : MsgKind::Error;
    AppDialogs().message(kind, withDetail(result.message, result.detail), MsgButton::Ok);
}

void TBackUpZipForm::Compact()
{
    // The progress line is later replaced in place by the outcome.
    const int progress = log(QStringLiteral("データベースを最適化中-------"), Green);
    CompactResult result;
    QString error;
    {
        WaitCursor wait;
        result = CompactDatabase(m_atena, &error);
    }
    if (result == CompactResult::Done) {
        replaceLog(progress, QStringLiteral("データベースを最適化了しました"), Navy);
        return;
    }
    replaceLog(progress, QStringLiteral("データベースの最適化に失敗しました"), Red);
    // When the database is in use the message is shown without the error detail.
    AppDialogs().warning(
        result == CompactResult::InUse ? CompactFailedMessage() : withDetail(CompactFailedMessage(), error));
}

void TBackUpZipForm::DeleteOldBackUps()
{
    const int progress = log(QStringLiteral("6月以上前のバックアップファイルを削除中-------"), Green);
    // Each removed file is logged, then the progress line is replaced by the total count.
    const QStringList removed = RemoveOldBackups();
    for (const QString &path : removed)
        log(QDir::toNativeSeparators(path) + QStringLiteral(" を削除しました。"));
    replaceLog(progress,
        QStringLiteral("6月以上前のバックアップファイルを ") + QString::number(removed.size())
            + QStringLiteral("件 削除しました"),
        Navy);
}

void TBackUpZipForm::BatchOptimize()
{
    // Blank lines set the batch apart in the log. Old backups are deleted even when compacting
    // failed.
    log(QString());
    log(QStringLiteral("**** 一括最適化 スタート ****"));
    log(QString());
    Compact();
    DeleteOldBackUps();
    log(QStringLiteral("**** 一括最適化 終了 ****"));
}
