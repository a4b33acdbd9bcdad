#pragma once
// The customer-barcode code builder: from a zip code and an address to the barcode data
// string (zip code + address display number) and to the barcode character string, by
// Japan Post's rules. The part of the address up to the town name is cut off with the town
// names of the address zip-code table when it has them.

#include "postal/zip_town_lookup.h"

#include <QList>
#include <QString>
#include <QStringView>

class JigyosyoZipCodes;

// Return values of the two operations.
enum CBarResult : int {
    CBarOk = 0,
    CBarZipRejected = 1, // no zip code that ZipCode reads, or a representative one
    CBarFailed = 2, // the conversion failed (an unusable control string)
};

// Start code, stop code, control codes 1 to 8.
inline constexpr char16_t CBarControlString[] = u"()ABCDEFGH";

class CustomerBarcodeBuilder
{
public:
    // Both tables may be absent. Without town names the rules alone read the address, and a
    // zip code ending in 00 counts as representative unless it is a business-office code.
    explicit CustomerBarcodeBuilder(const ZipTownLookup *towns = nullptr, const JigyosyoZipCodes *offices = nullptr);
    void setTownLookup(const ZipTownLookup *towns) { m_towns = towns; }
    void setBusinessZipCodes(const JigyosyoZipCodes *offices) { m_offices = offices; }

    // The data string, cut to 20 barcode characters (a letter counts two; a letter with only
    // the 20th position left stays as the letter): 98300452-11-6.
    int GetCBarRaw(const QString &control, const QString &zip, const QString &address, QString &output) const;
    // The character string of the symbol, 23 characters written with the control string:
    // start, the 20 data characters, the check character, stop.
    int GetCBarString(const QString &control, const QString &zip, const QString &address, QString &output) const;
    // Both at once, as GetCBarRaw followed by GetCBarString with the same arguments gives them
    // (the string is the raw data written as a symbol), for one computation instead of two.
    int GetCBarRawAndString(
        const QString &control, const QString &zip, const QString &address, QString &raw, QString &string) const;

    // The steps, for those who need them alone.
    // Where the address number part begins in a folded address (after the town name), or
    // 0 when the table knows no town name of the zip code that the address writes.
    qsizetype townNameEnd(const QString &zip7, QStringView foldedAddress) const;
    bool isRepresentativeZip(const QString &zip7) const;
    // The address display number of a whole address.
    QString addressNumber(const QString &zip7, const QString &address) const;

private:
    bool hasTownTable() const;
    bool isRepresentative(const QString &zip7, const ZipTowns &towns) const;
    static qsizetype townNameEnd(const ZipTowns &towns, QStringView folded);
    int buildData(const QString &control, const QString &zip, const QString &address, QString &data) const;

    const ZipTownLookup *m_towns = nullptr;
    const JigyosyoZipCodes *m_offices = nullptr;
};

// How much of zip code + address number fits 20 barcode characters, counting a letter as two; a
// letter with one position left stays.
qsizetype BarcodeDataCutLength(QStringView data);
