#pragma once
// "新規ラベル": the label sheet a new label style starts from, chosen from the catalog of
// common A4 sheets.

#include "style/label_sheet_catalog.h"

#include <QDialog>

#include <optional>

class QDialogButtonBox;
class QListWidget;

class TLabelSheetDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TLabelSheetDialog(QWidget *parent = nullptr);

    // The sheet chosen in the list; none when nothing is chosen.
    std::optional<LabelSheet> sheet() const;
    // Shows the dialog modally; the sheet when the user chose one and pressed OK.
    static std::optional<LabelSheet> Choose(QWidget *parent = nullptr);

    QListWidget *SheetList = nullptr;
    QDialogButtonBox *Buttons = nullptr;
};
