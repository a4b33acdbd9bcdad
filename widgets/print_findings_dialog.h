#pragma once
// The rows the check before printing found, listed from the preview: line number, addressee,
// item and what is wrong, one finding a line. It stays open beside the preview (not modal).

#include "barcode/address_record.h"
#include "print/print_check.h"

#include <QDialog>
#include <QList>

class QLabel;
class QTableWidget;

class TPrintFindingsDialog : public QDialog
{
    Q_OBJECT
public:
    TPrintFindingsDialog(const QString &summaryLine, const QList<PrintFinding> &findings,
        const QList<AddressRecord> &rows, QWidget *parent = nullptr);

    QLabel *SummaryLabel = nullptr;
    QTableWidget *FindingsTable = nullptr;
};
