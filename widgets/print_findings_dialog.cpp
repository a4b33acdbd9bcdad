/*
 * Lists the findings of the check before printing in a read-only four-column table under a summary
 * line, one table row per finding, with a Close button that rejects the dialog.
 */
#include "widgets/print_findings_dialog.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TPrintFindingsDialog::TPrintFindingsDialog(
    const QString &summaryLine, const QList<PrintFinding> &findings, const QList<AddressRecord> &rows, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintFindingsDialog"));
    setWindowTitle(QStringLiteral("問題のある行"));
    auto *layout = new QVBoxLayout(this);
    SummaryLabel = new QLabel(summaryLine, this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    layout->addWidget(SummaryLabel);

    // The addressee of each row, so the user finds it in the list (copies share their LineNo).
    QHash<qint32, QString> names;
    // Where rows share a LineNo, the last row's Name1 is kept.
    for (const AddressRecord &row : rows)
        names.insert(row.LineNo, row.Name1);

    FindingsTable = new QTableWidget(int(findings.size()), 4, this);
    FindingsTable->setObjectName(QStringLiteral("FindingsTable"));
    FindingsTable->setHorizontalHeaderLabels(
        {QStringLiteral("行番号"), QStringLiteral("名前1"), QStringLiteral("項目"), QStringLiteral("内容")});
    FindingsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FindingsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FindingsTable->verticalHeader()->hide();
    FindingsTable->horizontalHeader()->setStretchLastSection(true);
    for (int i = 0; i < findings.size(); ++i) {
        const PrintFinding &finding = findings.at(i);
        // A finding about the style rather than a line carries StyleFindingLineNo; its row shows
        // 書式 as the line and no name.
        const bool ofStyle = finding.LineNo == StyleFindingLineNo;
        // A LineNo with no entry in rows gets an empty name, since QHash::value returns a
        // default-constructed string for a missing key.
        const QString cells[] = {ofStyle ? QStringLiteral("書式") : QString::number(finding.LineNo),
            ofStyle ? QString() : names.value(finding.LineNo), finding.field, finding.Notes};
        for (int c = 0; c < 4; ++c)
            FindingsTable->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    FindingsTable->resizeColumnsToContents();
    layout->addWidget(FindingsTable);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
}
