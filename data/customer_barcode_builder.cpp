/*
 * Turns a postal code and an address into customer barcode data. The code is reduced to seven
 * ASCII digits and representative codes are refused. The address number is then taken from the
 * text after the matched town name, and the result is cut to BarcodeDataLength units.
 * GetCBarString turns that data and the control text into symbol text. Either lookup table may be
 * null or empty, and each method falls back to a simpler rule.
 */
#include "data/customer_barcode_builder.h"

#include "data/address_number.h"
#include "data/customer_barcode_symbol.h"
#include "data/jigyosyo_zip_codes.h"
#include "data/zip_town_lookup.h"

namespace {

// The text skipped on the way to a town name may hold 大字, 字 or a county, never a number
// that the rules would keep.
bool nothingToExtract(QStringView skipped)
{
    return skipped.isEmpty() || ExtractAddressNumber(skipped, false).isEmpty();
}

} // namespace

CustomerBarcodeBuilder::CustomerBarcodeBuilder(const ZipTownLookup *towns, const JigyosyoZipCodes *offices)
    : m_towns(towns)
    , m_offices(offices)
{
}

QString BarcodeZipDigits(QStringView zip)
{
    // It needs exactly seven characters, each an ASCII or full-width digit: '１２３4567' gives
    // '1234567', while '123-4567' gives an empty string.
    if (zip.size() != 7)
        return QString();
    QString digits(7, Qt::Uninitialized);
    for (qsizetype i = 0; i < 7; ++i) {
        const char16_t c = zip.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            digits[i] = QChar(c);
        else if (c >= u'０' && c <= u'９')
            digits[i] = QChar(u'0' + (c - u'０'));
        else
            return QString();
    }
    return digits;
}

QString CutBarcodeData(QStringView data)
{
    QString out;
    out.reserve(BarcodeDataLength);
    int used = 0;
    for (const QChar ch : data) {
        if (used >= BarcodeDataLength)
            break;
        const char16_t c = ch.unicode();
        const bool letter = c >= u'A' && c <= u'Z';
        out += ch;
        // Letters A to Z take two units and anything else one; the limit is checked before each
        // character is added.
        used += letter ? 2 : 1;
    }
    return out;
}

bool CustomerBarcodeBuilder::isRepresentativeZip(const QString &zip7) const
{
    // With a town table, the code is representative only if one of its entries says so; a code
    // with no entries is not.
    if (m_towns && !m_towns->isEmpty()) {
        for (const ZipTown &town : m_towns->townsFor(zip7))
            if (town.representative)
                return true;
        return false;
    }
    // Without a town table, a code ending in 00 is representative unless it is a business-office
    // code: 1000000 is refused and 1000001 is not.
    return zip7.endsWith(QLatin1String("00")) && !(m_offices && m_offices->contains(zip7));
}

qsizetype CustomerBarcodeBuilder::townNameEnd(const QString &zip7, QStringView folded) const
{
    if (!m_towns || m_towns->isEmpty())
        return 0;
    qsizetype best = 0;
    const QList<ZipTown> towns = m_towns->townsFor(zip7);
    for (const ZipTown &town : towns) {
        if (town.towns.isEmpty())
            continue;
        // start restarts for each entry: leading spaces are skipped, then the entry's prefecture
        // if the text begins with it.
        qsizetype start = 0;
        while (start < folded.size() && folded.at(start) == u' ')
            ++start;
        if (!town.prefecture.isEmpty() && folded.sliced(start).startsWith(town.prefecture))
            start += town.prefecture.size();
        for (const QString &municipality : town.municipalities) {
            const qsizetype at = folded.indexOf(municipality, start);
            if (at >= 0 && nothingToExtract(folded.sliced(start, at - start))) {
                start = at + municipality.size();
                break;
            }
        }
        for (const QString &name : town.towns) {
            const qsizetype at = folded.indexOf(name, start);
            // The farthest end over all entries wins: a name found at 5 with length 3 gives 8,
            // unless another name ends later.
            if (at >= 0 && at + name.size() > best && nothingToExtract(folded.sliced(start, at - start)))
                best = at + name.size();
        }
    }
    return best;
}

QString CustomerBarcodeBuilder::addressNumber(const QString &zip7, const QString &address) const
{
    const QString folded = FoldAddressText(address);
    // This is 0 when no town matched, so the number is then taken from the whole folded address.
    const qsizetype from = townNameEnd(zip7, folded);
    return ExtractAddressNumber(QStringView(folded).sliced(from));
}

int CustomerBarcodeBuilder::GetCBarRaw(const QString &control, const QString &zip, const QString &address,
                                       QString &output) const
{
    output.clear();
    // output is already cleared, so each failure returns with it empty.
    if (control.size() != 10)
        return CBarFailed;
    const QString zip7 = BarcodeZipDigits(zip);
    if (zip7.isEmpty() || isRepresentativeZip(zip7))
        return CBarZipRejected;
    output = CutBarcodeData(QString(zip7 + addressNumber(zip7, address)));
    return CBarOk;
}

int CustomerBarcodeBuilder::GetCBarString(const QString &control, const QString &zip, const QString &address,
                                          QString &output) const
{
    QString data;
    const int result = GetCBarRaw(control, zip, address, data);
    // Only the finished symbol text is passed out; on failure output stays empty.
    output.clear();
    if (result != CBarOk)
        return result;
    output = BarcodeSymbolText(BarcodeSymbolCharacters(data), control);
    return CBarOk;
}
