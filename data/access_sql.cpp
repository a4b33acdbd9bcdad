/*
 * Translates Access (Jet) SQL text into statements for SQLite or PostgreSQL, splits scripts at
 * their semicolons, lists the :name parameters of a statement and turns Access date texts and day
 * numbers into the stored "yyyy-MM-dd HH:mm:ss.zzz" form. Every path starts with tokenize, which
 * cuts the text into tokens whose texts joined give the source back, blanks and comments included.
 * TranslateAccessSql first rebuilds "&" chains as CONCAT calls, then hands the tokens to
 * Translator. Translator::statements picks a handler from the first words, and each handler
 * renders its token ranges through Translator::text, which quotes identifiers, rewrites literals
 * and replaces a few Access functions.
 */
#include "data/access_sql.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// Space and Comment are the insignificant kinds that navigation skips; Ident is a [bracketed] or
// `backquoted` name; DqString is a double-quoted text literal; Param is ":name"; DateLit is a
// whole #…# date; Op is any other single character or one of the listed two-character operators.
enum class Tok { Space, Comment, Word, Ident, String, DqString, Param, Number, DateLit, Op };

// The kind and the exact source slice it covers, so rendering an untouched token reproduces the
// input.
struct Token
{
    Tok kind;
    QString text;
};

using Tokens = QList<Token>;

// Blanks and comments never count as neighbours when looking for the next word, operator or
// argument.
bool isSig(const Token &t)
{
    return t.kind != Tok::Space && t.kind != Tok::Comment;
}
bool isOp(const Token &t, QStringView op)
{
    return t.kind == Tok::Op && t.text == op;
}
// Matches only Word tokens, so a bracketed [Select] or a quoted 'select' is never taken for the
// keyword.
bool isWord(const Token &t, QLatin1StringView word)
{
    return t.kind == Tok::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
// Digits are allowed after the first character, but isWordStart excludes them, so "12abc" lexes as
// the Number 12 followed by the Word abc.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'$';
}

// The one text form of stored date-times; every conversion in this file ends here, with
// milliseconds always written as three digits.
QString dateText(QDate date, QTime time)
{
    return date.toString(u"yyyy-MM-dd") + u' ' + time.toString(u"HH:mm:ss.zzz");
}

// Builds the stored text from the captured parts of a date and an optional time.
QString storedFrom(int year, int month, int day, const QString &hour, const QString &minute, const QString &second,
    const QString &fraction)
{
    // QDate and QTime reject out-of-range parts (month 13, February 30, hour 25) and the function
    // then returns a null QString, which callers test with isNull.
    const QDate date(year, month, day);
    int ms = 0;
    // The fraction is read as thousandths of a second: "5" becomes "500" and so 500 ms, "12"
    // becomes "120", "123" stays 123.
    if (!fraction.isEmpty())
        ms = QString(fraction + QStringLiteral("00")).left(3).toInt();
    // Missing hour, minute or second captures are empty and toInt gives 0 for them, so a date
    // alone becomes midnight.
    const QTime time(hour.toInt(), minute.toInt(), second.toInt(), ms);
    if (!date.isValid() || !time.isValid())
        return {};
    return dateText(date, time);
}

// Optional time after blanks or a "T": hour, minute, optional second and an optional fraction of
// one to three digits, giving four capture groups after the date's three.
const QString kTimePart = QStringLiteral(R"((?:(?:\s+|T)(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?)");

// #…# literals are written in US order (m/d/yyyy) or ISO order.
QString hashDateToStored(const QString &text)
{
    // US order: group 1 is the month, group 2 the day, group 3 the four-digit year; anything else
    // falls through to the ISO and time-only readings.
    static const QRegularExpression us(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4}))") + kTimePart + QStringLiteral(R"(\s*$)"));
    const auto m = us.match(text);
    if (m.hasMatch())
        return storedFrom(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt(), m.captured(4),
            m.captured(5), m.captured(6), m.captured(7));
    return AccessDateTextToStored(text);
}

// Length of a #…# date literal starting at i, or 0 when there is none.
qsizetype hashDateLength(const QString &s, qsizetype i)
{
    // The closing "#" must lie within 40 characters; a farther "#" or one with no partner leaves
    // this "#" an operator.
    const qsizetype close = s.indexOf(u'#', i + 1);
    if (close < 0 || close - i > 40)
        return 0;
    const QString inner = s.mid(i + 1, close - i - 1);
    // The inner text must be on one line and read as a date, so "#" used otherwise (as in
    // KEN_ALL#CSV, lexed as a word) is not swallowed.
    if (inner.contains(u'\n') || hashDateToStored(inner).isNull())
        return 0;
    return close - i + 1;
}

// Each branch advances i by at least one character, so the loop ends; an unclosed string, comment
// or bracket runs to the end of the text instead of failing.
Tokens tokenize(const QString &s)
{
    Tokens out;
    const qsizetype n = s.size();
    auto at = [&](qsizetype k) { return k < n ? s.at(k) : QChar(); };
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        const QChar c = s.at(i);
        Tok kind = Tok::Op;
        if (c.isSpace()) {
            while (i < n && s.at(i).isSpace())
                ++i;
            kind = Tok::Space;
        } else if (c == u'-' && at(i + 1) == u'-') {
            // indexOf returns the position of the line break itself, so the break is left out of
            // the comment and becomes the following Space token.
            i = s.indexOf(u'\n', i);
            if (i < 0)
                i = n;
            kind = Tok::Comment;
        } else if (c == u'/' && at(i + 1) == u'*') {
            i = s.indexOf(QStringLiteral("*/"), i + 2);
            i = i < 0 ? n : i + 2;
            kind = Tok::Comment;
        } else if (c == u'\'' || c == u'"') {
            ++i;
            while (i < n) {
                // A doubled quote character inside the literal stands for one quote and does not
                // end it: 'it''s' is one String token.
                if (s.at(i) == c) {
                    if (at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == u'\'' ? Tok::String : Tok::DqString;
        } else if (c == u'[' || c == u'`') {
            // Brackets have no escape: the first "]" (or the next backquote) ends the name.
            const qsizetype close = s.indexOf(c == u'[' ? u']' : u'`', i + 1);
            i = close < 0 ? n : close + 1;
            kind = Tok::Ident;
        } else if (c == u'#' && hashDateLength(s, i) > 0) {
            i += hashDateLength(s, i);
            kind = Tok::DateLit;
        } else if (c == u':' && (isAsciiLetter(at(i + 1)) || at(i + 1) == u'_')) {
            i += 2;
            while (i < n && (isAsciiLetter(s.at(i)) || isAsciiDigit(s.at(i)) || s.at(i) == u'_'))
                ++i;
            kind = Tok::Param;
        } else if (isAsciiDigit(c) || (c == u'.' && isAsciiDigit(at(i + 1)))) {
            while (i < n && isAsciiDigit(s.at(i)))
                ++i;
            if (at(i) == u'.') {
                ++i;
                while (i < n && isAsciiDigit(s.at(i)))
                    ++i;
            }
            // An exponent is taken only when a digit follows, possibly after a sign, so in "1e" or
            // "1end" the letters start a Word.
            if ((at(i) == u'e' || at(i) == u'E')
                && (isAsciiDigit(at(i + 1)) || ((at(i + 1) == u'+' || at(i + 1) == u'-') && isAsciiDigit(at(i + 2))))) {
                i += 2;
                while (i < n && isAsciiDigit(s.at(i)))
                    ++i;
            }
            kind = Tok::Number;
        } else if (isWordStart(c)) {
            ++i;
            // The text driver's table names look like KEN_ALL#CSV.
            while (i < n && (isWordChar(s.at(i)) || (s.at(i) == u'#' && isWordChar(at(i + 1)))))
                ++i;
            kind = Tok::Word;
        } else {
            static const QStringList twoCharOps = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("::"), QStringLiteral("==")};
            // Two-character operators are matched first; any other character, including a lone "#"
            // or "&", becomes a one-character Op.
            i += twoCharOps.contains(s.mid(i, 2)) ? 2 : 1;
        }
        out.append({kind, s.mid(start, i - start)});
    }
    return out;
}

// Strips the opening quote and, when present, the closing one, then turns doubled quotes into
// single ones: 'it''s' gives it's.
QString unquoted(const QString &literal)
{
    const QChar q = literal.at(0);
    QString inner = literal.mid(1);
    if (inner.endsWith(q))
        inner.chop(1);
    return inner.replace(QString(2, q), QString(q));
}

// Returns e when only blanks and comments remain in [i, e).
qsizetype nextSig(const Tokens &t, qsizetype i, qsizetype e)
{
    while (i < e && !isSig(t.at(i)))
        ++i;
    return i;
}

// The ")" that closes the "(" at open, or e when it is missing.
qsizetype matchParen(const Tokens &t, qsizetype open, qsizetype e)
{
    // Expects open to be at "(", which brings depth to 1; nested pairs raise and lower it, and the
    // matching ")" is the one that brings it back to 0.
    int depth = 0;
    for (qsizetype i = open; i < e; ++i) {
        if (isOp(t.at(i), u"("))
            ++depth;
        else if (isOp(t.at(i), u")") && --depth == 0)
            return i;
    }
    return e;
}

using Range = std::pair<qsizetype, qsizetype>;

// The ranges between the commas of [b, e) that are not inside parentheses.
QList<Range> splitCommas(const Tokens &t, qsizetype b, qsizetype e)
{
    // Always yields at least one range: an empty [b, e) gives one empty range, and a trailing
    // comma gives an empty last range.
    QList<Range> parts;
    int depth = 0;
    qsizetype start = b;
    for (qsizetype i = b; i < e; ++i) {
        if (isOp(t.at(i), u"("))
            ++depth;
        else if (isOp(t.at(i), u")"))
            --depth;
        else if (depth == 0 && isOp(t.at(i), u",")) {
            parts.append({start, i});
            start = i + 1;
        }
    }
    parts.append({start, e});
    return parts;
}

// Words and operators that end an operand of "&" (everything that binds looser than it).
bool endsConcatOperand(const Tokens &t, qsizetype i, qsizetype e)
{
    const Token &tok = t.at(i);
    // Comparisons, commas and semicolons bind looser than "&"; arithmetic operators are
    // deliberately absent so "a + 1 & b" keeps "a + 1" as one operand.
    if (tok.kind == Tok::Op) {
        static const QStringList ops
            = {QStringLiteral(","), QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"), QStringLiteral(">"),
                QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!="), QStringLiteral(";")};
        return ops.contains(tok.text);
    }
    if (tok.kind != Tok::Word)
        return false;
    static const QStringList words = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
        QStringLiteral("XOR"), QStringLiteral("LIKE"), QStringLiteral("IS"), QStringLiteral("IN"),
        QStringLiteral("BETWEEN"), QStringLiteral("SELECT"), QStringLiteral("FROM"), QStringLiteral("WHERE"),
        QStringLiteral("AS"), QStringLiteral("ORDER"), QStringLiteral("GROUP"), QStringLiteral("BY"),
        QStringLiteral("HAVING"), QStringLiteral("SET"), QStringLiteral("VALUES"), QStringLiteral("ON"),
        QStringLiteral("JOIN"), QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"), QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"),
        QStringLiteral("ELSE"), QStringLiteral("END"), QStringLiteral("INTO"), QStringLiteral("UNION"),
        QStringLiteral("ASC"), QStringLiteral("DESC"), QStringLiteral("DISTINCT"), QStringLiteral("ALL"),
        QStringLiteral("TOP"), QStringLiteral("ESCAPE"), QStringLiteral("DEFAULT")};
    if (!words.contains(tok.text, Qt::CaseInsensitive))
        return false;
    // Left( and Right( are the string functions, not joins.
    if (isWord(tok, QLatin1StringView("LEFT")) || isWord(tok, QLatin1StringView("RIGHT"))) {
        const qsizetype n = nextSig(t, i + 1, e);
        // Left and Right end an operand only when no "(" follows, that is when they are join
        // keywords.
        return !(n < e && isOp(t.at(n), u"("));
    }
    return true;
}

// Access "a & b & c" joins texts with Null counting as empty: CONCAT(a, b, c) in both engines
// (SQLite gets a concat function on the connection). "&" binds looser than + - * /, so the
// operands are the stretches between the "&" up to the next comparison, keyword or comma.
// PostgreSQL cannot tell the type of a parameter given to CONCAT alone: it is passed as text.
Tokens rewriteConcat(const Tokens &t, qsizetype b, qsizetype e, SqlDialect dialect)
{
    // One operand piece: boundary splits the list into segments, amp marks an "&", and sig is
    // false for blanks and comments so they can be kept outside the CONCAT.
    struct Item
    {
        Tokens tokens;
        bool boundary = false;
        bool amp = false;
        bool sig = true;
    };
    QList<Item> items;
    for (qsizetype i = b; i < e; ++i) {
        // A parenthesised group becomes one item whose contents are rewritten on their own, so an
        // "&" inside it forms its own CONCAT and the whole group is one operand outside.
        if (isOp(t.at(i), u"(")) {
            const qsizetype m = matchParen(t, i, e);
            Item group;
            group.tokens.append(t.at(i));
            group.tokens.append(rewriteConcat(t, i + 1, m, dialect));
            if (m < e)
                group.tokens.append(t.at(m));
            items.append(group);
            i = m;
            continue;
        }
        items.append({{t.at(i)}, endsConcatOperand(t, i, e), isOp(t.at(i), u"&"), isSig(t.at(i))});
    }

    Tokens out;
    // Rewrites one segment between boundaries; a segment without "&" is copied as it is. Example,
    // PostgreSQL, "a & :p = b": the segment before "=" gives "CONCAT(a, CAST(:p AS TEXT))", then "
    // = b" follows unchanged.
    auto flush = [&](qsizetype s, qsizetype k) {
        bool hasAmp = false;
        for (qsizetype j = s; j < k; ++j)
            hasAmp = hasAmp || items.at(j).amp;
        if (!hasAmp) {
            for (qsizetype j = s; j < k; ++j)
                out.append(items.at(j).tokens);
            return;
        }
        // Blanks and comments at either end of the segment stay outside the call, so the spacing
        // next to the boundary words is kept.
        while (s < k && !items.at(s).sig)
            out.append(items.at(s++).tokens);
        qsizetype end = k;
        while (end > s && !items.at(end - 1).sig)
            --end;
        out.append({Tok::Word, QStringLiteral("CONCAT")});
        out.append({Tok::Op, QStringLiteral("(")});
        bool firstPart = true;
        qsizetype partStart = s;
        // j runs up to end inclusive so that the last part, after the final "&", is emitted too;
        // each part is trimmed of blanks and comments at both ends.
        for (qsizetype j = s; j <= end; ++j) {
            if (j < end && !items.at(j).amp)
                continue;
            qsizetype pb = partStart, pe = j;
            while (pb < pe && !items.at(pb).sig)
                ++pb;
            while (pe > pb && !items.at(pe - 1).sig)
                --pe;
            if (!firstPart) {
                out.append({Tok::Op, QStringLiteral(",")});
                out.append({Tok::Space, QStringLiteral(" ")});
            }
            firstPart = false;
            // Only a part made of exactly one parameter token is cast; a parameter inside a longer
            // expression is left as written.
            const bool bareParam = dialect == SqlDialect::Postgres && pe == pb + 1 && items.at(pb).tokens.size() == 1
                && items.at(pb).tokens.first().kind == Tok::Param;
            if (bareParam) {
                out.append({Tok::Word, QStringLiteral("CAST")});
                out.append({Tok::Op, QStringLiteral("(")});
            }
            for (qsizetype x = pb; x < pe; ++x)
                out.append(items.at(x).tokens);
            if (bareParam) {
                out.append({Tok::Space, QStringLiteral(" ")});
                out.append({Tok::Word, QStringLiteral("AS")});
                out.append({Tok::Space, QStringLiteral(" ")});
                out.append({Tok::Word, QStringLiteral("TEXT")});
                out.append({Tok::Op, QStringLiteral(")")});
            }
            partStart = j + 1;
        }
        out.append({Tok::Op, QStringLiteral(")")});
        for (qsizetype j = end; j < k; ++j)
            out.append(items.at(j).tokens);
    };
    qsizetype segment = 0;
    for (qsizetype k = 0; k < items.size(); ++k) {
        // Each boundary token is copied between the segments it separates and never enters a
        // CONCAT.
        if (items.at(k).boundary) {
            flush(segment, k);
            out.append(items.at(k).tokens);
            segment = k + 1;
        }
    }
    flush(segment, items.size());
    return out;
}

// Renders one Access statement for the chosen dialect; statements may overwrite tokens in m_t
// (SELECT TOP), so it is not const and is meant to be called once per Translator.
class Translator
{
public:
    Translator(Tokens tokens, SqlDialect dialect)
        : m_t(std::move(tokens))
        , m_d(dialect)
    {
    }

    QStringList statements();

private:
    bool pg() const { return m_d == SqlDialect::Postgres; }
    qsizetype next(qsizetype i, qsizetype e) const { return nextSig(m_t, i, e); }
    QString text(qsizetype b, qsizetype e) const;
    QString quoteIdent(const QString &bracketed) const;
    QString dateLiteral(const QString &stored) const;
    QString cdate(qsizetype b, qsizetype e) const;
    QString columnDef(qsizetype b, qsizetype e, QString *counterColumn) const;
    QStringList alterTable(qsizetype b, qsizetype e) const;
    QStringList createTable(qsizetype b, qsizetype e) const;

    Tokens m_t;
    SqlDialect m_d;
};

// Strips "[" or "`" and the closing mark, doubles inner double quotes and wraps the name in double
// quotes. PostgreSQL also gets A–Z lower-cased: [My Col] becomes "my col" there and "My Col" in
// SQLite.
QString Translator::quoteIdent(const QString &bracketed) const
{
    QString name = bracketed.mid(1);
    if (name.endsWith(u']') || name.endsWith(u'`'))
        name.chop(1);
    if (pg()) {
        for (QChar &c : name) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
    }
    return u'"' + name.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// PostgreSQL gets a typed TIMESTAMP literal; SQLite gets a plain string, which compares as text
// with the stored form.
QString Translator::dateLiteral(const QString &stored) const
{
    return (pg() ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'")) + stored + u'\'';
}

// CDate of a literal becomes the literal in stored form, so it compares with stored values;
// anything else is converted when the statement runs.
QString Translator::cdate(qsizetype b, qsizetype e) const
{
    // Only an argument of exactly one significant token can be converted here: a string read as a
    // date text, or a number read as Access days.
    const qsizetype arg = next(b, e);
    if (arg < e && next(arg + 1, e) == e) {
        QString stored;
        if (m_t.at(arg).kind == Tok::String || m_t.at(arg).kind == Tok::DqString)
            stored = AccessDateTextToStored(unquoted(m_t.at(arg).text));
        else if (m_t.at(arg).kind == Tok::Number)
            stored = AccessDateNumberToStored(m_t.at(arg).text.toDouble());
        if (!stored.isNull())
            return dateLiteral(stored);
    }
    // Any other argument, or a literal that does not read as a date, is converted when the
    // statement runs.
    if (pg())
        return QStringLiteral("CAST(") + text(b, e) + QStringLiteral(" AS TIMESTAMP)");
    return QStringLiteral("CDate(") + text(b, e) + u')';
}

QString Translator::text(qsizetype b, qsizetype e) const
{
    QString out;
    // prev is the last significant token seen, so qualified means the token follows a ".", as in
    // T.True or T.Now(), where the word is a column name and is left alone.
    qsizetype prev = -1;
    for (qsizetype i = b; i < e; ++i) {
        const Token &t = m_t.at(i);
        const bool qualified = prev >= 0 && isOp(m_t.at(prev), u".");
        if (isSig(t))
            prev = i;
        switch (t.kind) {
        case Tok::Ident:
            out += quoteIdent(t.text);
            continue;
        case Tok::DqString:
            // Access double-quoted text becomes a standard single-quoted literal: "it's" becomes
            // 'it''s'.
            out += u'\'' + unquoted(t.text).replace(u'\'', QStringLiteral("''")) + u'\'';
            continue;
        case Tok::DateLit:
            // tokenize made DateLit only from texts that read as dates, so the stored form taken
            // from between the two "#" is not null here.
            out += dateLiteral(hashDateToStored(t.text.mid(1, t.text.size() - 2)));
            continue;
        case Tok::Word:
            break;
        default:
            out += t.text;
            continue;
        }
        // call is true when the next significant token is "(", so Now or Date written without
        // parentheses stays a name.
        const qsizetype open = next(i + 1, e);
        const bool call = open < e && isOp(m_t.at(open), u"(");
        if (!qualified && !call && (isWord(t, QLatin1StringView("TRUE")) || isWord(t, QLatin1StringView("FALSE")))) {
            const bool value = isWord(t, QLatin1StringView("TRUE"));
            // SQLite writes booleans as 1 and 0.
            out += pg() ? (value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                        : (value ? QStringLiteral("1") : QStringLiteral("0"));
            continue;
        }
        // Jet's Like ignores letter case, as SQLite's does; PostgreSQL's ILIKE is the same.
        if (pg() && !qualified && !call && isWord(t, QLatin1StringView("LIKE"))) {
            out += QStringLiteral("ILIKE");
            continue;
        }
        if (!qualified && call) {
            const qsizetype close = matchParen(m_t, open, e);
            const bool noArgs = next(open + 1, e) == close;
            if (isWord(t, QLatin1StringView("CDATE"))) {
                out += cdate(open + 1, close);
                // Setting both i and prev to the closing ")" makes the loop resume after the call
                // and treat ")" as the previous token.
                i = prev = close;
                continue;
            }
            // IIf(condition, then, else); SQLite has iif() of its own.
            if (pg() && isWord(t, QLatin1StringView("IIF"))) {
                const QList<Range> args = splitCommas(m_t, open + 1, close);
                // With any other number of arguments IIf is left as written.
                if (args.size() == 3) {
                    out += QStringLiteral("CASE WHEN ") + text(args.at(0).first, args.at(0).second).trimmed()
                        + QStringLiteral(" THEN ") + text(args.at(1).first, args.at(1).second).trimmed()
                        + QStringLiteral(" ELSE ") + text(args.at(2).first, args.at(2).second).trimmed()
                        + QStringLiteral(" END");
                    i = prev = close;
                    continue;
                }
            }
            // Now() keeps milliseconds so the result has the stored text's precision; Date() below
            // gives midnight of the local current day.
            if (noArgs && isWord(t, QLatin1StringView("NOW"))) {
                out += pg() ? QStringLiteral("LOCALTIMESTAMP(3)")
                            : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')");
                i = prev = close;
                continue;
            }
            if (noArgs && isWord(t, QLatin1StringView("DATE"))) {
                out += pg() ? QStringLiteral("CAST(CURRENT_DATE AS TIMESTAMP)")
                            : QStringLiteral("strftime('%Y-%m-%d 00:00:00.000', 'now', 'localtime')");
                i = prev = close;
                continue;
            }
        }
        out += t.text;
    }
    return out;
}

// Counter columns carry their own primary key and YesNo columns get Jet's not-null and default
// rules in columnDef; Unknown keeps the type as written.
enum class TypeKind { Plain, Counter, YesNo, Unknown };

struct MappedType
{
    QString sql;
    TypeKind kind = TypeKind::Plain;
};

// Type names compare after upper-casing; args are the rendered texts between the type's
// parentheses, and width uses only the first of them, with 255 when there are none.
MappedType mapType(const QString &name, const QStringList &args, SqlDialect dialect)
{
    const bool pg = dialect == SqlDialect::Postgres;
    const QString upper = name.toUpper();
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (upper == QLatin1StringView(n))
                return true;
        }
        return false;
    };
    auto width = [&](int fallback) { return args.isEmpty() ? QString::number(fallback) : args.first(); };
    if (is({"TEXT", "VARCHAR", "NVARCHAR", "ALPHANUMERIC", "STRING"}))
        return {QStringLiteral("VARCHAR(") + width(255) + u')'};
    // Fixed-width text: SQLite keeps the declared CHAR(n) but never pads; PostgreSQL would pad
    // CHAR(n) with blanks on reading, so it gets VARCHAR(n) and both return what was stored.
    if (is({"CHAR", "CHARACTER", "NCHAR"}))
        return {(pg ? QStringLiteral("VARCHAR(") : QStringLiteral("CHAR(")) + width(255) + u')'};
    if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT"}))
        return {QStringLiteral("TEXT")};
    if (is({"YESNO", "BIT", "LOGICAL", "LOGICAL1", "BOOLEAN"}))
        return {QStringLiteral("BOOLEAN"), TypeKind::YesNo};
    if (is({"BYTE", "INTEGER1", "TINYINT"}))
        return {pg ? QStringLiteral("SMALLINT") : QStringLiteral("TINYINT")};
    if (is({"SHORT", "SMALLINT", "INTEGER2"}))
        return {QStringLiteral("SMALLINT")};
    if (is({"LONG", "INT", "INTEGER", "INTEGER4"}))
        return {QStringLiteral("INTEGER")};
    if (is({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"}))
        return {QStringLiteral("REAL")};
    if (is({"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER"}))
        return {pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE")};
    if (is({"CURRENCY", "MONEY"}))
        return {QStringLiteral("NUMERIC(19,4)")};
    if (is({"DECIMAL", "NUMERIC", "DEC"}))
        return {QStringLiteral("NUMERIC(") + (args.isEmpty() ? QStringLiteral("18,0") : args.join(u',')) + u')'};
    if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"}))
        return {pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME")};
    if (is({"COUNTER", "AUTOINCREMENT", "IDENTITY"}))
        return {pg ? QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
            TypeKind::Counter};
    if (is({"LONGBINARY", "BINARY", "VARBINARY", "OLEOBJECT", "GENERAL", "IMAGE"}))
        return {pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB")};
    if (is({"GUID", "UNIQUEIDENTIFIER"}))
        return {QStringLiteral("VARCHAR(38)")};
    return {QString(), TypeKind::Unknown};
}

// "name type[(args)] [constraints]" of CREATE TABLE or ALTER TABLE … ADD.
QString Translator::columnDef(qsizetype b, qsizetype e, QString *counterColumn) const
{
    const qsizetype nameAt = next(b, e);
    const qsizetype typeAt = next(nameAt + 1, e);
    // When the second token is not a word (no type, or a bracketed type name) the definition is
    // rendered as written.
    if (typeAt >= e || m_t.at(typeAt).kind != Tok::Word)
        return text(nameAt, e).trimmed();
    QStringList args;
    qsizetype rest = typeAt + 1;
    const qsizetype open = next(typeAt + 1, e);
    if (open < e && isOp(m_t.at(open), u"(")) {
        const qsizetype close = matchParen(m_t, open, e);
        for (const Range &r : splitCommas(m_t, open + 1, close))
            args.append(text(r.first, r.second).trimmed());
        rest = close + 1;
    }
    const MappedType type = mapType(m_t.at(typeAt).text, args, m_d);
    QStringList pieces {
        text(nameAt, nameAt + 1), type.kind == TypeKind::Unknown ? text(typeAt, rest).trimmed() : type.sql};
    // counterColumn receives the rendered name, the same form createTable later compares against
    // the table's primary key constraints.
    if (type.kind == TypeKind::Counter && counterColumn)
        *counterColumn = text(nameAt, nameAt + 1);

    bool notNull = false, nullable = false, hasDefault = false;
    // Walks the constraint tokens after the type; each branch that consumes several tokens sets i
    // to the last one it used, and the loop step moves past it.
    for (qsizetype i = next(rest, e); i < e; i = next(i + 1, e)) {
        const Token &t = m_t.at(i);
        const qsizetype n1 = next(i + 1, e);
        // Jet's text compression has no counterpart.
        if (isWord(t, QLatin1StringView("WITH")) && n1 < e
            && (isWord(m_t.at(n1), QLatin1StringView("COMP"))
                || isWord(m_t.at(n1), QLatin1StringView("COMPRESSION")))) {
            i = n1;
            continue;
        }
        // The counter is the key already.
        if (type.kind == TypeKind::Counter) {
            if (isWord(t, QLatin1StringView("CONSTRAINT")) && n1 < e) {
                const qsizetype n2 = next(n1 + 1, e);
                if (n2 < e && isWord(m_t.at(n2), QLatin1StringView("PRIMARY"))) {
                    // For "CONSTRAINT name PRIMARY KEY", i lands on KEY, so the loop step resumes
                    // after the whole clause.
                    i = next(n2 + 1, e);
                    continue;
                }
            }
            if (isWord(t, QLatin1StringView("PRIMARY"))) {
                i = n1;
                continue;
            }
        }
        if (isWord(t, QLatin1StringView("NOT")) && n1 < e && isWord(m_t.at(n1), QLatin1StringView("NULL"))) {
            notNull = true;
            pieces << QStringLiteral("NOT NULL");
            i = n1;
            continue;
        }
        // NULL is also written out by the generic case below; the flag only stops the yes/no NOT
        // NULL from being added.
        if (isWord(t, QLatin1StringView("NULL")))
            nullable = true;
        if (isWord(t, QLatin1StringView("DEFAULT"))) {
            hasDefault = true;
            // The DEFAULT word is emitted alone; its value either comes from the cases below or is
            // emitted by the next iteration like any other token.
            pieces << text(i, i + 1);
            // A yes/no default written as a number (Jet's True is -1): PostgreSQL's boolean
            // takes no number.
            if (pg() && type.kind == TypeKind::YesNo && n1 < e) {
                // A minus is skipped so that -1 and 1 both become TRUE and 0 becomes FALSE.
                const bool minus = isOp(m_t.at(n1), u"-");
                const qsizetype number = minus ? next(n1 + 1, e) : n1;
                if (number < e && m_t.at(number).kind == Tok::Number) {
                    pieces << (m_t.at(number).text.toDouble() != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    i = number;
                    continue;
                }
            }
            // SQLite takes a function call as a default only in parentheses.
            const qsizetype open2 = n1 < e ? next(n1 + 1, e) : e;
            if (n1 < e && m_t.at(n1).kind == Tok::Word && open2 < e && isOp(m_t.at(open2), u"(")) {
                const qsizetype close = matchParen(m_t, open2, e);
                // Example: DEFAULT Now() gives DEFAULT (LOCALTIMESTAMP(3)) in PostgreSQL, since
                // text() also rewrites the call inside.
                pieces << u'(' + text(n1, qMin(close + 1, e)) + u')';
                i = close;
            }
            continue;
        }
        // A word with an argument list (CHECK(...), a referenced table with its columns) is kept
        // as one piece so no blanks are inserted inside it.
        if (t.kind == Tok::Word && n1 < e && isOp(m_t.at(n1), u"(")) {
            const qsizetype close = matchParen(m_t, n1, e);
            pieces << text(i, qMin(close + 1, e));
            i = close;
            continue;
        }
        pieces << text(i, i + 1);
    }
    // A Jet yes/no column never holds Null and reads False until set.
    if (type.kind == TypeKind::YesNo) {
        // Example: "Flag YESNO" becomes "Flag BOOLEAN NOT NULL DEFAULT FALSE" in PostgreSQL and
        // "Flag BOOLEAN NOT NULL DEFAULT 0" in SQLite.
        if (!notNull && !nullable)
            pieces << QStringLiteral("NOT NULL");
        if (!hasDefault)
            pieces << (pg() ? QStringLiteral("DEFAULT FALSE") : QStringLiteral("DEFAULT 0"));
    }
    return pieces.join(u' ');
}

QStringList Translator::alterTable(qsizetype b, qsizetype e) const
{
    // The table name is the third significant token, after ALTER and TABLE.
    const qsizetype tableAt = next(next(b + 1, e) + 1, e);
    const qsizetype actionAt = next(tableAt + 1, e);
    if (actionAt >= e)
        return {text(b, e)};
    const QString head = QStringLiteral("ALTER TABLE ") + text(tableAt, tableAt + 1);
    const bool add = isWord(m_t.at(actionAt), QLatin1StringView("ADD"));
    const bool drop = isWord(m_t.at(actionAt), QLatin1StringView("DROP"));
    if (!add && !drop)
        return {text(b, e)};

    QStringList out;
    // Each comma-separated column becomes its own statement: "ALTER TABLE T ADD A TEXT(10), B
    // LONG" gives one ADD COLUMN for A as VARCHAR(10) and one for B as INTEGER.
    for (const Range &r : splitCommas(m_t, actionAt + 1, e)) {
        qsizetype first = next(r.first, r.second);
        if (first < r.second && isWord(m_t.at(first), QLatin1StringView("COLUMN")))
            first = next(first + 1, r.second);
        if (first >= r.second)
            return {text(b, e)}; // a dangling comma: let the engine report it
        const Token &t = m_t.at(first);
        // Constraints are not columns; the statement goes as it stands.
        for (const char *word : {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK", "INDEX"}) {
            if (isWord(t, QLatin1StringView(word)))
                return {text(b, e)};
        }
        if (add) {
            // No counter column is recorded here, so a counter added by ALTER keeps only the
            // PRIMARY KEY its mapped type carries.
            out << head + QStringLiteral(" ADD COLUMN ") + columnDef(first, r.second, nullptr);
        } else {
            // A DROP part must be a single name; anything longer leaves the statement as written.
            if (next(first + 1, r.second) != r.second)
                return {text(b, e)};
            out << head + QStringLiteral(" DROP COLUMN ") + text(first, first + 1);
        }
    }
    return out;
}

QStringList Translator::createTable(qsizetype b, qsizetype e) const
{
    // Like alterTable, the table name follows CREATE TABLE; without a "(" after it the statement
    // is rendered as written.
    const qsizetype tableAt = next(next(b + 1, e) + 1, e);
    const qsizetype open = next(tableAt + 1, e);
    if (open >= e || !isOp(m_t.at(open), u"("))
        return {text(b, e)};
    const qsizetype close = matchParen(m_t, open, e);
    QStringList columns, constraints;
    QString counter;
    for (const Range &r : splitCommas(m_t, open + 1, close)) {
        const qsizetype first = next(r.first, r.second);
        if (first >= r.second) {
            // An empty part keeps its place, so a stray comma still reaches the engine as an empty
            // list entry.
            columns << QString();
            continue;
        }
        bool constraint = false;
        for (const char *word : {"CONSTRAINT", "PRIMARY", "UNIQUE", "FOREIGN", "CHECK"})
            constraint = constraint || isWord(m_t.at(first), QLatin1StringView(word));
        if (constraint)
            constraints << text(first, r.second).trimmed();
        else
            columns << columnDef(first, r.second, &counter);
    }
    // A counter is the key already; Jet may name it once more as the table's primary key.
    if (!counter.isEmpty()) {
        // Matches a constraint that is only a one-column primary key, optionally named; it is
        // dropped when that column is the counter, compared without regard to case.
        static const QRegularExpression keyOnly(
            QStringLiteral(R"(^(?:CONSTRAINT\s+\S+\s+)?PRIMARY\s+KEY\s*\(\s*(\S+?)\s*\)$)"),
            QRegularExpression::CaseInsensitiveOption);
        constraints.removeIf([&](const QString &c) {
            const auto m = keyOnly.match(c);
            return m.hasMatch() && m.captured(1).compare(counter, Qt::CaseInsensitive) == 0;
        });
    }
    const QString tail = text(close + 1, e).trimmed();
    // Columns come first and the table constraints after them, whatever their order in the source;
    // any text after the closing ")" is appended.
    return {QStringLiteral("CREATE TABLE ") + text(tableAt, tableAt + 1) + QStringLiteral(" (")
        + (columns + constraints).join(QStringLiteral(", ")) + u')' + (tail.isEmpty() ? QString() : u' ' + tail)};
}

QStringList Translator::statements()
{
    qsizetype e = m_t.size();
    // Trailing blanks, comments and semicolons are cut off, so "DELETE * FROM T;" is handled like
    // "DELETE * FROM T".
    while (e > 0 && (!isSig(m_t.at(e - 1)) || isOp(m_t.at(e - 1), u";")))
        --e;
    const qsizetype b = next(0, e);
    if (b >= e)
        return {};
    const Token &first = m_t.at(b);

    if (isWord(first, QLatin1StringView("DELETE"))) {
        // Delete * From T, Delete T.* From T
        qsizetype k = next(b + 1, e);
        // Only a name token is checked for "T.*"; for "Delete * From T" k is already the "*".
        if (k < e && m_t.at(k).kind != Tok::Op) {
            const qsizetype dot = next(k + 1, e);
            const qsizetype star = next(dot + 1, e);
            if (dot < e && isOp(m_t.at(dot), u".") && star < e && isOp(m_t.at(star), u"*"))
                k = star;
        }
        // Both forms give "DELETE FROM T": everything after the "*" is kept.
        if (k < e && isOp(m_t.at(k), u"*"))
            return {QStringLiteral("DELETE ") + text(k + 1, e).trimmed()};
        return {text(b, e)};
    }
    if (isWord(first, QLatin1StringView("SELECT"))) {
        // SELECT [DISTINCT] TOP n … → SELECT [DISTINCT] … LIMIT n
        QString limit;
        qsizetype top = next(b + 1, e);
        if (top < e && isWord(m_t.at(top), QLatin1StringView("DISTINCT")))
            top = next(top + 1, e);
        const qsizetype count = top < e ? next(top + 1, e) : e;
        // A count is taken only when it is a Number token; TOP followed by a parameter or
        // expression is left as written.
        if (top < e && isWord(m_t.at(top), QLatin1StringView("TOP")) && count < e && m_t[count].kind == Tok::Number) {
            limit = QStringLiteral(" LIMIT ") + m_t.at(count).text;
            qsizetype last = count + 1;
            if (last < e && m_t.at(last).kind == Tok::Space)
                ++last;
            // The blanked tokens stay in place as empty Space tokens so every other index stays
            // valid; the limit goes after the whole statement.
            for (qsizetype k = top; k < last; ++k)
                m_t[k] = {Tok::Space, QString()};
        }
        // SELECT … INTO New FROM … copies rows and columns into a new table.
        int depth = 0;
        for (qsizetype i = b; i < e; ++i) {
            const Token &t = m_t.at(i);
            // Only an INTO at parenthesis depth 0 and before the top-level FROM counts, so
            // subqueries and INSERT INTO are not matched.
            if (isOp(t, u"("))
                ++depth;
            else if (isOp(t, u")"))
                --depth;
            else if (depth == 0 && isWord(t, QLatin1StringView("FROM")))
                break;
            else if (depth == 0 && isWord(t, QLatin1StringView("INTO"))) {
                const qsizetype target = next(i + 1, e);
                if (target >= e)
                    break;
                // Example: "SELECT * INTO N FROM T" becomes "CREATE TABLE N AS SELECT * FROM T",
                // with any LIMIT from TOP at the end.
                return {QStringLiteral("CREATE TABLE ") + text(target, target + 1) + QStringLiteral(" AS ")
                    + text(b, i).trimmed() + u' ' + text(target + 1, e).trimmed() + limit};
            }
        }
        return {text(b, e) + limit};
    }
    const qsizetype second = next(b + 1, e);
    if (second < e && isWord(m_t.at(second), QLatin1StringView("TABLE"))) {
        if (isWord(first, QLatin1StringView("ALTER")))
            return alterTable(b, e);
        if (isWord(first, QLatin1StringView("CREATE")))
            return createTable(b, e);
    }
    return {text(b, e)};
}

} // namespace

QStringList TranslateAccessSql(const QString &accessSql, SqlDialect dialect)
{
    // Tokens are rewritten for "&" before translation, so the CONCAT and CAST words it adds pass
    // through Translator::text like written words.
    Tokens tokens = tokenize(accessSql);
    if (std::any_of(tokens.cbegin(), tokens.cend(), [](const Token &t) { return isOp(t, u"&"); }))
        tokens = rewriteConcat(tokens, 0, tokens.size(), dialect);
    return Translator(std::move(tokens), dialect).statements();
}

QStringList SqlParameterNames(const QString &sql)
{
    QStringList names;
    for (const Token &t : tokenize(sql)) {
        // Names are returned without the colon, in order of first appearance and each once;
        // parameters inside strings or comments belong to those tokens and are not listed.
        if (t.kind == Tok::Param && !names.contains(t.text.mid(1)))
            names.append(t.text.mid(1));
    }
    return names;
}

QStringList SplitSqlScript(const QString &script)
{
    const Tokens tokens = tokenize(script);
    QStringList out;
    QString current;
    bool hasContent = false;
    // At most three uppercased words are kept, enough to see CREATE TRIGGER and CREATE TEMP
    // TRIGGER.
    QStringList words; // the first words of the statement, to recognise CREATE TRIGGER
    int depth = 0; // BEGIN … END and CASE … END inside a trigger body
    // A statement made only of blanks and comments is dropped; comments before a statement stay
    // with it.
    auto finish = [&] {
        if (hasContent)
            out.append(current.trimmed());
        current.clear();
        hasContent = false;
        words.clear();
        depth = 0;
    };
    for (const Token &t : tokens) {
        // trigger is decided from the words before the current token; once it holds, BEGIN and
        // CASE raise depth and END lowers it, so semicolons inside the body do not split.
        const bool trigger = words.size() >= 2 && words.first() == QLatin1StringView("CREATE")
            && (words.at(1) == QLatin1StringView("TRIGGER")
                || (words.size() >= 3 && words.at(2) == QLatin1StringView("TRIGGER")));
        // Semicolons inside strings, identifiers or comments are part of those tokens and never
        // split a statement.
        if (isOp(t, u";") && depth == 0) {
            finish();
            continue;
        }
        current += t.text;
        if (!isSig(t))
            continue;
        hasContent = true;
        if (t.kind == Tok::Word && words.size() < 3)
            words.append(t.text.toUpper());
        if (trigger) {
            if (isWord(t, QLatin1StringView("BEGIN")) || isWord(t, QLatin1StringView("CASE")))
                ++depth;
            else if (isWord(t, QLatin1StringView("END")) && depth > 0)
                --depth;
        }
    }
    finish();
    return out;
}

QString StoredDateTimeText(const QDateTime &dateTime)
{
    // An invalid date-time gives a null string.
    return dateTime.isValid() ? dateTime.toString(u"yyyy-MM-dd HH:mm:ss.zzz") : QString();
}

QString AccessDateTextToStored(const QString &text)
{
    // ISO order with "-", "/" or "." between year, month and day, and an optional time.
    static const QRegularExpression iso(
        QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2}))") + kTimePart + QStringLiteral(R"(\s*$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?\s*$)"));
    auto m = iso.match(text);
    if (m.hasMatch())
        return storedFrom(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4),
            m.captured(5), m.captured(6), m.captured(7));
    m = timeOnly.match(text);
    if (m.hasMatch())
        return storedFrom(1899, 12, 30, m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    return {};
}

QString AccessDateNumberToStored(double days)
{
    // A number that is not finite or lies more than 3e6 days from day zero gives a null string.
    if (!std::isfinite(days) || std::abs(days) > 3e6)
        return {};
    // The whole part counts days (also backwards); the fraction is the time of that day.
    const double whole = std::trunc(days);
    // The fraction counts forward from midnight for negative days too: -1.25 gives 1899-12-29
    // 06:00:00.000, and 1.5 gives 1899-12-31 12:00:00.000.
    qint64 ms = std::llround(std::abs(days - whole) * 86400000.0);
    QDate date = QDate(1899, 12, 30).addDays(qint64(whole));
    // Rounding can reach a full day (0.9999999999 rounds to 86400000 ms); that day is carried into
    // the date so the time stays valid.
    if (ms >= 86400000) {
        ms -= 86400000;
        date = date.addDays(1);
    }
    return dateText(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}
