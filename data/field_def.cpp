/*
 * Describes table columns and applies the value rules the tables share: converting incoming values
 * to a column's type, producing grid text for display, and ordering values for sorts. FieldList
 * keeps the definitions in order, with a hash from exact name to position and a sticky flag for
 * computed columns. ConvertFieldValue uses toWhole, textToBool and parseDateTimeText to normalise
 * a value before it is stored, turning nulls and blanks into an invalid QVariant. FormatFieldText
 * turns those stored values into text through FormatNumberPattern and DelphiToQtDateFormat.
 * CompareFieldValues and CompareNumbersAsNumbers return only -1, 0 or 1.
 */
#include "data/field_def.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

// True for the five numeric column types; Bool, DateTime, the text types and Blob are not numeric.
bool FieldDef::isNumeric() const
{
    switch (type) {
    case FieldType::Counter:
    case FieldType::Int32:
    case FieldType::Byte:
    case FieldType::Double:
    case FieldType::Single:
        return true;
    default:
        return false;
    }
}

// Builds a Text column with the given width; every other member keeps its default, so kind is Data
// and no range is set.
FieldDef FieldDef::text(const QString &name, int size, const QString &label)
{
    FieldDef f;
    f.name = name;
    f.type = FieldType::Text;
    f.size = size;
    f.label = label;
    return f;
}

// Reuses text() and then retypes the definition as NarrowText, keeping name, size and label.
FieldDef FieldDef::narrowText(const QString &name, int size, const QString &label)
{
    FieldDef f = text(name, size, label);
    f.type = FieldType::NarrowText;
    return f;
}

// For types without a width; size stays 0.
FieldDef FieldDef::of(const QString &name, FieldType type, const QString &label)
{
    FieldDef f;
    f.name = name;
    f.type = type;
    f.label = label;
    return f;
}

// Rebuilds from empty, so the positions in the index follow the order of defs.
void FieldList::set(const QList<FieldDef> &defs)
{
    clear();
    for (const FieldDef &def : defs)
        append(def);
}

void FieldList::append(const FieldDef &def)
{
    // The position is taken before the append, so it is the new entry's index. A duplicate name
    // overwrites the earlier hash entry, so an exact lookup finds the last column with that name.
    m_index.insert(def.name, int(m_defs.size()));
    m_defs.append(def);
    // Sticky: once a Calculated or Lookup column is added, hasComputed stays true until clear().
    m_hasComputed = m_hasComputed || def.isComputed();
}

void FieldList::clear()
{
    m_defs.clear();
    m_index.clear();
    m_hasComputed = false;
}

int FieldList::indexOf(const QString &name) const
{
    // An exact, case-sensitive hit through the hash comes first.
    const auto it = m_index.constFind(name);
    if (it != m_index.cend())
        return it.value();
    // The fallback linear scan returns the first case-insensitive match, so "price" finds a column
    // named "Price"; -1 when nothing matches.
    for (int i = 0; i < m_defs.size(); ++i) {
        if (m_defs.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

// Pairs an enum value with its JSON name; typeNames lists each of the ten types once.
struct TypeName
{
    FieldType type;
    const char *name;
};

constexpr TypeName typeNames[] = {
    {FieldType::Counter, "counter"},
    {FieldType::Text, "text"},
    {FieldType::NarrowText, "narrowtext"},
    {FieldType::Int32, "int32"},
    {FieldType::Byte, "byte"},
    {FieldType::Double, "double"},
    {FieldType::Single, "single"},
    {FieldType::Bool, "bool"},
    {FieldType::DateTime, "datetime"},
    {FieldType::Blob, "blob"},
};

// Parses yes/no text after trimming and lower-casing, so " YES " is true; anything outside the two
// word sets sets *ok to false and returns false.
bool textToBool(const QString &text, bool *ok)
{
    const QString t = text.trimmed().toLower();
    *ok = true;
    // "-1" counts as true alongside "1".
    if (t == u"true" || t == u"yes" || t == u"y" || t == u"1" || t == u"-1")
        return true;
    if (t == u"false" || t == u"no" || t == u"n" || t == u"0")
        return false;
    *ok = false;
    return false;
}

// Reads a value as a whole number into *out and returns false when it has a fraction, is not
// finite or cannot be read; *out may already be changed on failure.
bool toWhole(const QVariant &value, qint64 *out)
{
    bool ok = false;
    switch (value.typeId()) {
    // Int and LongLong are read straight from the variant's storage without a conversion.
    case QMetaType::Int:
        *out = *static_cast<const int *>(value.constData());
        return true;
    case QMetaType::LongLong:
        *out = *static_cast<const qlonglong *>(value.constData());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // The 9.0e15 bound keeps the magnitude below 2^53, where every whole double is exact; 2.5,
        // infinity and NaN are refused.
        if (!std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 9.0e15)
            return false;
        *out = qint64(d);
        return true;
    }
    case QMetaType::Bool:
        *out = value.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString: {
        const QString t = value.toString().trimmed();
        *out = t.toLongLong(&ok);
        if (!ok) {
            const double d = t.toDouble(&ok);
            if (!ok || d != std::trunc(d) || std::abs(d) > 9.0e15)
                return false;
            *out = qint64(d);
        }
        return true;
    }
    default:
        *out = value.toLongLong(&ok);
        return ok;
    }
}

// ISO text first (files and the database), then the slashed form users and older data write.
QDateTime parseDateTimeText(const QString &text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (dt.isValid())
        return dt;
    // Each slashed form is tried in turn until one gives a valid result; M, d and H take one or
    // two digits.
    for (const char *format : {"yyyy/M/d H:mm:ss.zzz", "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d"}) {
        dt = QDateTime::fromString(text, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    // An invalid QDateTime when no form fits; ConvertFieldValue treats that as a failed
    // conversion.
    return {};
}

} // namespace

// Linear search of typeNames; an enum value missing from the table is written as "text".
QString FieldTypeName(FieldType type)
{
    for (const TypeName &t : typeNames) {
        if (t.type == type)
            return QString::fromLatin1(t.name);
    }
    return QStringLiteral("text");
}

// Case-insensitive, so "Int32" and "INT32" both give FieldType::Int32; *type is left untouched
// when the name is unknown.
bool FieldTypeFromName(const QString &name, FieldType *type)
{
    for (const TypeName &t : typeNames) {
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// Returns true with *out holding the converted value, or an invalid QVariant for null; on false,
// *out is not written.
bool ConvertFieldValue(const FieldDef &field, const QVariant &value, QVariant *out)
{
    // An invalid variant and a typed null both count as null, and null fits every column type.
    if (!value.isValid() || value.isNull()) {
        *out = QVariant();
        return true;
    }
    const bool isText = value.typeId() == QMetaType::QString;
    // Blank or whitespace-only text means null for every non-text column, instead of failing to
    // parse.
    if (isText && field.type != FieldType::Text && field.type != FieldType::NarrowText
        && value.toString().trimmed().isEmpty()) {
        *out = QVariant();
        return true;
    }
    switch (field.type) {
    case FieldType::Text:
    case FieldType::NarrowText:
        // A date-time put into a text column is stored as ISO text with milliseconds rather than
        // QVariant's default text.
        if (value.typeId() == QMetaType::QDateTime)
            *out = value.toDateTime().toString(Qt::ISODateWithMs);
        else
            *out = value.toString();
        return true;
    case FieldType::Counter:
    case FieldType::Int32: {
        qint64 n = 0;
        // The whole number must fit in 32 bits, so 2147483648 is refused rather than wrapped.
        if (!toWhole(value, &n) || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return false;
        *out = int(n);
        return true;
    }
    case FieldType::Byte: {
        // Out-of-range bytes are caught by the range check with limits 0 and 255.
        qint64 n = 0;
        if (!toWhole(value, &n) || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
            return false;
        *out = int(n);
        return true;
    }
    case FieldType::Double:
    case FieldType::Single: {
        bool ok = false;
        // Text is trimmed before parsing, so " 1.5 " converts; other types use QVariant's double
        // conversion.
        double d = isText ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        // Infinity and NaN are refused even when the parse succeeded.
        if (!ok || !std::isfinite(d))
            return false;
        // A Single column keeps the value rounded to float precision, so 0.1 is stored as the
        // double nearest float 0.1, about 0.100000001.
        if (field.type == FieldType::Single)
            d = double(float(d));
        *out = d;
        return true;
    }
    case FieldType::Bool: {
        bool ok = true;
        bool b = false;
        if (isText)
            b = textToBool(value.toString(), &ok);
        else if (value.typeId() == QMetaType::Bool)
            b = value.toBool();
        else {
            // Numbers and other convertible types are true when non-zero; a type with no double
            // conversion leaves ok false and fails.
            const double d = value.toDouble(&ok);
            b = d != 0;
        }
        if (!ok)
            return false;
        *out = b;
        return true;
    }
    case FieldType::DateTime: {
        QDateTime dt;
        // Only QDateTime, QDate and text are accepted; any other type leaves dt invalid and fails.
        if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (isText)
            dt = parseDateTimeText(value.toString().trimmed());
        if (!dt.isValid())
            return false;
        // Date-times are kept as local wall-clock times, as the files and the database hold them.
        *out = dt.timeSpec() == Qt::LocalTime ? dt : dt.toLocalTime();
        return true;
    }
    // Any value is taken as bytes through QVariant::toByteArray, so this case never fails.
    case FieldType::Blob:
        *out = value.toByteArray();
        return true;
    }
    // Reached only for a value outside the FieldType enumerators, since every named type returns
    // above.
    return false;
}

// Large or tiny values switch to exponent form, so 1e20 reads as "1e+20".
QString FieldRangeMessage(double value, const QString &fieldName, double minValue, double maxValue)
{
    // The %g of the message shows up to 15 significant digits.
    auto g = [](double v) { return QString::number(v, 'g', 15); };
    return QStringLiteral("%1 はフィールド '%2' の値として有効ではありません。有効な範囲は %3 から %4 までです")
        .arg(g(value), fieldName, g(minValue), g(maxValue));
}

// Shows the value through QVariant::toString, so a type without a text conversion appears as empty
// quotes.
QString FieldConvertMessage(const QVariant &value, const QString &fieldName)
{
    return QStringLiteral("'%1' はフィールド '%2' の値として正しくありません").arg(value.toString(), fieldName);
}

namespace {

// Rounds |value| to `decimals` places, halves away from zero, working on the decimal digits
// of its 15-significant-digit form so that 0.15 rounds to 0.2 as the user reads it.
QString roundedDigits(double value, int decimals)
{
    // Fourteen digits after the point give the 15 significant digits that the rounding works on;
    // the sign is dropped here and added back by FormatNumberPattern.
    const QString e = QString::number(std::abs(value), 'e', 14); // d.dddddddddddddde±xx
    const qsizetype ePos = e.indexOf(u'e');
    // The mantissa digits without the point: always 15 of them.
    QString digits = e.left(ePos);
    digits.remove(u'.');
    // exponent is how far the point moves right; it is negative for values below 1.
    const int exponent = e.mid(ePos + 1).toInt();
    // The decimal point sits after (exponent + 1) digits.
    int pointPos = exponent + 1;
    // For values below 1, zeros go in front so the point sits after one leading 0. For example,
    // 0.004 gives "000400..." with pointPos 1.
    if (pointPos <= 0) {
        digits.prepend(QString(-pointPos + 1, u'0'));
        pointPos = 1;
    }
    // keep is how many digits survive, and digits[keep] is the first digit dropped.
    const int keep = pointPos + decimals;
    // Large values have fewer digits than keep + 1 (1e20 with 2 decimals needs 24), so zeros pad
    // the tail and the rounding digit exists.
    if (digits.size() < keep + 1)
        digits.append(QString(keep + 1 - digits.size(), u'0'));
    // Only the first dropped digit decides, so 0.149 with 1 decimal gives 0.1 while 0.15 gives
    // 0.2.
    const bool roundUp = digits.at(keep) >= u'5';
    digits.truncate(keep);
    // The carry ripples left through the 9s. When every kept digit was 9, a new leading 1 extends
    // the integer part: 9.96 with 1 decimal goes from "99" to "00" to "100" with pointPos 2,
    // giving "10.0".
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend(u'1');
            ++pointPos;
        }
    }
    // Leading zeros from the padding are trimmed but one is kept, so values below 1 read as
    // "0.xx".
    QString intPart = digits.left(pointPos);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    // With 0 decimals there is no fraction and no point is written.
    const QString frac = digits.mid(pointPos);
    return frac.isEmpty() ? intPart : intPart + u'.' + frac;
}

} // namespace

// Works in three steps. It rounds to as many places as the fraction pattern has characters, drops
// trailing zeros beyond the count of '0's, then drops a lone integer 0 when the integer pattern
// has no '0'. Only these counts matter, not where the '0's stand. With "#0.0#", 3.1 rounds to
// "3.10" and ends as "3.1".
QString FormatNumberPattern(double value, const QString &pattern)
{
    const qsizetype dot = pattern.indexOf(u'.');
    const QString intPattern = dot < 0 ? pattern : pattern.left(dot);
    const QString fracPattern = dot < 0 ? QString() : pattern.mid(dot + 1);
    const int required = int(fracPattern.count(u'0'));
    const int decimals = int(fracPattern.size());
    QString text = roundedDigits(value, decimals);
    QString intPart = text.section(u'.', 0, 0);
    QString frac = text.section(u'.', 1);
    while (frac.size() > required && frac.endsWith(u'0'))
        frac.chop(1);
    // Checked on the rounded text, so -0.04 with pattern "0.0" prints "0.0" rather than "-0.0".
    const bool isZero = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    // With "#.00", 0.5 shows as ".50".
    if (intPart == u"0" && !intPattern.contains(u'0'))
        intPart.clear();
    QString result = frac.isEmpty() ? intPart : intPart + u'.' + frac;
    // Nothing is left, as with "#" and 0 or "#.#" and 0.04: a '0' in the integer pattern gives
    // "0", otherwise the result is empty text.
    if (result.isEmpty() || result == u".")
        return intPattern.contains(u'0') ? QStringLiteral("0") : QString();
    if (value < 0 && !isZero)
        result.prepend(u'-');
    return result;
}

// Walks the pattern one run of equal letters at a time, ignoring case, and maps each run to Qt's
// notation: "yyyy/mm/dd hh:nn:ss" becomes "yyyy/MM/dd hh:mm:ss".
QString DelphiToQtDateFormat(const QString &pattern)
{
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        // Lower-cased so "YYYY" and "yyyy" map alike; pass-through tokens come out lower-case too.
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        const QString token(run, c);
        if (c == u'y') {
            // Runs of one or two y give a two-digit year; three or more give four digits.
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c == u'm') {
            // "mm" right after an hour means minutes, as in Delphi.
            out += afterHour ? QString(run, u'm') : QString(run, u'M');
        } else if (c == u'n') {
            // n is the minutes letter; runs longer than two are cut to "mm".
            out += QString(qMin<qsizetype>(run, 2), u'm');
        } else if (c == u'd' || c == u'h' || c == u's') {
            // Day, hour and second letters pass through at their run length.
            out += token;
        } else if (c == u'z') {
            // Any run of z becomes three-digit milliseconds.
            out += QStringLiteral("zzz");
        } else if (c.isLetter()) {
            // Other letters are quoted so Qt prints them literally instead of reading them as
            // format letters.
            out += u'\'' + token + u'\'';
        } else {
            // Separators such as '/', ':' and ' ' are copied as they are.
            out += token;
        }
        // Only letters end the hour context and separators keep it, which lets "hh:mm" read mm as
        // minutes while "dd/mm" reads it as months.
        if (c == u'h')
            afterHour = true;
        else if (c.isLetter())
            afterHour = false;
        i += run;
    }
    return out;
}

// Empty text for null; otherwise the text is chosen by column type and displayFormat.
QString FormatFieldText(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (field.type) {
    case FieldType::Bool: {
        // A format like "Y;N" gives the true and false words; any other format, including an empty
        // one, falls back to True/False.
        const QStringList words = field.displayFormat.split(u';');
        if (words.size() == 2)
            return value.toBool() ? words.at(0) : words.at(1);
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Counter:
    case FieldType::Int32:
    case FieldType::Byte:
    case FieldType::Double:
    case FieldType::Single:
        // A display format goes through FormatNumberPattern for every numeric type, integers
        // included, through their double value.
        if (!field.displayFormat.isEmpty())
            return FormatNumberPattern(value.toDouble(), field.displayFormat);
        // Without a format, Single shows 7 significant digits and Double 15, so a Single stored as
        // 0.100000001 reads as "0.1"; integer types print their whole value.
        return field.type == FieldType::Double || field.type == FieldType::Single
            ? QString::number(value.toDouble(), 'g', field.type == FieldType::Single ? 7 : 15)
            : QString::number(value.toLongLong());
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (!field.displayFormat.isEmpty())
            return dt.toString(DelphiToQtDateFormat(field.displayFormat));
        // Without a format, date-times use a fixed 24-hour layout.
        return dt.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }
    case FieldType::Blob:
        // Blob content is never shown, only a placeholder.
        return QStringLiteral("(BLOB)");
    default:
        // Text and NarrowText show as stored.
        return value.toString();
    }
}

namespace {

bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Bool counts as a number here, so true and 1 compare equal.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

int CompareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Null sorts before any value, and two nulls are equal.
    const bool na = isNull(a), nb = isNull(b);
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        // Compared in place: sorting calls this a million times for a large table.
        const int c = QString::compare(*static_cast<const QString *>(a.constData()),
            *static_cast<const QString *>(b.constData()), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (isNumber(a) && isNumber(b)) {
        // Two integer variants compare as 64-bit integers, which keeps values beyond 2^53 exact.
        // Any other pair of numbers, including Bool, UInt and ULongLong, compares as doubles.
        if ((ta == QMetaType::Int || ta == QMetaType::LongLong)
            && (tb == QMetaType::Int || tb == QMetaType::LongLong)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        // NaN is neither less nor greater than anything, so it compares equal.
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime) {
        // Comparing date and time of day avoids a time-zone conversion per comparison.
        const QDateTime &x = *static_cast<const QDateTime *>(a.constData());
        const QDateTime &y = *static_cast<const QDateTime *>(b.constData());
        // Compares the stored date and time-of-day fields, not the instant, so values in different
        // time specs order by their wall-clock readings.
        const QDate dx = x.date(), dy = y.date();
        if (dx != dy)
            return dx < dy ? -1 : 1;
        const QTime tx = x.time(), ty = y.time();
        return tx < ty ? -1 : (tx > ty ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        // Byte-wise comparison; letter case is ignored only for texts.
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Mixed types, such as a number against a text, fall back to comparing their text forms, so 10
    // sorts before "9".
    const int c
        = QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Walks both strings in step, comparing either one digit run as a number or one non-digit
// character at a time.
int CompareNumbersAsNumbers(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    // Both tests must pass, so full-width digits count while characters that carry a digit value
    // but are not decimal digits do not.
    const auto isDigit = [](QChar c) { return c.digitValue() >= 0 && c.isDigit(); };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a.at(i)) && isDigit(b.at(j))) {
            // Leading zeros skipped, the longer run of digits is the larger number.
            qsizetype ei = i, ej = j;
            while (ei < a.size() && isDigit(a.at(ei)))
                ++ei;
            while (ej < b.size() && isDigit(b.at(ej)))
                ++ej;
            qsizetype si = i, sj = j;
            // The si + 1 < ei bound keeps at least one digit, so "000" counts as the one-digit
            // number 0.
            while (si + 1 < ei && a.at(si).digitValue() == 0)
                ++si;
            while (sj + 1 < ej && b.at(sj).digitValue() == 0)
                ++sj;
            // Once leading zeros are dropped, more digits means a larger number: "A9" against
            // "A10" compares 1 digit with 2 and returns -1.
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            for (; si < ei; ++si, ++sj) {
                // For runs of equal length, the first differing digit decides by digit value, so a
                // full-width 2 equals an ASCII 2.
                const int x = a.at(si).digitValue(), y = b.at(sj).digitValue();
                if (x != y)
                    return x < y ? -1 : 1;
            }
            i = ei;
            j = ej;
            continue;
        }
        // Two non-digits, or a digit against a non-digit, compare by UTF-16 code unit.
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j) ? -1 : 1;
        ++i;
        ++j;
    }
    // When one string runs out first, the longer one is greater, so "A1" comes before "A1b".
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // Numerically equal texts such as "02" and "2" are ordered by plain comparison, so "02" comes
    // first and only identical strings return 0.
    const int c = QString::compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
