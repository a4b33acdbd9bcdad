#pragma once
// The main window: the address list with its filter, sort, print flags, imports and exports,
// menus with the used-file history, status bar, window memory, the session row and the idle watch.

#include "app/address_list.h"
#include "app/idle_watch.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStringList>
#include <QToolBar>

#include <array>

#include <functional>

class AddressGridModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class QUndoStack;
class QToolButton;
class MemTable;
class ProgramUpdateFlow;
class TAtenaDB;
class TCautionForm;
class TEnvelopeStyleSetForm;
class TUsedFileHistoryForm;
class UsedFileHistory;

// The modal results of the import dialog that the main window acts on.
enum ImportModalResult : int { ImportCancelled = 0, ImportOk = 1, ImportAndPrint = 6 };

// Shows the import dialog for a file the way the main window needs it: its file name in
// SpecifyOpenFileName, ReShow when the previous column assignment is to be kept, modal.
template <class LoadOptionForm> std::function<int(const QString &, bool)> ImportDialogRunner(LoadOptionForm &form)
{
    return [&form](const QString &path, bool reShow) {
        form.SpecifyOpenFileName = path;
        form.ReShow = reShow;
        return int(form.exec());
    };
}

// The designer opened at start-up on a style named on the command line. A name that no style
// listed has is reported; the designer then opens as it would without a name.
void ShowDesignerAtStart(TEnvelopeStyleSetForm &designer, const QString &styleName);

class TMainForm;
// The designer's "宛名リスト" reaches the main window: the files it saves enter the used-file
// history, its "Jsonで保存" is the main window's JSON export of the print data, its silent
// zip set-up is the main window's (setUpPostZipCodes), and its corrections written back count
// as unsaved edits of the list.
void ConnectPrintDataWindow(TEnvelopeStyleSetForm &designer, TMainForm &mainForm);
// The ends of the program through the designer: its 終了 asks the main window's question and
// runs the main window's end; an end while the designer shows (the idle shutdown, a logout)
// first keeps the designer's pending changes without asking.
void ConnectDesignerToProgramEnd(TEnvelopeStyleSetForm &designer, TMainForm &mainForm);

class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Designed size of the window; the first start never exceeds the screen.
    static constexpr int DesignedWidth = 1180;
    static constexpr int DesignedHeight = 720;

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // The data module is created after the window (its creation must not touch the database).
    // The used-file history is kept over its tables from then on.
    void setDataModule(TAtenaDB *atenaDB);
    UsedFileHistory *usedFileHistory() const { return m_history; }
    TAtenaDB *dataModule() const { return m_atenaDB; }
    IdleWatch &idleWatch() { return m_idleWatch; }

    // The first showing: session row, test data, idle watch.
    void FormShow();

    // The one entry through which every address file is opened. Mode 0: a file just chosen,
    // dropped or pasted (CSV files always go through the import dialog); 1: reopened from
    // the history or the test data (a valid snapshot is reused); 2: the column assignment of
    // an open CSV file is run again.
    void OpenAddressFile(const QString &path, int mode);
    // Captions and visibility of the three test-data entries from AppDir/Temp.
    // Copies the shipped test-data files into AppDir/Temp when it holds none.
    void InstallTestData();

    // What other parts of the program provide; main.cpp joins them. Unset ones are skipped.
    // The import dialog: shows TLoadOptionForm for a file (see ImportDialogRunner) and
    // returns its ImportModalResult.
    std::function<int(const QString &path, bool reShow)> runImportDialog;
    // The used-file history: forget a file that is gone, check an entry against the disk,
    // reopen from a snapshot in mode 1 (true when the list was loaded), record a file (also
    // refreshes the history menu), record the snapshot of the list just imported, and the
    // original file of the current entry.
    std::function<void(const QString &path)> deleteFromHistory;
    std::function<void(const QString &path)> reconcileWithHistory;
    std::function<bool(const QString &path)> reopenFromHistory;
    std::function<void(const QString &path)> recordInHistory;
    std::function<void(const QString &path)> recordSnapshot;
    std::function<QString()> currentHistoryFile;
    // Printing: the data module's ActionPrintDataSet (copies the rows to print into the print
    // data) and the layout designer, shown modally (senderOnly: print the sender block alone).
    std::function<void()> ActionPrintDataSet;
    std::function<void(bool senderOnly)> showEnvelopeStyleSetForm;
    // Opens the zip-code window "郵便番号簿" (menu "郵便番号DB更新").
    std::function<void()> showZipCodeForm;
    // The silent set-up of the address zip table through that window, without showing it.
    std::function<void()> setUpPostZipCodes;
    // The JSON export of a list ("Jsonで保存"): asks for the name, saves the whole table and
    // records the file in the used-file history. False when cancelled or not written.
    bool SaveDatasetJson(MemTable &table);
    // Files of other kinds go to the desktop's registered program.
    std::function<bool(const QString &path)> openFileWithShell;

    QAction *ActionTerminateOperations = nullptr;
    QAction *ActionInitializeAndFinish = nullptr;
    QAction *ActionLoadNewAtena = nullptr;
    std::array<QAction *, 10> ActionUsedFileList {}; // the history entries of the file menu
    QAction *ActionFileHistoryAll = nullptr;
    QAction *ActionDeleteUsedHistory = nullptr;
    QAction *ActionTestData0 = nullptr;
    QAction *ActionTestData1 = nullptr;
    QAction *ActionTestData2 = nullptr;
    QAction *CVSSaveAction = nullptr;
    QAction *ActionSaveJson = nullptr;
    QAction *ActionCreateShortcut = nullptr;
    QAction *Action1 = nullptr; // paste from the clipboard
    QAction *ActionCSVTitleReset = nullptr;
    QAction *EnvelopeStyleSetAction = nullptr;
    QAction *ActionCompactDBJRO = nullptr;
    QAction *ActionUpDatePostCodeTable = nullptr;
    QAction *ActionSortClear = nullptr;
    QAction *ActionUpgrade = nullptr;
    QAction *AllPrintBTrueAction = nullptr;
    // The maintenance commands of the tool bar (with ActionCompactDBJRO).
    QAction *ActionUserClearer = nullptr;
    QAction *ActionDeleteOldIniFiles = nullptr;
    QAction *ActionAnMachFontDelete = nullptr;
    QAction *ActionEnvStyIehiranMent = nullptr;
    QAction *ActionSignIchirenMent = nullptr;
    QAction *ActionDBBackUp = nullptr;
    QAction *ActionShowCurrentUser = nullptr;
    QAction *ActionDownloadNewVer = nullptr; // "更新の確認"
    // The maintenance windows, joined by main.cpp: the backup window, the clean-up window, the
    // session list and the maintenance views of the style and sender-block lists.
    std::function<void()> showBackUpForm;
    std::function<void()> showDeleteUnusedFilesForm;
    std::function<void()> showCurrentUserForm;
    std::function<void()> showStyleListMaintenance;
    std::function<void()> showSignatureListMaintenance;
    // The update check: the start-up check decides ActionUpgrade, the commands run its
    // ActionDownloadNewVer, and an update's restart ends the program through RestartProgram.
    void setProgramUpdate(ProgramUpdateFlow *flow);
    // Ends the program through the normal shutdown sequence; the program to start afterwards
    // is kept in restartProgram() for main() to start once everything is closed.
    void RestartProgram(const QString &program);
    QString restartProgram() const { return m_restartProgram; }

    QTableView *DBGrid1 = nullptr;
    QComboBox *FilterComboBox = nullptr;
    QLabel *FilterLabel = nullptr;
    QToolButton *PrintBBitBtn = nullptr;
    QPushButton *EnvelopeStyleSetButton = nullptr;
    QWidget *UsedListPanel = nullptr;
    QToolBar *toolBar() const { return ActionToolBar1; }
    QProgressBar *progressBar() const { return m_progressBar; }
    AddressGridModel *gridModel() const { return m_gridModel; }
    const AddressList::TitleSort &titleSort() const { return m_titleSort; }

    bool DataChanged = false;
    // Runs before the program ends (the designer, when it shows, keeps its pending changes).
    std::function<void()> beforeTermination;
    // The one decision of every way out (menu 終了, the close box, the designer's 終了, the idle
    // shutdown): true when the program may end. Unsaved list edits are saved, let go or kept as
    // the user answers the close box's question; when the end is unattended they go to a
    // recovery file without a question.
    bool mayEndProgram();
    // The end with nobody there to answer (the idle watch, a logout or kill).
    void EndUnattended();
    // The list was changed from outside the grid (corrections written back from 宛名リスト):
    // it counts as unsaved edits.
    void ListEditedElsewhere();
    bool UserFolderCleared = false;

    // Drops history entries whose file is gone and refreshes the history and test-data entries
    // of the file menu; separators follow the item above them.
    void ActionFileListMenuSet();
    QMenu *fileMenu() const { return m_fileMenu; }
    TUsedFileHistoryForm *usedFileHistoryForm() const { return UsedFileHistoryForm; }

    QLabel *statusPanel(int index) const { return m_panels.value(index); }
    // The idle warning; created on first use.
    TCautionForm *cautionForm() const { return CautionForm; }

    // Handlers of the grid and the filter box, public for the tests that drive them.
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick(const QModelIndex &index);
    void FilterComboBoxDropDown();
    void FilterComboBoxChange(const QString &entry);
    // Opens exactly one dropped file; more than one gives a warning.
    void FilesDropped(const QStringList &paths);
    // The clipboard command on a given text (the command passes the clipboard's).
    void PasteAddressText(const QString &text);
signals:
    // A file chosen from the history (its menu entries or the full-history window) or from the
    // test data, to be opened as a known file.
    void openHistoryEntry(const QString &path);
    void openTestData(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createStatusBar();
    void createCentralArea();
    void placeFilterControls();
    void connectAddressList();
    void connectHistory();
    void LoadNewAtena();
    void PasteFromClipboard();
    void CSVTitleReset();
    void SaveCsv();
    // True when the list was written.
    bool SaveJson();
    // Before the list is replaced: a list edited in the grid is saved (JSON export), let go or
    // kept, as the user answers. False when it is kept.
    bool mayReplaceEditedList();
    void EnvelopeStyleSet();
    void SortClear();
    void AllPrintBTrue();
    // reSet: the list on screen was read again for new columns ("CSV列項目の再セット").
    void importFinished(const QString &path, int result, bool reSet = false);
    void listReplaced(const QString &path, bool csv);
    void resetCategoryFilter();
    void toggleToolBar();
    void toggleUsedListPanel();
    void showProgress(int maximum);
    void hideProgress();
    bool hiddenKey(const QKeyEvent *event);
    void readGeometry();
    // tellFailure: the user is told when the settings file could not be saved (at the end of a run).
    void writeGeometry(bool tellFailure = false);
    void terminateOperations();
    void initializeAndFinish();
    void endApplication();
    void showIdleWarning(const QString &message);
    void hideIdleWarning();
    void reopenLastFile();
    void offerRecoveryFile();
    void openUsedFileEntry(int index);
    void showFullHistory();
    void deleteUsedHistory();
    void createMaintenanceActions();
    void CompactDBJRO();
    void UserClearer();
    void AnMachFontDelete();
    void CreateDesktopShortcut();

    TAtenaDB *m_atenaDB = nullptr;
    TCautionForm *CautionForm = nullptr;
    UsedFileHistory *m_history = nullptr;
    TUsedFileHistoryForm *UsedFileHistoryForm = nullptr;
    QStringList m_testDataPaths;
    IdleWatch m_idleWatch;
    QToolBar *ActionToolBar1 = nullptr;
    QMenu *m_fileMenu = nullptr;
    QList<QLabel *> m_panels;
    QProgressBar *m_progressBar = nullptr;
    AddressGridModel *m_gridModel = nullptr;
    QList<QTableView *> m_usedListGrids;
    AddressList::TitleSort m_titleSort;
    bool m_shown = false;

public:
    // Ctrl+Z: undoes the last cell edit of the grid (back to the opened list at most).
    QAction *ActionUndoCellEdit = nullptr;
    QUndoStack *cellUndoStack() const { return m_cellUndo; }
    // Puts one cell of the row with that LineNo to a value; false when the row is gone.
    bool setCellValue(int lineNo, const QString &field, const QVariant &value);

private:
    QUndoStack *m_cellUndo = nullptr;
    // Panel 1: the rows shown, those marked for printing and the barcode errors.
    void refreshListCounts();
    QTimer *m_countsTimer = nullptr;
    bool m_listEdited = false; // cells were changed since the list was opened or saved
    bool m_ending = false;
    bool m_unattendedEnd = false;
    bool m_inBeforeTermination = false;
    ProgramUpdateFlow *m_update = nullptr;
    QString m_restartProgram;
};
