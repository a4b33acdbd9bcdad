#include "import/address_file_reader.h"

#include "import/address_text_steps.h"

#include <utility>

namespace {

// Bytes read from the file at a time, at the least: a small piece size cuts pieces small, not
// the reads.
constexpr qsizetype ReadAtLeast = 64 * 1024;

} // namespace

AddressFileReader::AddressFileReader(const QString &fileName, qsizetype pieceBytes)
    : m_file(fileName)
    , m_pieceBytes(qMax<qsizetype>(1, pieceBytes))
{
}

bool AddressFileReader::open()
{
    m_summary = AddressText();
    m_opened = false;
    m_complete = false;
    m_mixed = false;
    m_file.close();
    m_summary.error = OpenAddressFile(m_file);
    if (!m_summary.ok())
        return false;

    const QByteArray sample = m_file.read(EncodingSampleSize);
    if (m_file.error() != QFileDevice::NoError)
        return failRead();
    bool readFailed = false;
    const WholeFileQuestions ask {
        [&] { return DetectEncodingInFile(m_file, &readFailed); },
        [&](int codePage) { return readsWhole(codePage); },
        [&] { return anyUtf8Line(); },
    };
    const EncodingChoice choice
        = ChooseEncoding(DetectEncoding(sample.constData(), sample.size()), m_file.size() > sample.size(), ask);
    if (readFailed)
        return failRead();
    if (!m_summary.ok())
        return false;
    m_summary.codePage = choice.codePage;
    m_summary.undecided = choice.undecided;
    m_mixed = choice.mixed;
    if (choice.codePage == CodePageBinary) {
        m_opened = true;
        m_complete = true;
        return true;
    }
    // A codec that glibc lacks is known before the first piece: decode no text with it.
    const QByteArrayView noText
        = choice.codePage == CodePageUtf8Bom ? QByteArrayView("\xEF\xBB\xBF") : QByteArrayView();
    const DecodedLines probe = DecodeAddressLines(noText, choice.codePage, false);
    if (!probe.missingCodec.isEmpty()) {
        m_summary.error = AddressFileCodecError(probe.missingCodec);
        return false;
    }
    m_opened = true;
    return startPass();
}

bool AddressFileReader::next(AddressTextPiece &piece)
{
    if (!m_opened || !m_summary.ok() || m_summary.codePage == CodePageBinary)
        return false;
    const bool whole = m_summary.codePage == CodePageUtf16Le || m_summary.codePage == CodePageUtf16Be
        || m_summary.codePage == CodePageJis;
    const bool first = m_offset == 0;
    QByteArray bytes;
    if (!readBytes(bytes, whole ? Cut::Whole : Cut::Records)) {
        if (!m_summary.ok() || m_complete)
            return false;
        // The end of the first pass: the summary is whole.
        m_complete = true;
        if (m_summary.badChars == 0) {
            // Only characters that could not be read make a line unreadable, not a U+FFFD the
            // file itself holds.
            m_summary.unreadableLineCount = 0;
            m_summary.firstUnreadableLines.clear();
        }
        const UnreadableTally tally {m_unreadable, m_readable};
        if (tally.mostly())
            m_summary.error = AddressFileMostlyUnreadableError(m_file, tally.unreadable);
        return false;
    }
    // Later bytes of a file with a byte-order mark do not start with it.
    const int codePage = !first && m_summary.codePage == CodePageUtf8Bom ? CodePageUtf8 : m_summary.codePage;
    DecodedLines decoded = DecodeAddressLines(bytes, codePage, m_mixed);
    if (!decoded.missingCodec.isEmpty()) {
        m_summary.error = AddressFileCodecError(decoded.missingCodec);
        return false;
    }
    if (!m_complete) {
        m_summary.badChars += decoded.badChars;
        m_summary.otherEncodingLines += decoded.otherEncodingLines;
        NoteUnreadableLines(decoded.text, m_nextLine, m_summary);
        UnreadableTally tally;
        tally.add(decoded.text);
        m_unreadable += tally.unreadable;
        m_readable += tally.readable;
    }
    piece.firstLine = m_nextLine;
    m_nextLine += decoded.text.count(u'\n');
    piece.text = std::move(decoded.text);
    return true;
}

bool AddressFileReader::rewind()
{
    if (!m_opened || !m_summary.ok())
        return false;
    if (!m_complete)
        resetTallies(); // the first pass begins again
    return m_summary.codePage == CodePageBinary || startPass();
}

bool AddressFileReader::startPass()
{
    m_carry.clear();
    m_used = 0;
    m_atEnd = false;
    m_offset = 0;
    m_nextLine = 1;
    if (!m_file.seek(0))
        return failRead();
    return true;
}

void AddressFileReader::resetTallies()
{
    m_summary.badChars = 0;
    m_summary.unreadableLineCount = 0;
    m_summary.firstUnreadableLines.clear();
    m_summary.otherEncodingLines = 0;
    m_unreadable = 0;
    m_readable = 0;
}

bool AddressFileReader::failRead()
{
    m_summary.error = AddressFileReadError(m_file);
    m_opened = false;
    return false;
}

// The next bytes of the file, cut as asked once they hold m_pieceBytes; false at the end of the
// file or when it cannot be read. A line break CR LF is never cut in two.
bool AddressFileReader::readBytes(QByteArray &bytes, Cut cut)
{
    bytes.clear();
    qsizetype pos = m_used;
    bool quoteOpen = false; // an odd number of double quotes since the piece began
    for (;;) {
        const char *p = m_carry.constData();
        const qsizetype n = m_carry.size();
        while (cut != Cut::Whole && pos < n) {
            const char c = p[pos];
            if (c == '"')
                quoteOpen = !quoteOpen;
            if (c != '\r' && c != '\n') {
                ++pos;
                continue;
            }
            if (c == '\r' && pos + 1 == n && !m_atEnd)
                break; // an LF may follow
            pos += (c == '\r' && pos + 1 < n && p[pos + 1] == '\n') ? 2 : 1;
            // Lines that leave a quote open join with the next ones into one record.
            if (pos - m_used >= m_pieceBytes && !(cut == Cut::Records && quoteOpen)) {
                bytes = m_carry.sliced(m_used, pos - m_used);
                m_offset += bytes.size();
                m_used = pos;
                return true;
            }
        }
        if (m_atEnd) {
            bytes = m_carry.sliced(m_used);
            m_carry.clear();
            m_used = 0;
            m_offset += bytes.size();
            return !bytes.isEmpty();
        }
        // The bytes given out make room before more are read.
        m_carry.remove(0, m_used);
        pos -= m_used;
        m_used = 0;
        const QByteArray more = cut == Cut::Whole ? m_file.readAll() : m_file.read(qMax(m_pieceBytes, ReadAtLeast));
        if (m_file.error() != QFileDevice::NoError)
            return failRead();
        if (more.isEmpty() || cut == Cut::Whole)
            m_atEnd = true;
        m_carry += more;
    }
}

// Every byte reads in codePage: read through in pieces of whole lines, which end where a
// character ends in every encoding asked about here (no byte of a line break is part of a
// character in UTF-8 or Shift-JIS).
bool AddressFileReader::readsWhole(int codePage)
{
    if (!startPass())
        return false;
    QByteArray bytes;
    for (bool first = true; readBytes(bytes, Cut::Lines); first = false) {
        if (!DecodeWhole(bytes, !first && codePage == CodePageUtf8Bom ? CodePageUtf8 : codePage))
            return false;
    }
    return m_summary.ok();
}

bool AddressFileReader::anyUtf8Line()
{
    if (!startPass())
        return false;
    QByteArray bytes;
    while (readBytes(bytes, Cut::Lines)) {
        if (HasJapaneseUtf8Line(bytes))
            return true;
    }
    return false;
}
