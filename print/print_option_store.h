#pragma once
// Where the print options are remembered: per user in the ini section "最後の印刷設定" (the
// last state, cut marks included), and per address file in the memory table PrintOptionMemT
// (kept in "PrintOption.Json" by the data module), together with the style and sender block
// that were current.

#include "data/record_set.h"
#include "style/print_options.h"

#include <QString>

class Dataset;
class IniFile;
class MemTable;
class TAtenaDB;

inline const QString PrintOptionsIniSection = QStringLiteral("最後の印刷設定");

// The options of the ini section; a missing key gives the value the designer is built with.
PrintOptions ReadPrintOptions(const IniFile &ini);
// Writes every key of the section (PrintJun is not kept there). False when the file could not
// be written.
bool WritePrintOptions(IniFile &ini, const PrintOptions &options);

// One row of PrintOptionMemT. The cut-mark option is not part of it.
struct StoredPrintOptions
{
    QString OriginalFileFull;
    PrintOptions options;
    QString EnvelopeName;
    QString SignatureQTitle;
};

// Makes the row of the file current (the path compared exactly, letter case included); false
// when there is none. Opens the table when it is closed.
bool LocatePrintOptions(MemTable &table, const QString &originalFileFull);
// The current row; options the row leaves empty keep the defaults of a new window.
StoredPrintOptions PrintOptionsOfCurrentRow(const RecordSet &table);

// Writes the remembered options into the row of the file, appending one when there is none;
// EnvelopeName and SignatureQTitle name the style and sender block current now. PrintJun stays
// empty and the cut-mark option is not stored. The row stays current.
DataResult StorePrintOptions(MemTable &table, const QString &originalFileFull, const PrintOptions &options,
    const QString &envelopeName, const QString &signatureTitle);

// Sets the remembered options from the current row of the table (the cut-mark option
// keeps its value) and makes the sender block named by the row current in signatureQ, which is
// opened when closed; nothing changes there when no block has that title.
void RestorePrintOptions(const RecordSet &table, PrintOptions &options, Dataset *signatureQ);

// What the designer does when it shows for an address file: when PrintOptionMemT remembers the
// file and its style still exists, that style is made current in EnvelopeStyleQ and the
// options are restored (true); otherwise the style named lastStyleName (ini "最後の利用履歴" /
// "封筒・ラベル") is made current when it exists and the options stay as they are (false).
bool RestorePrintOptionsForFile(
    TAtenaDB &atena, const QString &originalFileFull, const QString &lastStyleName, PrintOptions &options);

// "印刷オプションの初期化" after a different address file was read: customer code off, barcode
// on, "様", address only, no cut marks. The one-line, wrap and condensing options are left as
// they are.
void ActionPrintOptinInitialize(PrintOptions &options);
