/*
 * Turns the findings of a print check into row counts per kind, a one-line text and a three-way
 * question. SummarizePrintFindings fills the counts, PrintFindingsLine renders them, and
 * AskPrintWithFindings puts that line into a warning and maps the chosen button to a
 * FindingsAnswer.
 */
#include "print/print_findings_summary.h"

#include "common/dialogs.h"

#include <QSet>

PrintFindingsSummary SummarizePrintFindings(const PrintCheckResult &check)
{
    PrintFindingsSummary summary;
    summary.checked = true;
    summary.aborted = check.aborted;
    // Copies of an address share its LineNo: a row is counted once.
    QSet<qint32> all, overflow, zip, other;
    for (const PrintFinding &finding : check.findings) {
        // Findings carrying the style's own LineNo are about the style, so they are counted apart
        // and kept out of every row set.
        if (finding.LineNo == StyleFindingLineNo) {
            ++summary.styleFindings;
            continue;
        }
        all.insert(finding.LineNo);
        // Each finding goes to one kind: overflow first, then the zip field, else other. A row can
        // still enter several sets through different findings, so the kinds may add up to more
        // than rows.
        if (finding.overflowMm > 0)
            overflow.insert(finding.LineNo);
        else if (finding.field == QStringLiteral("郵便番号"))
            zip.insert(finding.LineNo);
        else
            other.insert(finding.LineNo);
    }
    summary.rows = int(all.size());
    summary.overflowRows = int(overflow.size());
    summary.zipRows = int(zip.size());
    summary.otherRows = int(other.size());
    return summary;
}

QString PrintFindingsLine(const PrintFindingsSummary &summary)
{
    QString line;
    if (!summary.any()) {
        line = QStringLiteral("問題のある行はありません");
    } else {
        QStringList kinds;
        if (summary.overflowRows > 0)
            kinds << QStringLiteral("はみ出し %1").arg(summary.overflowRows);
        if (summary.zipRows > 0)
            kinds << QStringLiteral("郵便番号 %1").arg(summary.zipRows);
        if (summary.otherRows > 0)
            kinds << QStringLiteral("その他 %1").arg(summary.otherRows);
        line = QStringLiteral("問題のある行: %1行").arg(summary.rows);
        // With only style findings, rows is 0 and no bracket of kinds follows.
        if (!kinds.isEmpty())
            line += QStringLiteral("（") + kinds.join(QStringLiteral("、")) + QStringLiteral("）");
        if (summary.styleFindings > 0)
            line += QStringLiteral("　書式の問題: %1件").arg(summary.styleFindings);
    }
    // The abort note is added even when nothing was found, because the counts then cover only the
    // rows checked.
    if (summary.aborted)
        line += QStringLiteral("　※確認は途中で中止されました");
    return line;
}

FindingsAnswer AskPrintWithFindings(Dialogs &dialogs, const PrintFindingsSummary &summary)
{
    const QString text = QStringLiteral("印刷前の確認で問題が見つかりました。\r\n%1\r\n\r\n"
                                        "このまま印刷しますか？")
                             .arg(PrintFindingsLine(summary));
    // The indices follow the order of PrintWithFindingsChoices; any other result reads as Cancel.
    switch (dialogs.choose(MsgKind::Warning, text, PrintWithFindingsChoices, 1)) {
    case 0:
        return FindingsAnswer::GoOn;
    case 1:
        return FindingsAnswer::ShowRows;
    default:
        return FindingsAnswer::Cancel;
    }
}
