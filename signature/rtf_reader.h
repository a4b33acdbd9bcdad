#pragma once
// Reading the rich text of older sender blocks and templates, which was written as RTF, into
// Qt's rich text. The part of RTF such blocks use is read: the font and colour tables, fonts
// (\f), sizes (\fs), bold, italic and underline, colours (\cf), paragraphs (\par, \pard) with
// their alignment (\ql, \qc, \qr, \qj), line breaks and tabs, \'hh bytes in the font's code
// page (Shift-JIS for \fcharset128) and \uN characters. Pictures, tables, headers and other
// destinations are skipped.

#include <QByteArray>
#include <QString>

class QTextDocument;

// Whether the bytes are an RTF stream ("{\rtf" after leading blanks).
bool IsRtf(const QByteArray &bytes);

// Fills the document with the RTF text and its formatting (the document is cleared first).
void ReadRtfInto(const QByteArray &rtf, QTextDocument &document);

// The RTF text as the HTML that QTextDocument writes.
QString RtfToHtml(const QByteArray &rtf);
