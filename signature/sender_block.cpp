#include "signature/sender_block.h"

#include "data/record_set.h"
#include "import/address_text.h"

#include <QTextDocument>

#include <cctype>

namespace {

// Groups whose content is not text: tables, pictures, document information, stylesheets.
bool isSkippedDestination(const QByteArray &word)
{
    static const QList<QByteArray> skipped = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
        "object", "listtable", "listoverridetable", "generator", "themedata", "datastore", "latentstyles"};
    return skipped.contains(word);
}

// The text of an RTF stream: \par and \line break lines, \'hh bytes are read in the document's
// code page (Shift-JIS as written by Japanese editors), \uN is a character.
QString rtfToPlainText(const QByteArray &rtf)
{
    QString text;
    QByteArray pendingBytes; // \'hh bytes, decoded together since a kanji takes two
    auto flushBytes = [&] {
        if (!pendingBytes.isEmpty()) {
            text += DecodeAddressBytes(pendingBytes).text;
            pendingBytes.clear();
        }
    };
    QList<bool> skipStack {false};
    int ucSkip = 1; // characters after \uN that stand in for it
    int skipChars = 0;
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n;) {
        const char c = rtf[i];
        const bool skipping = skipStack.last();
        if (c == '{') {
            flushBytes();
            skipStack.append(skipping);
            ++i;
        } else if (c == '}') {
            flushBytes();
            if (skipStack.size() > 1)
                skipStack.removeLast();
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char d = rtf[i];
            if (d == '\'') {
                bool ok = false;
                const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
                i += 3;
                if (skipChars > 0) {
                    --skipChars;
                } else if (ok && !skipping) {
                    pendingBytes.append(char(byte));
                }
            } else if (d == '*') {
                skipStack.last() = true;
                ++i;
            } else if (d == '\\' || d == '{' || d == '}') {
                flushBytes();
                if (!skipping)
                    text += QChar(QLatin1Char(d));
                ++i;
            } else if (d == '~') {
                flushBytes();
                if (!skipping)
                    text += QChar(0x00A0);
                ++i;
            } else if (std::isalpha(static_cast<unsigned char>(d))) {
                qsizetype j = i;
                while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                const QByteArray word = rtf.mid(i, j - i);
                qsizetype k = j;
                if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
                    ++k;
                    while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k])))
                        ++k;
                }
                const QByteArray number = rtf.mid(j, k - j);
                if (k < n && rtf[k] == ' ')
                    ++k; // the blank ending a control word belongs to it
                i = k;
                if (word != "u")
                    flushBytes();
                if (isSkippedDestination(word)) {
                    skipStack.last() = true;
                } else if (skipping) {
                } else if (word == "par" || word == "line") {
                    text += u'\n';
                } else if (word == "tab") {
                    text += u'\t';
                } else if (word == "uc") {
                    ucSkip = number.toInt();
                } else if (word == "u") {
                    flushBytes();
                    int code = number.toInt();
                    if (code < 0)
                        code += 65536;
                    text += QChar(char16_t(code));
                    skipChars = ucSkip;
                }
            } else {
                ++i; // other control symbols carry no text
            }
        } else if (c == '\r' || c == '\n') {
            ++i;
        } else {
            if (skipChars > 0) {
                --skipChars;
            } else if (!skipping) {
                flushBytes();
                text += QChar(QLatin1Char(c));
            }
            ++i;
        }
    }
    flushBytes();
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QString plainToHtml(const QString &text)
{
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

double numberOf(const RecordSet &set, const char *column)
{
    return set.value(QString::fromLatin1(column)).toDouble();
}

} // namespace

QString SenderHtmlFromStored(const QByteArray &stored)
{
    if (stored.trimmed().startsWith("{\\rtf"))
        return plainToHtml(rtfToPlainText(stored));
    const QString text = DecodeAddressBytes(stored).text;
    return Qt::mightBeRichText(text) ? text : plainToHtml(text);
}

SenderBlock CurrentSenderBlock(const RecordSet &signatures)
{
    SenderBlock block;
    if (!signatures.isActive() || signatures.isEmpty())
        return block;
    block.Title = signatures.value(QStringLiteral("Title")).toString();
    block.Html = SenderHtmlFromStored(signatures.value(QStringLiteral("SignatureImage")).toByteArray());
    block.FTop = numberOf(signatures, "FTop");
    block.FLeft = numberOf(signatures, "FLeft");
    block.FWidth = numberOf(signatures, "FWidth");
    block.FHeight = numberOf(signatures, "FHeight");
    block.FPrint = signatures.value(QStringLiteral("FPrint")).toBool();
    block.FPenStyle = signatures.value(QStringLiteral("FPenStyle")).toInt();
    block.FPenWidth = qBound(1, signatures.value(QStringLiteral("FPenWidth")).toInt(), 5);
    block.FRoundRect = signatures.value(QStringLiteral("FRoundRect")).toBool();
    block.TTop = numberOf(signatures, "TTop");
    block.TLeft = numberOf(signatures, "TLeft");
    return block;
}
