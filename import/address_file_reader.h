#pragma once
// TEMPORARY stand-in while the piece reader is written: the whole file as one piece.
#include "import/address_text.h"

inline constexpr qsizetype AddressPieceBytes = 4 << 20;

struct AddressTextPiece
{
    QString text;
    qsizetype firstLine = 1;
};

class AddressFileReader
{
public:
    explicit AddressFileReader(const QString &fileName, qsizetype pieceBytes = AddressPieceBytes);
    bool open();
    bool next(AddressTextPiece &piece);
    bool rewind();
    const AddressText &summary() const { return m_summary; }

private:
    QString m_fileName;
    AddressText m_summary;
    QString m_text;
    bool m_given = false;
};
