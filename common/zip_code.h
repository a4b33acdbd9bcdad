#pragma once
// A zip code read once from the way a list or a user writes it, so that the barcode, the printed
// zip line, the postcard's zip boxes, the check and the designer agree on what it is.

#include <QString>
#include <QStringView>

class ZipCode
{
public:
    enum class Reading {
        Blank, // nothing was written but blanks, or a postal mark alone
        Unreadable, // something was written, but not one seven-digit zip code
        Valid,
    };

    ZipCode() = default; // blank

    // Reads seven digits of either width, with or without one hyphen (or a dash or long-vowel
    // mark typed for it) after the third; a postal mark (〒) and blanks around them are allowed.
    static ZipCode fromText(QStringView written);

    Reading reading() const { return m_reading; }
    bool isValid() const { return m_reading == Reading::Valid; }
    bool isBlank() const { return m_reading == Reading::Blank; }
    // Seven half-width digits, or empty when not valid.
    const QString &digits() const { return m_digits; }
    // NNN-NNNN with half-width digits and hyphen, or empty when not valid.
    QString printed() const;

    bool operator==(const ZipCode &) const = default;

private:
    Reading m_reading = Reading::Blank;
    QString m_digits;
};

// The characters typed for the hyphen of a zip code: the hyphen-minus, the Unicode hyphens and
// dashes, the minus sign, full-width and small forms, and the katakana long-vowel marks.
bool IsZipHyphen(QChar c);
