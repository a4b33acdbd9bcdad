/*
 * Moves PrintOptions between two stores: an ini section read and written key by key, and a
 * per-address-file row in a memory table that also records the envelope style and the sender block
 * title. The tables boolOptions and choiceOptions pair each field's ini key and column with a
 * pointer-to-member, so every loop over them handles the same fields in both stores. Locating a
 * file's row makes it current, and PrintOptionsOfCurrentRow, RestorePrintOptions and
 * StorePrintOptions all act on that current row. RestorePrintOptionsForFile chains these with the
 * style and sender datasets of TAtenaDB.
 */
#include "print/print_option_store.h"

#include "common/ini_file.h"
#include "data/dataset.h"
#include "data/mem_table.h"
#include "datamodule/atena_db.h"

namespace {

// The boolean options with their ini key and their column (the field name of PrintOptions).
struct BoolOption
{
    const char16_t *iniKey;
    const char *column;
    // Pointer to the PrintOptions field, so each loop reads and writes through options.*member
    // instead of needing a branch per option.
    bool PrintOptions::*member;
};

// An entry here is enough for that field to take part in ini reading and writing, row reading and
// row storing. The ini functions find it by key, and the row functions by column.
const BoolOption boolOptions[] = {
    {u"お客様ｺｰﾄﾞ印刷", "CustCodePrintCheckBox", &PrintOptions::CustCodePrintCheckBox},
    {u"バーコード印刷", "CheckBoxPrintBarCode", &PrintOptions::CheckBoxPrintBarCode},
    {u"住所１行印刷", "AddOneLineCheckBox", &PrintOptions::AddOneLineCheckBox},
    {u"名前１行印刷", "NameOneLineCheckBox", &PrintOptions::NameOneLineCheckBox},
    {u"住所1自動改行", "CheckBoxAdd1WordWrap", &PrintOptions::CheckBoxAdd1WordWrap},
    {u"住所2自動改行", "CheckBoxAdd2WordWrap", &PrintOptions::CheckBoxAdd2WordWrap},
    {u"名前1自動改行", "CheckBoxName1WordWrap", &PrintOptions::CheckBoxName1WordWrap},
    {u"名前2自動改行", "CheckBoxName2WordWrap", &PrintOptions::CheckBoxName2WordWrap},
    {u"はみ出す行を縮小", "CondenseOverflowCheckBox", &PrintOptions::CondenseOverflowCheckBox},
};

const QString CutMarkKey = QStringLiteral("トンボ");
const QString HonorificKey = QStringLiteral("様御中");
const QString ContentKey = QStringLiteral("印刷内容");
const QString LabelOrderKey = QStringLiteral("ラベルの順番");

// The two choices of vertical writing, kept as their item index.
struct ChoiceOption
{
    const char16_t *iniKey;
    const char *column;
    qint32 PrintOptions::*member;
    qint32 count; // the values are 0 … count − 1
};

const ChoiceOption choiceOptions[] = {
    {u"縦書きの数字", "VerticalNumbersComboBox", &PrintOptions::VerticalNumbersComboBox, 3},
    {u"縦書きのハイフン", "VerticalHyphenComboBox", &PrintOptions::VerticalHyphenComboBox, 2},
};

// A stored value within the choices, else the default.
qint32 choiceOf(const ChoiceOption &o, const QVariant &value, qint32 fallback)
{
    bool ok = false;
    const qint32 v = value.toInt(&ok);
    // Rejects both a failed conversion and an index out of range. For the numbers choice (count
    // 3), a stored 3 or −1 gives fallback, while 2 is kept.
    return ok && v >= 0 && v < o.count ? v : fallback;
}

const QString OriginalFileFullColumn = QStringLiteral("OriginalFileFull");
const QString SamaColumn = QStringLiteral("SamaComboBox");
const QString ContentColumn = QStringLiteral("SignPrintRadioGroup");
const QString LabelOrderColumn = QStringLiteral("LabelOrderRadioGroup");
const QString PrintJunColumn = QStringLiteral("PrintJun");
const QString EnvelopeNameColumn = QStringLiteral("EnvelopeName");
const QString SignatureTitleColumn = QStringLiteral("SignatureQTitle");

} // namespace

PrintOptions ReadPrintOptions(const IniFile &ini)
{
    // A default-constructed PrintOptions supplies the value of every key missing from the section.
    const PrintOptions defaults;
    PrintOptions options;
    for (const BoolOption &o : boolOptions)
        options.*o.member = ini.readBool(PrintOptionsIniSection, QString::fromUtf16(o.iniKey), defaults.*o.member);
    options.CutMarkCheckBox = ini.readBool(PrintOptionsIniSection, CutMarkKey, defaults.CutMarkCheckBox);
    options.SamaComboBox = ini.readString(PrintOptionsIniSection, HonorificKey, defaults.SamaComboBox);
    options.SignPrintRadioGroup = ini.readInteger(PrintOptionsIniSection, ContentKey, defaults.SignPrintRadioGroup);
    // Any stored value other than 1 (0, 2, −1) is read as 0, so the order is always one of the two
    // radio items.
    options.LabelOrderRadioGroup
        = ini.readInteger(PrintOptionsIniSection, LabelOrderKey, defaults.LabelOrderRadioGroup) == 1 ? 1 : 0;
    for (const ChoiceOption &o : choiceOptions) {
        const qint32 fallback = defaults.*o.member;
        // An index outside 0 … count − 1 in the file falls back to the default, just as a missing
        // key does.
        options.*o.member
            = choiceOf(o, ini.readInteger(PrintOptionsIniSection, QString::fromUtf16(o.iniKey), fallback), fallback);
    }
    return options;
}

bool WritePrintOptions(IniFile &ini, const PrintOptions &options)
{
    IniWriteBatch batch(ini);
    bool ok = true;
    for (const BoolOption &o : boolOptions)
        ok = ini.writeBool(PrintOptionsIniSection, QString::fromUtf16(o.iniKey), options.*o.member) && ok;
    ok = ini.writeBool(PrintOptionsIniSection, CutMarkKey, options.CutMarkCheckBox) && ok;
    ok = ini.writeString(PrintOptionsIniSection, HonorificKey, options.SamaComboBox) && ok;
    ok = ini.writeInteger(PrintOptionsIniSection, ContentKey, options.SignPrintRadioGroup) && ok;
    ok = ini.writeInteger(PrintOptionsIniSection, LabelOrderKey, options.LabelOrderRadioGroup) && ok;
    for (const ChoiceOption &o : choiceOptions)
        ok = ini.writeInteger(PrintOptionsIniSection, QString::fromUtf16(o.iniKey), options.*o.member) && ok;
    // commit is evaluated first for the same reason; the result is false if the commit or any
    // single write failed.
    return batch.commit() && ok;
}

bool LocatePrintOptions(MemTable &table, const QString &originalFileFull)
{
    // Opens a closed table first; a failed open reports the file as not found.
    if (!table.isActive() && !table.open())
        return false;
    return table.locate(OriginalFileFullColumn, originalFileFull);
}

StoredPrintOptions PrintOptionsOfCurrentRow(const RecordSet &table)
{
    StoredPrintOptions stored;
    // An empty table leaves every option at its default and OriginalFileFull empty.
    if (table.isEmpty())
        return stored;
    stored.OriginalFileFull = table.value(OriginalFileFullColumn).toString();
    // Starts from a default-constructed PrintOptions, so a missing or null column keeps the
    // default; the cut-mark field always stays at its default here.
    PrintOptions &options = stored.options;
    for (const BoolOption &o : boolOptions) {
        const QVariant v = table.value(QLatin1String(o.column));
        if (v.isValid() && !v.isNull())
            options.*o.member = v.toBool();
    }
    const QVariant sama = table.value(SamaColumn);
    if (sama.isValid() && !sama.isNull())
        options.SamaComboBox = sama.toString();
    const QVariant content = table.value(ContentColumn);
    if (content.isValid() && !content.isNull())
        options.SignPrintRadioGroup = content.toInt();
    const QVariant order = table.value(LabelOrderColumn);
    if (order.isValid() && !order.isNull())
        options.LabelOrderRadioGroup = order.toInt() == 1 ? 1 : 0;
    for (const ChoiceOption &o : choiceOptions) {
        const QVariant v = table.value(QLatin1String(o.column));
        if (v.isValid() && !v.isNull())
            options.*o.member = choiceOf(o, v, options.*o.member);
    }
    const QVariant printJun = table.value(PrintJunColumn);
    if (printJun.isValid() && !printJun.isNull())
        options.PrintJun = printJun.toInt();
    stored.EnvelopeName = table.value(EnvelopeNameColumn).toString();
    stored.SignatureQTitle = table.value(SignatureTitleColumn).toString();
    return stored;
}

DataResult StorePrintOptions(MemTable &table, const QString &originalFileFull, const PrintOptions &options,
    const QString &envelopeName, const QString &signatureTitle)
{
    // An existing row for the file is edited in place, otherwise one is appended, so storing the
    // same file again updates its row instead of adding another.
    DataResult result = LocatePrintOptions(table, originalFileFull) ? table.edit() : table.append();
    if (!result)
        return result;
    // Once a setValue fails, result holds that failure and every later set is skipped, so the
    // first error is the one returned.
    auto set = [&](const QString &column, const QVariant &value) {
        if (result)
            result = table.setValue(column, value);
    };
    set(OriginalFileFullColumn, originalFileFull);
    for (const BoolOption &o : boolOptions)
        set(QLatin1String(o.column), options.*o.member);
    set(SamaColumn, options.SamaComboBox);
    set(ContentColumn, options.SignPrintRadioGroup);
    set(LabelOrderColumn, options.LabelOrderRadioGroup);
    for (const ChoiceOption &o : choiceOptions)
        set(QLatin1String(o.column), options.*o.member);
    // Titles longer than the column's nominal 64 bytes are kept whole, so that the sender
    // block is found again on restore.
    set(EnvelopeNameColumn, envelopeName);
    set(SignatureTitleColumn, signatureTitle);
    // Posted only when every column was set.
    if (result)
        result = table.post();
    // A failed edit, append, setValue or post cancels the pending change rather than leaving it
    // open.
    if (!result)
        table.cancel();
    return result;
}

void RestorePrintOptions(const RecordSet &table, PrintOptions &options, Dataset *signatureQ)
{
    if (table.isEmpty())
        return;
    const StoredPrintOptions stored = PrintOptionsOfCurrentRow(table);
    // The stored row never holds the cut-mark option, so its value is saved before the whole
    // struct is replaced and put back after; every other field takes the row's value or the
    // default.
    const bool cutMarks = options.CutMarkCheckBox;
    options = stored.options;
    options.CutMarkCheckBox = cutMarks;
    if (!signatureQ)
        return;
    if (!signatureQ->isActive() && !signatureQ->open())
        return;
    // The locate result is ignored; when no sender block has the title, the current one stays.
    signatureQ->locate(QStringLiteral("Title"), stored.SignatureQTitle);
}

bool RestorePrintOptionsForFile(
    TAtenaDB &atena, const QString &originalFileFull, const QString &lastStyleName, PrintOptions &options)
{
    Dataset *styles = atena.EnvelopeStyleQ;
    // EnvelopeStyleQ must be open for either locate below.
    if (!styles->isActive())
        styles->open();
    // An empty file path skips the table and goes straight to the last style.
    if (!originalFileFull.isEmpty() && LocatePrintOptions(*atena.PrintOptionMemT, originalFileFull)) {
        const QString styleName = atena.PrintOptionMemT->value(EnvelopeNameColumn).toString();
        // True only when the row names a style that is still in EnvelopeStyleQ; a row whose style
        // is gone falls through to the last style and restores nothing.
        if (!styleName.isEmpty() && styles->locate(QStringLiteral("EnvelopeName"), styleName)) {
            RestorePrintOptions(*atena.PrintOptionMemT, options, atena.SignatureQ);
            return true;
        }
    }
    // The locate result is not used: the return stays false whether or not lastStyleName was
    // found.
    if (!lastStyleName.isEmpty())
        styles->locate(QStringLiteral("EnvelopeName"), lastStyleName);
    return false;
}

void ActionPrintOptinInitialize(PrintOptions &options)
{
    // Resets only these five fields to the defaults of a new PrintOptions; the order,
    // vertical-choice and PrintJun fields keep their values too.
    const PrintOptions defaults;
    options.CustCodePrintCheckBox = defaults.CustCodePrintCheckBox;
    options.CheckBoxPrintBarCode = defaults.CheckBoxPrintBarCode;
    options.SamaComboBox = defaults.SamaComboBox;
    options.SignPrintRadioGroup = defaults.SignPrintRadioGroup;
    options.CutMarkCheckBox = defaults.CutMarkCheckBox;
}
