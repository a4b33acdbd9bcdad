#pragma once
// The main window: menus, status bar, window memory, the session row and the idle watch.

#include "app/idle_watch.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>

class TAtenaDB;
class TCautionForm;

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
    void setDataModule(TAtenaDB *atenaDB) { m_atenaDB = atenaDB; }
    IdleWatch &idleWatch() { return m_idleWatch; }

    // The first showing: session row, idle watch.
    void FormShow();

    QAction *ActionTerminateOperations = nullptr;
    QAction *ActionInitializeAndFinish = nullptr;
    QAction *ActionLoadNewAtena = nullptr;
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

    QLabel *statusPanel(int index) const { return m_panels.value(index); }
    // The idle warning; created on first use.
    TCautionForm *cautionForm() const { return CautionForm; }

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

    TAtenaDB *m_atenaDB = nullptr;
    TCautionForm *CautionForm = nullptr;
    IdleWatch m_idleWatch;
    QToolBar *ActionToolBar1 = nullptr;
    QMenu *m_fileMenu = nullptr;
    QList<QLabel *> m_panels;
    QProgressBar *m_progressBar = nullptr;
    bool m_shown = false;
    bool m_ending = false;
};
