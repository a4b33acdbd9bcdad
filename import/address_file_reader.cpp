#include "import/address_file_reader.h"

AddressFileReader::AddressFileReader(const QString &fileName, qsizetype)
    : m_fileName(fileName)
{
}

bool AddressFileReader::open()
{
    m_summary = LoadTextWithEncoding(m_fileName);
    m_text = std::exchange(m_summary.text, QString());
    m_given = false;
    return m_summary.ok();
}

bool AddressFileReader::next(AddressTextPiece &piece)
{
    if (m_given || m_summary.codePage == CodePageBinary || !m_summary.ok())
        return false;
    m_given = true;
    piece.text = m_text;
    piece.firstLine = 1;
    return true;
}

bool AddressFileReader::rewind()
{
    m_given = false;
    return true;
}
