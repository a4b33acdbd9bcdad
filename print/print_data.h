#pragma once
// The print data: the rows of the address list chosen for printing, copied into CustDataPT in
// print order; the sender-only row; and the rules that adapt the print options to the style
// (single piece or label sheet, cut marks, the sender block's place on the label).

#include "barcode/address_record.h"
#include "data/record_set.h"
#include "style/print_options.h"
#include "style/style_record.h"

#include <QString>

#include <array>

#include <functional>
#include <optional>

class Dialogs;
class MemTable;
class TAtenaDB;

// LineNo of the rows that exist only while one print command runs.
inline constexpr qint32 FillerLineNo = -99; // an empty label position before the first address
inline constexpr qint32 SenderOnlyLineNo = 0; // the one page that carries the sender block alone

// Above this many rows in the address list the processing dialog shows while the print data is
// built.
inline constexpr int PrintDataProgressThreshold = 500;

// "印刷用宛名データ作成": empties CustDataPT and copies into it, in the order the address list
// shows its rows, every row of CustDataMT whose PrintB is on and, when category is given (the
// category box on an item other than the first), whose Bunrui equals it exactly. The barcode
// strings of the copies are computed once the copying is done. Empties the undo table and turns
// recording of print-row edits on. The filter, order and current row of CustDataMT are left
// as they were. Returns the number of rows copied, or the failure.
// With AddressListAfter::Emptied the list's rows are let go one by one as they are read and the
// list is left empty: for a caller that reads the list no more, which then never holds both
// tables whole at once.
struct PrintDataResult
{
    DataResult result;
    int rows = 0;
};
enum class AddressListAfter { Kept, Emptied };
PrintDataResult ActionPrintDataSet(
    TAtenaDB &atena, const std::optional<QString> &category, AddressListAfter after = AddressListAfter::Kept);

// "署名だけ印刷用ダミーコード作成": the print data becomes the one sender-only row.
DataResult ActionMake1DummyRec(TAtenaDB &atena);

// The style of the current row of a style dataset (a default row when it has none).
EnvelopeStyleRecord CurrentEnvelopeStyle(const RecordSet &styles);

// The per-run controls of the print command.
struct PrintRunSettings
{
    int NumberOfCcuts = 1; // "枚数": 1 to 30, each address printed this many times in a row
    int PrintPos = 1; // "開始ラベル位置": 1 to the labels of a sheet
};
inline constexpr int MaxNumberOfCcuts = 30;

// What the designer shows after the current style changed or its columns, rows, margins or
// column space were edited ("IsLabelプリントオプションセット").
struct LabelOptionState
{
    bool labelSheet = false; // more than one label on a sheet
    bool countGroupEnabled = false; // group "枚数・印字開始位置" and the cut-mark caption (grey when off)
    bool marginGroupEnabled = false; // group "余白  (mm)"
    bool postFrameBoxEnabled = false; // "郵便番号枠内印字"; on a label sheet it is also cleared
    bool hagakiCommandsEnabled = false; // "はがき標準" and "郵便番号微調整"
    int printPosMaximum = 1; // the maximum of "開始ラベル位置": labels per sheet
};
// Computes the state and adapts the options: a single piece sets both counts to 1 and clears the
// cut marks; a label sheet clears the cut marks when its left or top margin exceeds 1 mm.
LabelOptionState ActionIsLabelPrintOptinSet(
    const EnvelopeStyleRecord &style, PrintOptions &options, PrintRunSettings &run);

// Cut marks make sense only on sheets whose labels reach the paper's edge.
bool CutMarksAllowed(const EnvelopeStyleRecord &style);
// The user checked or cleared "トンボ": returns the box's new state. Checking it while the left
// or top margin exceeds 1 mm tells the user why and clears it again.
bool CutMarkCheckBoxClicked(const EnvelopeStyleRecord &style, bool checked, Dialogs &dialogs);
inline const QString CutMarkNotNeededMessage = QStringLiteral("余白が設定されいますので、トンボは不要と判断します");

// The frame and text margins of a sender block (Signature row), millimetres; empty values are 0.
struct SignatureFrame
{
    double FTop = 0;
    double FLeft = 0;
    double FWidth = 0;
    double FHeight = 0;
    double TTop = 0;
    double TLeft = 0;

    static SignatureFrame FromRecordSet(const RecordSet &signatures); // the current row
};

// Whether the sender block fits on the label: always for "宛名だけ"; otherwise the frame less its
// text margins and a 10 mm allowance must lie within the label's height and width.
bool SignPositionFits(PrintContent content, const EnvelopeStyleRecord &style, const SignatureFrame &frame);
// The same, telling the user when it does not fit.
bool CheckSignPosition(
    PrintContent content, const EnvelopeStyleRecord &style, const SignatureFrame &frame, Dialogs &dialogs);
inline const QString SignPositionMessage = QStringLiteral("署名の位置が不適当です。！！");

// How a run widens the print data: each row `copies` times in a row, after `fillers` empty label
// positions at the front of the first sheet.
struct PrintRowExpansion
{
    int copies = 1;
    int fillers = 0;
    qint64 rowCount(qint64 printRows) const { return fillers + printRows * copies; }
    // The print row that report row index shows, or -1 for a filler.
    qint64 printRowOf(qint64 index) const { return index < fillers ? -1 : (index - fillers) / copies; }
    // The copies and start position of the run brought into their ranges: 1 to 30 copies, and a
    // start position on the sheet (always 1 on a single piece).
    static PrintRowExpansion Of(const EnvelopeStyleRecord &style, const PrintRunSettings &run);
};

// The columns of the print data an address is read from, looked up once.
class PrintRowColumns
{
public:
    explicit PrintRowColumns(const FieldList &fields);
    AddressRecord at(const RecordSet &print, int pos) const;
    // From the values of every column of a row, in the order of fields.
    AddressRecord of(const QVariantList &values) const;

private:
    template <typename Value> AddressRecord make(Value &&value) const;
    std::array<int, 13> m_fields {};
};

// Print rows read one at a time: the report asks for the rows of a page while it draws that page,
// so a long list is never copied whole. `at` takes 0 to count − 1.
struct PrintRows
{
    // No default: an empty braced list stays a QList where both are taken.
    PrintRows(qint64 rowCount, std::function<AddressRecord(qint64 index)> rowAt)
        : count(rowCount)
        , at(std::move(rowAt))
    {
    }

    qint64 count = 0;
    std::function<AddressRecord(qint64 index)> at;

    // Rows already in a list (shared with it, not copied).
    static PrintRows of(QList<AddressRecord> rows);
};

// The rows of the print data as the report reads them.
QList<AddressRecord> PrintRowsOf(const RecordSet &print);
// The same rows read where they stand, one when it is asked for. The print data must stay open
// and unchanged while they are read.
PrintRows PrintRowsReader(const RecordSet &print);
// One row of the print data (pos counts the rows shown).
AddressRecord PrintRowAt(const RecordSet &print, int pos);
