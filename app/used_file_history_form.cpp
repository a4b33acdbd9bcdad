/*
 * Shows the used-file history in a read-only grid with single-row selection, and turns pointer and
 * key input into choosing, opening or deleting an entry. The model is built over the history's own
 * table. setCurrentEntry keeps three things together: the grid's current index, its row selection
 * and the table's current row. Pointer moves and the left-button release reach the form through
 * eventFilter, and most keys through FormKeyDown. Both open an entry only when currentFile is
 * non-empty. placeAt sets the window's geometry from the static Placement, and showEvent moves to
 * the first row when nothing is current.
 */
#include "app/used_file_history_form.h"

#include "app/used_file_history.h"
#include "common/dialogs.h"
#include "data/mem_table.h"
#include "data/table_model.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The grid's titles differ from the column names for two of its columns.
class HistoryModel : public TableModel
{
public:
    using TableModel::TableModel;

    // Only the horizontal display titles of sections 0 and 2 are replaced. Every other section,
    // role and orientation falls through to TableModel, so sections 1 and 3 keep whatever
    // TableModel gives.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (section == 0)
                return QStringLiteral("FileName");
            if (section == 2)
                return QStringLiteral("Date and Time");
        }
        return TableModel::headerData(section, orientation, role);
    }
};

} // namespace

TUsedFileHistoryForm::TUsedFileHistoryForm(UsedFileHistory *history, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("TUsedFileHistoryForm"));
    setWindowTitle(QStringLiteral("履歴"));

    // A null history gives the model a null table. Later uses of m_history check it first, and
    // deleteCurrentEntry only goes on once currentFile, which is empty without a history, has
    // text.
    m_model = new HistoryModel(history ? history->table() : nullptr, this);
    // This column order fixes the section numbers used above: section 0 is OriginalFile and
    // section 2 is TouchTime.
    m_model->setColumns({QStringLiteral("OriginalFile"), QStringLiteral("OriginalPath"), QStringLiteral("TouchTime"),
        QStringLiteral("OriginalWriteTime")});
    m_model->setReadOnly(true);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setMouseTracking(true);
    DBGrid1->verticalHeader()->hide();
    // The three fixed widths plus 150 for the stretched last column give the starting window
    // width: 227 + 401 + 132 + 150 = 910.
    DBGrid1->setColumnWidth(0, 227);
    DBGrid1->setColumnWidth(1, 401);
    DBGrid1->setColumnWidth(2, 132);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The mouse and key rules run in the filter that the dialog base installs on the application.

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
    resize(227 + 401 + 132 + 150, 300);
}

// Worked case: 10 entries of 30 pixels give 10*30+100 = 400, which is within 300..700. With the
// pointer at y 500 on a 768-pixel screen, 500+400-100 = 800 > 768, so the top moves to 100.
// Because of the 100 subtracted, the bottom may run up to 100 pixels past the screen before the
// window moves.
QRect TUsedFileHistoryForm::Placement(const QPoint &cursor, int entries, int rowHeight, int screenHeight, int width)
{
    const int height = std::clamp(entries * rowHeight + 100, 300, 700);
    int top = cursor.y();
    if (screenHeight < top + height - 100)
        top = 100;
    return QRect(cursor.x() + 200, top, width, height);
}

void TUsedFileHistoryForm::placeAt(const QPoint &cursor)
{
    const QScreen *screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the height falls back to 768 pixels.
    const int screenHeight = screen ? screen->geometry().height() : 768;
    const int entries = m_history ? m_history->entryCount() : 0;
    // The row height is the grid's default section height, and the width is the window's current
    // width.
    setGeometry(Placement(cursor, entries, DBGrid1->verticalHeader()->defaultSectionSize(), screenHeight, width()));
}

void TUsedFileHistoryForm::showEvent(QShowEvent *event)
{
    TMasterFM0Form::showEvent(event);
    // The history opens on its newest entry.
    if (m_model->rowCount() > 0 && !DBGrid1->currentIndex().isValid())
        setCurrentEntry(0);
    // Focus goes to the grid because eventFilter checks the Esc release only on the grid itself.
    DBGrid1->setFocus();
}

QString TUsedFileHistoryForm::currentFile() const
{
    const QModelIndex current = DBGrid1->currentIndex();
    return m_history && current.isValid() ? m_history->entryPath(current.row()) : QString();
}

void TUsedFileHistoryForm::setCurrentEntry(int row)
{
    // Rows out of range are ignored. One case is -1, which comes after the only entry is deleted:
    // min(0, 0-1) = -1.
    if (row < 0 || row >= m_model->rowCount())
        return;
    DBGrid1->setCurrentIndex(m_model->index(row, 0));
    DBGrid1->selectRow(row);
    // The table's current row moves with the grid, so both point at the same entry.
    if (m_history && m_history->table())
        m_history->table()->setCurrentRow(row);
}

void TUsedFileHistoryForm::deleteCurrentEntry()
{
    const QString file = currentFile();
    if (file.isEmpty() || !AppDialogs().confirm(file + QStringLiteral("\r\nを履歴から削除していいですか？")))
        return;
    // The grid's row is written to the table's current row just before the history's delete is
    // called, so both name the same entry at the call.
    const int row = DBGrid1->currentIndex().row();
    m_history->table()->setCurrentRow(row);
    const DataResult result = m_history->deleteCurrentEntry();
    // A failure with an empty message is silent.
    if (!result && !result.message.isEmpty())
        AppDialogs().error(result.message);
    // The selection keeps its position, or moves to the new last row. Deleting row 4 of 5 leaves 4
    // rows, and min(4, 3) selects row 3.
    setCurrentEntry(std::min(row, m_model->rowCount() - 1));
}

bool TUsedFileHistoryForm::FormKeyDown(QKeyEvent *event)
{
    if (TMasterFM0Form::FormKeyDown(event))
        return true;
    // The base form sees every key first. Here only keys with no modifier, or with the keypad flag
    // alone, are handled.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Delete:
        deleteCurrentEntry();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard's way to open the current entry.
        if (!currentFile().isEmpty())
            accept();
        // Enter is consumed even when no entry is current.
        return true;
    default:
        return false;
    }
}

bool TUsedFileHistoryForm::eventFilter(QObject *watched, QEvent *event)
{
    if (!DBGrid1) // events arrive while the window is being built
        return TMasterFM0Form::eventFilter(watched, event);
    // A pointer move makes the row under it current, but only when that row differs, so moving
    // within one row does not reselect it.
    if (watched == DBGrid1->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const QModelIndex index = DBGrid1->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (index.isValid() && index.row() != DBGrid1->currentIndex().row())
                setCurrentEntry(index.row());
        } else if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            if (!currentFile().isEmpty())
                accept();
            // The release is consumed even when nothing opens. What opens is the current entry,
            // which pointer moves have set to the row under the pointer.
            return true;
        }
    } else if (watched == DBGrid1 && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    // Every other event goes to the base form's filter.
    return TMasterFM0Form::eventFilter(watched, event);
}
