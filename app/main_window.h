#pragma once
// The main window: menus with the used-file history, status bar, window memory, the session row and the idle watch.

#include "app/idle_watch.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QStringList>
#include <QToolBar>

#include <array>

class TAtenaDB;
class TCautionForm;
class TUsedFileHistoryForm;
class UsedFileHistory;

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
    IdleWatch &idleWatch() { return m_idleWatch; }

    // The first showing: session row, idle watch.
    void FormShow();

    QAction *ActionTerminateOperations = nullptr;
    QAction *ActionInitializeAndFinish = nullptr;
    QAction *ActionLoadNewAtena = nullptr;
    std::array<QAction *, 10> ActionUsedFileList{}; // the history entries of the file menu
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

    bool DataChanged = false;
    bool UserFolderCleared = false;

    // Drops history entries whose file is gone and refreshes the history and test-data entries
    // of the file menu; separators follow the item above them.
    void ActionFileListMenuSet();
    QMenu *fileMenu() const { return m_fileMenu; }
    TUsedFileHistoryForm *usedFileHistoryForm() const { return UsedFileHistoryForm; }

    QLabel *statusPanel(int index) const { return m_panels.value(index); }
    // The idle warning; created on first use.
    TCautionForm *cautionForm() const { return CautionForm; }

signals:
    // A file chosen from the history (its menu entries or the full-history window) or from the
    // test data, to be opened as a known file.
    void openHistoryEntry(const QString &path);
    void openTestData(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createStatusBar();
    void readGeometry();
    void writeGeometry();
    void terminateOperations();
    void initializeAndFinish();
    void endApplication();
    void showIdleWarning(const QString &message);
    void hideIdleWarning();
    void reopenLastFile();
    void openUsedFileEntry(int index);
    void showFullHistory();
    void deleteUsedHistory();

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
    bool m_shown = false;
    bool m_ending = false;
};
