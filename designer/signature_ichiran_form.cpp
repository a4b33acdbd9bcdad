/*
 * Builds the sender-block list window over the data module's SignatureQ: a toolbar with a close
 * command, a grid on a SignatureListModel, a scrolled preview panel and a read-only text holding
 * the statement. The dataset's current row is the state everything shares. A grid row change moves
 * SignatureQ unless it is being edited, and SignatureQ's currentChanged and reset signals bring
 * the grid selection and the preview back in step through selectCurrentRow and
 * ActionSignScreenPosSet. A title click re-sorts through the model and shows the new statement.
 * The maintenance flag decides whether cells can be edited, whether Escape closes the window and
 * whether the grid selects cells or rows.
 */
#include "designer/signature_ichiran_form.h"

#include "common/screen_scale.h"
#include "datamodule/atena_db.h"
#include "designer/sender_panel_widget.h"
#include "signature/sender_block.h"
#include "signature/signature_list_model.h"

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// The field names in the order the grid shows them; the constructor passes them to the model with
// setColumns.
QStringList SignatureListWindowColumns()
{
    return {QStringLiteral("ID"), QStringLiteral("Title"), QStringLiteral("FTop"), QStringLiteral("FLeft"),
        QStringLiteral("FWidth"), QStringLiteral("FHeight"), QStringLiteral("FPenStyle"), QStringLiteral("FPenWidth"),
        QStringLiteral("FRoundRect"), QStringLiteral("FPrint"), QStringLiteral("TTop"), QStringLiteral("TLeft"),
        QStringLiteral("Fixed"), QStringLiteral("UserName"), QStringLiteral("RegisteredDate"),
        QStringLiteral("LastUseDateTime"), QStringLiteral("Private")};
}

TSignatureIchiranForm::TSignatureIchiranForm(
    TAtenaDB &atena, SignatureLifecycle &lifecycle, bool maintenance, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
{
    setObjectName(QStringLiteral("SignatureIchiranForm"));
    setWindowTitle(QStringLiteral("署名一覧"));
    // Escape closes the window only when it is opened for selecting, not in maintenance.
    setEscapeCloses(!maintenance);
    resize(1000, 640);

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionClose = toolBar->addAction(QStringLiteral("閉じる(&Z)"));
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    layout->addWidget(toolBar);

    Dataset &signatures = *atena.SignatureQ;
    m_model = new SignatureListModel(&signatures, this);
    m_model->setColumns(SignatureListWindowColumns());
    m_model->setReadOnly(!maintenance);
    // The statement as the window found it: its selection and its own order.
    m_model->setSorting(&lifecycle, AnalyseSignatureListQuery(signatures.sql()));

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(maintenance ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
    // In maintenance single cells are selected, so one cell can be edited; otherwise whole rows
    // are selected.
    DBGrid1->setSelectionBehavior(maintenance ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(DBGrid1, 1);

    // The preview at the designer's scale, scrolled when the block is large.
    auto *previewArea = new QScrollArea(this);
    previewArea->setObjectName(QStringLiteral("PreviewArea"));
    previewArea->setMinimumHeight(180);
    auto *previewHost = new QWidget(previewArea);
    previewHost->resize(1200, 600);
    PreviewPanel = new TSenderPanel(previewHost);
    PreviewPanel->move(8, 8);
    // The preview never starts a drag, and its text cannot be typed into.
    PreviewPanel->dragAllowed = [] { return false; };
    PreviewPanel->SignatureMemo->setReadOnly(true);
    previewArea->setWidget(previewHost);
    layout->addWidget(previewArea);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(90);
    // Shows the statement as the dataset had it when the window opened; DBGrid1TitleClick replaces
    // it after a re-sort.
    Memo1->setPlainText(signatures.sql());
    layout->addWidget(Memo1);

    connect(ActionClose, &QAction::triggered, this, &TSignatureIchiranForm::accept);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TSignatureIchiranForm::DBGrid1TitleClick);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        Dataset &rows = *m_atena.SignatureQ;
        // A row change while SignatureQ is being edited leaves the dataset where it is, and an
        // unchanged row is not set again.
        if (index.isValid() && !rows.isEditing() && rows.currentRow() != index.row())
            rows.setCurrentRow(index.row());
    });
    // Both a move of the current row and a reset bring the grid selection and the preview back in
    // step with SignatureQ.
    connect(&signatures, &RecordSet::currentChanged, this, [this] {
        selectCurrentRow();
        ActionSignScreenPosSet();
    });
    connect(&signatures, &RecordSet::reset, this, [this] {
        selectCurrentRow();
        ActionSignScreenPosSet();
    });
    // The first sync, before any signal has come.
    selectCurrentRow();
    ActionSignScreenPosSet();
}

const SignatureListQuery &TSignatureIchiranForm::query() const
{
    return m_model->query();
}

void TSignatureIchiranForm::DBGrid1TitleClick(int column)
{
    // outcome.sorted is false when the click sorted nothing; the statement text then stays as it
    // was, but the selection and preview are still refreshed.
    const StyleListResort outcome = m_model->titleClicked(column);
    if (outcome.sorted)
        Memo1->setPlainText(outcome.queryText);
    selectCurrentRow();
    ActionSignScreenPosSet();
}

void TSignatureIchiranForm::selectCurrentRow()
{
    // An inactive dataset gives row -1, whose index is invalid, so the grid is left alone. The
    // grid's current column is kept, or 0 when no index is current and its column is -1.
    const int row = m_atena.SignatureQ->isActive() ? m_atena.SignatureQ->currentRow() : -1;
    const QModelIndex index = m_model->index(row, std::max(0, DBGrid1->currentIndex().column()));
    if (index.isValid() && DBGrid1->currentIndex().row() != row) {
        // Blocking the selection model keeps the currentRowChanged handler from writing the row
        // back to SignatureQ.
        const QSignalBlocker blocker(DBGrid1->selectionModel());
        DBGrid1->setCurrentIndex(index);
        DBGrid1->selectRow(row);
    }
}

void TSignatureIchiranForm::ActionSignScreenPosSet()
{
    const Dataset &rows = *m_atena.SignatureQ;
    // Without an active dataset that holds a row, the preview is hidden and keeps its last
    // contents.
    const bool hasRow = rows.isActive() && !rows.isEmpty();
    PreviewPanel->setVisible(hasRow);
    if (!hasRow)
        return;
    const SenderBlock block = CurrentSenderBlock(rows);
    // The block's measures are millimetres; MmToPixels converts them, and the int casts drop any
    // fraction of a pixel.
    PreviewPanel->resize(int(MmToPixels(block.FWidth)), int(MmToPixels(block.FHeight)));
    PreviewPanel->setTextMargins(int(MmToPixels(block.TLeft)), int(MmToPixels(block.TTop)));
    TSenderPanel::Frame frame;
    frame.visible = block.FPrint;
    frame.style = SenderFramePenStyle(block.FPenStyle);
    frame.width = block.FPenWidth;
    frame.rounded = block.FRoundRect;
    frame.roundFactor = block.RoundFactor;
    PreviewPanel->setFrame(frame);
    // The memo emits no change signals while its text is replaced.
    const QSignalBlocker blocker(PreviewPanel->SignatureMemo);
    PreviewPanel->SignatureMemo->setHtml(block.Html);
}

void TSignatureIchiranForm::done(int result)
{
    // Closing keeps a pending change of the maintenance grid.
    m_atena.SignatureQ->checkBrowseMode();
    // done runs for accept, reject and closing alike, so the check above runs on every way out of
    // the window.
    TMasterFM0Form::done(result);
}
