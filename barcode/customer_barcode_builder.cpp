/*
 * Turns a zip code and address into the customer barcode's data string. The string is the seven
 * zip digits followed by the address number found after the town name, cut to the barcode's
 * capacity. buildData is the shared path: GetCBarRaw returns its data, GetCBarString the symbol
 * string made from that data, and GetCBarRawAndString both from one run. A non-empty town table
 * decides both which zip codes are representative and where the town name ends. Without the table,
 * a zip ending in 00 that is not an office code counts as representative, and the whole folded
 * address goes to extraction.
 */
#include "barcode/customer_barcode_builder.h"

#include "barcode/address_number.h"
#include "barcode/customer_barcode_symbol.h"
#include "common/address_folding.h"
#include "common/zip_code.h"
#include "postal/jigyosyo_zip_codes.h"
#include "postal/zip_town_lookup.h"

namespace {

// The text skipped on the way to a town name may hold 大字, 字 or a county, never a number
// that the rules would keep.
bool nothingToExtract(QStringView skipped)
{
    for (const QChar c : skipped) {
        const char16_t u = c.unicode();
        // The full extraction, with trailing numerals left unconverted, runs only once a character
        // it could keep appears. Skipped text made only of words such as 大字 returns true straight
        // away.
        if ((u >= u'0' && u <= u'9') || u == u'-' || (u >= u'A' && u <= u'Z') || IsKanjiNumeral(c))
            return ExtractAddressNumber(skipped, false).isEmpty();
    }
    return true;
}

} // namespace

CustomerBarcodeBuilder::CustomerBarcodeBuilder(const ZipTownLookup *towns, const JigyosyoZipCodes *offices)
    : m_towns(towns)
    , m_offices(offices)
{
}

qsizetype BarcodeDataCutLength(QStringView data)
{
    int used = 0;
    qsizetype n = 0;
    // Capital letters use two units and everything else one. The limit is checked before each
    // character is added, so a letter that starts one unit short of BarcodeDataLength is still
    // included and runs one unit over.
    for (; n < data.size() && used < BarcodeDataLength; ++n) {
        const char16_t c = data.at(n).unicode();
        used += c >= u'A' && c <= u'Z' ? 2 : 1;
    }
    return n;
}

bool CustomerBarcodeBuilder::hasTownTable() const
{
    return m_towns && !m_towns->isEmpty();
}

bool CustomerBarcodeBuilder::isRepresentative(const QString &zip7, const ZipTowns &towns) const
{
    if (hasTownTable())
        return towns.isRepresentative();
    // Without a town table, a zip ending in 00 is treated as representative unless it is an office
    // code.
    return zip7.endsWith(QStringLiteral("00")) && !(m_offices && m_offices->contains(zip7));
}

bool CustomerBarcodeBuilder::isRepresentativeZip(const QString &zip7) const
{
    return isRepresentative(zip7, hasTownTable() ? m_towns->townsFor(zip7) : ZipTowns());
}

qsizetype CustomerBarcodeBuilder::townNameEnd(const ZipTowns &towns, QStringView folded)
{
    qsizetype best = 0;
    // Every town row is tried, and the furthest end among all matches wins. Rows with no town
    // names are skipped.
    towns.visitRows([&](QStringView prefecture, QStringView municipalities, QStringView names, bool) {
        if (names.isEmpty())
            return;
        qsizetype start = 0;
        while (start < folded.size() && folded.at(start) == u' ')
            ++start;
        // The prefecture is skipped only when it starts right after the leading blanks.
        if (!prefecture.isEmpty() && folded.sliced(start).startsWith(prefecture))
            start += prefecture.size();
        // Only the first municipality found after start, with nothing extractable before it, moves
        // start; the rest are not tried.
        for (const QStringView municipality :
            qTokenize(municipalities, QChar(ZipTowns::ListSeparator), Qt::SkipEmptyParts)) {
            const qsizetype at = folded.indexOf(municipality, start);
            if (at >= 0 && nothingToExtract(folded.sliced(start, at - start))) {
                start = at + municipality.size();
                break;
            }
        }
        for (const QStringView name : qTokenize(names, QChar(ZipTowns::ListSeparator), Qt::SkipEmptyParts)) {
            const qsizetype at = folded.indexOf(name, start);
            // A town name counts only when the text skipped to reach it holds no address number. A
            // name found after 3丁目, for example, is not taken.
            if (at >= 0 && at + name.size() > best && nothingToExtract(folded.sliced(start, at - start)))
                best = at + name.size();
        }
    });
    // 0 when nothing matched, so extraction then sees the whole folded address.
    return best;
}

qsizetype CustomerBarcodeBuilder::townNameEnd(const QString &zip7, QStringView folded) const
{
    return hasTownTable() ? townNameEnd(m_towns->townsFor(zip7), folded) : 0;
}

QString CustomerBarcodeBuilder::addressNumber(const QString &zip7, const QString &address) const
{
    const QString folded = FoldAddressText(address);
    return ExtractAddressNumber(QStringView(folded).sliced(townNameEnd(zip7, folded)));
}

int CustomerBarcodeBuilder::buildData(
    const QString &control, const QString &zip, const QString &address, QString &data) const
{
    data.clear();
    // Control strings of any length other than 10 fail with CBarFailed before the zip code is
    // read.
    if (control.size() != 10)
        return CBarFailed;
    const ZipCode zipCode = ZipCode::fromText(zip);
    if (!zipCode.isValid())
        return CBarZipRejected;
    const QString &zip7 = zipCode.digits();
    // One look-up serves the representative test and the town names.
    const ZipTowns towns = hasTownTable() ? m_towns->townsFor(zip7) : ZipTowns();
    if (isRepresentative(zip7, towns))
        return CBarZipRejected;
    const QString folded = FoldAddressText(address);
    const QString number = ExtractAddressNumber(QStringView(folded).sliced(townNameEnd(towns, folded)));
    // The data is the seven zip digits followed by the number, cut by BarcodeDataCutLength.
    data = zip7 + number;
    data.truncate(BarcodeDataCutLength(data));
    return CBarOk;
}

int CustomerBarcodeBuilder::GetCBarRaw(
    const QString &control, const QString &zip, const QString &address, QString &output) const
{
    return buildData(control, zip, address, output);
}

int CustomerBarcodeBuilder::GetCBarString(
    const QString &control, const QString &zip, const QString &address, QString &output) const
{
    QString data;
    const int result = buildData(control, zip, address, data);
    // The symbol string is built only on success; otherwise the output is empty.
    output = result == CBarOk ? BarcodeSymbolString(data, control) : QString();
    return result;
}

int CustomerBarcodeBuilder::GetCBarRawAndString(
    const QString &control, const QString &zip, const QString &address, QString &raw, QString &string) const
{
    const int result = buildData(control, zip, address, raw);
    string = result == CBarOk ? BarcodeSymbolString(raw, control) : QString();
    return result;
}
