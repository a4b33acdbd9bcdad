#pragma once
// Reading address text files: recognising the character encoding from the bytes, decoding,
// joining the lines of one record and splitting records into cells.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Windows code-page numbers as the encoding detector gives them.
enum : int {
    CodePageBinary = 0, // not text: nothing is read
    CodePageUndecided = 2, // Shift-JIS or EUC-JP, the bytes fit both
    CodePageShiftJis = 932, // decoded as CP932 (Windows Shift-JIS with ①, 髙, ～ …)
    CodePageUtf16Le = 1200,
    CodePageUtf16Be = 1201,
    CodePageAscii = 1252, // no byte at or above 0x80; decoded as Windows-1252
    CodePageEucJp = 20932,
    CodePageJis = 50220, // ISO-2022-JP
    CodePageUtf8Bom = 65001,
    CodePageUtf8 = 65002, // UTF-8 without byte-order mark
};

// The detector is shown only this many bytes from the start of a file.
inline constexpr qsizetype EncodingSampleSize = 512;
// The import grid holds this many cells per record; later cells are ignored.
inline constexpr qsizetype AddressGridColumns = 12;

// The code page of a byte buffer, judged from its byte-order mark or from the first byte that
// tells the encodings apart. Sees only the bytes it is given (the file reader passes the
// first EncodingSampleSize bytes first).
int DetectEncoding(const char *bytes, qsizetype size);

struct AddressText
{
    QString text; // lines joined by CR LF; empty for a binary file
    int codePage = CodePageBinary; // what the text was decoded with (never CodePageUndecided)
    bool undecided = false; // the bytes fit Shift-JIS and EUC-JP alike; codePage is the
                            // choice made (CP932 when the whole file is valid CP932)
    qsizetype badChars = 0; // characters that could not be read; each is now U+FFFD
    QString error; // why the file could not be read; empty when it was

    bool ok() const { return error.isEmpty(); }
};

// Reads a whole file and decodes it. A missing file, a folder or a file that cannot be read
// gives an error text; a binary file gives empty text with codePage CodePageBinary.
AddressText LoadTextWithEncoding(const QString &fileName);
// The same for the bytes of a file already in memory (its only error: glibc lacks the decoder).
AddressText DecodeAddressBytes(const QByteArray &bytes);

// Splits text into records: lines end at CR LF, CR or LF; a line that leaves a double quote
// open takes the next line after a blank. A quote still open at the end keeps the incomplete
// record. lineCount, when given, receives the number of lines before joining.
QStringList AddressRecords(QStringView text, qsizetype *lineCount = nullptr);

// The cells of one record. Without a double quote only commas separate cells. With one,
// blanks (any character up to U+0020) outside quotes separate cells too, a quoted cell runs to
// its closing quote with "" standing for ", and text after a closing quote is a cell of its
// own. maxCells > 0 stops after that many cells.
QStringList SplitAddressRecord(QStringView record, qsizetype maxCells = 0);

struct AddressCells
{
    qsizetype lineCount = 0; // lines of the text before joining
    QList<QStringList> rows; // the cells of each record
};

// AddressRecords and SplitAddressRecord in one pass, keeping at most maxCells cells a record
// (maxCells <= 0 keeps all).
AddressCells SplitAddressText(QStringView text, qsizetype maxCells = AddressGridColumns);
