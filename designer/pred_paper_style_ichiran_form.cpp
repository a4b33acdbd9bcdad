/*
 * Shows the predefined style list in a read-only grid backed by StyleListModel, with toolbar
 * actions that pick a category (labels, envelopes, all) and reload the list through LoadStyleList.
 * The grid's current row and EnvelopeStyleQ's current row are kept in step both ways. A grid row
 * change moves the dataset unless a style is being edited, and the dataset's currentChanged and
 * reset move the grid through selectCurrentRow. A header click re-sorts through the model and
 * shows the query text in Memo1, and closing posts a pending edit first.
 */
#include "designer/pred_paper_style_ichiran_form.h"

#include "common/dialogs.h"
#include "datamodule/atena_db.h"
#include "style/style_lifecycle.h"
#include "style/style_list_model.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TPredPaperStyleIchiranForm::TPredPaperStyleIchiranForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_atena(atena)
    , m_rules(rules)
{
    setObjectName(QStringLiteral("PredPaperStyleIchiranForm"));
    setWindowTitle(QStringLiteral("定義済み様式一覧"));
    setEscapeCloses(true);
    resize(1000, 560);

    auto *layout = new QVBoxLayout(this);
    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ActionClose = toolBar->addAction(QStringLiteral("閉じる(&Z)"));
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    toolBar->addSeparator();
    auto *categories = new QActionGroup(this);
    ActionLabel = toolBar->addAction(QStringLiteral("ラベル(&V)"));
    ActionLabel->setObjectName(QStringLiteral("ActionLabel"));
    ActionEnvelope = toolBar->addAction(QStringLiteral("封筒(&X)"));
    ActionEnvelope->setObjectName(QStringLiteral("ActionEnvelope"));
    ActionAll = toolBar->addAction(QStringLiteral("全(&W)"));
    ActionAll->setObjectName(QStringLiteral("ActionAll"));
    // The three category actions are exclusive within one QActionGroup, and All starts checked.
    for (QAction *action : {ActionLabel, ActionEnvelope, ActionAll}) {
        action->setCheckable(true);
        categories->addAction(action);
    }
    ActionAll->setChecked(true);
    layout->addWidget(toolBar);

    m_model = new StyleListModel(atena, rules, this);
    m_model->setColumns(StyleListWindowColumns());
    const QList<std::pair<QString, QString>> captions = {
        {QStringLiteral("EnvelopeName"), QStringLiteral("書式名")},
        {QStringLiteral("NumOfCut"), QStringLiteral("面")},
        {QStringLiteral("EnveloHeight"), QStringLiteral("縦")},
        {QStringLiteral("EnveloWidth"), QStringLiteral("横")},
        {QStringLiteral("ColCount"), QStringLiteral("列")},
        {QStringLiteral("RowCount"), QStringLiteral("行")},
        {QStringLiteral("TopMargin"), QStringLiteral("上余白")},
        {QStringLiteral("BottomMargin"), QStringLiteral("下余白")},
        {QStringLiteral("LeftMargin"), QStringLiteral("左余白")},
        {QStringLiteral("RightMargin"), QStringLiteral("右余白")},
        {QStringLiteral("ColumnSpace"), QStringLiteral("列間")},
        {QStringLiteral("UserName"), QStringLiteral("作成者")},
    };
    // Captions keyed by field name, set on the model's columns.
    for (const auto &[field, caption] : captions)
        m_model->setCaption(field, caption);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    // Read-only, whole-row single selection, so the grid's current row stands for one style.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(true);
    DBGrid1->setShowGrid(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(DBGrid1, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(110);
    layout->addWidget(Memo1);

    connect(ActionClose, &QAction::triggered, this, &TPredPaperStyleIchiranForm::ActionCloseExecute);
    connect(ActionLabel, &QAction::triggered, this, [this] { loadCategory(int(StyleListIndex::Labels)); });
    connect(ActionEnvelope, &QAction::triggered, this, [this] { loadCategory(int(StyleListIndex::Envelopes)); });
    connect(ActionAll, &QAction::triggered, this, [this] { loadCategory(int(StyleListIndex::AllStyles)); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &TPredPaperStyleIchiranForm::DBGrid1TitleClick);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        // A style being changed is never posted by the grid moving (a cancelled new row leaving
        // the list moves the grid's current row).
        Dataset &styles = *m_atena.EnvelopeStyleQ;
        // The row comparison also stops the selection set by selectCurrentRow from setting the
        // dataset row again.
        if (index.isValid() && !styles.isEditing() && styles.currentRow() != index.row())
            styles.setCurrentRow(index.row());
    });
    // Dataset moves drive the selection back; selectCurrentRow's equality check ends the round
    // trip.
    connect(m_atena.EnvelopeStyleQ, &RecordSet::currentChanged, this, &TPredPaperStyleIchiranForm::selectCurrentRow);
    connect(m_atena.EnvelopeStyleQ, &RecordSet::reset, this, &TPredPaperStyleIchiranForm::selectCurrentRow);
}

void TPredPaperStyleIchiranForm::setCategory(int index)
{
    // Only checks the action, and the group unchecks the others; an index outside the three leaves
    // the checks as they were.
    switch (StyleListIndex(index)) {
    case StyleListIndex::Labels:
        ActionLabel->setChecked(true);
        break;
    case StyleListIndex::Envelopes:
        ActionEnvelope->setChecked(true);
        break;
    case StyleListIndex::AllStyles:
        ActionAll->setChecked(true);
        break;
    }
}

int TPredPaperStyleIchiranForm::category() const
{
    // Reads the category back from the checked action; All when neither Label nor Envelope is
    // checked.
    if (ActionLabel->isChecked())
        return int(StyleListIndex::Labels);
    if (ActionEnvelope->isChecked())
        return int(StyleListIndex::Envelopes);
    return int(StyleListIndex::AllStyles);
}

void TPredPaperStyleIchiranForm::loadCategory(int index)
{
    setCategory(index);
    // A failed load with a message shows it; either way the grid is then put on the dataset's
    // current row.
    if (const DataResult loaded = LoadStyleList(m_atena, m_rules, index); !loaded && !loaded.message.isEmpty())
        AppDialogs().error(loaded.message);
    selectCurrentRow();
}

void TPredPaperStyleIchiranForm::DBGrid1TitleClick(int column)
{
    // The memo changes only when the click really sorted; afterwards the grid is put back on the
    // dataset's current row.
    const StyleListResort outcome = m_model->titleClicked(column);
    if (outcome.sorted)
        Memo1->setPlainText(outcome.queryText);
    selectCurrentRow();
}

void TPredPaperStyleIchiranForm::selectCurrentRow()
{
    const int row = m_atena.EnvelopeStyleQ->currentRow();
    QItemSelectionModel *selection = DBGrid1->selectionModel();
    // Nothing to do without a selection model, with no current dataset row (-1), or when the grid
    // is already on that row.
    if (!selection || row < 0 || selection->currentIndex().row() == row)
        return;
    // Makes column 0 of the row current and selects the whole row, clearing any previous
    // selection.
    selection->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TPredPaperStyleIchiranForm::ActionCloseExecute()
{
    // A style in edit is posted, so its changes are written before the window is accepted.
    if (m_atena.EnvelopeStyleQ->isEditing())
        m_atena.EnvelopeStyleQ->post();
    accept();
}
