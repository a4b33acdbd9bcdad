/*
 * Builds the column lists for the data module's memory tables. Each of the six public functions
 * returns a new FieldDef list in column order. Three helpers in the anonymous namespace wrap a
 * definition to make it a Bool field or to set its kind to Calculated or InternalCalc. The address
 * list and the print data share their first nine column names, and the edit history repeats the
 * print data's eight text columns. The used-file list and print options store full file paths, and
 * the used-file list adds derived columns beside each path.
 */
#include "datamodule/memory_tables.h"

namespace {

// The label defaults to empty, so the option columns that have no caption can pass just the name.
FieldDef yesNo(const QString &name, const QString &label = {})
{
    return FieldDef::of(name, FieldType::Bool, label);
}

// Takes the definition by value and returns it with the Calculated kind set, so a whole FieldDef
// expression can be wrapped in place.
FieldDef calculated(FieldDef def)
{
    return def.withKind(FieldKind::Calculated);
}

// Same as calculated() but sets the InternalCalc kind.
FieldDef internalCalc(FieldDef def)
{
    return def.withKind(FieldKind::InternalCalc);
}

} // namespace

// PrintB defaults to true, so a new row is marked for printing until it is turned off, and it
// carries the format text Y;N. The two barcode columns are InternalCalc, and PostBarCode2 exists
// only in this table.
QList<FieldDef> CustDataMTFields()
{
    return {
        FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32, QStringLiteral("行")),
        FieldDef::text(QStringLiteral("CustCode"), 40, QStringLiteral("コード")),
        FieldDef::text(QStringLiteral("Name1"), 60, QStringLiteral("名前1行目")),
        FieldDef::text(QStringLiteral("Name2"), 60, QStringLiteral("名前2行目")),
        FieldDef::text(QStringLiteral("PostCode"), 8, QStringLiteral("郵便番号")),
        FieldDef::text(QStringLiteral("Add1"), 60, QStringLiteral("住所1行目")),
        FieldDef::text(QStringLiteral("Add2"), 60, QStringLiteral("住所2行目")),
        FieldDef::text(QStringLiteral("Bunrui"), 40, QStringLiteral("分類")),
        yesNo(QStringLiteral("PrintB"), QStringLiteral("印刷")).withDefault(true).withFormat(QStringLiteral("Y;N")),
        internalCalc(FieldDef::narrowText(QStringLiteral("PostBarCode2"), 50, QStringLiteral("BarCode"))),
        internalCalc(FieldDef::narrowText(QStringLiteral("PostBarCode3"), 255, QStringLiteral("抽出文字列"))),
        // Added later: lists written before it take the style's honorific for every row.
        FieldDef::text(QStringLiteral("Keisho"), 10, QStringLiteral("敬称")),
    };
}

// Uses the same names as the address list but its own labels, and Bunrui and PrintB have none. It
// has no PostBarCode2. It adds Add1Kanji and Add2Kanji as Calculated columns.
QList<FieldDef> CustDataPTFields()
{
    return {
        FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32, QStringLiteral("行")),
        FieldDef::text(QStringLiteral("CustCode"), 40, QStringLiteral("整理ｺｰﾄﾞ")),
        FieldDef::text(QStringLiteral("Name1"), 60, QStringLiteral("名前1")),
        FieldDef::text(QStringLiteral("Name2"), 60, QStringLiteral("名前2")),
        FieldDef::text(QStringLiteral("PostCode"), 8, QStringLiteral("郵便番号")),
        FieldDef::text(QStringLiteral("Add1"), 60, QStringLiteral("住所1")),
        FieldDef::text(QStringLiteral("Add2"), 60, QStringLiteral("住所2")),
        FieldDef::text(QStringLiteral("Bunrui"), 40),
        yesNo(QStringLiteral("PrintB")).withDefault(true),
        calculated(FieldDef::narrowText(QStringLiteral("Add1Kanji"), 60)),
        calculated(FieldDef::narrowText(QStringLiteral("Add2Kanji"), 60)),
        internalCalc(FieldDef::narrowText(QStringLiteral("PostBarCode3"), 255)),
        FieldDef::text(QStringLiteral("Keisho"), 10, QStringLiteral("敬称")),
    };
}

// A history row holds the eight text columns of a print row, and LineNo comes first. It has no
// PrintB and no calculated column, and it adds JsonFile and a PostTime stamp.
QList<FieldDef> CustDataPEditHistoryTFields()
{
    return {
        FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32, QStringLiteral("行")),
        FieldDef::text(QStringLiteral("CustCode"), 40, QStringLiteral("整理ｺｰﾄﾞ")),
        FieldDef::text(QStringLiteral("Name1"), 60, QStringLiteral("名前1")),
        FieldDef::text(QStringLiteral("Name2"), 60, QStringLiteral("名前2")),
        FieldDef::text(QStringLiteral("PostCode"), 8, QStringLiteral("郵便番号")),
        FieldDef::text(QStringLiteral("Add1"), 60, QStringLiteral("住所1")),
        FieldDef::text(QStringLiteral("Add2"), 60, QStringLiteral("住所2")),
        FieldDef::text(QStringLiteral("Bunrui"), 40),
        FieldDef::narrowText(QStringLiteral("JsonFile"), 128),
        FieldDef::of(QStringLiteral("PostTime"), FieldType::DateTime),
    };
}

// Each entry keeps two full paths, the original and the JSON file, each with its write time. Each
// full path has a Calculated file-name column and a Calculated path column beside it. TouchTime is
// a stored DateTime.
QList<FieldDef> UsedFileListMemTFields()
{
    return {
        FieldDef::narrowText(QStringLiteral("OriginalFileFull"), 256),
        calculated(FieldDef::narrowText(QStringLiteral("OriginalFile"), 128)),
        calculated(FieldDef::narrowText(QStringLiteral("OriginalPath"), 128)),
        FieldDef::of(QStringLiteral("OriginalWriteTime"), FieldType::DateTime),
        FieldDef::narrowText(QStringLiteral("JsonFileFull"), 256),
        calculated(FieldDef::narrowText(QStringLiteral("JsonFile"), 128)),
        calculated(FieldDef::narrowText(QStringLiteral("JsonPath"), 128)),
        FieldDef::of(QStringLiteral("JsonWriteTime"), FieldType::DateTime),
        FieldDef::of(QStringLiteral("TouchTime"), FieldType::DateTime),
        // The stored files name this column with a trailing blank.
        calculated(FieldDef::narrowText(QStringLiteral("DisplayAbbreviation "), 128)),
    };
}

// Each row is keyed by OriginalFileFull and holds one value per print option. Later columns are
// appended at the end, so older files lack only the trailing ones.
QList<FieldDef> PrintOptionMemTFields()
{
    return {
        FieldDef::narrowText(QStringLiteral("OriginalFileFull"), 256),
        yesNo(QStringLiteral("CustCodePrintCheckBox")),
        yesNo(QStringLiteral("CheckBoxPrintBarCode")),
        FieldDef::narrowText(QStringLiteral("SamaComboBox"), 10),
        FieldDef::of(QStringLiteral("SignPrintRadioGroup"), FieldType::Int32),
        FieldDef::of(QStringLiteral("PrintJun"), FieldType::Int32),
        yesNo(QStringLiteral("AddOneLineCheckBox")),
        yesNo(QStringLiteral("NameOneLineCheckBox")),
        yesNo(QStringLiteral("CheckBoxAdd1WordWrap")),
        yesNo(QStringLiteral("CheckBoxAdd2WordWrap")),
        yesNo(QStringLiteral("CheckBoxName1WordWrap")),
        yesNo(QStringLiteral("CheckBoxName2WordWrap")),
        FieldDef::narrowText(QStringLiteral("EnvelopeName"), 64),
        FieldDef::narrowText(QStringLiteral("SignatureQTitle"), 64),
        // Added later: files written before it take 縦 (0).
        FieldDef::of(QStringLiteral("LabelOrderRadioGroup"), FieldType::Int32),
        // Added later: files written before them take 漢数字 (0) and the hyphen line (0).
        FieldDef::of(QStringLiteral("VerticalNumbersComboBox"), FieldType::Int32),
        FieldDef::of(QStringLiteral("VerticalHyphenComboBox"), FieldType::Int32),
        // Added later: files written before it leave lines uncondensed.
        yesNo(QStringLiteral("CondenseOverflowCheckBox")),
    };
}

// Each finding is a LineNo plus a Notes text of up to 512.
QList<FieldDef> PrintErrorTFields()
{
    return {
        FieldDef::of(QStringLiteral("LineNo"), FieldType::Int32, QStringLiteral("行")),
        FieldDef::narrowText(QStringLiteral("Notes"), 512, QStringLiteral("内容")),
    };
}
