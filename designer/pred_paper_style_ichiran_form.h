#pragma once
// "定義済み様式一覧": the current style list with all its measures. A category on the tool bar
// loads that list; a title click re-sorts it and shows the new query below the grid. The row
// current when the window closes is the designer's current style.

#include "widgets/master_fm0_form.h"

class QAction;
class QPlainTextEdit;
class QTableView;
class StyleListModel;
class StyleRules;
class TAtenaDB;

class TPredPaperStyleIchiranForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    TPredPaperStyleIchiranForm(TAtenaDB &atena, StyleRules &rules, QWidget *parent = nullptr);

    // Checks the category of the designer's list selector (0 ラベル, 1 封筒, 2 全て) without
    // loading it again.
    void setCategory(int index);
    int category() const;
    // Loads the list of a category, as its tool-bar button does.
    void loadCategory(int index);
    // A click on the title of column.
    void DBGrid1TitleClick(int column);

    StyleListModel *model() const { return m_model; }

    QTableView *DBGrid1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QAction *ActionClose = nullptr;
    QAction *ActionLabel = nullptr;
    QAction *ActionEnvelope = nullptr;
    QAction *ActionAll = nullptr;

private:
    void ActionCloseExecute();
    void selectCurrentRow();

    TAtenaDB &m_atena;
    StyleRules &m_rules;
    StyleListModel *m_model = nullptr;
};
