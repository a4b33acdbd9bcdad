#pragma once
// A sender block (署名) as the report prints it: rich text inside an optional frame, placed from
// the label corner like the address items. The fields carry the column names of a Signature row.

#include <QByteArray>
#include <QString>
#include <Qt>

class RecordSet;

struct SenderBlock
{
    QString Title;
    // The block's text as HTML (the stored rich text converted for QTextDocument).
    QString Html;
    // The frame in millimetres from the label corner.
    double FTop = 0;
    double FLeft = 0;
    double FWidth = 0;
    double FHeight = 0;
    bool FPrint = true; // the frame line is printed
    qint32 FPenStyle = 0; // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    qint32 FPenWidth = 1; // report pixels, 1 to 5
    bool FRoundRect = false;
    // The text's distance from the frame: TTop from its top edge, TLeft from its left and right edges.
    double TTop = 0;
    double TLeft = 0;
    // SignRoundFactor (0.4 unless the user's settings change it): each rounded corner is this
    // share of the frame's width and height.
    double RoundFactor = 0.4;

    bool operator==(const SenderBlock &) const = default;
};

// The pen style a stored FPenStyle number stands for; unknown numbers draw solid.
inline Qt::PenStyle SenderFramePenStyle(qint32 fPenStyle)
{
    switch (fPenStyle) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// The stored text of a sender block (SignatureImage) as HTML: Qt rich text (UTF-8 HTML) is
// taken as it is; RTF of older rows is read with its formatting (signature/rtf_reader.h); any
// other text is plain text.
QString SenderHtmlFromStored(const QByteArray &stored);

// The sender block of the current row of a Signature dataset, with the round factor of the
// current settings; an empty block when it has none.
SenderBlock CurrentSenderBlock(const RecordSet &signatures);
