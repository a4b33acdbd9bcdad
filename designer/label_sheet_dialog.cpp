/*
 * Shows a modal list of the label sheet catalog's descriptions and turns the chosen row back into
 * the catalog entry with the same index. The list is filled in catalog order, so a row number is
 * an index into LabelSheetCatalog(). Choose runs the dialog and asks sheet() for the choice only
 * after OK or a double-click accepted it.
 */
#include "designer/label_sheet_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TLabelSheetDialog::TLabelSheetDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("LabelSheetDialog"));
    setWindowTitle(QStringLiteral("新規ラベル"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ラベル用紙を選んでください。"), this));
    SheetList = new QListWidget(this);
    SheetList->setObjectName(QStringLiteral("SheetList"));
    for (const LabelSheet &sheet : LabelSheetCatalog())
        SheetList->addItem(sheet.description());
    SheetList->setCurrentRow(0);
    // Widens the list to its longest description plus 40 pixels, so no entry is cut off.
    SheetList->setMinimumWidth(SheetList->sizeHintForColumn(0) + 40);
    layout->addWidget(SheetList);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    layout->addWidget(Buttons);

    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(SheetList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // OK is disabled while no row is current, so accepting with the button needs a chosen row.
    connect(SheetList, &QListWidget::currentRowChanged, this,
        [this](int row) { Buttons->button(QDialogButtonBox::Ok)->setEnabled(row >= 0); });
}

std::optional<LabelSheet> TLabelSheetDialog::sheet() const
{
    const int row = SheetList->currentRow();
    // The row is checked against the catalog's bounds before it is used as an index; -1 (no
    // current row) gives none.
    if (row < 0 || row >= LabelSheetCatalog().size())
        return std::nullopt;
    return LabelSheetCatalog().at(row);
}

std::optional<LabelSheet> TLabelSheetDialog::Choose(QWidget *parent)
{
    TLabelSheetDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.sheet();
}
