#pragma once
// What the preview and the print command say about the findings of the check before printing:
// how many print rows have a problem, of which kinds, and the question asked before a job with
// findings goes to the printer.

#include "print/print_check.h"

#include <QString>
#include <QStringList>

class Dialogs;

struct PrintFindingsSummary
{
    bool checked = false; // the check ran over the rows (a preview without it says nothing)
    bool aborted = false; // stopped with "中止": the counts cover the rows checked
    int rows = 0; // print rows with a finding, each address once however many copies it prints
    int overflowRows = 0; // rows with a line running past its label or card
    int zipRows = 0; // rows with a zip-code finding
    int otherRows = 0; // rows with any other finding (wrapped lines, the barcode's clear zone …)
    int styleFindings = 0; // findings about the style itself, not about a row
    bool any() const { return rows > 0 || styleFindings > 0; }
};

PrintFindingsSummary SummarizePrintFindings(const PrintCheckResult &check);

// "問題のある行: 5行（はみ出し 3、郵便番号 2）", or that there is none.
QString PrintFindingsLine(const PrintFindingsSummary &summary);

enum class FindingsAnswer {
    GoOn, // print all the same
    ShowRows, // list the rows with findings; nothing is printed
    Cancel, // do not print
};
inline const QStringList PrintWithFindingsChoices
    = {QStringLiteral("このまま印刷"), QStringLiteral("問題の行を表示"), QStringLiteral("キャンセル")};

// Asked before printing when the check has findings (and only then).
FindingsAnswer AskPrintWithFindings(Dialogs &dialogs, const PrintFindingsSummary &summary);
