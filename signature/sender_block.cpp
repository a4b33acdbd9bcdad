/*
 * Turns a stored sender-block row into the HTML and measurements the report prints.
 * SenderHtmlFromStored picks one of three readings of the stored bytes. CurrentSenderBlock reads
 * the dataset's current row, passes SignatureImage through that reading and adds the round factor
 * from the current colour settings.
 */
#include "signature/sender_block.h"

#include "common/color_settings.h"
#include "data/record_set.h"
#include "import/address_text.h"
#include "signature/rtf_reader.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace {

QString plainToHtml(const QString &text)
{
    // Escaping comes first, so a literal "<" in plain text is not read as a tag, and the inserted
    // "<br>" is not escaped afterwards.
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
}

double numberOf(const RecordSet &set, const char *column)
{
    return set.value(QString::fromLatin1(column)).toDouble();
}

} // namespace

QString SenderHtmlFromStored(const QByteArray &stored)
{
    if (IsRtf(stored))
        return RtfToHtml(stored);
    // Stored rich text is UTF-8; a plain text from elsewhere may be in a Japanese code page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(stored);
    // The UTF-8 decoder flags invalid bytes. The whole block is then decoded again by
    // DecodeAddressBytes rather than kept with replacement characters.
    if (utf8.hasError())
        text = DecodeAddressBytes(stored).text;
    // Qt's guess from the text decides: text it takes for rich text is returned unchanged, and
    // anything else is escaped with its line breaks kept.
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
    // A stored width outside 1 to 5 is clamped to the nearest bound. For example, 0 (also what a
    // null column reads as) gives 1, and 9 gives 5.
    block.FPenWidth = qBound(1, signatures.value(QStringLiteral("FPenWidth")).toInt(), 5);
    block.FRoundRect = signatures.value(QStringLiteral("FRoundRect")).toBool();
    block.TTop = numberOf(signatures, "TTop");
    block.TLeft = numberOf(signatures, "TLeft");
    block.RoundFactor = AppColors::instance().current().SignRoundFactor;
    return block;
}
