#pragma once
// The full-history window "履歴": every used file, newest first. Pointing at a row makes it
// the current entry and releasing the left button opens it; Esc closes the window; Delete
// removes the current entry with its snapshot.

#include "widgets/master_fm0_form.h"

#include <QPointer>
#include <QRect>

class QTableView;
class TableModel;
class UsedFileHistory;

class TUsedFileHistoryForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TUsedFileHistoryForm(UsedFileHistory *history, QWidget *parent = nullptr);

    // Where the window goes for a mouse pointer at cursor: its top at the pointer, its left
    // 200 pixels to the right, its height fitted to the entries (300 to 700 pixels), moved up
    // to 100 when the screen is too short for it.
    static QRect Placement(const QPoint &cursor, int entries, int rowHeight, int screenHeight, int width);
    void placeAt(const QPoint &cursor);

    // The file of the current entry; empty when there is none.
    QString currentFile() const;

    QTableView *DBGrid1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool FormKeyDown(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCurrentEntry(int row);
    void deleteCurrentEntry();

    QPointer<UsedFileHistory> m_history;
    TableModel *m_model = nullptr;
};
