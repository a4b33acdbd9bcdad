/*
 * Reduces a folded address part to its address display number in three passes. The first pass
 * removes the deleted characters, into a copy made only when one is present. The second scans the
 * text: keep is the only writer, and each stretch of dropped characters leaves a pending hyphen
 * for the next kept character. The third removes hyphens that touch a letter.
 */
#include "barcode/address_number.h"

#include "common/address_folding.h"

namespace {

inline bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
inline bool isAsciiCapital(char16_t c)
{
    return c >= u'A' && c <= u'Z';
}

// A kanji numeral standing directly before one of these words is an address number.
bool isNumeralTrigger(QStringView rest)
{
    if (rest.isEmpty())
        return false;
    switch (rest.front().unicode()) {
    case u'丁': // 丁目, 丁
    case u'番': // 番地, 番
    case u'号':
    case u'線':
    case u'の':
    case u'ノ':
        return true;
    case u'地':
        // 地 counts only as the start of 地割.
        return rest.size() >= 2 && rest.at(1) == u'割';
    default:
        return false;
    }
}

inline bool isDeleted(char16_t c)
{
    return c == u'&' || c == u'/' || c == u'・' || c == u'.';
}

inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

QString ExtractAddressNumber(QStringView folded, bool convertTrailingNumeral)
{
    // Rule 2 first: the deleted characters close up, so A&b becomes the run AB.
    QString textBuffer;
    QStringView text = folded;
    for (const QChar ch : folded) {
        if (isDeleted(ch.unicode())) {
            // The copy is made only when a deleted character occurs; otherwise text views folded
            // itself.
            textBuffer.reserve(folded.size());
            for (const QChar c : folded)
                if (!isDeleted(c.unicode()))
                    textBuffer += c;
            text = textBuffer;
            break;
        }
    }
    // Trailing blanks are cut first. Otherwise a numeral followed by a blank would never reach end
    // and would not count as trailing.
    qsizetype end = text.size();
    while (end > 0 && isBlank(text.at(end - 1).unicode()))
        --end;

    QString out;
    out.reserve(end + 4);
    bool pendingOther = false;
    // A hyphen is written only after a non-hyphen, so none can lead and none can repeat. A pending
    // stretch becomes one hyphen before the next non-hyphen: 3番地5 gives 3, then 番地 sets pending,
    // then 5 writes -5, giving 3-5.
    auto keep = [&](QChar ch) {
        if (ch == u'-') {
            if (!out.isEmpty() && out.back() != u'-')
                out += ch;
        } else {
            if (pendingOther && !out.isEmpty() && out.back() != u'-')
                out += u'-';
            out += ch;
        }
        pendingOther = false;
    };

    qsizetype i = 0;
    while (i < end) {
        const char16_t c = text.at(i).unicode();
        if (isAsciiDigit(c) || c == u'-') {
            keep(QChar(c));
            ++i;
        } else if (isAsciiCapital(c)) {
            qsizetype j = i + 1;
            while (j < end && isAsciiCapital(text.at(j).unicode()))
                ++j;
            // A run of letters is a word; a lone F after digits is a floor (2F, 1F1号).
            const bool floor = c == u'F' && i > 0 && isAsciiDigit(text.at(i - 1).unicode());
            if (j - i == 1 && !floor)
                keep(QChar(c));
            else
                pendingOther = true;
            i = j;
        } else if (IsKanjiNumeral(QChar(c))) {
            qsizetype j = i + 1;
            while (j < end && IsKanjiNumeral(text.at(j)))
                ++j;
            const bool atEnd = j == end && convertTrailingNumeral;
            // The trigger is tested on the rest of the text after the numeral run.
            if (atEnd || isNumeralTrigger(text.sliced(j, end - j))) {
                char16_t digits[20];
                int n = 0;
                // Digits are produced lowest first and written back in reverse, so 305 is buffered
                // as 5,0,3 and kept as 3,0,5. The n == 0 test makes a value of 0 still write one
                // 0.
                for (qint64 v = KanjiNumeralValue(text.sliced(i, j - i)); n == 0 || v > 0; v /= 10)
                    digits[n++] = char16_t(u'0' + v % 10);
                while (n > 0)
                    keep(QChar(digits[--n]));
            } else {
                pendingOther = true;
            }
            i = j;
        } else {
            pendingOther = true;
            ++i;
        }
    }
    // Only trailing hyphens can remain here, since keep never writes a hyphen into empty output.
    while (!out.isEmpty() && out.back() == u'-')
        out.chop(1);

    // Hyphens next to a letter go: 9-7-6-A-1-1 → 9-7-6A1-1.
    qsizetype w = 0;
    // The compaction works in place, with w trailing r. The letter before a hyphen is read at w-1,
    // from the compacted output, so a removed hyphen is never mistaken for a neighbour.
    for (qsizetype r = 0; r < out.size(); ++r) {
        const QChar ch = out.at(r);
        if (ch == u'-') {
            const bool letterBefore = w > 0 && isAsciiCapital(out.at(w - 1).unicode());
            const bool letterAfter = r + 1 < out.size() && isAsciiCapital(out.at(r + 1).unicode());
            if (letterBefore || letterAfter)
                continue;
        }
        out[w++] = ch;
    }
    out.truncate(w);
    return out;
}
