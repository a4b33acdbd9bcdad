#pragma once
// The clean-up window "最近利用していない書式のの削除": the per-user files, history rows, styles
// and sender blocks that nobody has used since a cut-off date are listed and removed.

#include "maintenance/housekeeping.h"
#include "widgets/master_fm0_form.h"

#include <QDateTime>

class QAction;
class QDateEdit;
class QTreeWidget;
class TAtenaDB;

class TDeleteUnusedFilesForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    explicit TDeleteUnusedFilesForm(TAtenaDB &atena, QWidget *parent = nullptr);

    // The cut-off date D: the start of the day chosen in the picker.
    QDateTime cutoff() const;
    void ListOldFiles();
    void DeleteOldFiles();

    QAction *ActionListOldFiles = nullptr; // "古いファイルの列挙(&Z)"
    QAction *ActionDeleteOldFiles = nullptr; // "古いファイルの削除(&Y)"
    QDateEdit *CalendarPicker1 = nullptr;
    QTreeWidget *ListView1 = nullptr;

private:
    // Removes the unused styles and sender blocks: the user's own ones at once, those of other
    // users and shared ones only after the user confirmed the list of them.
    void deleteUnusedItems(const QDateTime &cutoff);

    TAtenaDB &m_atena;
};
