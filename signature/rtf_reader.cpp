#include "signature/rtf_reader.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cctype>
#include <cerrno>
#include <iconv.h>

namespace {

// Text goes into the document, FontTable and ColourTable fill the tables, and Skipped drops text
// and control words alike until its group closes.
enum class Destination { Text, FontTable, ColourTable, Skipped };

// What a group passes on to the groups inside it.
struct GroupState
{
    Destination destination = Destination::Text;
    int font = -1;
    int halfPoints = 24; // \fs: RTF's default is 12 pt
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int colour = 0; // \cf: 0 is the automatic colour
    Qt::Alignment alignment = Qt::AlignLeft;
    int ucSkip = 1;
};

struct FontEntry
{
    QString name;
    // 128 selects CP932 and 0 Windows-1252; any other value follows \ansicpg (see codecFor).
    int charset = 1; // 1: the document's code page
};

// Bytes in one of the code pages a Japanese RTF writer uses; a byte that is no character is
// dropped rather than failing the block.
QString decodeBytes(const QByteArray &bytes, const char *codec)
{
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    iconv_t cd = iconv_open("UTF-16LE", codec);
#else
    iconv_t cd = iconv_open("UTF-16BE", codec);
#endif
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    // Each character of CP932 or Windows-1252 takes at least one byte and gives one UTF-16 unit,
    // so bytes.size() units leave room; outLeft counts bytes, hence the doubling.
    QString out(bytes.size() + 4, QChar());
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * 2;
    // iconv returns size_t(-1) on failure: success ends the loop, a full buffer keeps what was
    // written, and any other error skips one byte and resumes after it.
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != size_t(-1))
            break;
        if (errno == E2BIG)
            break;
        ++in; // EILSEQ or a cut-off character: skip one byte
        --inLeft;
    }
    iconv_close(cd);
    // Shrinks to the units actually written: bytes written divided by two.
    out.resize(qsizetype((outPtr - reinterpret_cast<char *>(out.data())) / 2));
    return out;
}

// For example charset 1 under \ansicpg1252 gives WINDOWS-1252, while under any other code page,
// including the default 932, it gives CP932.
const char *codecFor(int charset, int ansiCodePage)
{
    switch (charset) {
    case 128:
        return "CP932";
    case 0:
        return "WINDOWS-1252";
    default:
        return ansiCodePage == 1252 ? "WINDOWS-1252" : "CP932";
    }
}

bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> skipped = {"stylesheet", "info", "pict", "header", "footer", "headerl", "headerr",
        "footerl", "footerr", "object", "listtable", "listoverridetable", "generator", "themedata", "datastore",
        "latentstyles", "xmlnstbl", "rsidtbl", "mmathPr", "fldinst", "nonshppict", "shp"};
    return skipped.contains(word);
}

class RtfParser
{
public:
    RtfParser(QTextDocument &document)
        : m_document(document)
        , m_cursor(&document)
    {
    }

    void parse(const QByteArray &rtf);

private:
    GroupState &state() { return m_stack.last(); }
    void flushBytes();
    void flushText();
    void addText(const QString &text);
    void addByte(char byte);
    void controlWord(const QByteArray &word, bool hasNumber, int number);
    void endParagraph();
    QTextCharFormat charFormat() const;
    void finish();

    QTextDocument &m_document;
    QTextCursor m_cursor;
    // Starts with one base state; '}' never removes it, so state() always has an entry.
    QList<GroupState> m_stack {GroupState()};
    QHash<int, FontEntry> m_fonts;
    QList<QColor> m_colours;
    // Components of the colour entry being read; m_colourSet records whether any control word came
    // before its ';', so an empty entry becomes an invalid QColor.
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colourSet = false;
    int m_defaultFont = 0;
    int m_ansiCodePage = 932;
    int m_tableFont = 0; // the font entry being read
    QByteArray m_tableName;
    QByteArray m_bytes; // \'hh bytes, decoded together since a kanji takes two
    QString m_text; // text waiting for the cursor in the current format
    int m_skipChars = 0; // stand-ins after \uN still to skip
    bool m_groupStart = false; // the last token opened a group
};

// Pending bytes are decoded in the code page of the current font, or of \deff when no \f is set;
// in a font table they stay raw until the entry's ';', and elsewhere they are dropped.
void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const GroupState &s = m_stack.last();
    if (s.destination == Destination::Text) {
        const int charset = m_fonts.value(s.font < 0 ? m_defaultFont : s.font).charset;
        m_text += decodeBytes(m_bytes, codecFor(charset, m_ansiCodePage));
    } else if (s.destination == Destination::FontTable) {
        m_tableName += m_bytes;
    }
    m_bytes.clear();
}

// Example: \fs21 gives 10.5 pt; a family is set only when the font table named the font, and a
// colour only for a valid entry above index 0.
QTextCharFormat RtfParser::charFormat() const
{
    const GroupState &s = m_stack.last();
    QTextCharFormat format;
    const int font = s.font < 0 ? m_defaultFont : s.font;
    if (const auto it = m_fonts.constFind(font); it != m_fonts.cend() && !it->name.isEmpty())
        format.setFontFamilies({it->name});
    format.setFontPointSize(s.halfPoints / 2.0);
    format.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(s.italic);
    format.setFontUnderline(s.underline);
    if (s.colour > 0 && s.colour < m_colours.size() && m_colours.at(s.colour).isValid())
        format.setForeground(m_colours.at(s.colour));
    return format;
}

// Must run before any format change, or the pending text would be inserted in the new format.
void RtfParser::flushText()
{
    flushBytes();
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, charFormat());
    m_text.clear();
}

void RtfParser::addText(const QString &text)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    flushBytes();
    switch (state().destination) {
    case Destination::Text:
        m_text += text;
        break;
    case Destination::FontTable:
        m_tableName += text.toLatin1();
        break;
    case Destination::ColourTable:
    case Destination::Skipped:
        break;
    }
}

void RtfParser::addByte(char byte)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    m_bytes.append(byte);
}

// The current alignment goes to the paragraph being ended, before the new block is opened.
void RtfParser::endParagraph()
{
    flushText();
    QTextBlockFormat block = m_cursor.blockFormat();
    block.setAlignment(state().alignment);
    m_cursor.setBlockFormat(block);
    // The new paragraph starts with the characters' format, so that an empty line keeps its size.
    m_cursor.insertBlock(QTextBlockFormat(), charFormat());
}

// Only \f and \fcharset matter in a font table; in a colour table any word, even an unknown one,
// marks the entry as set.
void RtfParser::controlWord(const QByteArray &word, bool hasNumber, int number)
{
    GroupState &s = state();
    if (s.destination == Destination::Skipped)
        return;
    if (s.destination == Destination::FontTable) {
        if (word == "f") {
            m_tableFont = number;
            m_tableName.clear();
        } else if (word == "fcharset") {
            m_fonts[m_tableFont].charset = number;
        }
        return;
    }
    if (s.destination == Destination::ColourTable) {
        if (word == "red")
            m_red = number;
        else if (word == "green")
            m_green = number;
        else if (word == "blue")
            m_blue = number;
        m_colourSet = true;
        return;
    }

    // The destination is set on the current group, so it ends when that group closes.
    if (word == "fonttbl") {
        s.destination = Destination::FontTable;
    } else if (word == "colortbl") {
        s.destination = Destination::ColourTable;
        m_colourSet = false;
    } else if (isSkippedDestination(word)) {
        s.destination = Destination::Skipped;
    } else if (word == "ansicpg") {
        m_ansiCodePage = number;
    } else if (word == "deff") {
        m_defaultFont = number;
    } else if (word == "f") {
        s.font = number;
    } else if (word == "fs") {
        // \fs without a number, or with 0 or less, returns to RTF's default of 24 half-points.
        s.halfPoints = hasNumber && number > 0 ? number : 24;
    } else if (word == "b") {
        // \b and \b1 turn bold on, \b0 turns it off; italic and underline follow the same rule.
        s.bold = !hasNumber || number != 0;
    } else if (word == "i") {
        s.italic = !hasNumber || number != 0;
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash") {
        s.underline = !hasNumber || number != 0;
    } else if (word == "ulnone") {
        s.underline = false;
    } else if (word == "cf") {
        s.colour = number;
    } else if (word == "plain") {
        s.font = -1;
        s.halfPoints = 24;
        s.bold = s.italic = s.underline = false;
        s.colour = 0;
    } else if (word == "pard") {
        s.alignment = Qt::AlignLeft;
    } else if (word == "ql") {
        s.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        s.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        s.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        s.alignment = Qt::AlignJustify;
    } else if (word == "par") {
        endParagraph();
    } else if (word == "line") {
        addText(QString(QChar::LineSeparator));
    } else if (word == "tab") {
        addText(QStringLiteral("\t"));
    } else if (word == "emdash") {
        addText(QString(QChar(0x2014)));
    } else if (word == "endash") {
        addText(QString(QChar(0x2013)));
    } else if (word == "uc") {
        s.ucSkip = number;
    } else if (word == "u") {
        int code = number;
        if (code < 0)
            code += 65536;
        addText(QString(QChar(char16_t(code))));
        m_skipChars = s.ucSkip;
    }
}

void RtfParser::parse(const QByteArray &rtf)
{
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n;) {
        const char c = rtf[i];
        if (c == '{') {
            flushText();
            // The copied state makes the inner group inherit formatting; pending fallback
            // characters do not carry across a group boundary.
            m_stack.append(m_stack.last());
            m_skipChars = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            flushText();
            const GroupState ending = m_stack.last();
            // A font name left without its ';' is dropped rather than joined to the next entry.
            if (ending.destination == Destination::FontTable && !m_tableName.isEmpty())
                m_tableName.clear();
            if (m_stack.size() > 1)
                m_stack.removeLast();
            m_skipChars = 0;
            ++i;
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char d = rtf[i];
            if (d == '\'') {
                bool ok = false;
                // Two hex digits follow the quote; i always moves past the quote and two
                // characters, and an unreadable pair adds nothing.
                const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
                i += 3;
                if (ok)
                    addByte(char(byte));
            } else if (d == '*') {
                flushText();
                state().destination = Destination::Skipped;
                ++i;
            } else if (d == '\\' || d == '{' || d == '}') {
                addText(QString(QLatin1Char(d)));
                ++i;
            } else if (d == '~') {
                addText(QString(QChar(0x00A0)));
                ++i;
            } else if (d == '_') {
                addText(QStringLiteral("-"));
                ++i;
            } else if (d == '\r' || d == '\n') {
                flushText();
                if (state().destination == Destination::Text)
                    endParagraph();
                ++i;
            } else if (std::isalpha(static_cast<unsigned char>(d))) {
                qsizetype j = i;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                const QByteArray word = rtf.mid(i, j - i);
                qsizetype k = j;
                // An optional '-' then digits: "\fs21 " gives word "fs", number "21", and the
                // blank is consumed.
                if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                    ++k;
                    while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k])))
                        ++k;
                }
                const QByteArray number = rtf.mid(j, k - j);
                if (k < n && rtf[k] == ' ')
                    ++k; // the blank ending a control word belongs to it
                i = k;
                // A \uN keeps the bytes around it apart; any other word changes the format.
                if (word != "u")
                    flushText();
                else
                    flushBytes();
                controlWord(word, !number.isEmpty(), number.toInt());
            } else {
                ++i; // other control symbols carry no text
            }
            continue;
        }
        // Bare line breaks in RTF are formatting of the file, not text.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        GroupState &s = state();
        // A ';' closes a font entry, whose collected name is decoded with that entry's own
        // charset.
        if (s.destination == Destination::FontTable && c == ';') {
            flushBytes();
            const int charset = m_fonts.value(m_tableFont).charset;
            m_fonts[m_tableFont].name = decodeBytes(m_tableName, codecFor(charset, m_ansiCodePage)).trimmed();
            m_tableName.clear();
        } else if (s.destination == Destination::ColourTable && c == ';') {
            m_colours.append(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
            m_red = m_green = m_blue = 0;
            m_colourSet = false;
        } else if (s.destination == Destination::FontTable) {
            addByte(c);
        } else if (s.destination == Destination::Text) {
            // Raw high bytes gather with any following ones so a two-byte character is decoded
            // whole.
            if (m_skipChars > 0)
                --m_skipChars;
            else if (static_cast<unsigned char>(c) >= 0x80)
                m_bytes.append(c);
            else
                addText(QString(QLatin1Char(c)));
        }
        ++i;
    }
    finish();
}

// Flushes the rest, gives the last paragraph its alignment, then removes the empty block a final
// \par leaves.
void RtfParser::finish()
{
    flushText();
    QTextBlockFormat block = m_cursor.blockFormat();
    block.setAlignment(state().alignment);
    m_cursor.setBlockFormat(block);
    // The last \par ends the last paragraph; it opens no empty one after it.
    m_cursor.movePosition(QTextCursor::End);
    // With one block there is nothing to remove, so an empty document keeps its single block.
    if (m_document.blockCount() > 1 && m_cursor.block().text().isEmpty())
        m_cursor.deletePreviousChar();
}

} // namespace

bool IsRtf(const QByteArray &bytes)
{
    // Leading whitespace before the header is allowed.
    return bytes.trimmed().startsWith("{\\rtf");
}

void ReadRtfInto(const QByteArray &rtf, QTextDocument &document)
{
    document.clear();
    RtfParser parser(document);
    parser.parse(rtf);
}

QString RtfToHtml(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtfInto(rtf, document);
    return document.toHtml();
}
