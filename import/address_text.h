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
    qsizetype unreadableLineCount = 0; // lines of text holding such a character
    QList<qsizetype> firstUnreadableLines; // their numbers (from 1), the first few only
    qsizetype otherEncodingLines = 0; // lines read in another encoding than codePage (a list put
                                      // together from files in UTF-8 and Shift-JIS or EUC-JP)
    QString error; // why the file could not be read; empty when it was

    bool ok() const { return error.isEmpty(); }
};

// How many unreadable line numbers AddressText keeps.
inline constexpr qsizetype UnreadableLinesReported = 10;

// Characters of decoded text that stand for bytes which were no text: U+FFFD and control
// characters other than tab and the line breaks.
qsizetype UnreadableCharacterCount(QStringView text);
// More than a third of the characters that are not blanks are unreadable: the file is not text
// in any encoding the reader knows (random or compressed bytes), however it was decoded.
bool IsMostlyUnreadable(QStringView text);

// Reads a whole file and decodes it. A missing file, a folder, a file that cannot be read or
// one whose text is mostly unreadable gives an error text; a binary file gives empty text with
// codePage CodePageBinary.
AddressText LoadTextWithEncoding(const QString &fileName);
// The same for the bytes of a file already in memory (its only error: glibc lacks the decoder).
AddressText DecodeAddressBytes(const QByteArray &bytes);

// Splits text into records: lines end at CR LF, CR or LF; a line that leaves a double quote
// open takes the next line after a blank. A quote still open at the end keeps the incomplete
// record. lineCount, when given, receives the number of lines before joining.
QStringList AddressRecords(QStringView text, qsizetype *lineCount = nullptr);

// The cells of one record. Only commas separate cells. A cell that starts with a double quote
// (after blanks) runs to its closing quote, "" standing for " and commas inside belonging to
// it; text after the closing quote up to the next comma is appended to it. Blanks (any
// character up to U+0020) around a comma and around a quoted field are dropped; blanks inside
// an unquoted cell belong to it. maxCells > 0 stops after that many cells.
QStringList SplitAddressRecord(QStringView record, qsizetype maxCells = 0);

// Lines joined into one record because a double quote was open at their ends.
struct JoinedLines
{
    qsizetype firstLine = 0; // the line (from 1) where the quote opened
    qsizetype lineCount = 0; // the lines that make up the record, the first one included
    bool closed = true; // false: the quote was still open at the end of the text

    bool operator==(const JoinedLines &) const = default;
};

struct AddressCells
{
    qsizetype lineCount = 0; // lines of the text before joining
    QList<QStringList> rows; // the cells of each record
    QList<JoinedLines> joined; // every record made of more than one line, in order

    // The quote of the last record was never closed: it took every line to the end.
    bool quoteOpenAtEnd() const { return !joined.isEmpty() && !joined.last().closed; }
};

// The joined records as the user is told of them, one Japanese sentence a record, the first
// few only (then how many more): "2行目で開いた引用符が…".
QStringList JoinedLinesMessages(const QList<JoinedLines> &joined, qsizetype shown = 5);

// AddressRecords and SplitAddressRecord in one pass, keeping at most maxCells cells a record
// (maxCells <= 0 keeps all).
AddressCells SplitAddressText(QStringView text, qsizetype maxCells = AddressGridColumns);
