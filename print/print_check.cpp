/*
 * Checks each address record for what would print wrongly on its label and gathers findings,
 * counts and hint lines for the caller. RunPrintErrorCheck sets up a ReportRenderer, then for each
 * record checks the zip code against the zip-town lookup and the business-office list. It then
 * lays the label out with labelOf and measures the four address and name lines, testing overflow
 * past the label edge, wrapping into three or more lines, overlaps and the barcode's clear zone.
 * Barcode problems that belong to the style are gathered once under StyleFindingLineNo and merged
 * at the end. The progress display is opened, stepped on each row and closed; an abort ends the
 * loop early.
 */
#include "print/print_check.h"

#include "barcode/addressee.h"
#include "barcode/customer_barcode_symbol.h"
#include "common/address_folding.h"
#include "common/processing.h"
#include "common/zip_code.h"
#include "data/mem_table.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"
#include "style/style_geometry.h"
#include "style/style_record.h"

#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace {

// No label holds more characters on one line at any size the program prints (a half-width
// character of the smallest font is still 0.1 mm wide), so a longer line is flagged without
// being measured whole.
constexpr qsizetype LongestPrintableLine = 10000;

// One of the four lines checked per record: the laid-out text, the font it is measured in and the
// field name used in findings. text points into the current row's ReportLabel, so it is valid only
// while that label lives.
struct CheckedLine
{
    const ReportText *text;
    FontItem font;
    QString field;
};

// Whether the address starts with the prefecture (which it may leave out) and then a
// municipality of one of the zip code's rows.
bool addressMatchesTowns(const ZipTowns &towns, const QString &address)
{
    // Blanks are removed because the stored municipality forms hold none.
    const QString folded = FoldAddressText(address).remove(u' ');
    bool match = false;
    towns.visitRows([&](QStringView prefecture, QStringView municipalities, QStringView, bool) {
        // visitRows cannot stop, so later rows are skipped once one matched.
        if (match)
            return;
        QStringView rest(folded);
        if (!prefecture.isEmpty() && rest.startsWith(prefecture))
            rest = rest.sliced(prefecture.size());
        // Any one form being a prefix is enough, and towns are not compared: 札幌市中央区北3条西 matches
        // through the form 札幌市中央区.
        for (const QStringView municipality :
            qTokenize(municipalities, QChar(ZipTowns::ListSeparator), Qt::SkipEmptyParts)) {
            if (rest.startsWith(municipality)) {
                match = true;
                return;
            }
        }
    });
    return match;
}

// "住所1がはみ出します" with how far, the printed width (or length, written vertically) and the
// room from the line's start to the piece's edge, so each row says how much must go.
QString overflowNotes(const QString &field, double overMm, double printedMm, double roomMm, bool vertical, bool label)
{
    const QString piece = label ? QStringLiteral("ラベル") : QStringLiteral("用紙");
    auto mm = [](double value) -> QString { return QString::number(value, 'f', 1) + QStringLiteral(" mm"); };
    // For an overrun of 3.2 mm with 85.0 mm printed in 81.8 mm of room on a label this gives
    // 住所1がはみ出します（ラベルから 3.2 mm、印字幅 85.0 mm／ラベル内 81.8 mm）.
    return QStringLiteral("%1がはみ出します（%2から %3、%4 %5／%2内 %6）")
        .arg(field, piece, mm(overMm), vertical ? QStringLiteral("印字の長さ") : QStringLiteral("印字幅"),
            mm(printedMm), mm(roomMm));
}

} // namespace

// Estimates the CP932 byte length without encoding: ASCII and half-width katakana (U+FF61 to
// U+FF9F) count one, all else two, and a surrogate pair counts once as two. 東京1-2 gives 2+2+1+1+1
// = 7.
int Cp932Length(const QString &text)
{
    int bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size())
            ++i;
        bytes += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
    }
    return bytes;
}

// longest is a running maximum over all rows, so a row is recorded only when it beats every
// earlier row, and ties keep the earlier one. With a one-line option the two parts are summed, as
// they print together. Returns no value only for no rows; on abort it gives the best row so far,
// and if all texts are empty, the first row.
std::optional<qint32> LongestTextLineNo(const QList<AddressRecord> &rows, const PrintOptions &options)
{
    if (rows.isEmpty())
        return std::nullopt;
    qint32 found = rows.first().LineNo;
    int longest = 0;
    int recorded = 0;
    for (const AddressRecord &row : rows) {
        if (ProcessingAborted)
            break;
        if (options.AddOneLineCheckBox) {
            longest = std::max(longest, Cp932Length(row.Add1) + Cp932Length(row.Add2));
        } else {
            longest = std::max({longest, Cp932Length(row.Add1), Cp932Length(row.Add2)});
        }
        if (options.NameOneLineCheckBox)
            longest = std::max(longest, Cp932Length(row.Name1) + Cp932Length(row.Name2));
        else
            longest = std::max({longest, Cp932Length(row.Name1), Cp932Length(row.Name2)});
        if (longest > recorded) {
            recorded = longest;
            found = row.LineNo;
        }
        StepProcessing();
    }
    return found;
}

// The symbol's size depends on the code's bar count, so barcodeCode must be set before the call,
// as the probe below sets it.
QRectF PrintedBarcodeRectMm(const ReportLabel &label)
{
    return BarcodeSymbolRectMm(label.barcodeTopLeftMm, BarcodeGeometryForPointSize(label.barcodePointSize),
        CustomerBarcodeBars(label.barcodeCode).size(), label.barcodeAngle);
}

// Opens the table if needed and empties it first, so it holds only these findings. It returns
// false at the first failing step, which can leave the table partly filled; only LineNo and Notes
// are stored.
bool StorePrintFindings(MemTable &printErrorT, const QList<PrintFinding> &findings)
{
    if (!printErrorT.isActive() && !printErrorT.open())
        return false;
    if (!printErrorT.emptyTable())
        return false;
    for (const PrintFinding &finding : findings) {
        if (!printErrorT.appendRecord(
                {{QStringLiteral("LineNo"), finding.LineNo}, {QStringLiteral("Notes"), finding.Notes}}))
            return false;
    }
    return true;
}

PrintCheckResult RunPrintErrorCheck(
    const ReportSetup &setup, const QList<AddressRecord> &rows, const PrintCheckTables &tables)
{
    return RunPrintErrorCheck(setup, PrintRows::of(rows), tables);
}

PrintCheckResult RunPrintErrorCheck(
    const ReportSetup &setup, const PrintRows &rows, const PrintCheckTables &tables, PrintFindingsKept kept)
{
    PrintCheckResult result;
    ReportRenderer report;
    report.setUp(setup, rows);
    const EnvelopeStyleRecord &style = setup.style;
    const QSizeF labelSize = LabelSizeMm(style);
    // One column and one row means one piece per sheet, so the label edge is the mail piece's edge
    // and the piece-edge check below applies.
    const bool singlePiece = style.ColCount <= 1 && style.RowCount <= 1;

    const int n = int(rows.count);
    ShowProcessing(
        QString::number(n) + QStringLiteral("件の宛名の印刷エラーを確認中！！ しばらくお待ちください。"), n, true);

    bool barcodeWiderThanLabel = false;
    bool barcodeOffLabel = false;
    QList<PrintFinding> styleFindings;
    auto styleFinding = [&](const QString &notes) {
        const PrintFinding finding {StyleFindingLineNo, QStringLiteral("バーコード"), notes};
        if (!styleFindings.contains(finding))
            styleFindings.append(finding);
    };

    // The barcode's fit on the label, once per run, on a symbol of the standard length.
    if (setup.options.CheckBoxPrintBarCode) {
        AddressRecord sample;
        sample.PostBarCode3 = QStringLiteral("1000013");
        ReportLabel probe = report.labelOf(sample);
        probe.barcodeCode = sample.PostBarCode3;
        const QRectF rect = PrintedBarcodeRectMm(probe);
        // barcodeWiderThanLabel only chooses the wording of the final hint; barcodeOffLabel adds
        // one overall finding and silences the per-row label-edge finding.
        barcodeWiderThanLabel = rect.width() > labelSize.width();
        barcodeOffLabel = rect.right() > labelSize.width() || rect.bottom() > labelSize.height() || rect.left() < 0
            || rect.top() < 0;
    }

    for (qint64 index = 0; index < rows.count; ++index) {
        const AddressRecord row = rows.at(index);
        if (ProcessingAborted) {
            result.aborted = true;
            break;
        }
        StepProcessing();
        ++result.rowsChecked;
        // Filler and sender-only rows count as checked but get no findings.
        if (row.LineNo == FillerLineNo || row.LineNo == SenderOnlyLineNo)
            continue;
        const qsizetype before = result.findingCount;
        // Every finding is counted but listed only when all are kept, so the counts stay right
        // when only they are asked for.
        auto add = [&](const QString &field, const QString &notes, double overflowMm = 0) {
            ++result.findingCount;
            if (kept == PrintFindingsKept::All)
                result.findings.append({row.LineNo, field, notes, overflowMm});
        };

        // Zip code: one that cannot be read prints as nothing, which is the finding; one that
        // can is looked up in the address table first, then among the business offices.
        const ZipCode zip = ZipCode::fromText(row.PostCode);
        const QString &key = zip.digits();
        const ZipTowns towns = tables.postZipCodes && zip.isValid() ? tables.postZipCodes->townsFor(key) : ZipTowns();
        const bool inOffices = tables.businessZipCodes && zip.isValid() && tables.businessZipCodes->contains(key);
        // The cases are tried in order, so one zip gets at most one of the first three findings; a
        // zip known only among business offices passes with no address check.
        if (zip.isBlank()) {
            add(QStringLiteral("郵便番号"), MissingZipText);
        } else if (!zip.isValid()) {
            add(QStringLiteral("郵便番号"), UnreadableZipText);
        } else if (towns.isEmpty() && !inOffices) {
            add(QStringLiteral("郵便番号"), u'\'' + row.PostCode + QStringLiteral("' は郵便番号簿にありません"));
        } else if (!towns.isEmpty()) {
            // A representative zip can also be reported as not matching the address.
            if (towns.isRepresentative())
                add(QStringLiteral("郵便番号"),
                    u'\'' + row.PostCode
                        + QStringLiteral(
                            "' は地域の代表郵便番号です（以下に掲載がない場合）。住所のバーコードになりません"));
            if (!addressMatchesTowns(towns, row.Add1 + row.Add2))
                add(QStringLiteral("郵便番号"), ZipAddressMismatchText);
        }

        // Lines as they print.
        const ReportLabel label = report.labelOf(row);
        if (IsBlankName(label.Name1.text) && IsBlankName(label.Name2.text))
            add(QStringLiteral("名前1"), NoAddresseeText);
        const CheckedLine lines[] = {{&label.Add1, FontItem::Add1, QStringLiteral("住所1")},
            {&label.Add2, FontItem::Add2, QStringLiteral("住所2")},
            {&label.Name1, FontItem::Name1, QStringLiteral("名前1")},
            {&label.Name2, FontItem::Name2, QStringLiteral("名前2")}};
        std::array<ReportRenderer::PrintedExtent, 4> extents;
        std::array<bool, 4> tooLong {};
        for (size_t i = 0; i < 4; ++i) {
            const ReportText &text = *lines[i].text;
            // A line longer than LongestPrintableLine is measured on its start only and is then
            // reported as overflowing or as three lines whatever that measure gives.
            tooLong[i] = text.enabled && text.text.size() > LongestPrintableLine;
            if (!tooLong[i]) {
                extents[i] = report.printedExtentMm(text, lines[i].font);
                continue;
            }
            // Its start stands in for it in the other checks.
            ReportText start = text;
            start.text.truncate(LongestPrintableLine);
            extents[i] = report.printedExtentMm(start, lines[i].font);
        }

        for (size_t i = 0; i < 4; ++i) {
            const ReportText &text = *lines[i].text;
            // Lines that print nothing are skipped, and wrapped lines are judged by their line
            // count instead.
            if (extents[i].lineCount == 0 || text.wrapped)
                continue;
            const double printed = text.vertical ? extents[i].sizeMm.height() : extents[i].sizeMm.width();
            // Room runs from the line's start to the label's right edge, or its bottom edge when
            // vertical: on a 90 mm label a line at x 8 mm printing 85 mm has room 82 and is over
            // by 3.
            const double room
                = text.vertical ? labelSize.height() - text.topLeftMm.y() : labelSize.width() - text.topLeftMm.x();
            const double over = printed - room;
            // Overruns within OverflowToleranceMm pass; a too-long line is reported even when over
            // is not positive.
            if (over > OverflowToleranceMm || tooLong[i]) {
                add(lines[i].field, overflowNotes(lines[i].field, over, printed, room, text.vertical, IsLabel(style)),
                    over);
                result.largestOverflowMm = std::max(result.largestOverflowMm, over);
            }
        }
        for (size_t i = 0; i < 4; ++i) {
            if (lines[i].text->wrapped && (extents[i].lineCount >= 3 || tooLong[i]))
                add(lines[i].field, lines[i].field + QStringLiteral("が3行以上です"));
        }
        // A wrapped block running into an item that starts below its top.
        const QRectF barcodeRect = label.barcode ? PrintedBarcodeRectMm(label) : QRectF();
        bool overlap = false;
        // At most one overlap finding per row: the first wrapped block whose vertical span reaches
        // the top of another printed line, or of the barcode, ends both loops. Only vertical
        // positions are compared, so an item beside the block counts too.
        for (size_t i = 0; i < 4 && !overlap; ++i) {
            const ReportText &x = *lines[i].text;
            if (!x.wrapped || extents[i].lineCount == 0)
                continue;
            const double top = x.topLeftMm.y();
            const double bottom = top + extents[i].sizeMm.height();
            for (size_t j = 0; j < 4 && !overlap; ++j) {
                const ReportText &y = *lines[j].text;
                if (j != i && extents[j].lineCount > 0 && y.topLeftMm.y() >= top && bottom >= y.topLeftMm.y())
                    overlap = true;
            }
            if (!overlap && label.barcode && barcodeRect.top() >= top && bottom >= barcodeRect.top())
                overlap = true;
            if (overlap)
                add(lines[i].field, QStringLiteral("行が重なります"));
        }

        // The barcode's clear zone: 2 mm from every other printed item and from the label edge.
        if (label.barcode) {
            // Each printed item whose rectangle meets the zone, grown by BarcodeClearZoneMm on
            // every side, gives its own finding.
            const QRectF zone = barcodeRect.adjusted(
                -BarcodeClearZoneMm, -BarcodeClearZoneMm, BarcodeClearZoneMm, BarcodeClearZoneMm);
            for (size_t i = 0; i < 4; ++i) {
                if (extents[i].lineCount == 0)
                    continue;
                const ReportText &text = *lines[i].text;
                const QSizeF size = extents[i].sizeMm;
                if (zone.intersects(QRectF(text.topLeftMm, size)))
                    add(QStringLiteral("バーコード"),
                        QStringLiteral("バーコードの周囲2mm以内に") + lines[i].field + QStringLiteral("があります"));
            }
            // The zip and customer-code texts are measured here, as they are not among the four
            // checked lines.
            const std::pair<const ReportText *, FontItem> others[]
                = {{&label.Zip, FontItem::PostCode}, {&label.CustCode, FontItem::Custcode}};
            for (const auto &[text, font] : others) {
                const ReportRenderer::PrintedExtent extent = report.printedExtentMm(*text, font);
                if (extent.lineCount > 0 && zone.intersects(QRectF(text->topLeftMm, extent.sizeMm)))
                    add(QStringLiteral("バーコード"),
                        QStringLiteral("バーコードの周囲2mm以内に")
                            + (font == FontItem::PostCode ? QStringLiteral("郵便番号") : QStringLiteral("お客様コード"))
                            + QStringLiteral("があります"));
            }
            if (label.senderFrame || label.senderText) {
                // Requires setup.sender to be set whenever the label prints a sender frame or
                // text.
                const SenderBlock &block = *setup.sender;
                if (zone.intersects(QRectF(block.FLeft, block.FTop, block.FWidth, block.FHeight)))
                    add(QStringLiteral("バーコード"), QStringLiteral("バーコードの周囲2mm以内に署名があります"));
            }
            // Edge clearance depends on the style alone, so it goes through styleFinding, which
            // keeps one copy; it is skipped when the barcode already runs off the label.
            if (!barcodeOffLabel && !QRectF(QPointF(0, 0), labelSize).contains(zone))
                styleFinding(QStringLiteral("バーコードの周囲に2mm以上の余白がありません（ラベルの端）"));
            if (singlePiece) {
                const QRectF edge
                    = QRectF(QPointF(0, 0), labelSize)
                          .adjusted(BarcodePieceEdgeMm, BarcodePieceEdgeMm, -BarcodePieceEdgeMm, -BarcodePieceEdgeMm);
                if (!edge.contains(barcodeRect))
                    styleFinding(QStringLiteral("バーコードは郵便物の端から10mm以上離して印刷してください"));
            }
        }

        if (result.findingCount > before)
            ++result.rowsWithFindings;
    }

    // The barcode's fit on the label, once per run.
    if (barcodeOffLabel)
        styleFindings.prepend(
            {StyleFindingLineNo, QStringLiteral("バーコード"), QStringLiteral("バーコードがはみ出します")});
    // Style findings are counted and listed whatever kept says. The stable sort by LineNo keeps
    // each row's findings in check order and places the style findings by StyleFindingLineNo.
    result.findingCount += styleFindings.size();
    result.findings.append(styleFindings);
    std::stable_sort(result.findings.begin(), result.findings.end(),
        [](const PrintFinding &a, const PrintFinding &b) { return a.LineNo < b.LineNo; });

    if (result.rowsWithFindings > 0)
        result.hint << QStringLiteral("住所、氏名の印刷エラーが ") + QString::number(result.rowsWithFindings)
                + QStringLiteral(" 件発生します。");
    if (result.largestOverflowMm > 0) {
        result.hint << QStringLiteral("最大はみだし幅は、約 ") + QString::number(result.largestOverflowMm, 'f', 1)
                + QStringLiteral(" mm です");
        result.hint << QStringLiteral(
            "左側に寄せる、都道府県をカットする、自動改行をONにする などで解決する場合があります。");
    }
    if (barcodeOffLabel) {
        result.hint << (barcodeWiderThanLabel
                ? QStringLiteral("バーコードがはみ出します。ラベルの幅が足りません。 "
                                 "バーコードの印刷をしないことを検討してください。")
                : QStringLiteral("バーコードがはみ出します。  左側に寄せて解決出来ます。"));
    }
    for (const PrintFinding &finding : std::as_const(styleFindings)) {
        // The off-label finding already has its own hint above.
        if (finding.Notes != QStringLiteral("バーコードがはみ出します"))
            result.hint << finding.Notes;
    }
    // When no hint was added, the hint tab is shown with the all-clear text.
    if (!result.hint.isEmpty()) {
        result.hintColour = HintFindingsColour;
    } else {
        result.showHintTab = true;
        result.hint << NoFindingsHint;
        result.hintColour = HintClearColour;
    }
    if (!result.findings.isEmpty())
        result.firstLineNo = result.findings.first().LineNo;
    CloseProcessing();
    return result;
}
