#pragma once
// Corrections of the print data just for printing ("宛名リスト"): every edit of a print row is
// recorded while recording is on and undone one step at a time; words move between the two
// name lines or the two address lines; the prefecture name is cut off the first address line
// with a snapshot of the whole print data for its undo; the print data is saved as CSV.

#include "data/record_set.h"

#include <QByteArray>
#include <QString>

#include <functional>

class Dialogs;
class TAtenaDB;
class ZipTownLookup;

// The data module's recording hook: before a print row goes into edit while recording is on, its
// image is appended to the undo table and changed() is called.
void InstallPrintEditRecording(TAtenaDB &atena, std::function<void()> changed = {});

// ActionCustDataT_UnDo: undoes the last recorded step (a row image, or a whole-table snapshot
// whose file is deleted). Recording is off meanwhile and on again afterwards, also on failure.
DataResult UndoPrintEdit(TAtenaDB &atena);

// Alt+Enter in one of the four line edits: line is "Name1", "Name2", "Add1" or "Add2", caret the
// number of characters before the caret in that edit's text, first/second the texts of the
// pair's two edits. Returns false when nothing moves (caret at the end of line 1 or the start
// of line 2). No blank is inserted or removed; the change is posted as one recorded step.
bool MovePrintLineText(TAtenaDB &atena, const QString &line, int caret, const QString &first, const QString &second);

// ActionRemovalPrefectureName. towns: PostZipCode in memory; setUpZipTables runs the silent zip
// set-up when it is empty. Returns the rows changed (0 after Cancel).
inline const QString RemovePrefectureQuestion
    = QStringLiteral("郵便番号データを使用して、住所１の先頭の都道府県名を除去します。");
inline const QString ConfirmRemovalQuestion = QStringLiteral("処理を確定してよろしいですか");
int RemovePrefectureNames(
    TAtenaDB &atena, const ZipTownLookup &towns, Dialogs &dialogs, const std::function<void()> &setUpZipTables = {});

// The print data as the address CSV: the header and one quoted line per print row, CRLF ends.
QString PrintDataCsv(const RecordSet &print);
// ActionSaveCSV: asks for the name, appends ".CSV" unless it ends so, writes UTF-8 with a BOM
// and hands the file to remember(). Returns the path written, empty when cancelled or failed.
QString SavePrintDataCsv(TAtenaDB &atena, Dialogs &dialogs, const std::function<void(const QString &)> &remember);
