#include "print/text_advance.h"

#include <algorithm>

namespace {

// At most 1024 characters of a 250-point font at 1200 dpi stay far inside the fixed-point range.
constexpr qsizetype PieceLength = 1024;

} // namespace

qreal TextAdvance(const QFontMetricsF &metrics, const QString &text)
{
    if (text.size() <= PieceLength)
        return metrics.horizontalAdvance(text);
    qreal advance = 0;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype length = std::min(PieceLength, text.size() - from);
        // A surrogate pair stays in one piece.
        if (from + length < text.size() && text.at(from + length - 1).isHighSurrogate())
            --length;
        advance += metrics.horizontalAdvance(text.sliced(from, length));
        from += length;
    }
    return advance;
}
