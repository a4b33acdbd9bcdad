#include "import/address_text.h"

#include "import/address_text_steps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace {

bool inRange(uchar c, uchar low, uchar high)
{
    return c >= low && c <= high;
}

// How many bytes make up the unreadable character at p, so that one U+FFFD stands for it and
// decoding resumes at the next character rather than inside this one.
enum class Units { Single, ShiftJis, EucJp, Utf8, Utf16 };

qsizetype unreadableLength(Units units, const uchar *p, qsizetype left)
{
    switch (units) {
    case Units::Single:
        break;
    case Units::ShiftJis:
        // A lead byte with a valid trail byte is one character; anything else is one byte, so
        // a comma or quote after a broken lead byte is kept.
        if (left >= 2 && (inRange(p[0], 0x81, 0x9F) || inRange(p[0], 0xE0, 0xFC))
            && (inRange(p[1], 0x40, 0x7E) || inRange(p[1], 0x80, 0xFC)))
            return 2;
        break;
    case Units::EucJp:
        if (left >= 3 && p[0] == 0x8F && inRange(p[1], 0xA1, 0xFE) && inRange(p[2], 0xA1, 0xFE))
            return 3;
        if (left >= 2 && (p[0] == 0x8E || inRange(p[0], 0xA1, 0xFE)) && inRange(p[1], 0xA1, 0xFE))
            return 2;
        break;
    case Units::Utf8: {
        // A lead byte and the continuation bytes it announces are one broken character.
        const int announced = inRange(p[0], 0xC2, 0xDF) ? 2
            : inRange(p[0], 0xE0, 0xEF)                 ? 3
            : inRange(p[0], 0xF0, 0xF4)                 ? 4
                                                        : 1;
        qsizetype n = 1;
        while (n < announced && n < left && inRange(p[n], 0x80, 0xBF))
            ++n;
        return n;
    }
    case Units::Utf16:
        return qMin<qsizetype>(2, left);
    }
    return 1;
}

// Decodes bytes with glibc iconv into a QString. Every unreadable character becomes U+FFFD and
// is counted in *badChars; with badChars == nullptr the first one makes the whole call fail.
// A codec that glibc lacks fails as well.
std::optional<QString> iconvDecode(QByteArrayView bytes, const char *codec, Units units, qsizetype *badChars)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    const char *target = "UTF-16LE";
#else
    const char *target = "UTF-16BE";
#endif
    iconv_t cd = iconv_open(target, codec);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;

    // No code page here yields more UTF-16 units than it has bytes; the loop grows the buffer
    // should one ever do so.
    QString out;
    out.resize(bytes.size() + 16);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    qsizetype written = 0; // bytes of out in use
    bool failed = false;

    auto room = [&]() -> size_t { return size_t(out.size()) * 2 - size_t(written); };
    while (inLeft > 0) {
        char *outPtr = reinterpret_cast<char *>(out.data()) + written;
        size_t outLeft = room();
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const int error = errno;
        written = outPtr - reinterpret_cast<char *>(out.data());
        if (rc != size_t(-1))
            break;
        if (error == E2BIG || room() < 2) {
            out.resize(out.size() * 2 + 16);
            if (error == E2BIG)
                continue;
        }
        // EILSEQ (a sequence that is not a character) or EINVAL (cut off at the end).
        if (!badChars) {
            failed = true;
            break;
        }
        const qsizetype skip = error == EINVAL
            ? qsizetype(inLeft)
            : unreadableLength(units, reinterpret_cast<const uchar *>(in), qsizetype(inLeft));
        out[written / 2] = QChar::ReplacementCharacter;
        written += 2;
        ++*badChars;
        in += skip;
        inLeft -= size_t(skip);
    }
    if (!failed) {
        // Stateful decoders may still hold a character back.
        if (room() < 16)
            out.resize(out.size() + 16);
        char *outPtr = reinterpret_cast<char *>(out.data()) + written;
        size_t outLeft = room();
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        written = outPtr - reinterpret_cast<char *>(out.data());
    }
    iconv_close(cd);
    if (failed)
        return std::nullopt;
    out.truncate(written / 2);
    return out;
}

// Windows reads code page 50220 by mapping its two-byte sets onto code page 932, which keeps
// the NEC row of circled numbers (ESC $ B 2D 21 = ①) and the NEC-selected IBM kanji
// (ESC $ B 7C 62 = 髙) that glibc's ISO-2022-JP decoders reject. So the escape sequences are
// resolved here into Shift-JIS bytes for the CP932 decoder. A designation this does not know
// (JIS X 0212 or 0213) gives nullopt, and the file goes to one of glibc's decoders instead.
std::optional<QByteArray> jisToShiftJis(QByteArrayView jis)
{
    enum Mode { Ascii, Kanji, Kana };
    constexpr char Unreadable = char(0xFF); // rejected by CP932, so counted there

    QByteArray out;
    out.reserve(jis.size());
    Mode mode = Ascii;
    bool shiftedOut = false; // SO … SI: half-width katakana
    const auto *p = reinterpret_cast<const uchar *>(jis.data());
    const qsizetype n = jis.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = p[i];
        if (c == 0x1B) {
            const QByteArrayView rest = jis.sliced(i + 1);
            if (rest.startsWith("(B") || rest.startsWith("(J") || rest.startsWith("(H")) {
                mode = Ascii;
                i += 2;
            } else if (rest.startsWith("(I")) {
                mode = Kana;
                i += 2;
            } else if (rest.startsWith("$B") || rest.startsWith("$@")) {
                mode = Kanji;
                i += 2;
            } else if (rest.startsWith("&@")) {
                i += 2; // announces the 1990 edition of JIS X 0208; ESC $ B follows
            } else if (rest.startsWith("$(") || rest.startsWith("$A") || rest.startsWith("(")) {
                return std::nullopt;
            } else {
                out.append(Unreadable);
            }
            continue;
        }
        if (c == 0x0E || c == 0x0F) {
            shiftedOut = c == 0x0E;
            continue;
        }
        if (c < 0x21 || c >= 0x7F) {
            // Line ends, blanks and stray eight-bit bytes pass in every mode.
            out.append(char(c));
            continue;
        }
        if (shiftedOut || mode == Kana) {
            out.append(c <= 0x5F ? char(c + 0x80) : Unreadable);
        } else if (mode == Kanji) {
            if (i + 1 >= n || !inRange(p[i + 1], 0x21, 0x7E)) {
                out.append(Unreadable);
                continue;
            }
            const uchar row = c, cell = p[++i];
            out.append(char(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0)));
            out.append(char(cell + ((row & 1) ? (cell >= 0x60 ? 0x20 : 0x1F) : 0x7E)));
        } else {
            out.append(char(c));
        }
    }
    return out;
}

// UTF-16 without a byte-order mark: the line breaks, commas, digits and Latin letters of an
// address list leave a zero byte in every other place, and seldom one in the places between.
// Gives CodePageUtf16Le or CodePageUtf16Be, or CodePageBinary when the bytes are not UTF-16.
template <typename Bytes> int utf16WithoutMark(const Bytes &b, qsizetype n)
{
    const qsizetype units = n / 2;
    qsizetype zeros[2] = {0, 0}; // zero bytes at even and at odd places
    for (qsizetype i = 0; i < units * 2; ++i)
        zeros[i % 2] += b[i] == 0 ? 1 : 0;
    // The high byte of an ASCII character is the zero: the second byte of a unit in little endian.
    const int high = zeros[1] > zeros[0] ? 1 : 0;
    if (zeros[high] * 8 < units || zeros[1 - high] * 4 > zeros[high])
        return CodePageBinary;
    for (qsizetype k = 0; k < units; ++k) {
        const uchar hi = b[2 * k + high];
        const uchar lo = b[2 * k + 1 - high];
        if (hi == 0 && lo < 0x20 && lo != '\t' && lo != '\n' && lo != '\r')
            return CodePageBinary; // a control character: binary data with zero bytes
    }
    return high == 1 ? CodePageUtf16Le : CodePageUtf16Be;
}

// Characters that Japanese address text holds beyond ASCII: Latin-1 letters, punctuation and
// symbols (①, 〒), kana, kanji and the full- and half-width forms.
bool isJapaneseTextChar(char32_t c)
{
    return (c >= 0xA0 && c <= 0xFF) || (c >= 0x2000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFF00 && c <= 0xFFEF);
}

// A line of valid UTF-8 that holds Japanese text (at least one character of three bytes, and
// nothing outside the characters above). A Shift-JIS or EUC-JP line is practically never that,
// so such a line in a Shift-JIS or EUC-JP file was written in UTF-8.
bool isJapaneseUtf8(QByteArrayView line)
{
    const auto *p = reinterpret_cast<const uchar *>(line.data());
    const qsizetype n = line.size();
    bool threeBytes = false;
    for (qsizetype i = 0; i < n;) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        const int length = inRange(c, 0xC2, 0xDF) ? 2 : inRange(c, 0xE0, 0xEF) ? 3 : inRange(c, 0xF0, 0xF4) ? 4 : 0;
        if (length == 0 || i + length > n)
            return false;
        char32_t code = c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            if (!inRange(p[i + k], 0x80, 0xBF))
                return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (!isJapaneseTextChar(code))
            return false;
        threeBytes = threeBytes || length == 3;
        i += length;
    }
    return threeBytes;
}

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Each line of bytes with its line break, in order.
QList<QByteArrayView> splitLines(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        if (end < bytes.size())
            end += (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ? 2 : 1;
        lines.append(bytes.sliced(start, end - start));
        start = end;
    }
    return lines;
}

struct Decoded
{
    QString text;
    qsizetype badChars = 0;
    QString missingCodec; // set when glibc cannot convert from the code page
};

Decoded decode(QByteArrayView bytes, int codePage)
{
    Decoded d;
    auto run = [&](QByteArrayView data, const char *codec, Units units) {
        if (auto text = iconvDecode(data, codec, units, &d.badChars))
            d.text = std::move(*text);
        else
            d.missingCodec = QString::fromLatin1(codec);
    };
    switch (codePage) {
    case CodePageUtf16Le:
        // A file without its byte-order mark is recognised by its zero bytes.
        run(bytes.startsWith("\xFF\xFE") ? bytes.sliced(2) : bytes, "UTF-16LE", Units::Utf16);
        break;
    case CodePageUtf16Be:
        run(bytes.startsWith("\xFE\xFF") ? bytes.sliced(2) : bytes, "UTF-16BE", Units::Utf16);
        break;
    case CodePageUtf8Bom:
        run(bytes.sliced(3), "UTF-8", Units::Utf8);
        break;
    case CodePageUtf8:
        run(bytes, "UTF-8", Units::Utf8);
        break;
    case CodePageShiftJis:
        run(bytes, "CP932", Units::ShiftJis);
        break;
    case CodePageEucJp:
        // EUC-JP-MS is EUC-JP with the Windows additions (①, 髙 …) and the same mapping as
        // CP932 (A1C1 → ～), so a list reads the same in either Japanese encoding.
        run(bytes, "EUC-JP-MS", Units::EucJp);
        break;
    case CodePageJis:
        if (const auto sjis = jisToShiftJis(bytes))
            run(*sjis, "CP932", Units::ShiftJis);
        else if (bytes.contains("\x1b$(D"))
            run(bytes, "ISO-2022-JP-2", Units::Single); // JIS X 0212
        else
            run(bytes, "ISO-2022-JP-3", Units::Single); // JIS X 0213
        break;
    default:
        run(bytes, "WINDOWS-1252", Units::Single);
        break;
    }
    return d;
}

// Read as UTF-8, the line gives more unreadable characters than readable ones beyond ASCII,
// and more than one: it was not written in UTF-8 (a UTF-8 line with one broken or cut
// character gives one).
bool isMostlyBrokenUtf8(QByteArrayView line)
{
    qsizetype bad = 0;
    const std::optional<QString> text = iconvDecode(line, "UTF-8", Units::Utf8, &bad);
    if (!text)
        return false;
    const qsizetype readable = std::count_if(
        text->cbegin(), text->cend(), [](QChar c) { return c.unicode() >= 0x80 && c != QChar::ReplacementCharacter; });
    return bad >= 2 && bad > readable;
}

// A list put together from files of different encodings: lines of UTF-8 in a Shift-JIS or
// EUC-JP file, or lines of those in a UTF-8 file. Each line is read in the encoding it was
// written in; a line that reads whole in neither keeps the file's own code page, its unreadable
// characters replaced. *otherLines counts the lines read in another encoding than the file's.
Decoded decodeLineByLine(QByteArrayView bytes, int codePage, qsizetype *otherLines)
{
    const bool utf8File = codePage == CodePageUtf8 || codePage == CodePageUtf8Bom;
    if (codePage == CodePageUtf8Bom)
        bytes = bytes.sliced(3);
    Decoded d;
    // Runs of lines read alike are decoded together.
    qsizetype runStart = 0;
    qsizetype runEnd = 0;
    auto flush = [&] {
        if (runEnd > runStart) {
            Decoded part = decode(bytes.sliced(runStart, runEnd - runStart), utf8File ? CodePageUtf8 : codePage);
            d.text += part.text;
            d.badChars += part.badChars;
            if (d.missingCodec.isEmpty())
                d.missingCodec = part.missingCodec;
        }
        runStart = runEnd;
    };
    for (const QByteArrayView line : splitLines(bytes)) {
        const qsizetype lineStart = line.data() - bytes.data();
        std::optional<QString> other;
        if (!isAscii(line)) {
            if (!utf8File) {
                if (isJapaneseUtf8(line))
                    other = iconvDecode(line, "UTF-8", Units::Utf8, nullptr);
            } else if (!iconvDecode(line, "UTF-8", Units::Utf8, nullptr) && isMostlyBrokenUtf8(line)) {
                // The detector's guess first: EUC-JP text is mostly valid CP932 as well (as
                // half-width kana), the other way round seldom. 髙 (FB FC) makes Shift-JIS look
                // like EUC-JP, so the other one is tried too.
                const bool eucFirst = DetectEncoding(line.data(), line.size()) == CodePageEucJp;
                other = iconvDecode(line, eucFirst ? "EUC-JP-MS" : "CP932", Units::Single, nullptr);
                if (!other)
                    other = iconvDecode(line, eucFirst ? "CP932" : "EUC-JP-MS", Units::Single, nullptr);
            }
        }
        if (!other) {
            runEnd = lineStart + line.size();
            continue;
        }
        runEnd = lineStart;
        flush();
        d.text += *other;
        ++*otherLines;
        runStart = runEnd = lineStart + line.size();
    }
    flush();
    return d;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView trimmedEnd(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

void splitRecordInto(QStringView r, qsizetype maxCells, QStringList &cells)
{
    const qsizetype n = r.size();
    qsizetype i = 0;
    while (maxCells <= 0 || cells.size() < maxCells) {
        while (i < n && isBlank(r[i]))
            ++i;
        QString cell;
        if (i < n && r[i] == u'"') {
            qsizetype start = ++i;
            for (;;) {
                const qsizetype quote = r.indexOf(u'"', i);
                if (quote < 0) { // never closed: the cell runs to the end of the record
                    cell.append(r.sliced(start));
                    i = n;
                    break;
                }
                if (quote + 1 < n && r[quote + 1] == u'"') {
                    cell.append(r.sliced(start, quote + 1 - start));
                    i = start = quote + 2;
                    continue;
                }
                cell.append(r.sliced(start, quote - start));
                i = quote + 1;
                break;
            }
        }
        // Up to the next comma: the whole of an unquoted cell, or what follows a closing quote.
        const qsizetype comma = i < n ? r.indexOf(u',', i) : -1;
        const qsizetype end = comma < 0 ? n : comma;
        const QStringView rest = trimmedEnd(r.sliced(i, end - i));
        // A cell made in one piece takes just its own size (appending leaves room to grow), so a
        // long list holds no spare room in each of its values.
        if (cell.isEmpty() && !rest.isEmpty())
            cell = rest.toString();
        else
            cell.append(rest);
        cells.append(std::move(cell));
        if (comma < 0)
            return;
        i = comma + 1;
    }
}

// Calls take(record) for every record of text and returns the number of lines. Records of one
// line are views into text; only records joined over lines are built anew. Each joined record
// is noted in *joined when that is given.
template <typename Take> qsizetype forEachRecord(QStringView text, Take &&take, QList<JoinedLines> *joined = nullptr)
{
    const QChar *p = text.data();
    const qsizetype n = text.size();
    qsizetype lines = 0;
    QString record;
    JoinedLines join;
    bool joining = false;
    qsizetype pos = 0;
    while (pos < n) {
        qsizetype end = pos;
        qsizetype quotes = 0;
        for (; end < n; ++end) {
            const char16_t c = p[end].unicode();
            if (c == u'\r' || c == u'\n')
                break;
            if (c == u'"')
                ++quotes;
        }
        const QStringView line(p + pos, end - pos);
        pos = end;
        if (pos < n)
            pos += (p[pos] == u'\r' && pos + 1 < n && p[pos + 1] == u'\n') ? 2 : 1;
        ++lines;

        const bool odd = quotes % 2 == 1;
        if (!joining) {
            if (!odd) {
                take(line);
            } else {
                record = line.toString();
                join = {lines, 1, true};
                joining = true;
            }
        } else {
            record.append(u' ');
            record.append(line);
            ++join.lineCount;
            if (odd) {
                take(QStringView(record));
                if (joined)
                    joined->append(join);
                joining = false;
            }
        }
    }
    if (joining) {
        take(QStringView(record)); // the last line left a quote open: keep what there is
        join.closed = false;
        if (joined)
            joined->append(join);
    }
    return lines;
}

// The detector's rules over any bytes that b[i] reads: a buffer in memory or a file read a
// window at a time.
template <typename Bytes> int detectEncoding(const Bytes &b, qsizetype n)
{
    if (n <= 0)
        return CodePageBinary;
    if (n > 2 && b[0] == 0xFF && b[1] == 0xFE)
        return CodePageUtf16Le;
    if (n > 2 && b[0] == 0xFE && b[1] == 0xFF)
        return CodePageUtf16Be;
    if (n > 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return CodePageUtf8Bom;
    bool zero = false;
    for (qsizetype i = 0; i < n && !zero; ++i)
        zero = b[i] == 0;
    if (zero) {
        if (const int utf16 = utf16WithoutMark(b, n); utf16 != CodePageBinary)
            return utf16;
    }

    int result = CodePageAscii;
    for (qsizetype i = 0; (result == CodePageAscii || result == CodePageUndecided) && i < n - 2; ++i) {
        const uchar c = b[i];
        if (c == 0x1B) {
            if (b[i + 1] == 0x24) {
                if (b[i + 2] == 0x42 || b[i + 2] == 0x40)
                    result = CodePageJis;
                i += 2;
            } else {
                i += 1;
            }
        } else if (c < 0x08 || c == 0xFF) {
            result = CodePageBinary;
        } else if (c <= 0x7F) {
            // plain ASCII
        } else if (inRange(c, 0x81, 0x8D) || inRange(c, 0x8F, 0x9F)) {
            result = CodePageShiftJis;
        } else if (c == 0x8E) {
            const uchar d = b[++i];
            if (inRange(d, 0x40, 0x7E) || inRange(d, 0x80, 0xA0) || inRange(d, 0xE0, 0xFC))
                result = CodePageShiftJis;
            else if (inRange(d, 0xA1, 0xDF))
                result = CodePageUndecided;
        } else if (inRange(c, 0xA1, 0xDF)) {
            const uchar d = b[++i];
            if (inRange(d, 0xF0, 0xFE))
                result = CodePageEucJp;
            else if (inRange(d, 0xA1, 0xDF))
                result = CodePageUndecided;
            else if (inRange(d, 0xE0, 0xEF))
                result = CodePageEucJp;
            else if (d <= 0x9F)
                result = CodePageShiftJis;
        } else if (inRange(c, 0xF0, 0xFE)) {
            result = CodePageEucJp;
        } else if (inRange(c, 0xE0, 0xEF)) {
            const uchar d = b[++i];
            if (inRange(d, 0x40, 0x7E) || inRange(d, 0x80, 0xA0))
                result = CodePageShiftJis;
            else if (d == 0xFD || d == 0xFE)
                result = CodePageEucJp;
            else if (inRange(d, 0xA1, 0xFC))
                result = CodePageUndecided;
        }
    }

    // A three-byte UTF-8 character can look like Shift-JIS or EUC-JP: judge by the first
    // byte at or above 0x80.
    if (result == CodePageShiftJis || result == CodePageEucJp || result == CodePageUndecided) {
        for (qsizetype i = 0; i < n - 4; ++i) {
            if (b[i] < 0x80)
                continue;
            if ((b[i] == 0xE0 && inRange(b[i + 1], 0xA0, 0xBF) && inRange(b[i + 2], 0x80, 0xBF))
                || (inRange(b[i], 0xE1, 0xEF) && inRange(b[i + 1], 0x80, 0xBF) && inRange(b[i + 2], 0x80, 0xBF)))
                result = CodePageUtf8;
            break;
        }
    }
    return result;
}

struct MemoryBytes
{
    const uchar *p;
    uchar operator[](qsizetype i) const { return p[i]; }
};

// A file seen through a window of its bytes that moves along as the detector reads on. A file
// that cannot be read reads as zero bytes from there on, and failed is set.
class FileWindow
{
public:
    explicit FileWindow(QIODevice &file)
        : m_file(file)
    {
    }

    uchar operator[](qsizetype i) const
    {
        if (i < m_start || i >= m_start + m_bytes.size())
            load(i);
        const qsizetype at = i - m_start;
        return at < m_bytes.size() ? uchar(m_bytes[at]) : 0;
    }
    bool failed() const { return m_failed; }

private:
    static constexpr qsizetype WindowSize = 1 << 20;
    static constexpr qsizetype LookBack = 16; // the detector looks back a byte or two at times

    void load(qsizetype i) const
    {
        m_start = qMax<qsizetype>(0, i - LookBack);
        m_bytes.clear();
        if (!m_file.seek(m_start)) {
            m_failed = true;
            return;
        }
        m_bytes = m_file.read(WindowSize);
        if (i - m_start >= m_bytes.size())
            m_failed = true;
    }

    QIODevice &m_file;
    mutable QByteArray m_bytes;
    mutable qsizetype m_start = 0;
    mutable bool m_failed = false;
};

} // namespace

int DetectEncoding(const char *bytes, qsizetype size)
{
    return detectEncoding(MemoryBytes {reinterpret_cast<const uchar *>(bytes)}, size);
}

void NormaliseLineBreaks(QString &text)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype lone = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n')
                ++i;
            else
                ++lone;
        } else if (p[i] == u'\n') {
            ++lone;
        }
    }
    if (lone == 0)
        return;
    QString out;
    out.reserve(n + lone);
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'\r' && p[i] != u'\n')
            continue;
        out.append(QStringView(p + start, i - start));
        out.append(u"\r\n");
        if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    out.append(QStringView(p + start, n - start));
    text = std::move(out);
}

void NoteUnreadableLines(QStringView text, qsizetype firstLine, AddressText &summary)
{
    qsizetype line = firstLine;
    bool counted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++line;
            counted = false;
        } else if (c == QChar::ReplacementCharacter && !counted) {
            counted = true;
            ++summary.unreadableLineCount;
            if (summary.firstUnreadableLines.size() < UnreadableLinesReported)
                summary.firstUnreadableLines.append(line);
        }
    }
}

int DetectEncodingInFile(QIODevice &file, bool *failed)
{
    const FileWindow window(file);
    const int codePage = detectEncoding(window, file.size());
    if (failed)
        *failed = window.failed();
    return codePage;
}

EncodingChoice ChooseEncoding(int codePage, bool longerThanSample, const WholeFileQuestions &ask)
{
    EncodingChoice choice;
    // A sample of plain ASCII, or one that fits Shift-JIS and EUC-JP alike, says nothing about
    // the Japanese text that may follow: look at the whole file. Bytes that look binary only
    // later on do not make a file unreadable that the sample showed to be text.
    if ((codePage == CodePageAscii || codePage == CodePageUndecided) && longerThanSample) {
        const int further = ask.detectEncoding();
        if (further != CodePageBinary)
            codePage = further;
    }
    if (codePage == CodePageBinary)
        return choice;

    // The detector only knows UTF-8 by a three-byte first character; a file that is valid
    // UTF-8 throughout is UTF-8 whatever its first character.
    bool readsAsUtf8 = false;
    if (codePage == CodePageShiftJis || codePage == CodePageEucJp || codePage == CodePageUndecided) {
        readsAsUtf8 = ask.readsWhole(CodePageUtf8);
        if (readsAsUtf8)
            codePage = CodePageUtf8;
    }
    if (codePage == CodePageUndecided) {
        choice.undecided = true;
        codePage = ask.readsWhole(CodePageShiftJis) ? CodePageShiftJis : CodePageEucJp;
    }
    if (codePage == CodePageShiftJis || codePage == CodePageEucJp)
        choice.mixed = ask.anyUtf8Line();
    else if ((codePage == CodePageUtf8 || codePage == CodePageUtf8Bom) && !readsAsUtf8)
        choice.mixed = !ask.readsWhole(codePage);
    choice.codePage = codePage;
    return choice;
}

std::optional<QString> DecodeWhole(QByteArrayView bytes, int codePage)
{
    switch (codePage) {
    case CodePageUtf8Bom:
        return iconvDecode(bytes.sliced(3), "UTF-8", Units::Utf8, nullptr);
    case CodePageUtf8:
        return iconvDecode(bytes, "UTF-8", Units::Utf8, nullptr);
    default:
        return iconvDecode(bytes, "CP932", Units::ShiftJis, nullptr);
    }
}

bool HasJapaneseUtf8Line(QByteArrayView bytes)
{
    const QList<QByteArrayView> lines = splitLines(bytes);
    return std::any_of(lines.cbegin(), lines.cend(), isJapaneseUtf8);
}

DecodedLines DecodeAddressLines(QByteArrayView bytes, int codePage, bool mixed)
{
    DecodedLines lines;
    Decoded decoded = mixed ? decodeLineByLine(bytes, codePage, &lines.otherEncodingLines) : decode(bytes, codePage);
    lines.text = std::move(decoded.text);
    lines.badChars = decoded.badChars;
    lines.missingCodec = std::move(decoded.missingCodec);
    NormaliseLineBreaks(lines.text);
    return lines;
}

AddressText DecodeAddressBytes(const QByteArray &bytes)
{
    AddressText result;
    const qsizetype sample = qMin(bytes.size(), EncodingSampleSize);
    // A check that the whole file reads in one encoding has decoded it already.
    std::optional<QString> checked;
    const WholeFileQuestions ask {
        [&] { return DetectEncoding(bytes.constData(), bytes.size()); },
        [&](int codePage) {
            checked = DecodeWhole(bytes, codePage);
            return checked.has_value();
        },
        [&] { return HasJapaneseUtf8Line(bytes); },
    };
    const EncodingChoice choice = ChooseEncoding(DetectEncoding(bytes.constData(), sample), bytes.size() > sample, ask);
    if (choice.codePage == CodePageBinary)
        return result;

    result.codePage = choice.codePage;
    result.undecided = choice.undecided;
    if (checked && !choice.mixed) {
        result.text = std::move(*checked);
        NormaliseLineBreaks(result.text);
    } else {
        DecodedLines decoded = DecodeAddressLines(bytes, choice.codePage, choice.mixed);
        if (!decoded.missingCodec.isEmpty()) {
            result.error = AddressFileCodecError(decoded.missingCodec);
            return result;
        }
        result.badChars = decoded.badChars;
        result.otherEncodingLines = decoded.otherEncodingLines;
        result.text = std::move(decoded.text);
    }
    if (result.badChars > 0)
        NoteUnreadableLines(result.text, 1, result);
    return result;
}

QString OpenAddressFile(QFile &file)
{
    const QFileInfo info(file.fileName());
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists())
        return QStringLiteral("ファイルが見つかりません。\r\n") + shown;
    if (info.isDir())
        return QStringLiteral("ファイルではなくフォルダーです。\r\n") + shown;
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("ファイルを開けません。\r\n") + shown + QStringLiteral("\r\n") + file.errorString();
    return {};
}

QString AddressFileReadError(const QFile &file)
{
    return QStringLiteral("ファイルを読み込めません。\r\n")
        + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) + QStringLiteral("\r\n") + file.errorString();
}

QString AddressFileCodecError(const QString &codec)
{
    return QStringLiteral("文字コード ") + codec + QStringLiteral(" のファイルを読み込めません。");
}

QString AddressFileMostlyUnreadableError(const QFile &file, qsizetype unreadable)
{
    // Random or compressed bytes decode into as many unreadable characters as letters.
    return QStringLiteral("ファイルの大部分が文字として読めません（読めない文字 %1 文字）。"
                          "宛名のテキストファイルではないか、対応していない文字コードです。\r\n")
               .arg(unreadable)
        + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

AddressText LoadTextWithEncoding(const QString &fileName)
{
    AddressText result;
    QFile file(fileName);
    result.error = OpenAddressFile(file);
    if (!result.ok())
        return result;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error = AddressFileReadError(file);
        return result;
    }
    result = DecodeAddressBytes(bytes);
    if (result.ok()) {
        UnreadableTally tally;
        tally.add(result.text);
        if (tally.mostly()) {
            result.error = AddressFileMostlyUnreadableError(file, tally.unreadable);
            result.text.clear();
        }
    }
    return result;
}

QStringList AddressRecords(QStringView text, qsizetype *lineCount)
{
    QStringList records;
    const qsizetype lines = forEachRecord(text, [&](QStringView record) { records.append(record.toString()); });
    if (lineCount)
        *lineCount = lines;
    return records;
}

QStringList SplitAddressRecord(QStringView record, qsizetype maxCells)
{
    QStringList cells;
    splitRecordInto(record, maxCells, cells);
    return cells;
}

AddressCells SplitAddressText(QStringView text, qsizetype maxCells)
{
    AddressCells result;
    result.lineCount = forEachRecord(
        text,
        [&](QStringView record) {
            QStringList cells;
            splitRecordInto(record, maxCells, cells);
            result.rows.append(std::move(cells));
        },
        &result.joined);
    return result;
}

QStringList JoinedLinesMessages(const QList<JoinedLines> &joined, qsizetype shown)
{
    QStringList messages;
    for (const JoinedLines &j : joined.first(std::min(shown, joined.size()))) {
        if (j.closed)
            messages << QStringLiteral("%1行目で開いた引用符が%2行目で閉じ、%3行を1件にまとめました。")
                            .arg(j.firstLine)
                            .arg(j.firstLine + j.lineCount - 1)
                            .arg(j.lineCount);
        else
            messages << QStringLiteral(
                "%1行目で開いた引用符がファイルの終わりまで閉じていません（%2行を1件にまとめました）。")
                            .arg(j.firstLine)
                            .arg(j.lineCount);
    }
    if (joined.size() > shown)
        messages << QStringLiteral("ほかに%1件、複数行を1件にまとめました。").arg(joined.size() - shown);
    return messages;
}

namespace {

bool isUnreadable(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0xFFFD || ((u < 0x20 || u == 0x7F) && u != u'\t' && u != u'\r' && u != u'\n');
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\u3000';
}

} // namespace

qsizetype UnreadableCharacterCount(QStringView text)
{
    return std::count_if(text.begin(), text.end(), isUnreadable);
}

void UnreadableTally::add(QStringView text)
{
    for (const QChar c : text) {
        unreadable += isUnreadable(c) ? 1 : 0;
        readable += isSpace(c) ? 0 : 1;
    }
}

bool IsMostlyUnreadable(QStringView text)
{
    UnreadableTally tally;
    tally.add(text);
    return tally.mostly();
}
