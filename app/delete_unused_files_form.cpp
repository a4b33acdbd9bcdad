/*
 * Removes what nobody has used since a cut-off date: per-user files in UserFolder, history rows,
 * and unused styles and sender blocks. ListOldFiles fills the tree with the old files, each with
 * an unticked box. DeleteOldFiles removes those files, ticking each one it removed, then deletes
 * the history rows and the unused items. The user's own items go at once; those of other users or
 * shared ones go only after the user confirms a list of them.
 */
#include "app/delete_unused_files_form.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/platform.h"
#include "datamodule/atena_db.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sorted by the text of the column, without regard to letter case.
class FileItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares by the column the tree is sorted on, or by column 0 when the item is not in a tree.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
    }
};

// Builds one line of the confirmation list: kind, title in brackets, and owner, for example
// 書式「title」（作成者: 共有） for a shared style.
QString itemLine(const UnusedItem &item)
{
    const QString kind = item.kind == CleanUpKind::Style ? QStringLiteral("書式") : QStringLiteral("署名");
    // An item with no user name belongs to nobody and is shown as shared.
    const QString owner = item.userName.isEmpty() ? QStringLiteral("共有") : item.userName;
    return kind + QStringLiteral("「") + item.title + QStringLiteral("」（作成者: ") + owner + QStringLiteral("）");
}

} // namespace

TDeleteUnusedFilesForm::TDeleteUnusedFilesForm(TAtenaDB &atena, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
{
    setObjectName(QStringLiteral("TDeleteUnusedFilesForm"));
    setWindowTitle(QStringLiteral("最近利用していない書式のの削除"));
    resize(560, 420);

    ActionListOldFiles = new QAction(QStringLiteral("古いファイルの列挙(&Z)"), this);
    ActionListOldFiles->setObjectName(QStringLiteral("ActionListOldFiles"));
    ActionDeleteOldFiles = new QAction(QStringLiteral("古いファイルの削除(&Y)"), this);
    ActionDeleteOldFiles->setObjectName(QStringLiteral("ActionDeleteOldFiles"));
    connect(ActionListOldFiles, &QAction::triggered, this, &TDeleteUnusedFilesForm::ListOldFiles);
    connect(ActionDeleteOldFiles, &QAction::triggered, this, &TDeleteUnusedFilesForm::DeleteOldFiles);

    // The picker starts at the date of the default cut-off; its time of day is dropped.
    const QDate proposed = DefaultCleanUpCutoff().date();
    CalendarPicker1 = new QDateEdit(proposed, this);
    CalendarPicker1->setObjectName(QStringLiteral("CalendarPicker1"));
    CalendarPicker1->setCalendarPopup(true);
    CalendarPicker1->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // No year later than the proposed one.
    CalendarPicker1->setMaximumDate(QDate(proposed.year(), 12, 31));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // The items are flat, so no expand handles are drawn.
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("ファイル名"), QStringLiteral("最終利用日時")});
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setSortIndicatorShown(false);
    // Each header click sorts ascending by that column through FileItem's comparison; with the
    // indicator hidden, a second click does not reverse the order.
    connect(ListView1->header(), &QHeaderView::sectionClicked, this,
        [this](int column) { ListView1->sortItems(column, Qt::AscendingOrder); });

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("いつ以前の使用を削除"), this));
    top->addWidget(CalendarPicker1);
    top->addWidget(buttonFor(ActionListOldFiles));
    top->addWidget(buttonFor(ActionDeleteOldFiles));
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(ListView1, 1);
}

QDateTime TDeleteUnusedFilesForm::cutoff() const
{
    // Midnight at the start of the chosen day, so any use on that day counts as after the cut-off.
    return QDateTime(CalendarPicker1->date(), QTime(0, 0));
}

void TDeleteUnusedFilesForm::ListOldFiles()
{
    // Earlier results are cleared, so repeated listing does not duplicate rows.
    ListView1->clear();
    // Qualified as global so that the free function is called, not this member of the same name.
    for (const OldUserFile &file : ::ListOldFiles(UserFolder(), cutoff())) {
        auto *item = new FileItem(ListView1);
        item->setText(0, file.name);
        item->setText(1, file.lastWrite.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
        // A box is shown on every row; DeleteOldFiles ticks the ones it removed.
        item->setCheckState(0, Qt::Unchecked);
    }
}

void TDeleteUnusedFilesForm::DeleteOldFiles()
{
    const QDateTime d = cutoff();
    const QDir folder(UserFolder());
    // Only the listed files are touched, so the list must be filled first or nothing is deleted
    // from the folder.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        // A file that cannot be deleted keeps its box unticked; the others go on.
        if (QFile::remove(folder.filePath(item->text(0))))
            item->setCheckState(0, Qt::Checked);
    }
    // History rows and items are removed by the same cut-off, whether or not any file was deleted.
    DeleteOldHistoryRows(m_atena.db(), d);
    deleteUnusedItems(d);
}

void TDeleteUnusedFilesForm::deleteUnusedItems(const QDateTime &d)
{
    Database &db = m_atena.db();
    const QDateTime now = QDateTime::currentDateTime();
    // Own items are told from others by the current login name.
    const QString login = CurrentIdentity().loginName;
    QList<UnusedItem> own;
    QList<UnusedItem> others;
    // Both kinds are collected first, so one confirmation covers the styles and the sender blocks
    // of other users.
    for (const CleanUpKind kind : {CleanUpKind::Style, CleanUpKind::Signature}) {
        for (const UnusedItem &item : CollectUnusedItems(db, kind, d, now))
            (IsOwnItem(item, login) ? own : others).append(item);
    }
    QString error;
    // Own items go without a question; if that fails, the others are not offered.
    bool ok = DeleteItems(db, own, &error);
    if (ok && !others.isEmpty()) {
        QStringList lines;
        for (const UnusedItem &item : std::as_const(others))
            lines << itemLine(item);
        const QString question
            = QStringLiteral(
                  "次の書式・署名は他の利用者のもの（または共有のもの）ですが、%1 以降だれも利用していません。\r\n"
                  "削除してよろしいですか？\r\n\r\n")
                  .arg(d.toString(QStringLiteral("yyyy/MM/dd")))
            + lines.join(QStringLiteral("\r\n"));
        // No is the default, so pressing Enter keeps the other users' items.
        if (AppDialogs().message(MsgKind::Confirmation, question, MsgButton::Yes | MsgButton::No, MsgButton::No)
            == MsgButton::Yes)
            ok = DeleteItems(db, others, &error);
    }
    // Only datasets already open are reopened, so open lists drop the deleted rows and closed ones
    // stay closed.
    for (Dataset *dataset : {m_atena.EnvelopeStyleQ, m_atena.SignatureQ}) {
        if (dataset->isActive()) {
            dataset->close();
            dataset->open();
        }
    }
    // A single error is shown at the end, after the datasets were reopened.
    if (!ok)
        AppDialogs().error(QStringLiteral("書式・署名を削除できませんでした\r\n") + error);
}
