#pragma once
// "署名一覧": every sender block with all its measures, a preview of the current block (its
// frame and text as on the paper image) and the statement the list runs. A title click
// re-sorts the list (ascending, descending, back to the list's own order). Opened from the
// designer it only selects; opened for maintenance its cells can be changed.

#include "signature/signature_lifecycle.h"
#include "widgets/master_fm0_form.h"

class QAction;
class QPlainTextEdit;
class QTableView;
class SignatureListModel;
class TAtenaDB;
class TSenderPanel;

// The columns of the list window, in order.
QStringList SignatureListWindowColumns();

class TSignatureIchiranForm : public TMasterFM0Form
{
    Q_OBJECT
public:
    TSignatureIchiranForm(TAtenaDB &atena, SignatureLifecycle &lifecycle, bool maintenance, QWidget *parent = nullptr);

    // A click on the title of column.
    void DBGrid1TitleClick(int column);
    // The preview follows the current row: frame size, text margins, frame line and text.
    void ActionSignScreenPosSet();

    SignatureListModel *model() const { return m_model; }
    const SignatureListQuery &query() const;

    QTableView *DBGrid1 = nullptr;
    TSenderPanel *PreviewPanel = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QAction *ActionClose = nullptr;

protected:
    void done(int result) override;

private:
    void selectCurrentRow();

    TAtenaDB &m_atena;
    SignatureListModel *m_model = nullptr;
};
