#include "barcode/address_record.h"

#include "barcode/customer_barcode_builder.h"
#include "common/text_functions.h"
#include "postal/jigyosyo_zip_codes.h"

#include <exception>

namespace {

// Trims every character at or below U+0020 from both ends.
QStringView trimControl(QStringView text)
{
    while (!text.isEmpty() && text.front().unicode() <= 0x20)
        text = text.sliced(1);
    while (!text.isEmpty() && text.back().unicode() <= 0x20)
        text.chop(1);
    return text;
}

// Seven half-width digits are numeric text; the general test is needed only for the rest.
bool isNumericZip(const QString &zip)
{
    for (const QChar c : zip)
        if (c < u'0' || c > u'9')
            return IsNumericText(zip);
    return true;
}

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

QString NormalizedPostCode(const QString &postCode)
{
    QString zip = trimControl(postCode).toString();
    for (QChar &c : zip) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(u'0' + (u - u'０'));
        else if (u == u'－' || u == u'‐' || u == u'‑' || u == u'‒' || u == u'–' || u == u'—' || u == u'―' || u == u'−'
            || u == u'ー' || u == u'ｰ' || u == u'﹣')
            c = u'-';
    }
    const qsizetype hyphen = zip.indexOf(u'-');
    if (hyphen >= 0)
        zip.remove(hyphen, 1);
    return zip;
}

QPair<QString, QString> MakePostBarCodes(const QString &postCode, const QString &add1, const QString &add2,
    const CustomerBarcodeBuilder &builder, const JigyosyoZipCodes &offices)
{
    try {
        if (HasUnreadableCharacter(postCode) || HasUnreadableCharacter(add1) || HasUnreadableCharacter(add2))
            return {BarcodeError::Unreadable, BarcodeError::Unreadable};
        const QString zip = NormalizedPostCode(postCode);
        if (zip.size() != 7 || !isNumericZip(zip))
            return {BarcodeError::Digits, BarcodeError::Digits};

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
            if (!line1.isEmpty() && !line2.isEmpty())
                address += u' ';
            address += line2;
        }

        static const QString control = QString::fromUtf16(CBarControlString);
        // GetCBarRaw, then GetCBarString with the same arguments, in one computation.
        QString raw;
        QString string;
        const int result = builder.GetCBarRawAndString(control, zip, address, raw, string);
        QString data = builderWord(result, raw);
        const QString characters = builderWord(result, string);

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
    for (const QString *field : {&record.CustCode, &record.Name1, &record.Name2, &record.Bunrui}) {
        if (HasUnreadableCharacter(*field))
            codes = {BarcodeError::Unreadable, BarcodeError::Unreadable};
    }
    record.PostBarCode3 = codes.first;
    if (table == AddressTable::CustDataMT) {
        record.PostBarCode2 = codes.second;
    } else {
        record.Add1Kanji = DigitsToKanji(record.Add1);
        record.Add2Kanji = DigitsToKanji(record.Add2);
    }
}
