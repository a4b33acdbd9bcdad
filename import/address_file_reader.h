#pragma once
// Reading an address text file a piece at a time, so that a list of any length is imported,
// checked and printed in flat memory.

#include "import/address_text.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Bytes of the file read for one piece, unless the caller asks for another size.
inline constexpr qsizetype AddressPieceBytes = 4 << 20;

struct AddressTextPiece
{
    QString text; // whole lines of the file, decoded, every line break CR LF
    qsizetype firstLine = 1; // the file's line number (from 1) of the piece's first line
};

// Reads an address text file a piece at a time, decoded as LoadTextWithEncoding decodes the
// whole file. A piece is about pieceBytes of the file, extended to the end of its last line and
// of a record that a double quote keeps open over lines, so SplitAddressText splits each piece
// on its own. UTF-16 and ISO-2022-JP files come as one piece: a line break there is no byte of
// its own (UTF-16), or the shift state of one line carries into the next (ISO-2022-JP).
class AddressFileReader
{
public:
    explicit AddressFileReader(const QString &fileName, qsizetype pieceBytes = AddressPieceBytes);

    // Opens the file and decides its encoding, reading the file through once or more where its
    // first bytes cannot tell. false with summary().error set for a missing file, a folder, a
    // file that cannot be read or a codec glibc lacks; a binary file opens (true) with
    // summary().codePage == CodePageBinary and gives no piece.
    bool open();
    // The next piece in file order; false after the last one or on a read error
    // (summary().error). Once the first pass has ended, a file found mostly unreadable gives
    // summary().error and no more pieces.
    bool next(AddressTextPiece &piece);
    // Back to the first piece, for a second pass over the file.
    bool rewind();
    // What LoadTextWithEncoding reports, without the text: codePage, undecided, badChars,
    // unreadableLineCount, firstUnreadableLines, otherEncodingLines, error (the "mostly
    // unreadable" error included). Complete once every piece has been read once.
    const AddressText &summary() const { return m_summary; }
    // Every piece has been read once: summary() is complete.
    bool summaryComplete() const { return m_complete; }

private:
    enum class Cut {
        Lines, // after a line break
        Records, // after a line break that closes no quote left open
        Whole, // the rest of the file
    };
    bool startPass();
    bool readBytes(QByteArray &bytes, Cut cut);
    bool readsWhole(int codePage);
    bool anyUtf8Line();
    bool failRead();
    void resetTallies();

    QFile m_file;
    qsizetype m_pieceBytes;
    AddressText m_summary;
    bool m_opened = false;
    bool m_mixed = false; // lines in two encodings: decoded line by line
    QByteArray m_carry; // bytes read from the file; those past m_used are not given out yet
    qsizetype m_used = 0;
    bool m_atEnd = false; // the file has been read to its end into m_carry
    qsizetype m_offset = 0; // bytes of the file given out in this pass
    qsizetype m_nextLine = 1;
    qsizetype m_unreadable = 0; // characters counted for the "mostly unreadable" test
    qsizetype m_readable = 0;
    bool m_complete = false;
};
