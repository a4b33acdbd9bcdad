/*
 * Builds a record's two barcode strings from its zip code and address lines, and fills the derived
 * fields of a list or print-data row. MakePostBarCodes checks in order: unreadable characters, the
 * zip digits, then the office table's load. It then calls the builder once for both strings. Every
 * failure, thrown exceptions included, becomes an error word. A zip code found among the office
 * codes gets an empty address, so its barcode comes from the zip code alone and never gets the
 * no-address word.
 */
#include "barcode/address_record.h"

#include "barcode/customer_barcode_builder.h"
#include "common/text_functions.h"
#include "common/zip_code.h"
#include "postal/jigyosyo_zip_codes.h"

#include <exception>

namespace {

// Trims every character at or below U+0020 from both ends.
QStringView trimControl(QStringView text)
{
    // Tabs, line breaks and other control characters at either end are dropped, as well as blanks.
    while (!text.isEmpty() && text.front().unicode() <= 0x20)
        text = text.sliced(1);
    while (!text.isEmpty() && text.back().unicode() <= 0x20)
        text.chop(1);
    return text;
}

// A rejected zip code gives the zip-code word. CBarFailed and any other code give the conversion
// word.
QString builderWord(int result, const QString &output)
{
    switch (result) {
    case CBarOk:
        return output;
    case CBarZipRejected:
        return BarcodeError::ZipCode;
    default:
        return BarcodeError::Conversion;
    }
}

} // namespace

bool HasUnreadableCharacter(QStringView text)
{
    return text.contains(QChar::ReplacementCharacter);
}

bool HasBarcodeError(const QString &postBarCode3)
{
    return postBarCode3.contains(QStringLiteral("エラー"));
}

QPair<QString, QString> MakePostBarCodes(const QString &postCode, const QString &add1, const QString &add2,
    const CustomerBarcodeBuilder &builder, const JigyosyoZipCodes &offices)
{
    try {
        if (HasUnreadableCharacter(postCode) || HasUnreadableCharacter(add1) || HasUnreadableCharacter(add2))
            return {BarcodeError::Unreadable, BarcodeError::Unreadable};
        const ZipCode zipCode = ZipCode::fromText(postCode);
        if (!zipCode.isValid())
            return {BarcodeError::Digits, BarcodeError::Digits};
        const QString &zip = zipCode.digits();

        // The office codes are held in memory; a failed load stands for a failed query.
        if (offices.loadFailed())
            return {BarcodeError::Unknown, BarcodeError::UnknownString};
        const bool office = offices.contains(zip);

        QString address;
        if (!office) {
            const QStringView line1 = trimControl(add1);
            const QStringView line2 = trimControl(add2);
            address.reserve(line1.size() + line2.size() + 1);
            address += line1;
            // The blank goes in only when both lines have text, so lines "1-2" and "" give "1-2".
            if (!line1.isEmpty() && !line2.isEmpty())
                address += u' ';
            address += line2;
        }

        static const QString control = QString::fromUtf16(CBarControlString);
        // GetCBarRaw, then GetCBarString with the same arguments, in one computation.
        QString raw;
        QString string;
        const int result = builder.GetCBarRawAndString(control, zip, address, raw, string);
        // On failure both strings carry the same error word.
        QString data = builderWord(result, raw);
        const QString characters = builderWord(result, string);

        // An empty address replaces the data string, even over a builder error, while the
        // character string keeps the builder's outcome.
        if (!office && address.isEmpty())
            data = BarcodeError::NoAddress;
        return {data, characters};
    } catch (const std::exception &) {
        return {BarcodeError::Unknown, BarcodeError::UnknownString};
    }
}

void CalcAddressDerivedFields(
    AddressRecord &record, AddressTable table, const CustomerBarcodeBuilder &builder, const JigyosyoZipCodes &offices)
{
    QPair<QString, QString> codes = MakePostBarCodes(record.PostCode, record.Add1, record.Add2, builder, offices);
    // The other text fields are checked after the barcodes are built, so an unreadable character
    // in them overrides even a successful result.
    for (const QString *field : {&record.CustCode, &record.Name1, &record.Name2, &record.Bunrui}) {
        if (HasUnreadableCharacter(*field))
            codes = {BarcodeError::Unreadable, BarcodeError::Unreadable};
    }
    record.PostBarCode3 = codes.first;
    // The address list stores the character string. Print data stores no PostBarCode2 and gets the
    // kanji-numeral address lines instead.
    if (table == AddressTable::CustDataMT) {
        record.PostBarCode2 = codes.second;
    } else {
        record.Add1Kanji = DigitsToKanji(record.Add1);
        record.Add2Kanji = DigitsToKanji(record.Add2);
    }
}
