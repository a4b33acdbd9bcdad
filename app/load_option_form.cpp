/*
 * Shows a text file of addresses as a grid under a row of combo boxes, one per column, in which
 * the user assigns each column to an address field, then converts the rows into m_custDataMT.
 * LoadCsvToGrid reads and splits the file into Cells, which ImportGridModel shows through
 * StringGrid1. The boxes and m_places, each column's place in its field's join, are restored from
 * the assignment remembered for the file or guessed from the first rows. Every edit changes Cells
 * first, renumbers rows with rowNoSet and then resets the model, while placeBoxes keeps the boxes
 * over their columns. importGrid stores the assignment per file and closes with the chosen result
 * once the conversion succeeds.
 */
#include "app/load_option_form.h"

#include "app/address_list.h"
#include "app/join_order_dialog.h"
#include "common/app_paths.h"
#include "common/dialogs.h"
#include "common/ini_file.h"
#include "data/mem_table.h"
#include "import/address_text.h"
#include "import/column_memory.h"
#include "import/import_grid.h"
#include "widgets/grid_sort_form.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// The grid's cells as the view shows them: the rows below the header row (when the first row
// is a header), the data columns "A" to "L"; column 0 of the cells (the row numbers) is the
// vertical header, the letters and the header row's cells the horizontal one, so that neither
// scrolls away.
class ImportGridModel : public QAbstractTableModel
{
public:
    // Holds a reference to the form's Cells, so the grid must outlive the model; the destructor
    // deletes them in that order.
    ImportGridModel(StringGrid &grid, QObject *parent)
        : QAbstractTableModel(parent)
        , m_grid(grid)
    {
    }

    // The number of grid rows above the data shown in headers: 1 when the first row is a header, 0
    // otherwise.
    int fixedRows() const { return m_fixed; }
    void setFixedRows(int rows)
    {
        // A reset, because the number of rows and every row's mapping change together.
        beginResetModel();
        m_fixed = rows;
        endResetModel();
    }
    void refresh()
    {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // One header row in a grid of 11 rows leaves 10 view rows; the max keeps an empty grid at
        // 0.
        return parent.isValid() ? 0 : std::max(0, m_grid.rowCount() - m_fixed);
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // Grid column 0 holds the row numbers shown as the vertical header, so a grid of 13
        // columns gives 12 view columns.
        return parent.isValid() ? 0 : std::max(0, m_grid.colCount() - 1);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return m_grid.cell(index.column() + 1, index.row() + m_fixed);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal) {
            if (role != Qt::DisplayRole)
                return {};
            const QString letter(QChar(u'A' + section));
            // With a header row, each column's title is its letter above the text of that column's
            // header cell; otherwise just the letter.
            return m_fixed > 0 ? letter + u'\n' + m_grid.cell(section + 1, 0) : letter;
        }
        if (role == Qt::DisplayRole)
            return m_grid.cell(0, section + m_fixed);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Cells can be selected but not edited, and have no children.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

private:
    StringGrid &m_grid;
    int m_fixed = 1;
};

namespace {

// The file the main window writes pasted text into.
bool isPastedText(const QString &fileName)
{
    // Compared by file name only, so any folder holding a file of that name counts as pasted text.
    return QFileInfo(fileName).fileName() == AddressList::ClipboardFileName;
}

const QString Section = QStringLiteral("LoadOption");
const QString DeleteQuestion = QStringLiteral("選択した列を削除してよろしいですか?");

// Names the detected encoding for the status bar; an unknown code page gives an empty panel.
QString encodingText(const AddressText &text)
{
    switch (text.codePage) {
    case CodePageShiftJis:
        return QStringLiteral("Shift-JIS");
    case CodePageEucJp:
        return QStringLiteral("EUC-JP");
    case CodePageJis:
        return QStringLiteral("JIS");
    case CodePageUtf16Le:
        return QStringLiteral("UTF-16LE");
    case CodePageUtf16Be:
        return QStringLiteral("UTF-16BE");
    case CodePageUtf8Bom:
        return QStringLiteral("UTF-8(BOM)");
    case CodePageUtf8:
        return QStringLiteral("UTF-8");
    case CodePageAscii:
        return QStringLiteral("ASCII");
    default:
        return QString();
    }
}

} // namespace

TLoadOptionForm::TLoadOptionForm(MemTable *custDataMT, QWidget *parent)
    : TMasterFM0Form(parent)
    , m_custDataMT(custDataMT)
{
    setObjectName(QStringLiteral("LoadOptionForm"));
    setWindowTitle(QStringLiteral("データの読込"));
    setSizeGripEnabled(true);
    // Starts with no rows but all the import columns, so the boxes and model have their columns
    // before any file is read.
    Cells = StringGrid(0, ImportGridColumns);

    makeActions();
    connectActions();

    FileNameLabel = new QLabel(this);
    FileNameLabel->setObjectName(QStringLiteral("FileNameLabel"));
    FileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QHBoxLayout *commands = buildCommandRow();
    buildColumnBoxes();
    buildGrid();
    buildStatusBar();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FileNameLabel);
    layout->addLayout(commands);
    layout->addWidget(m_boxBar);
    layout->addWidget(ColumnNotesLabel);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(StatusBar1);

    // The import and clear commands stay disabled until a file with rows is loaded.
    setCommandsEnabled(false);
    refreshGrid();
    // The saved geometry is used when there is one; otherwise the given rectangle.
    readGeometry(IniFile(IniFilePath()), Section, QRect(120, 120, DesignedWidth, DesignedHeight));
}

void TLoadOptionForm::makeActions()
{
    auto make = [this](QAction *&action, const char *name, const QString &text) {
        action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        // Adding each action to the form makes its shortcut work while the form has focus.
        addAction(action);
    };
    make(ActionLoadAtena, "ActionLoadAtena", QStringLiteral("宛名データとして取り込み(&O)"));
    make(ActionLoadAndPrint, "ActionLoadAndPrint", QStringLiteral("ラベル・封筒印刷"));
    ActionLoadAndPrint->setToolTip(QStringLiteral("印刷設定"));
    make(ActionCancel, "ActionCancel", QStringLiteral("キャンセル(&C)"));
    make(ActionClear, "ActionClear", QStringLiteral("クリアー"));
    make(ActionSort, "ActionSort", QStringLiteral("並べ替え"));
    make(ActionClose, "ActionClose", QStringLiteral("閉じる"));
    make(ActionTerminate, "ActionTerminate", QStringLiteral("終了"));
    make(ActionRowNoSet, "ActionRowNoSet", QStringLiteral("行番号セット"));
    make(ActionDeleteSelected, "ActionDeleteSelected", QStringLiteral("選択した行・列の削除"));
    make(ActionJoinOrder, "ActionJoinOrder", QStringLiteral("結合の順序"));
    ActionJoinOrder->setToolTip(QStringLiteral("複数の列をつなぐ項目の、列の順序を変えます"));
}

void TLoadOptionForm::connectActions()
{
    // Both imports go through importGrid; the result code passed to done tells "import" (mrOk)
    // from "import and print" (mrYes).
    connect(ActionLoadAtena, &QAction::triggered, this, [this] { importGrid(mrOk); });
    connect(ActionLoadAndPrint, &QAction::triggered, this, [this] { importGrid(mrYes); });
    connect(ActionCancel, &QAction::triggered, this, [this] { done(mrCancel); });
    connect(ActionClose, &QAction::triggered, this, [this] { done(mrCancel); });
    connect(ActionClear, &QAction::triggered, this, &TLoadOptionForm::clearGrid);
    connect(ActionSort, &QAction::triggered, this, &TLoadOptionForm::openSort);
    connect(ActionRowNoSet, &QAction::triggered, this, [this] {
        rowNoSet();
        refreshGrid();
    });
    connect(ActionDeleteSelected, &QAction::triggered, this, &TLoadOptionForm::DeleteSelected);
    connect(ActionJoinOrder, &QAction::triggered, this, &TLoadOptionForm::openJoinOrder);
    connect(ActionTerminate, &QAction::triggered, this, [this] {
        // The dialog is closed first, then the termination request is sent.
        done(mrCancel);
        emit terminateRequested();
    });
}

QHBoxLayout *TLoadOptionForm::buildCommandRow()
{
    RadioGroup1 = new QGroupBox(QStringLiteral("最初の行"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    FirstRowDataRadio = new QRadioButton(QStringLiteral("データ"), RadioGroup1);
    FirstRowHeaderRadio = new QRadioButton(QStringLiteral("見出し"), RadioGroup1);
    // Header is the default first row, matching the model's initial one fixed row.
    FirstRowHeaderRadio->setChecked(true);
    auto *firstRowLayout = new QHBoxLayout(RadioGroup1);
    firstRowLayout->addWidget(FirstRowDataRadio);
    firstRowLayout->addWidget(FirstRowHeaderRadio);
    // Only the data radio is connected; the two are exclusive in one group, so a change of either
    // toggles it.
    connect(FirstRowDataRadio, &QRadioButton::toggled, this, [this](bool on) { setFirstRow(on ? 0 : 1); });

    RadioGroup2 = new QGroupBox(QStringLiteral("整理コード"), this);
    RadioGroup2->setObjectName(QStringLiteral("RadioGroup2"));
    CodeNumberRadio = new QRadioButton(QStringLiteral("数字"), RadioGroup2);
    CodeTextRadio = new QRadioButton(QStringLiteral("文字列"), RadioGroup2);
    CodeNumberRadio->setChecked(true);
    auto *codeLayout = new QHBoxLayout(RadioGroup2);
    codeLayout->addWidget(CodeNumberRadio);
    codeLayout->addWidget(CodeTextRadio);

    auto *commands = new QHBoxLayout;
    commands->addWidget(RadioGroup1);
    commands->addWidget(RadioGroup2);
    for (QAction *action :
        {ActionLoadAtena, ActionLoadAndPrint, ActionSort, ActionRowNoSet, ActionJoinOrder, ActionClear})
        commands->addWidget(buttonFor(action));
    commands->addStretch();
    for (QAction *action : {ActionCancel, ActionClose, ActionTerminate})
        commands->addWidget(buttonFor(action));
    return commands;
}

void TLoadOptionForm::buildColumnBoxes()
{
    // The boxes sit above their columns; placeBoxes keeps them there.
    m_boxBar = new QWidget(this);
    m_boxBar->setObjectName(QStringLiteral("ColumnBoxBar"));
    const QStringList items = ColumnItemNames();
    for (int k = 0; k < ColumnBoxCount; ++k) {
        auto *box = new QComboBox(m_boxBar);
        box->setObjectName(QStringLiteral("ComboBox%1").arg(k));
        box->addItems(items);
        // Each box starts with no field chosen.
        box->setCurrentIndex(-1);
        box->setMaxVisibleItems(ColumnItemCount);
        // A box the user changes takes the place its header names in the new field's join.
        connect(box, &QComboBox::activated, this, [this, k] {
            m_places[k] = GuessColumn(headerCells().value(k)).place;
            updateColumnNotes();
        });
        // Also fires on programmatic changes; setColumnItems blocks it so the notes are rebuilt
        // once.
        connect(box, &QComboBox::currentIndexChanged, this, &TLoadOptionForm::updateColumnNotes);
        ComboBoxes.append(box);
    }
    // The bar's height is one box's preferred height, since the boxes are positioned by hand
    // inside it.
    m_boxBar->setFixedHeight(ComboBoxes.first()->sizeHint().height());
    ColumnNotesLabel = new QLabel(this);
    ColumnNotesLabel->setObjectName(QStringLiteral("ColumnNotesLabel"));
    ColumnNotesLabel->setWordWrap(true);
    ColumnNotesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TLoadOptionForm::buildGrid()
{
    m_model = new ImportGridModel(Cells, this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(m_model);
    StringGrid1->setToolTip(QStringLiteral("列の項目をセットしてください。"));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    StringGrid1->setWordWrap(false);
    // Sections can be dragged; columnMoved and rowMoved undo the view's move and move the data
    // instead.
    StringGrid1->horizontalHeader()->setSectionsMovable(true);
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid1->horizontalHeader()->setHighlightSections(true);
    StringGrid1->verticalHeader()->setSectionsMovable(true);
    // Fixed row heights from the font avoid measuring every row of a long file.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    // Lets eventFilter reposition the boxes when the grid is resized or shown.
    StringGrid1->installEventFilter(this);
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, &TLoadOptionForm::columnMoved);
    connect(StringGrid1->verticalHeader(), &QHeaderView::sectionMoved, this, &TLoadOptionForm::rowMoved);
    // Any change to column widths, header geometry or horizontal scroll moves the boxes with their
    // columns.
    connect(StringGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, &TLoadOptionForm::placeBoxes);
    connect(StringGrid1->horizontalHeader(), &QHeaderView::geometriesChanged, this, &TLoadOptionForm::placeBoxes);
    connect(StringGrid1->verticalHeader(), &QHeaderView::geometriesChanged, this, &TLoadOptionForm::placeBoxes);
    connect(StringGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TLoadOptionForm::placeBoxes);
}

void TLoadOptionForm::buildStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panel 0 shows the encoding, panel 1 the number of records read, panel 2 notes on unreadable
    // characters, multi-line addresses or a remembered assignment.
    for (int width : {120, 160, 240}) {
        auto *panel = new QLabel(StatusBar1);
        panel->setMinimumWidth(width);
        StatusBar1->addWidget(panel);
        m_panels.append(panel);
    }
}

TLoadOptionForm::~TLoadOptionForm()
{
    // Geometry is saved unless the UserFolderCleared callback is set and returns true.
    if (!(UserFolderCleared && UserFolderCleared())) {
        IniFile ini(IniFilePath());
        writeGeometry(ini, Section);
    }
    // The grid, its model and the sort dialog look at Cells and the boxes, which go before the
    // child widgets do.
    hide();
    // Deleted explicitly, in this order, before the base destructor deletes the children that
    // still refer to Cells.
    delete GridSortForm;
    delete StringGrid1;
    StringGrid1 = nullptr;
    delete m_model;
}

void TLoadOptionForm::showEvent(QShowEvent *event)
{
    TMasterFM0Form::showEvent(event);
    // Spontaneous show events, such as restoring from minimised, do not reload the file.
    if (event->spontaneous())
        return;
    // Records the file shown on opening; importGrid signals dataChanged only when a different file
    // is imported.
    m_openedFileName = FileNameLabel->text();
    if (!SpecifyOpenFileName.isEmpty()) {
        const QString fileName = SpecifyOpenFileName;
        // Cleared before loading, so the file is loaded only once per request.
        SpecifyOpenFileName.clear();
        LoadCsvToGrid(fileName);
    }
}

void TLoadOptionForm::done(int result)
{
    if (GridSortForm && GridSortForm->isVisible())
        GridSortForm->close();
    // The next opening starts with ReShow false, so its boxes are guessed again unless the flag is
    // set.
    ReShow = false;
    TMasterFM0Form::done(result);
}

void TLoadOptionForm::reject()
{
    // Escape and the window close button go through done as a cancel, so the sort dialog is closed
    // too.
    done(mrCancel);
}

void TLoadOptionForm::setCommandsEnabled(bool enabled)
{
    for (QAction *action : {ActionLoadAtena, ActionLoadAndPrint, ActionClear})
        action->setEnabled(enabled);
}

void TLoadOptionForm::clearGrid()
{
    // A fresh empty grid with all import columns; the model holds a reference, so refreshGrid is
    // needed afterwards.
    Cells = StringGrid(0, ImportGridColumns);
    FileNameLabel->clear();
    for (QLabel *panel : std::as_const(m_panels))
        panel->clear();
    setCommandsEnabled(false);
    refreshGrid();
    // With no rows, no column counts as filled, which clears the unused-column notes.
    noteFilledColumns();
}

void TLoadOptionForm::LoadCsvToGrid(const QString &fileName)
{
    // The previous file's grid and status are cleared before reading, so a failed read leaves an
    // empty grid under the new name.
    Cells = StringGrid(0, ImportGridColumns);
    for (QLabel *panel : std::as_const(m_panels))
        panel->clear();
    setCommandsEnabled(false);
    FileNameLabel->setText(fileName);
    refreshGrid();

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor is restored before the error dialog, so the dialog is not shown with a busy
    // cursor.
    const AddressText text = LoadTextWithEncoding(fileName);
    if (!text.ok()) {
        QApplication::restoreOverrideCursor();
        AppDialogs().error(text.error);
        return;
    }
    // Splits into at most ColumnBoxCount columns; joined lists the records that spanned several
    // lines.
    const AddressCells cells = SplitAddressText(text.text, ColumnBoxCount);
    if (cells.rows.size() == 1)
        FirstRowDataRadio->setChecked(true); // a single record is data, never a header
    m_panels[0]->setText(encodingText(text));
    m_panels[1]->setText(QStringLiteral("読込件数=") + QString::number(cells.rows.size()) + QStringLiteral("件"));
    QStringList notes;
    if (text.badChars > 0)
        notes << QStringLiteral("読めない文字=") + QString::number(text.badChars) + QStringLiteral("文字");
    if (!cells.joined.isEmpty())
        notes << QStringLiteral("複数行の宛名=") + QString::number(cells.joined.size()) + QStringLiteral("件");
    m_panels[2]->setText(notes.join(QStringLiteral("  ")));
    // The tooltip shows the full description of each multi-line record, while the panel shows only
    // the count.
    m_panels[2]->setToolTip(JoinedLinesMessages(cells.joined).join(QStringLiteral("\n")));
    Cells = AddressCellsToGrid(cells);

    // An empty grid (a binary or empty file) has nothing to import.
    setCommandsEnabled(Cells.rowCount() > 0);
    // Row numbers are written before the model is reset, so the vertical header shows them at
    // once.
    rowNoSet();
    refreshGrid();
    FitColumnWidths();
    // The assignment the user confirmed for this file before comes back; otherwise the boxes
    // are guessed, or kept as they are when asked to.
    const std::optional<RememberedColumns> remembered
        = isPastedText(fileName) ? std::nullopt : RememberedColumnsOf(IniFile(IniFilePath()), fileName);
    noteFilledColumns();
    if (remembered) {
        // The first row is set first, since it changes the fixed rows and the header cells the
        // boxes and notes use.
        setFirstRow(remembered->dataStartRow);
        setColumnItems(remembered->boxes);
        setJoinPlaces(remembered->places);
        // The remembered note is added after the other notes, with two spaces between them.
        m_panels[2]->setText(m_panels[2]->text().isEmpty()
                ? RememberedColumnsNote
                : m_panels[2]->text() + QStringLiteral("  ") + RememberedColumnsNote);
    } else if (!ReShow) {
        // The guess runs only when ReShow is false; when true, the boxes chosen for the previous
        // file stay.
        SetColumnItemsFromGrid();
    }
    QApplication::restoreOverrideCursor();
    // A quote left open swallows every later line into one cell: the user must know.
    if (cells.quoteOpenAtEnd())
        AppDialogs().message(MsgKind::Warning,
            JoinedLinesMessages(cells.joined).join(QStringLiteral("\r\n"))
                + QStringLiteral("\r\n引用符（\"）の対応を確認してください。"),
            MsgButton::Ok);
}

void TLoadOptionForm::SetColumnItemsFromGrid()
{
    QList<QStringList> firstRows;
    // Guesses from at most the first two rows, whether or not the first is a header; mid(1) drops
    // the row-number column.
    for (int r = 0; r < std::min(2, Cells.rowCount()); ++r)
        firstRows.append(Cells.rowCells(r).mid(1));
    setColumnItems(GuessColumnItems(firstRows));
    setJoinPlaces(GuessJoinPlaces(firstRows));
}

QList<ColumnItem> TLoadOptionForm::columnItems() const
{
    QList<ColumnItem> items;
    for (const QComboBox *box : ComboBoxes)
        items.append(ColumnItem(box->currentIndex() < 0 ? -1 : box->currentIndex()));
    return items;
}

void TLoadOptionForm::setColumnItems(const QList<ColumnItem> &items)
{
    for (int k = 0; k < ComboBoxes.size(); ++k) {
        // Blocked, so the notes are not rebuilt for each box; they are rebuilt once below.
        const QSignalBlocker blocker(ComboBoxes[k]);
        // Boxes past the end of items are left with no field.
        ComboBoxes[k]->setCurrentIndex(k < items.size() ? int(items[k]) : -1);
    }
    updateColumnNotes();
}

void TLoadOptionForm::setJoinPlaces(const QList<int> &places)
{
    // Always ColumnBoxCount entries: a shorter list leaves zeros, and a longer one is cut.
    m_places = QList<int>(ColumnBoxCount, 0);
    for (int k = 0; k < ColumnBoxCount && k < places.size(); ++k)
        m_places[k] = places[k];
    updateColumnNotes();
}

ColumnAssignment TLoadOptionForm::currentAssignment() const
{
    return AssignColumns(columnItems(), m_places);
}

QStringList TLoadOptionForm::headerCells() const
{
    // Only a header row has header cells; with data first or an empty grid, there are none.
    if (DataStartRow != 1 || Cells.rowCount() == 0)
        return {};
    return Cells.rowCells(0).mid(1);
}

void TLoadOptionForm::noteFilledColumns()
{
    m_filled = QList<bool>(ColumnBoxCount, false);
    // Column k of the boxes is grid column k + 1; columns the grid lacks stay unfilled.
    for (int k = 0; k < ColumnBoxCount && k + 1 < Cells.colCount(); ++k) {
        // Only data rows count, and the scan stops at the first cell that is not blank after
        // trimming.
        for (int r = std::max(0, DataStartRow); r < Cells.rowCount() && !m_filled[k]; ++r)
            m_filled[k] = !TrimCell(Cells.cell(k + 1, r)).isEmpty();
    }
    updateColumnNotes();
}

void TLoadOptionForm::updateColumnNotes()
{
    // Returns early until the label and all boxes exist, since the constructor builds the boxes
    // before the label.
    if (!ColumnNotesLabel || ComboBoxes.size() < ColumnBoxCount)
        return;
    const QList<ColumnItem> items = columnItems();
    const ColumnAssignment assignment = AssignColumns(items, m_places);
    QStringList lines;
    // Lists each joined field's columns in order, separated by the Japanese comma.
    if (const QStringList joins = ColumnJoinTexts(assignment); !joins.isEmpty())
        lines << QStringLiteral("結合: ") + joins.join(QStringLiteral("、"));
    if (const QStringList unused = UnusedColumnMessages(items, assignment, m_filled, headerCells()); !unused.isEmpty())
        lines << unused.join(QStringLiteral("、"));
    ColumnNotesLabel->setText(lines.join(u'\n'));
    ColumnNotesLabel->setVisible(!lines.isEmpty());
    // The join order command is offered only while some field is fed by several columns.
    ActionJoinOrder->setEnabled(!ColumnJoinTexts(assignment).isEmpty());
}

void TLoadOptionForm::openJoinOrder()
{
    const ColumnAssignment assignment = currentAssignment();
    TJoinOrderDialog dialog(assignment, headerCells(), this);
    // When no field is joined, the dialog has no lists and is not shown.
    if (dialog.Lists.isEmpty() || dialog.exec() != QDialog::Accepted)
        return;
    // The columns of the joined fields take their places from the lists; the others keep theirs.
    const QList<int> ordered = dialog.places(ColumnBoxCount);
    QList<int> places = m_places;
    for (int k = 0; k < ColumnBoxCount; ++k) {
        // A column keeps its old place unless the dialog gave it one; place 0 means it is in no
        // list.
        if (ordered[k] > 0)
            places[k] = ordered[k];
    }
    setJoinPlaces(places);
}

CodeFormat TLoadOptionForm::codeFormat() const
{
    return CodeTextRadio->isChecked() ? CodeFormat::Text : CodeFormat::Number;
}

void TLoadOptionForm::FitColumnWidths()
{
    const QFontMetrics metrics = StringGrid1->fontMetrics();
    const QFontMetricsF exact(StringGrid1->font());
    constexpr int MinWidth = 40, MaxWidth = 200;
    const int boxWidth = ComboBoxes.isEmpty() ? 0 : ComboBoxes.first()->sizeHint().width();
    // Laying out every cell of a long list takes seconds. The sum of a text's character advances
    // is its width but for kerning and ligatures, so the sums are worked out for every cell and
    // only the cells whose sum exceeds the widest text laid out so far are laid out.
    std::vector<qreal> advances(0x10000, -1);
    auto estimate = [&](const QString &text) {
        qreal width = 0;
        for (const QChar c : text) {
            qreal &advance = advances[c.unicode()];
            if (advance < 0)
                advance = c.isSurrogate() ? exact.maxWidth() / 2 : exact.horizontalAdvance(c);
            width += advance;
        }
        return width;
    };
    for (int c = 1; c < Cells.colCount(); ++c) {
        QList<qreal> estimates(Cells.rowCount());
        int mostRow = -1;
        for (int r = 0; r < Cells.rowCount(); ++r) {
            estimates[r] = estimate(Cells.cell(c, r));
            // Remembers the row with the largest estimate, laid out first to raise the bar
            // quickly.
            if (mostRow < 0 || estimates[r] > estimates[mostRow])
                mostRow = r;
        }
        int widest = MinWidth;
        if (mostRow >= 0 && estimates[mostRow] > widest)
            widest = std::max(widest, metrics.horizontalAdvance(Cells.cell(c, mostRow)));
        // Further rows are laid out only when their estimate beats the widest so far by more than
        // half a pixel, and the scan stops once the cap of 200 is reached.
        for (int r = 0; r < Cells.rowCount() && widest < MaxWidth; ++r) {
            if (estimates[r] > widest + 0.5)
                widest = std::max(widest, metrics.horizontalAdvance(Cells.cell(c, r)));
        }
        // At least as wide as its box, so the box shows the whole name of any field.
        StringGrid1->setColumnWidth(c - 1, std::max(std::min(widest, MaxWidth) + 8, boxWidth));
    }
    placeBoxes();
}

void TLoadOptionForm::rowNoSet()
{
    // Writes numbers into column 0, counting from the first data row below any header.
    NumberGridRows(Cells, DataStartRow);
}

void TLoadOptionForm::refreshGrid()
{
    m_model->refresh();
    placeBoxes();
}

void TLoadOptionForm::placeBoxes()
{
    if (!StringGrid1)
        return;
    const QHeaderView *header = StringGrid1->horizontalHeader();
    // The boxes start right of the grid's frame and its row-number header.
    const int left = StringGrid1->frameWidth() + StringGrid1->verticalHeader()->width();
    for (int k = 0; k < ComboBoxes.size(); ++k) {
        QComboBox *box = ComboBoxes[k];
        // Boxes without a matching grid column are hidden.
        if (k >= header->count()) {
            box->hide();
            continue;
        }
        // The viewport position accounts for horizontal scrolling, so each box stays over its
        // column as the grid scrolls.
        box->setGeometry(left + header->sectionViewportPosition(k), 0, header->sectionSize(k), m_boxBar->height());
        box->show();
    }
}

bool TLoadOptionForm::eventFilter(QObject *watched, QEvent *event)
{
    if (StringGrid1 && watched == StringGrid1 && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeBoxes();
    return TMasterFM0Form::eventFilter(watched, event);
}

int TLoadOptionForm::currentGridRow() const
{
    const QModelIndex current = StringGrid1->currentIndex();
    // Converts a view row to a grid row by adding the fixed rows; no current cell gives −1.
    return current.isValid() ? current.row() + m_model->fixedRows() : -1;
}

void TLoadOptionForm::setCurrentGridRow(int row)
{
    const int viewRow = row - m_model->fixedRows();
    // Rows outside the view, such as the header row, are ignored.
    if (viewRow < 0 || viewRow >= m_model->rowCount())
        return;
    const int column = std::max(0, StringGrid1->currentIndex().column());
    StringGrid1->setCurrentIndex(m_model->index(viewRow, column));
}

void TLoadOptionForm::setFirstRow(int dataStartRow)
{
    (dataStartRow == 0 ? FirstRowDataRadio : FirstRowHeaderRadio)->setChecked(true);
    // When the model already shows that many fixed rows, only DataStartRow is updated; no
    // renumbering or reset follows.
    if (dataStartRow == m_model->fixedRows()) {
        DataStartRow = dataStartRow;
        return;
    }
    // Read before the model changes, while it still maps view rows with the old fixed count.
    const int current = currentGridRow();
    DataStartRow = dataStartRow;
    // Renumbered before the reset, so the numbers match the new first data row; 0 makes the old
    // header row record 1.
    rowNoSet();
    m_model->setFixedRows(dataStartRow);
    placeBoxes();
    noteFilledColumns();
    // The current row stays; the header row cannot be current.
    if (current >= 0)
        setCurrentGridRow(std::max(current, dataStartRow));
}

bool TLoadOptionForm::FormKeyDown(QKeyEvent *event)
{
    if (TMasterFM0Form::FormKeyDown(event))
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Keypad minus is told apart by its modifier, which is then dropped from the comparison so
    // Ctrl alone matches.
    const bool keypadMinus = event->key() == Qt::Key_Minus && (event->modifiers() & Qt::KeypadModifier);
    if (modifiers == Qt::ControlModifier && (event->key() == Qt::Key_Delete || keypadMinus))
        return DeleteSelected();
    return false;
}

bool TLoadOptionForm::DeleteSelected()
{
    const QItemSelectionModel *selection = StringGrid1->selectionModel();
    QList<int> rows;
    // Only fully selected rows or columns count; a partial selection deletes nothing.
    for (const QModelIndex &index : selection->selectedRows())
        rows.append(index.row() + m_model->fixedRows());
    QList<int> columns;
    for (const QModelIndex &index : selection->selectedColumns())
        columns.append(index.column() + 1);
    if (rows.isEmpty() && columns.isEmpty())
        return false;
    if (AppDialogs().message(MsgKind::Confirmation, DeleteQuestion, MsgButton::Yes | MsgButton::Cancel)
        != MsgButton::Yes)
        return true;
    // Cleared first, so the selection does not refer to rows or columns that no longer exist.
    StringGrid1->clearSelection();
    // When both rows and columns are selected, only the rows are deleted.
    if (!rows.isEmpty()) {
        RemoveGridRows(Cells, rows);
        rowNoSet();
        refreshGrid();
    } else {
        // Boxes and places are shifted from the assignment before removal; removing column B moves
        // C's choice to B.
        const QList<ColumnItem> items = BoxesAfterColumnRemoval(columnItems(), columns);
        const QList<int> places = PlacesAfterColumnRemoval(m_places, columns);
        RemoveGridColumns(Cells, columns);
        setColumnItems(items);
        setJoinPlaces(places);
        refreshGrid();
        FitColumnWidths();
    }
    noteFilledColumns();
    return true;
}

void TLoadOptionForm::columnMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    // The view only shows the move; the cells, the widths and the box choices move here.
    QHeaderView *header = StringGrid1->horizontalHeader();
    {
        const QSignalBlocker blocker(header);
        // The drag is undone with signals blocked, so this handler is not run again and the view
        // keeps its plain order.
        header->moveSection(newVisual, oldVisual);
    }
    QList<int> widths;
    for (int k = 0; k < header->count(); ++k)
        widths.append(header->sectionSize(k));
    QList<ColumnItem> items = columnItems();
    QList<int> places = m_places;
    // Widths, box choices and places all move by the same visual indices; moving B to D takes B's
    // entry from 1 to 3.
    widths.move(oldVisual, newVisual);
    items.move(oldVisual, newVisual);
    places.move(oldVisual, newVisual);
    // The grid column is one more than the view column, past the row-number column.
    MoveGridColumn(Cells, oldVisual + 1, newVisual + 1);
    setColumnItems(items);
    setJoinPlaces(places);
    noteFilledColumns();
    // The reset may lose the column widths, so the saved ones are applied again after it.
    refreshGrid();
    for (int k = 0; k < widths.size(); ++k)
        StringGrid1->setColumnWidth(k, widths[k]);
    placeBoxes();
}

void TLoadOptionForm::rowMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    QHeaderView *header = StringGrid1->verticalHeader();
    {
        const QSignalBlocker blocker(header);
        header->moveSection(newVisual, oldVisual);
    }
    // Grid rows are offset by the fixed rows; moving view row 0 to 2 under a header moves grid row
    // 1 to 3.
    MoveGridRow(Cells, oldVisual + m_model->fixedRows(), newVisual + m_model->fixedRows());
    rowNoSet();
    refreshGrid();
    // The moved row becomes current, so the user can drag it further.
    setCurrentGridRow(newVisual + m_model->fixedRows());
}

void TLoadOptionForm::openSort()
{
    // Created once and kept; it works on Cells and calls back to refresh the grid and renumber
    // rows.
    if (!GridSortForm) {
        GridSortForm = new TGridSortForm(
            Cells, [this] { refreshGrid(); }, this);
        GridSortForm->setRowNumbering([this] { rowNoSet(); });
    }
    // Set on every opening, since the first row may have changed since the last sort.
    GridSortForm->setFixedRows(DataStartRow);
    GridSortForm->exec();
}

void TLoadOptionForm::importGrid(int result)
{
    const QList<ColumnItem> items = columnItems();
    // A declined or failed confirmation leaves the dialog open with nothing saved.
    if (!ConfirmColumnAssignment(items, AppDialogs()))
        return;
    Assignment = AssignColumns(items, m_places);
    // Re-read from the radio, so the import uses the first row the user sees.
    DataStartRow = FirstRowHeaderRadio->isChecked() ? 1 : 0;
    // Pasted text is new each time; a file keeps its assignment for the next time it is read.
    if (!isPastedText(FileNameLabel->text())) {
        IniFile ini(IniFilePath());
        RememberColumns(ini, FileNameLabel->text(), {items, DataStartRow, m_places});
    }
    if (FileNameLabel->text() != m_openedFileName)
        emit dataChanged();
    // Without a target table, the assignment is remembered but the dialog stays open and nothing
    // is converted.
    if (!m_custDataMT)
        return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_panels[1]->clear();
    AddressImportOptions options;
    options.columns = Assignment;
    options.dataStartRow = DataStartRow;
    options.codeFormat = codeFormat();
    // Only the data rows are converted; a failure shows its error and keeps the dialog open for
    // corrections.
    const AddressImportResult converted = ConvertAddressRows(GridDataRows(Cells), options, *m_custDataMT);
    QApplication::restoreOverrideCursor();
    if (!converted.ok()) {
        AppDialogs().error(converted.error);
        return;
    }
    // Closing with mrOk or mrYes tells the caller whether printing should follow.
    done(result);
}

QString TLoadOptionForm::statusText(int panel) const
{
    // A panel number out of range gives an empty string.
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}
