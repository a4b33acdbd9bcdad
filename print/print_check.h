#pragma once
// The check before printing ("エラーチェック"): which print rows will not print well with the
// current style and options. Every length is measured as the report lays the page out, so a row
// the check passes prints inside its label and a row it flags really runs over.
//
// Findings per row: a zip code missing or unreadable (it would print as nothing), one in neither
// zip table, a representative zip code, a zip code that does not belong to the address, a line
// running past its label, a wrapped line of three lines or more, a wrapped line running into the
// items below it, a barcode without its clear zone.
// Findings about the style (the barcode's place on the piece) carry LineNo 99999.

#include "barcode/address_record.h"
#include "barcode/customer_barcode_symbol.h" // BarcodeClearZoneMm, BarcodePieceEdgeMm
#include "print/report_renderer.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class JigyosyoZipCodes;
class MemTable;
class ZipTownLookup;

inline constexpr qint32 StyleFindingLineNo = 99999;

inline const QColor HintFindingsColour = QColor(253, 202, 216);
inline const QColor HintClearColour = QColor(231, 255, 200);
inline const QColor ErrorRowColour = QColor(254, 218, 251);
inline const QColor ErrorRowSelectedColour = QColor(255, 147, 201);
inline const QString NoFindingsHint = QStringLiteral("◎ エラーの発生はない見込みです。");
// The finding of a row whose two name lines are blank: the piece would go out without an addressee.
inline const QString NoAddresseeText = QStringLiteral("宛名がないため印字されません");
inline const QString ZipAddressMismatchText = QStringLiteral("郵便番号と住所が一致しません");
inline const QString MissingZipText = QStringLiteral("郵便番号がないため印字されません");
inline const QString UnreadableZipText = QStringLiteral("郵便番号が読めないため印字されません");
// A line over its edge by no more than this prints as inside: far below any printer's dot.
inline constexpr double OverflowToleranceMm = 0.01;

struct PrintFinding
{
    qint32 LineNo = 0;
    QString field; // the item it concerns: "郵便番号", "住所1", …, "バーコード"
    QString Notes;
    double overflowMm = 0; // how far a line runs past its piece; 0 for any other finding
    bool operator==(const PrintFinding &) const = default;
};

// The zip tables the check looks codes up in (either may be null: nothing is found there).
struct PrintCheckTables
{
    const ZipTownLookup *postZipCodes = nullptr; // PostZipCode
    const JigyosyoZipCodes *businessZipCodes = nullptr; // JigyosyoZipCode
};

struct PrintCheckResult
{
    QList<PrintFinding> findings; // in LineNo order
    QStringList hint; // the lines of HintMemo
    QColor hintColour;
    bool showHintTab = false; // nothing found: the window turns to "ヒント"
    qsizetype findingCount = 0; // every finding, whether kept in findings or only counted
    int rowsWithFindings = 0;
    int rowsChecked = 0;
    double largestOverflowMm = 0;
    bool aborted = false;
    std::optional<qint32> firstLineNo; // the print row to move to
};

// ActionPrintErroCheck over the rows as the report set up with setup prints them. Shows the
// processing dialog for more than 50 rows and stops when its "中止" is pressed.
PrintCheckResult RunPrintErrorCheck(
    const ReportSetup &setup, const QList<AddressRecord> &rows, const PrintCheckTables &tables);
// The same over rows read one at a time. With PrintFindingsKept::Counted the findings of the
// rows are only counted (findingCount, rowsWithFindings, the hint); those of the style are kept.
enum class PrintFindingsKept { All, Counted };
PrintCheckResult RunPrintErrorCheck(const ReportSetup &setup, const PrintRows &rows, const PrintCheckTables &tables,
    PrintFindingsKept kept = PrintFindingsKept::All);

// Empties PrintErrorT and writes the findings into it.
bool StorePrintFindings(MemTable &printErrorT, const QList<PrintFinding> &findings);

// Bytes of the text in the narrow code page 932: 1 for ASCII and half-width katakana, 2 else.
int Cp932Length(const QString &text);

// ActionMaxLengthPreview: the LineNo of the first row with the longest line (by CP932 bytes),
// with the one-line options as printed; empty without rows.
std::optional<qint32> LongestTextLineNo(const QList<AddressRecord> &rows, const PrintOptions &options);

// The printed barcode symbol of a row, from the label corner.
QRectF PrintedBarcodeRectMm(const ReportLabel &label);
