#pragma once
// An address record of the loaded list or of the print data, and how its derived fields
// (the two barcode strings and the kanji-numeral address lines) follow from the stored ones.

#include <QPair>
#include <QString>

class CustomerBarcodeBuilder;
class JigyosyoZipCodes;

struct AddressRecord
{
    int LineNo = 0;
    QString CustCode;
    QString Name1;
    QString Name2;
    QString PostCode;
    QString Add1;
    QString Add2;
    QString Bunrui;
    bool PrintB = true;
    QString Keisho; // the row's own honorific ("御中", …); empty: the style's
    // derived
    QString PostBarCode2; // the barcode character string, or an error word (address list only)
    QString PostBarCode3; // the barcode data string, or an error word holding "エラー"
    QString Add1Kanji; // print data only
    QString Add2Kanji;
};

// Error words; a barcode is unusable exactly when PostBarCode3 contains "エラー".
namespace BarcodeError {
inline const QString Digits = QStringLiteral("桁エラー");
inline const QString ZipCode = QStringLiteral("郵便番号エラー");
inline const QString Conversion = QStringLiteral("変換例外エラー");
inline const QString NoAddress = QStringLiteral("住所なしエラー");
inline const QString Unknown = QStringLiteral("不明のエラー");
inline const QString UnknownString = QStringLiteral("不明の桁ラー"); // the word PostBarCode2 gets
// The row holds characters that could not be read from its file (U+FFFD): its address may be
// mangled, so no barcode is built from it.
inline const QString Unreadable = QStringLiteral("読めない文字エラー");
} // namespace BarcodeError

bool HasBarcodeError(const QString &postBarCode3);

// The text holds a character that could not be read from its file.
bool HasUnreadableCharacter(QStringView text);

// PostBarCode3 (the data string) first, PostBarCode2 (the character string) second. The two
// address lines are joined with one blank, so that the last number of the first line and
// the first number of the second stay apart. A zip code that ZipCode cannot read gives
// BarcodeError::Digits in both. A zip code or address line holding an unreadable
// character gives BarcodeError::Unreadable in both.
QPair<QString, QString> MakePostBarCodes(const QString &postCode, const QString &add1, const QString &add2,
    const CustomerBarcodeBuilder &builder, const JigyosyoZipCodes &offices);

// Which memory table the record belongs to: the address list computes both barcode strings,
// the print data the data string and the kanji-numeral address lines.
enum class AddressTable { CustDataMT, CustDataPT };

// The calculation of one row's derived fields, for the tables' calculation rules. A row with an
// unreadable character in any of its text fields gets BarcodeError::Unreadable.
void CalcAddressDerivedFields(
    AddressRecord &record, AddressTable table, const CustomerBarcodeBuilder &builder, const JigyosyoZipCodes &offices);
