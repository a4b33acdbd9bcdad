#pragma once
// The import dialog "データの読込": shows the records of an address file in a grid, one box per
// column for the field the column holds (guessed from the first rows), lets the user correct
// the boxes, remove or move rows and columns and sort, and converts the grid into the address
// list. The conversion itself is ConvertAddressRows; this window only drives it.

#include "common/string_grid.h"
#include "import/address_import.h"
#include "widgets/master_fm0_form.h"

#include <QList>
#include <QString>

#include <functional>

// Status-bar note when the boxes were set from the assignment remembered for the file.
inline const QString RememberedColumnsNote = QStringLiteral("前回の列項目を復元しました");

class ImportGridModel;
class MemTable;
class QAction;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QRadioButton;
class QStatusBar;
class QTableView;
class QWidget;
class TGridSortForm;

class TLoadOptionForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    // The results of exec(): imported; imported and the print designer is to be opened; nothing
    // imported (also when the window is closed).
    enum ModalResult { mrOk = 1, mrCancel = 2, mrYes = 6 };
    static constexpr int DesignedWidth = 960;
    static constexpr int DesignedHeight = 600;

    // The address list the grid is converted into.
    explicit TLoadOptionForm(MemTable *custDataMT, QWidget *parent = nullptr);
    ~TLoadOptionForm() override;

    // The columns of the last import (the columns of each field, in join order) and its first row.
    ColumnAssignment Assignment;
    int DataStartRow = 1;
    // The file read when the dialog is shown next; cleared once read.
    QString SpecifyOpenFileName;
    // Keep the boxes as they are when the next file is read; cleared when the dialog closes.
    bool ReShow = false;
    // Asked when the dialog is destroyed: true means the per-user folder was deleted in this
    // run and the window geometry must not be written back into it.
    std::function<bool()> UserFolderCleared;

    // The grid's cells: column 0 the row numbers, columns 1 to 12 "A" to "L".
    StringGrid Cells;

    QLabel *FileNameLabel = nullptr;
    QGroupBox *RadioGroup1 = nullptr; // "最初の行"
    QRadioButton *FirstRowDataRadio = nullptr;
    QRadioButton *FirstRowHeaderRadio = nullptr;
    QGroupBox *RadioGroup2 = nullptr; // "整理コード"
    QRadioButton *CodeNumberRadio = nullptr;
    QRadioButton *CodeTextRadio = nullptr;
    QList<QComboBox *> ComboBoxes; // ComboBox0 … ComboBox11
    // Under the boxes: the fields fed by several columns ("住所 1行目 = F + G + H") and the
    // columns that hold text but feed nothing.
    QLabel *ColumnNotesLabel = nullptr;
    QTableView *StringGrid1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    QAction *ActionLoadAtena = nullptr; // "宛名データとして取り込み(&O)"
    QAction *ActionLoadAndPrint = nullptr; // "ラベル・封筒印刷"
    QAction *ActionCancel = nullptr; // "キャンセル(&C)"
    QAction *ActionClear = nullptr; // "クリアー"
    QAction *ActionSort = nullptr; // "並べ替え"
    QAction *ActionClose = nullptr; // "閉じる"
    QAction *ActionTerminate = nullptr; // "終了"
    QAction *ActionRowNoSet = nullptr; // "行番号セット"
    QAction *ActionDeleteSelected = nullptr; // Ctrl+Delete, Ctrl+keypad minus
    QAction *ActionJoinOrder = nullptr; // "結合の順序": opens TJoinOrderDialog

    // Reads a file into the grid (what showing the dialog with SpecifyOpenFileName does).
    void LoadCsvToGrid(const QString &fileName);
    // The header recognition: every box from row 0, empty ones from row 1.
    void SetColumnItemsFromGrid();
    QList<ColumnItem> columnItems() const;
    void setColumnItems(const QList<ColumnItem> &items);
    // Each column's place in its field's join (0: by column order); set with the boxes.
    QList<int> joinPlaces() const { return m_places; }
    void setJoinPlaces(const QList<int> &places);
    // The assignment the boxes and places make now.
    ColumnAssignment currentAssignment() const;
    // Each data column as wide as its widest cell (40 to 200 pixels) plus 8.
    void FitColumnWidths();
    // Removes the whole rows or columns selected, after asking; false when none are selected.
    bool DeleteSelected();
    // "最初の行": 0 data, 1 header.
    void setFirstRow(int dataStartRow);
    CodeFormat codeFormat() const;
    // The grid row of the current cell, -1 when there is none.
    int currentGridRow() const;
    void setCurrentGridRow(int row);

    // What the status bar shows: 0 the encoding, 1 "読込件数=…件", 2 unreadable characters.
    QString statusText(int panel) const;
    TGridSortForm *gridSortForm() const { return GridSortForm; }

    void done(int result) override;
    void reject() override;

signals:
    // A different file was imported than the one shown when the dialog was opened.
    void dataChanged();
    // "終了": the program is to end through the main window's shutdown.
    void terminateRequested();

protected:
    void showEvent(QShowEvent *event) override;
    bool FormKeyDown(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the window, built in this order by the constructor.
    void makeActions();
    void connectActions();
    QHBoxLayout *buildCommandRow(); // the first-row and code-kind choices and the command buttons
    void buildColumnBoxes();
    void buildGrid();
    void buildStatusBar();

    void importGrid(int result);
    void clearGrid();
    void refreshGrid();
    void placeBoxes();
    void setCommandsEnabled(bool enabled);
    void rowNoSet();
    void openSort();
    void columnMoved(int logical, int oldVisual, int newVisual);
    void openJoinOrder();
    // The header cell of each column (empty when the first row is data).
    QStringList headerCells() const;
    // After the grid's cells changed: which columns hold text; then the notes.
    void noteFilledColumns();
    void updateColumnNotes();
    void rowMoved(int logical, int oldVisual, int newVisual);

    MemTable *m_custDataMT = nullptr;
    ImportGridModel *m_model = nullptr;
    QWidget *m_boxBar = nullptr;
    QList<QLabel *> m_panels;
    TGridSortForm *GridSortForm = nullptr;
    QString m_openedFileName; // FileNameLabel when the dialog was shown
    QList<int> m_places = QList<int>(ColumnBoxCount, 0);
    QList<bool> m_filled = QList<bool>(ColumnBoxCount, false);
};
