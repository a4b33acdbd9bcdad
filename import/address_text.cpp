#include "import/address_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
        run(bytes.sliced(2), "UTF-16LE", Units::Utf16);
        break;
    case CodePageUtf16Be:
        run(bytes.sliced(2), "UTF-16BE", Units::Utf16);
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

// Every line break becomes CR LF.
void normaliseLineBreaks(QString &text)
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

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

void splitRecordInto(QStringView r, qsizetype maxCells, QStringList &cells)
{
    const qsizetype n = r.size();
    auto full = [&] { return maxCells > 0 && cells.size() >= maxCells; };

    if (!r.contains(u'"')) {
        qsizetype start = 0;
        while (!full()) {
            const qsizetype comma = r.indexOf(u',', start);
            if (comma < 0) {
                cells.append(r.sliced(start).toString());
                break;
            }
            cells.append(r.sliced(start, comma - start).toString());
            start = comma + 1;
        }
        return;
    }

    qsizetype i = 0;
    while (i < n && isBlank(r[i]))
        ++i;
    while (i < n && !full()) {
        if (r[i] == u'"') {
            QString cell;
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
            cells.append(cell);
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(r[i]) && r[i] != u',')
                ++i;
            cells.append(r.sliced(start, i - start).toString());
        }
        while (i < n && isBlank(r[i]))
            ++i;
        if (i < n && r[i] == u',') {
            ++i;
            while (i < n && isBlank(r[i]))
                ++i;
            if (i == n && !full())
                cells.append(QString()); // a comma at the end gives a last, empty cell
        }
    }
}

// Calls take(record) for every record of text and returns the number of lines. Records of one
// line are views into text; only records joined over lines are built anew.
template <typename Take> qsizetype forEachRecord(QStringView text, Take &&take)
{
    const QChar *p = text.data();
    const qsizetype n = text.size();
    qsizetype lines = 0;
    QString joined;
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
                joined = line.toString();
                joining = true;
            }
        } else {
            joined.append(u' ');
            joined.append(line);
            if (odd) {
                take(QStringView(joined));
                joining = false;
            }
        }
    }
    if (joining)
        take(QStringView(joined)); // the last line left a quote open: keep what there is
    return lines;
}

} // namespace

int DetectEncoding(const char *bytes, qsizetype size)
{
    const auto *b = reinterpret_cast<const uchar *>(bytes);
    const qsizetype n = size;
    if (n <= 0)
        return CodePageBinary;
    if (n > 2 && b[0] == 0xFF && b[1] == 0xFE)
        return CodePageUtf16Le;
    if (n > 2 && b[0] == 0xFE && b[1] == 0xFF)
        return CodePageUtf16Be;
    if (n > 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return CodePageUtf8Bom;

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

AddressText DecodeAddressBytes(const QByteArray &bytes)
{
    AddressText result;
    const qsizetype sample = qMin(bytes.size(), EncodingSampleSize);
    int codePage = DetectEncoding(bytes.constData(), sample);

    // A sample of plain ASCII, or one that fits Shift-JIS and EUC-JP alike, says nothing about
    // the Japanese text that may follow: look at the whole file. Bytes that look binary only
    // later on do not make a file unreadable that the sample showed to be text.
    if ((codePage == CodePageAscii || codePage == CodePageUndecided) && bytes.size() > sample) {
        const int further = DetectEncoding(bytes.constData(), bytes.size());
        if (further != CodePageBinary)
            codePage = further;
    }
    if (codePage == CodePageBinary)
        return result;

    // The detector only knows UTF-8 by a three-byte first character; a file that is valid
    // UTF-8 throughout is UTF-8 whatever its first character.
    // (A check that succeeds has decoded the file already.)
    std::optional<QString> checked;
    if (codePage == CodePageShiftJis || codePage == CodePageEucJp || codePage == CodePageUndecided) {
        checked = iconvDecode(bytes, "UTF-8", Units::Utf8, nullptr);
        if (checked)
            codePage = CodePageUtf8;
    }
    if (codePage == CodePageUndecided) {
        result.undecided = true;
        checked = iconvDecode(bytes, "CP932", Units::ShiftJis, nullptr);
        codePage = checked ? CodePageShiftJis : CodePageEucJp;
    }

    result.codePage = codePage;
    if (checked) {
        result.text = std::move(*checked);
    } else {
        Decoded decoded = decode(bytes, codePage);
        if (!decoded.missingCodec.isEmpty()) {
            result.error = QStringLiteral("文字コード ") + decoded.missingCodec
                + QStringLiteral(" のファイルを読み込めません。");
            return result;
        }
        result.badChars = decoded.badChars;
        result.text = std::move(decoded.text);
    }
    normaliseLineBreaks(result.text);
    return result;
}

AddressText LoadTextWithEncoding(const QString &fileName)
{
    AddressText result;
    const QFileInfo info(fileName);
    const QString shown = QDir::toNativeSeparators(info.absoluteFilePath());
    if (!info.exists()) {
        result.error = QStringLiteral("ファイルが見つかりません。\r\n") + shown;
        return result;
    }
    if (info.isDir()) {
        result.error = QStringLiteral("ファイルではなくフォルダーです。\r\n") + shown;
        return result;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error
            = QStringLiteral("ファイルを開けません。\r\n") + shown + QStringLiteral("\r\n") + file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.error
            = QStringLiteral("ファイルを読み込めません。\r\n") + shown + QStringLiteral("\r\n") + file.errorString();
        return result;
    }
    return DecodeAddressBytes(bytes);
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
    result.lineCount = forEachRecord(text, [&](QStringView record) {
        QStringList cells;
        splitRecordInto(record, maxCells, cells);
        result.rows.append(std::move(cells));
    });
    return result;
}
