/*
 * Turns a style's printed size into a page size for the printer and keeps what the program
 * remembers about printers in the ini file. A paper within half a millimetre of a known standard
 * size on both sides becomes that standard size; any other paper becomes a custom size named after
 * the style. It also sorts a style into a kind of piece, builds the job title and the status-bar
 * line, and stores the last printer per piece kind under a fixed key for each kind. Each printer's
 * position correction is stored as "down,right" text under the printer's escaped name and reads
 * back as zero when absent or malformed.
 */
#include "print/printer_setup.h"

#include "common/ini_file.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace {

// Papers the program prints on, by their standard page size.
constexpr QPageSize::PageSizeId KnownPapers[] = {
    QPageSize::Postcard, // はがき 100 × 148
    QPageSize::DoublePostcard, // 往復はがき 200 × 148
    QPageSize::EnvelopeChou3, // 長形3号 120 × 235
    QPageSize::EnvelopeChou4, // 長形4号 90 × 205
    QPageSize::EnvelopeC6, // 洋形2号 114 × 162
    QPageSize::EnvelopeYou4, // 洋形4号 105 × 235
    QPageSize::EnvelopeKaku2, // 角形2号 240 × 332
    QPageSize::EnvelopeKaku3, // 角形3号 216 × 277
    QPageSize::A4,
    QPageSize::A5,
    QPageSize::A6,
    QPageSize::JisB5,
    QPageSize::JisB4,
    QPageSize::Letter,
};

// The tolerance applies to each side separately: a 100.4 × 148.3 mm paper matches Postcard (100 ×
// 148), but 100.6 × 148 does not.
constexpr double SameSizeMm = 0.5;

// Width is compared with width and height with height, so both sizes must be in the same
// orientation; StylePaperOf passes the upright size.
bool sameSize(const QSizeF &a, const QSizeF &b)
{
    return std::abs(a.width() - b.width()) <= SameSizeMm && std::abs(a.height() - b.height()) <= SameSizeMm;
}

// A printer name as an ini key: the characters the file format uses are escaped.
QString printerKey(const QString &printerName)
{
    QString key;
    for (const QChar ch : printerName) {
        // Each of these characters becomes % and two uppercase hex digits of its code, so "A=B"
        // gives "A%3DB". Escaping % itself keeps a literal "%3D" in a name from reading as an
        // escaped '='.
        if (ch == u'%' || ch == u'=' || ch == u'[' || ch == u']' || ch == u';')
            key += QStringLiteral("%%1").arg(ch.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            key += ch;
    }
    // A name made only of blanks gives an empty key, which both correction functions treat as
    // having no printer.
    return key.trimmed();
}

} // namespace

PieceKind PieceKindOf(const EnvelopeStyleRecord &style)
{
    // The label test comes first, so a label style with Hagaki set still counts as a label sheet.
    if (IsLabel(style))
        return PieceKind::LabelSheet;
    return style.Hagaki ? PieceKind::Postcard : PieceKind::Envelope;
}

StylePaper StylePaperOf(const EnvelopeStyleRecord &style)
{
    const QSizeF size = PrintedPageSizeMm(style);
    StylePaper paper;
    // QPageSize keeps sizes upright; a wide paper is the same size turned.
    const bool landscape = size.width() > size.height();
    paper.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSizeF upright = landscape ? size.transposed() : size;
    // The first match in KnownPapers order wins.
    for (const QPageSize::PageSizeId id : KnownPapers) {
        if (sameSize(QPageSize::size(id, QPageSize::Millimeter), upright)) {
            paper.pageSize = QPageSize(id);
            return paper;
        }
    }
    // A zero or negative side leaves pageSize default-constructed, which is an invalid QPageSize.
    if (upright.width() > 0 && upright.height() > 0)
        paper.pageSize = QPageSize(upright, QPageSize::Millimeter, style.EnvelopeName, QPageSize::ExactMatch);
    return paper;
}

QString PrintJobTitle(const QString &styleName, const QString &addressFile)
{
    // The folder is dropped: "Style" with "/data/list.csv" gives "Style - list.csv". An empty path
    // gives an empty name, so only the style's name is used.
    const QString file = QFileInfo(addressFile).fileName();
    return file.isEmpty() ? styleName : styleName + QStringLiteral(" - ") + file;
}

QString PrintSentMessage(const QString &printerName, int pages, int pieces)
{
    return QStringLiteral("%1 に %2 ページ（%3 件）を送信しました").arg(printerName).arg(pages).arg(pieces);
}

QString PieceKindKey(PieceKind kind)
{
    // Envelope breaks out to the shared return, so any value outside the three cases also gets the
    // envelope key.
    switch (kind) {
    case PieceKind::LabelSheet:
        return QStringLiteral("ラベル");
    case PieceKind::Postcard:
        return QStringLiteral("はがき");
    case PieceKind::Envelope:
        break;
    }
    return QStringLiteral("封筒");
}

QString RememberedPrinter(const IniFile &ini, PieceKind kind)
{
    return ini.readString(LastPrinterSection, PieceKindKey(kind));
}

bool RememberPrinter(IniFile &ini, PieceKind kind, const QString &printerName)
{
    // An empty printer name is never written and gives false; otherwise the result is whatever the
    // ini write reports.
    return !printerName.isEmpty() && ini.writeString(LastPrinterSection, PieceKindKey(kind), printerName);
}

PrintCorrectionMm RememberedCorrection(const IniFile &ini, const QString &printerName)
{
    const QString key = printerKey(printerName);
    if (key.isEmpty())
        return {};
    // "down,right" in millimetres.
    const QStringList parts = ini.readString(PrinterCorrectionSection, key).split(u',');
    // An empty entry, a single value or more than one comma all give a zero correction.
    if (parts.size() != 2)
        return {};
    bool downOk = false;
    bool rightOk = false;
    const double down = parts.at(0).trimmed().toDouble(&downOk);
    const double right = parts.at(1).trimmed().toDouble(&rightOk);
    // Both numbers must parse and be finite; if either fails, neither is used.
    if (!downOk || !rightOk || !std::isfinite(down) || !std::isfinite(right))
        return {};
    return {down, right};
}

bool RememberCorrection(IniFile &ini, const QString &printerName, const PrintCorrectionMm &correction)
{
    const QString key = printerKey(printerName);
    if (key.isEmpty())
        return false;
    // Values are kept to two decimals, so 1.234 mm is stored as "1.23" and reads back as 1.23.
    return ini.writeString(PrinterCorrectionSection, key,
        QString::number(correction.down, 'f', 2) + u',' + QString::number(correction.right, 'f', 2));
}

PrintCorrectionMm CombinedCorrection(const PrintCorrectionMm &printer, const PrintCorrectionMm &run)
{
    // The corrections are added axis by axis: a printer correction of {1.0, -0.5} plus a run
    // correction of {0.5, 0.5} gives {1.5, 0.0}.
    return {printer.down + run.down, printer.right + run.right};
}
