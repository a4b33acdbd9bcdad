#include "common/zip_code.h"

namespace {

bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20 || c.isSpace();
}

// 〒, the circled 〶 and the face-like 〠 all stand for "zip code" before the number.
bool isPostalMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'〒' || u == u'〶' || u == u'〠';
}

QStringView trimmedBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlankOrControl(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlankOrControl(text.back()))
        text.chop(1);
    return text;
}

} // namespace

bool IsZipHyphen(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case u'‐': // U+2010
    case u'‑': // U+2011
    case u'‒': // U+2012
    case u'–': // U+2013
    case u'—': // U+2014
    case u'―': // U+2015
    case u'⁃': // U+2043
    case u'−': // U+2212
    case u'ー': // U+30FC
    case u'﹘': // U+FE58
    case u'﹣': // U+FE63
    case u'－': // U+FF0D
    case u'ｰ': // U+FF70
        return true;
    default:
        return false;
    }
}

ZipCode ZipCode::fromText(QStringView written)
{
    ZipCode zip;
    QStringView text = trimmedBlanks(written);
    if (text.isEmpty())
        return zip;
    // A postal mark alone (a column pre-filled with 〒) is no zip code written, like a blank.
    if (isPostalMark(text.front()))
        text = trimmedBlanks(text.sliced(1));
    if (text.isEmpty())
        return zip;
    zip.m_reading = Reading::Unreadable;

    QString digits;
    digits.reserve(7);
    int hyphens = 0;
    qsizetype hyphenAfter = -1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digits += c;
        else if (u >= u'０' && u <= u'９')
            digits += QChar(u'0' + (u - u'０'));
        else if (IsZipHyphen(c) && ++hyphens == 1)
            hyphenAfter = digits.size();
        else
            return zip;
        if (digits.size() > 7)
            return zip;
    }
    // NNN-NNNN or NNNNNNN: a hyphen elsewhere is a mistyped code, not one to guess at.
    if (digits.size() != 7 || (hyphens == 1 && hyphenAfter != 3))
        return zip;
    zip.m_reading = Reading::Valid;
    zip.m_digits = digits;
    return zip;
}

QString ZipCode::printed() const
{
    return isValid() ? m_digits.first(3) + u'-' + m_digits.sliced(3) : QString();
}
