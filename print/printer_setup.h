#pragma once
// What a print job carries besides its pages: the style's paper as a page size the printer
// knows by name where one matches, the kind of piece it prints, the job's title and the line
// the status bar shows after sending; and what is remembered per user in the ini file: the
// last printer of each kind of piece and the print-position correction of each printer.

#include "style/style_geometry.h"
#include "style/style_record.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

class IniFile;

// The kind of piece a style prints; each remembers its own printer.
enum class PieceKind {
    LabelSheet, // more than one label per sheet
    Postcard, // はがき
    Envelope, // any other single piece
};
PieceKind PieceKindOf(const EnvelopeStyleRecord &style);

// The style's paper: a standard page size (Japanese postcard, 長形3号, 洋形2号, A4 …) when the
// paper is one within half a millimetre, else a custom size of exactly the style's millimetres
// named after the style; upright, with the orientation telling whether it is turned.
struct StylePaper
{
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
};
StylePaper StylePaperOf(const EnvelopeStyleRecord &style);

// "STYLE - FILE": the style's name and the address file's name (no folder); the style alone
// when no address file was read.
QString PrintJobTitle(const QString &styleName, const QString &addressFile);

// The status bar after a job went to the printer.
QString PrintSentMessage(const QString &printerName, int pages, int pieces);

// The ini file's memory of printers.
inline const QString LastPrinterSection = QStringLiteral("最後のプリンター");
inline const QString PrinterCorrectionSection = QStringLiteral("プリンター別位置補正");
// The key of each kind of piece in LastPrinterSection.
QString PieceKindKey(PieceKind kind);

// The printer last chosen for this kind of piece; empty when none was.
QString RememberedPrinter(const IniFile &ini, PieceKind kind);
bool RememberPrinter(IniFile &ini, PieceKind kind, const QString &printerName);
// The print-position correction kept for a printer; zero when none was.
PrintCorrectionMm RememberedCorrection(const IniFile &ini, const QString &printerName);
bool RememberCorrection(IniFile &ini, const QString &printerName, const PrintCorrectionMm &correction);
// The two corrections together: the printer's own and the one of this run on top of it.
PrintCorrectionMm CombinedCorrection(const PrintCorrectionMm &printer, const PrintCorrectionMm &run);
