/*
 * Builds the customer-barcode fields of an address record from its postal code and address lines.
 * MakePostBarCodes normalizes the code and checks it against the in-memory office codes. It joins
 * the address lines unless the code is an office's, then calls the builder twice with the same
 * input: once for the bar data and once for the character form. CalcAddressDerivedFields stores
 * the results, choosing the fields by table.
 */
#include "data/address_record.h"

#include "common/text_functions.h"
#include "data/customer_barcode_builder.h"
#include "data/jigyosyo_zip_codes.h"

#include <exception>

namespace {

// Trims what Delphi's Trim trims: every character at or below U+0020.
QString trimControl(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.sliced(from, to - from);
}

// Success passes the builder's output through; a rejected code and any other result become error
// words.
QString builderWord(int result, const QString &output)
{
    switch (result) {
    case CBarOk: return output;
    case CBarZipRejected: return BarcodeError::ZipCode;
    default: return BarcodeError::Conversion;
    }
}

} // namespace

bool HasBarcodeError(const QString &postBarCode3)
{
    // A stored barcode counts as failed when the error marker text appears anywhere in it.
    return postBarCode3.contains(QStringLiteral("エラー"));
}

QString NormalizedPostCode(const QString &postCode)
{
    QString zip = trimControl(postCode);
    // Only the first hyphen is removed, so " 123-4567 " gives "1234567" while "12-34-567" keeps a
    // hyphen and fails the seven-digit check.
    const qsizetype hyphen = zip.indexOf(u'-');
    if (hyphen >= 0)
        zip.remove(hyphen, 1);
    return zip;
}

QPair<QString, QString> MakePostBarCodes(const QString &postCode, const QString &add1, const QString &add2,
                                         const CustomerBarcodeBuilder &builder,
                                         const JigyosyoZipCodes &offices)
{
    try {
        const QString zip = NormalizedPostCode(postCode);
        if (zip.size() != 7 || !IsNumericText(zip))
            return {BarcodeError::Digits, BarcodeError::Digits};

        // The office codes are held in memory; a failed load stands for a failed query.
        if (offices.loadFailed())
            return {BarcodeError::Unknown, BarcodeError::UnknownString};
        const bool office = offices.contains(zip);

        QString address;
        // An office code leaves the address empty; otherwise one space joins the lines only when
        // both are non-blank, so "1-2" and "" give "1-2".
        if (!office) {
            const QString line1 = trimControl(add1);
            const QString line2 = trimControl(add2);
            address = line1;
            if (!line1.isEmpty() && !line2.isEmpty())
                address += u' ';
            address += line2;
        }

        const QString control = QString::fromUtf16(CBarControlString);
        QString buffer;
        const int raw = builder.GetCBarRaw(control, zip, address, buffer);
        QString data = builderWord(raw, buffer);
        const int string = builder.GetCBarString(control, zip, address, buffer);
        const QString characters = builderWord(string, buffer);

        // Only the bar data is replaced; the character form from the builder is kept.
        if (!office && address.isEmpty())
            data = BarcodeError::NoAddress;
        return {data, characters};
    } catch (const std::exception &) {
        return {BarcodeError::Unknown, BarcodeError::UnknownString};
    }
}

void CalcAddressDerivedFields(AddressRecord &record, AddressTable table, const CustomerBarcodeBuilder &builder,
                              const JigyosyoZipCodes &offices)
{
    const QPair<QString, QString> codes = MakePostBarCodes(record.PostCode, record.Add1, record.Add2, builder, offices);
    record.PostBarCode3 = codes.first;
    // CustDataMT receives the character form; other tables receive DigitsToKanji copies of both
    // address lines instead.
    if (table == AddressTable::CustDataMT) {
        record.PostBarCode2 = codes.second;
    } else {
        record.Add1Kanji = DigitsToKanji(record.Add1);
        record.Add2Kanji = DigitsToKanji(record.Add2);
    }
}
