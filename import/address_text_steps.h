#pragma once
// The steps of reading an address text file that DecodeAddressBytes (a whole file in memory) and
// AddressFileReader (a file read a piece at a time) share, so that both decide and decode alike.

#include "import/address_text.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <functional>
#include <optional>

// DetectEncoding over every byte of an open file, read a window at a time. *failed is set when
// the file could not be read to its end.
int DetectEncodingInFile(QIODevice &file, bool *failed);

// What deciding a file's encoding may have to know about the whole of it, beyond its sample.
struct WholeFileQuestions
{
    std::function<int()> detectEncoding; // DetectEncoding over every byte
    // Every byte reads as text in codePage (CodePageUtf8; CodePageUtf8Bom after its mark;
    // CodePageShiftJis), without an unreadable character.
    std::function<bool(int codePage)> readsWhole;
    std::function<bool()> anyUtf8Line; // some line is Japanese text in UTF-8 (HasJapaneseUtf8Line)
};

struct EncodingChoice
{
    int codePage = CodePageBinary; // never CodePageUndecided
    bool undecided = false; // see AddressText::undecided
    bool mixed = false; // some lines were written in another encoding: decode line by line
};

// Decides a file's encoding from what the detector says of its first EncodingSampleSize bytes,
// asking about the whole file only where the sample cannot tell. longerThanSample: the file
// holds more bytes than the sample.
EncodingChoice ChooseEncoding(int sampleCodePage, bool longerThanSample, const WholeFileQuestions &ask);

// The bytes decoded in codePage, or nullopt at the first unreadable character (readsWhole).
std::optional<QString> DecodeWhole(QByteArrayView bytes, int codePage);
// Some line of the bytes is Japanese text in UTF-8.
bool HasJapaneseUtf8Line(QByteArrayView bytes);

struct DecodedLines
{
    QString text; // every line break CR LF
    qsizetype badChars = 0;
    qsizetype otherEncodingLines = 0;
    QString missingCodec; // set when glibc cannot convert from the code page
};

// Decodes whole lines of a file as the choice says, each unreadable character U+FFFD. The bytes
// of a file with a byte-order mark start with it when they start the file (codePage then is
// the file's; later bytes of a UTF-8 file with a mark take CodePageUtf8).
DecodedLines DecodeAddressLines(QByteArrayView bytes, int codePage, bool mixed);
// Every line break becomes CR LF.
void NormaliseLineBreaks(QString &text);
// Notes in summary the lines of text holding U+FFFD; text starts at line firstLine.
void NoteUnreadableLines(QStringView text, qsizetype firstLine, AddressText &summary);

// IsMostlyUnreadable over text seen in pieces.
struct UnreadableTally
{
    qsizetype unreadable = 0; // UnreadableCharacterCount
    qsizetype readable = 0; // characters that are not blanks, unreadable ones included

    void add(QStringView text);
    bool mostly() const { return unreadable > 0 && unreadable * 3 > readable; }
};

// The errors of reading an address file, worded alike wherever the file is read.
// Opens the file for reading: an error text for a missing file, a folder or one that cannot be
// opened, empty when it is open.
QString OpenAddressFile(QFile &file);
QString AddressFileReadError(const QFile &file);
QString AddressFileCodecError(const QString &codec);
QString AddressFileMostlyUnreadableError(const QFile &file, qsizetype unreadable);
