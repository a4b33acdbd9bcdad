#pragma once
// "宛名リスト": the print data about to be printed, corrected just for printing, with the
// findings of the check before printing (tab "リスト") and its summary (tab "ヒント").

#include "print/report_renderer.h"

#include <QMainWindow>
#include <QSet>

#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class TAtenaDB;
class TDBEdit;
class TableModel;

class TPrintCustGridForm : public QMainWindow
{
    Q_OBJECT
public:
    explicit TPrintCustGridForm(TAtenaDB &atena, QWidget *parent = nullptr);
    ~TPrintCustGridForm() override;

    // The report set-up of the designer's current style and options.
    std::function<ReportSetup()> reportSetup;
    // Refreshes the designer's preview text (ActionLabelCaptionSet).
    std::function<void()> labelCaptionSet;
    // Enters a saved file into the used-file history.
    std::function<void(const QString &)> rememberFile;
    // Saves the print data as JSON through the used-file history ("Jsonで保存").
    std::function<void()> saveJson;
    // The silent zip set-up, run when PostZipCode is empty.
    std::function<void()> setUpZipTables;
    // True when the per-user folder was deleted in this run: the window memory is not written.
    std::function<bool()> userFolderCleared;

    void ActionPrintErroCheck();
    void ActionCustDataT_UnDo();
    void ActionRemovalPrefectureName();
    void ActionSaveCSV();

    QTableView *DBGrid1 = nullptr;
    QTabWidget *PageControl = nullptr;
    QTableView *DBGrid2 = nullptr;
    QPlainTextEdit *HintMemo = nullptr;
    QWidget *EditPanel = nullptr;
    TDBEdit *CustCodeDBLabeledEdit = nullptr;
    TDBEdit *Name1DBLabeledEdit = nullptr;
    TDBEdit *Name2DBLabeledEdit = nullptr;
    TDBEdit *PostCodeDBLabeledEdit = nullptr;
    TDBEdit *Add1DBLabeledEdit = nullptr;
    TDBEdit *Add2DBLabeledEdit = nullptr;
    QTableView *EdtHistoryDBGrid = nullptr;
    QAction *ActionClose = nullptr;
    QAction *ActionSaveCSVAction = nullptr;
    QAction *ActionSaveJson = nullptr;
    QAction *ActionUnDo = nullptr;
    QAction *ActionErrorCheck = nullptr;
    QAction *ActionRemovalPrefecture = nullptr;
    QAction *ActionFrontDisplay = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateUndo();
    void goToLineNo(const QVariant &lineNo);
    void refreshErrorRows();

    TAtenaDB &m_atena;
    TableModel *m_printModel = nullptr;
    TableModel *m_errorModel = nullptr;
    TableModel *m_historyModel = nullptr;
};
