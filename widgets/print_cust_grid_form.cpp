/*
 * Shows the print rows of CustDataPT in a grid beside an edit panel bound to the same rows. The
 * findings of the check before printing, held in PrintErrorT, are on one tab and its hint text is
 * on the other. The grid selection and the record set's current row follow each other, and
 * clicking or keying through a finding, or running the check, moves the print data to that
 * finding's LineNo. The actions hand their work to print-data functions and to the std::function
 * hooks the owner sets; each hook is skipped while unset. Place, size and edit-panel width are
 * read from the ini file on construction and written back on destruction.
 */
#include "widgets/print_cust_grid_form.h"

#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "data/mem_table.h"
#include "data/table_model.h"
#include "datamodule/atena_db.h"
#include "print/print_check.h"
#include "print/print_data.h"
#include "print/print_data_edit.h"
#include "widgets/db_edit_widget.h"

#include <QAction>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The ini section holding Left, Top, Width, Height and EditPanelWidth of this window.
const QString IniSection = QStringLiteral("PrintCustGridForm");

// The print rows, light pink where the check found something.
class PrintRowModel : public TableModel
{
public:
    using TableModel::TableModel;
    // LineNo values of the rows the last check found, filled by refreshErrorRows; empty until the
    // first check.
    QSet<int> errorLineNos;
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The tint goes by LineNo, not by row, so every print row sharing a found LineNo is
        // coloured; other roles and other rows fall through to the plain model.
        if (role == Qt::BackgroundRole && recordSet()) {
            const int lineNo = recordSet()->valueAt(index.row(), QStringLiteral("LineNo")).toInt();
            if (errorLineNos.contains(lineNo))
                return ErrorRowColour;
        }
        return TableModel::data(index, role);
    }
};

} // namespace

TPrintCustGridForm::TPrintCustGridForm(TAtenaDB &atena, QWidget *parent)
    : QMainWindow(parent)
    , m_atena(atena)
{
    setObjectName(QStringLiteral("PrintCustGridForm"));
    setWindowTitle(QStringLiteral("宛名リスト"));
    // The window starts on top to match the Top表示 action, which begins checked.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto *menu = menuBar();
    ActionClose = menu->addAction(QStringLiteral("閉じる(&Z)"), this, &QWidget::close);
    QMenu *file = menu->addMenu(QStringLiteral("ファイル(&V)"));
    ActionSaveCSVAction = file->addAction(QStringLiteral("CSVで保存(&C)"), this, &TPrintCustGridForm::ActionSaveCSV);
    // Saving as JSON is wholly the owner's hook; with saveJson unset the action does nothing.
    ActionSaveJson = file->addAction(QStringLiteral("Jsonで保存(&J)"), this, [this] {
        if (saveJson)
            saveJson();
    });
    ActionUnDo = menu->addAction(QStringLiteral("元に戻す(&Y)"), this, &TPrintCustGridForm::ActionCustDataT_UnDo);
    ActionErrorCheck
        = menu->addAction(QStringLiteral("エラーチェック(&X)"), this, &TPrintCustGridForm::ActionPrintErroCheck);
    ActionRemovalPrefecture
        = menu->addAction(QStringLiteral("都道府県名除去(&W)"), this, &TPrintCustGridForm::ActionRemovalPrefectureName);
    ActionFrontDisplay = menu->addAction(QStringLiteral("Top表示(&T)"));
    ActionFrontDisplay->setCheckable(true);
    ActionFrontDisplay->setChecked(true);
    connect(ActionFrontDisplay, &QAction::toggled, this, [this](bool on) {
        // Changing a window flag hides a visible window in Qt, so show() brings it back with the
        // new flag.
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        show();
    });

    auto *split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, split);
    DBGrid1 = new QTableView(left);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    auto *printModel = new PrintRowModel(atena.CustDataPT, this);
    m_printModel = printModel;
    m_printModel->setColumns({QStringLiteral("LineNo"), QStringLiteral("CustCode"), QStringLiteral("Name1"),
        QStringLiteral("Name2"), QStringLiteral("PostCode"), QStringLiteral("Add1"), QStringLiteral("Add2"),
        QStringLiteral("PostBarCode3")});
    DBGrid1->setModel(m_printModel);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    // Choosing a grid row makes it the current record, which the edit panel is bound to; this
    // inequality check and the one in the currentChanged handler stop the two from driving each
    // other in a loop.
    connect(
        DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
            if (current.isValid() && m_atena.CustDataPT->currentRow() != current.row())
                m_atena.CustDataPT->setCurrentRow(current.row());
        });

    PageControl = new QTabWidget(left);
    DBGrid2 = new QTableView(PageControl);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    if (!atena.PrintErrorT->isActive())
        atena.PrintErrorT->open();
    m_errorModel = new TableModel(atena.PrintErrorT, this);
    m_errorModel->setColumns({QStringLiteral("LineNo"), QStringLiteral("Notes")});
    m_errorModel->setReadOnly(true);
    DBGrid2->setModel(m_errorModel);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    DBGrid2->verticalHeader()->hide();
    // A click on a finding moves the print data to that finding's LineNo.
    connect(DBGrid2, &QTableView::clicked, this, [this](const QModelIndex &index) {
        goToLineNo(m_atena.PrintErrorT->valueAt(index.row(), QStringLiteral("LineNo")));
    });
    // Keys that move through the findings move the print data along, as a click does.
    DBGrid2->installEventFilter(this);
    HintMemo = new QPlainTextEdit(PageControl);
    HintMemo->setObjectName(QStringLiteral("HintMemo"));
    HintMemo->setReadOnly(true);
    QPalette palette = HintMemo->palette();
    palette.setColor(QPalette::Base, HintClearColour);
    HintMemo->setPalette(palette);
    PageControl->addTab(DBGrid2, QStringLiteral("リスト"));
    PageControl->addTab(HintMemo, QStringLiteral("ヒント"));

    EditPanel = new QWidget(split);
    EditPanel->setObjectName(QStringLiteral("EditPanel"));
    EditPanel->setToolTip(QStringLiteral("[Alt + Enter]で\r\n名前1、住所1の後ろ部分を名前2、住所2の前に結合します\r\n"
                                         "名前2、住所2の前の部分を名前1、住所1の後に結合します"));
    auto *form = new QVBoxLayout(EditPanel);
    // Adds a caption label and an edit bound to one field of CustDataPT; the edit's object name is
    // the field plus "DBLabeledEdit", e.g. Name1DBLabeledEdit.
    auto edit = [&](const QString &field, const QString &caption) {
        form->addWidget(new QLabel(caption, EditPanel));
        auto *e = new TDBEdit(EditPanel);
        e->setObjectName(field + QStringLiteral("DBLabeledEdit"));
        e->bind(atena.CustDataPT, field);
        form->addWidget(e);
        return e;
    };
    CustCodeDBLabeledEdit = edit(QStringLiteral("CustCode"), QStringLiteral("ID"));
    Name1DBLabeledEdit = edit(QStringLiteral("Name1"), QStringLiteral("名前1"));
    Name2DBLabeledEdit = edit(QStringLiteral("Name2"), QStringLiteral("名前2"));
    PostCodeDBLabeledEdit = edit(QStringLiteral("PostCode"), QStringLiteral("郵便番号"));
    Add1DBLabeledEdit = edit(QStringLiteral("Add1"), QStringLiteral("住所1"));
    Add2DBLabeledEdit = edit(QStringLiteral("Add2"), QStringLiteral("住所2"));
    // Only the name and address edits are filtered, for live preview and for Alt+Enter; CustCode
    // and PostCode get neither. Leaving any of the four also refreshes the preview.
    for (TDBEdit *e : {Name1DBLabeledEdit, Name2DBLabeledEdit, Add1DBLabeledEdit, Add2DBLabeledEdit}) {
        e->installEventFilter(this);
        connect(e, &TDBEdit::fieldLeft, this, [this] {
            if (labelCaptionSet)
                labelCaptionSet();
        });
    }
    // The edit history grid starts hidden and is shown or hidden only by Ctrl+Shift+Alt+F11.
    EdtHistoryDBGrid = new QTableView(EditPanel);
    EdtHistoryDBGrid->setObjectName(QStringLiteral("EdtHistoryDBGrid"));
    m_historyModel = new TableModel(atena.CustDataPEditHistoryT, this);
    m_historyModel->setReadOnly(true);
    EdtHistoryDBGrid->setModel(m_historyModel);
    EdtHistoryDBGrid->hide();
    form->addWidget(EdtHistoryDBGrid);
    form->addStretch();
    auto *toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F11), this);
    connect(
        toggle, &QShortcut::activated, this, [this] { EdtHistoryDBGrid->setVisible(!EdtHistoryDBGrid->isVisible()); });

    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);

    // The recording callback goes through a QPointer, so a call that arrives after this window is
    // destroyed does nothing.
    const QPointer<TPrintCustGridForm> self(this);
    InstallPrintEditRecording(atena, [self] {
        if (self)
            self->updateUndo();
    });
    // Keeps the grid on the record set's current row when that row is moved from elsewhere, such
    // as by locate or setCurrentRow.
    connect(atena.CustDataPT, &RecordSet::currentChanged, this, [this] {
        const int row = m_atena.CustDataPT->currentRow();
        if (row >= 0 && DBGrid1->currentIndex().row() != row)
            DBGrid1->setCurrentIndex(m_printModel->index(row, 0));
    });

    // Defaults apply key by key: with nothing saved, the window opens at 100,100 with a size of
    // 1000 by 600.
    const IniFile ini(IniFilePath());
    resize(ini.readInteger(IniSection, QStringLiteral("Width"), 1000),
        ini.readInteger(IniSection, QStringLiteral("Height"), 600));
    move(ini.readInteger(IniSection, QStringLiteral("Left"), 100),
        ini.readInteger(IniSection, QStringLiteral("Top"), 100));
    const int panel = ini.readInteger(IniSection, QStringLiteral("EditPanelWidth"), 280);
    // The edit panel keeps its saved width and the grids take the rest, never less than 100. With
    // width 1000 and panel 280 the sizes are 720 and 280; with width 300 they are 100 and 280.
    split->setSizes({std::max(100, width() - panel), panel});
    // The undo action starts enabled only if the edit history already holds entries.
    updateUndo();
}

TPrintCustGridForm::~TPrintCustGridForm()
{
    // With userFolderCleared unset, the values are always written.
    if (userFolderCleared && userFolderCleared())
        return;
    IniFile ini(IniFilePath());
    ini.writeInteger(IniSection, QStringLiteral("Top"), y());
    ini.writeInteger(IniSection, QStringLiteral("Left"), x());
    ini.writeInteger(IniSection, QStringLiteral("Width"), width());
    ini.writeInteger(IniSection, QStringLiteral("Height"), height());
    ini.writeInteger(IniSection, QStringLiteral("EditPanelWidth"), EditPanel->width());
}

void TPrintCustGridForm::showEvent(QShowEvent *event)
{
    // Reopens the findings table if it was closed after construction, before the window appears.
    if (!m_atena.PrintErrorT->isActive())
        m_atena.PrintErrorT->open();
    updateUndo();
    QMainWindow::showEvent(event);
}

void TPrintCustGridForm::updateUndo()
{
    // Undo is offered only while the edit history holds entries.
    ActionUnDo->setEnabled(!m_atena.CustDataPEditHistoryT->isEmpty());
}

void TPrintCustGridForm::goToLineNo(const QVariant &lineNo)
{
    // The preview is refreshed only when a row with that LineNo is found.
    if (m_atena.CustDataPT->locate(QStringLiteral("LineNo"), lineNo) && labelCaptionSet)
        labelCaptionSet();
}

void TPrintCustGridForm::refreshErrorRows()
{
    // The cast holds because the constructor always makes m_printModel a PrintRowModel.
    auto *model = static_cast<PrintRowModel *>(m_printModel);
    model->errorLineNos.clear();
    MemTable &errors = *m_atena.PrintErrorT;
    for (int pos = 0; pos < errors.rowCount(); ++pos)
        model->errorLineNos.insert(errors.valueAt(pos, QStringLiteral("LineNo")).toInt());
    // The model emits no change for the new set, so the viewport is redrawn directly to pick up
    // the new tints.
    DBGrid1->viewport()->update();
}

void TPrintCustGridForm::ActionPrintErroCheck()
{
    // Without the owner's report set-up there is nothing to check against, so the action does
    // nothing.
    if (!reportSetup)
        return;
    MemTable &print = *m_atena.CustDataPT;
    // Remembered so the cursor can go back to it when the check gives no line to show.
    const int current = print.currentRow();
    const PrintCheckResult result = RunPrintErrorCheck(
        reportSetup(), PrintRowsOf(print), PrintCheckTables {&m_atena.zipTowns(), &m_atena.businessZipCodes()});
    // The findings go into PrintErrorT before refreshErrorRows reads it back, so this order must
    // stay.
    StorePrintFindings(*m_atena.PrintErrorT, result.findings);
    HintMemo->setPlainText(result.hint.join(u'\n'));
    QPalette palette = HintMemo->palette();
    palette.setColor(QPalette::Base, result.hintColour);
    HintMemo->setPalette(palette);
    // The hint tab is brought forward only when the result asks for it; otherwise the tabs stay as
    // the user left them.
    if (result.showHintTab)
        PageControl->setCurrentWidget(HintMemo);
    refreshErrorRows();
    // The first finding's line is shown. With no such line the cursor returns to the remembered
    // row, unless there was none (-1).
    if (result.firstLineNo)
        goToLineNo(*result.firstLineNo);
    else if (current >= 0)
        print.setCurrentRow(current);
}

void TPrintCustGridForm::ActionCustDataT_UnDo()
{
    // A failed undo with an empty message stays silent; one with a message is shown as an error.
    if (const DataResult undone = UndoPrintEdit(m_atena); !undone && !undone.message.isEmpty())
        AppDialogs().error(undone.message);
    // Undo may empty the history, so the action's state is recomputed after every attempt, whether
    // it succeeded or not.
    updateUndo();
    if (labelCaptionSet)
        labelCaptionSet();
}

void TPrintCustGridForm::ActionRemovalPrefectureName()
{
    RemovePrefectureNames(m_atena, m_atena.zipTowns(), AppDialogs(), setUpZipTables);
    // The removal may change the edit history, so the undo state is recomputed afterwards.
    updateUndo();
}

void TPrintCustGridForm::ActionSaveCSV()
{
    SavePrintDataCsv(m_atena, AppDialogs(), rememberFile);
}

bool TPrintCustGridForm::eventFilter(QObject *watched, QEvent *event)
{
    // Key releases are used, so the grid's or the edit's own handling of the key press has already
    // moved the row or changed the text.
    if (event->type() == QEvent::KeyRelease) {
        if (watched == DBGrid2) {
            if (const QModelIndex current = DBGrid2->currentIndex(); current.isValid())
                goToLineNo(m_atena.PrintErrorT->valueAt(current.row(), QStringLiteral("LineNo")));
        } else if (auto *e = qobject_cast<TDBEdit *>(watched)) {
            // The paper image shows the line as it is being typed.
            e->writeTyped();
            // The preview refresh comes after the write, so it sees the typed text.
            if (labelCaptionSet)
                labelCaptionSet();
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Alt+Enter (either Enter key) moves text within the pair of the focused edit: Name1 or
        // Name2 works on Name1/Name2, and any other watched object on Add1/Add2.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::AltModifier) {
            auto *e = qobject_cast<TDBEdit *>(watched);
            const bool names = e == Name1DBLabeledEdit || e == Name2DBLabeledEdit;
            TDBEdit *first = names ? Name1DBLabeledEdit : Add1DBLabeledEdit;
            TDBEdit *second = names ? Name2DBLabeledEdit : Add2DBLabeledEdit;
            // The split point is the cursor position in the focused field; both edits are
            // refreshed from the data only when the move reports a change.
            if (e && MovePrintLineText(m_atena, e->field(), e->cursorPosition(), first->text(), second->text())) {
                first->refresh();
                second->refresh();
                if (labelCaptionSet)
                    labelCaptionSet();
            }
            // Alt+Enter is swallowed on every watched object, including the findings grid and the
            // case where no text moved.
            return true;
        }
    }
    // Every other event, including key presses other than Alt+Enter, goes on to QMainWindow.
    return QMainWindow::eventFilter(watched, event);
}
