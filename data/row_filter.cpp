/*
 * Parses a filter expression into a tree once, then evaluates that tree against each row.
 * RowFilter::parse gives the text and the column list to Parser. Parser first splits the whole
 * text into tokens, then builds Node objects by recursive descent: Or binds loosest, then And,
 * then Not and parentheses, then single comparisons. A literal compared with a column is converted
 * to that column's type while parsing, so evaluation only fetches row values through the caller's
 * ValueOf callback and compares them with CompareFieldValues. A parse error keeps the first
 * message recorded and yields no filter.
 */
#include "data/row_filter.h"

#include <QDateTime>
#include <QRegularExpression>

#include <vector>

namespace {

// Treats both an invalid QVariant, as produced by the Null literal, and a variant whose isNull()
// is true as a missing value.
bool isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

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

// Returns only -1, 0 or 1. Missing values sort first, and two missing values are equal. Same-kind
// pairs of text, numbers, date-times or byte arrays get their own comparison. Every other pair is
// compared as text through toString, so Int 10 against the text '9' compares "10" with "9" and
// gives -1.
int CompareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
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
        // Only two signed integers compare exactly as qint64. Any other numeric mix, including
        // Bool, UInt and ULongLong, goes through double: Int 3 against Double 2.5 compares 3.0
        // with 2.5 and gives 1.
        if ((ta == QMetaType::Int || ta == QMetaType::LongLong)
            && (tb == QMetaType::Int || tb == QMetaType::LongLong)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two date-times with the same date and time of day compare equal even when their time zones
    // differ.
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime) {
        // Comparing date and time of day avoids a time-zone conversion per comparison.
        const QDateTime &x = *static_cast<const QDateTime *>(a.constData());
        const QDateTime &y = *static_cast<const QDateTime *>(b.constData());
        const QDate dx = x.date(), dy = y.date();
        if (dx != dy)
            return dx < dy ? -1 : 1;
        const QTime tx = x.time(), ty = y.time();
        return tx < ty ? -1 : (tx > ty ? 1 : 0);
    }
    // Byte arrays compare byte by byte, and the case flag plays no part.
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c
        = QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// One node of the parsed tree. And and Or use left and right, and Not uses only left. IsNull, Like
// and Compare use operand a; Compare also uses b, and Like also uses pattern. Nodes are held as
// shared const pointers, so after parsing they are only read.
struct RowFilter::Node
{
    enum class Kind { And, Or, Not, Compare, Like, IsNull };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    struct Operand
    {
        int field = -1; // -1: the literal
        QVariant literal;
    };

    Kind kind = Kind::Compare;
    Op op = Op::Eq;
    bool negate = false; // Not Like, Is Not Null
    std::shared_ptr<const Node> left, right;
    Operand a, b;
    QRegularExpression pattern;
};

namespace {

// bracketed marks a name written in [brackets], which keeps it from being read as a keyword such
// as And, Null or True.
struct Token
{
    enum class Type { End, Name, Text, Number, Symbol } type = Type::End;
    QString text;
    bool bracketed = false;
};

// Holds references to the expression text and the field list, so it must not outlive them. Each
// instance parses once: parseAll tokenizes and then runs the grammar, and error keeps the first
// failure.
class Parser
{
public:
    Parser(const QString &text, const FieldList &fields)
        : m_text(text)
        , m_fields(fields)
    {
    }

    // The whole text is tokenized before any grammar runs, so a bad character anywhere fails
    // first. Tokens left over after a complete expression are reported rather than ignored, e.g.
    // the second comparison in "a = 1 b = 2".
    std::shared_ptr<const RowFilter::Node> parseAll()
    {
        if (!tokenize())
            return nullptr;
        auto node = parseOr();
        if (node && peek().type != Token::Type::End)
            return fail(QStringLiteral("フィルタ式の '%1' 以降が正しくありません").arg(peek().text));
        return node;
    }

    QString error;

private:
    using NodePtr = std::shared_ptr<const RowFilter::Node>;
    using Node = RowFilter::Node;

    // Only the first message is kept, so the innermost failure is reported rather than a later one
    // from a caller unwinding. It returns null so grammar methods can return its result directly.
    NodePtr fail(const QString &message)
    {
        if (error.isEmpty())
            error = message;
        return nullptr;
    }

    bool tokenize()
    {
        const QString &s = m_text;
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == u'\'') {
                QString text;
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    if (s.at(i) == u'\'') {
                        if (i + 1 < s.size() && s.at(i + 1) == u'\'') {
                            text += u'\'';
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    text += s.at(i++);
                }
                if (!closed) {
                    fail(QStringLiteral("フィルタ式の引用符が閉じていません"));
                    return false;
                }
                m_tokens.push_back({Token::Type::Text, text});
            } else if (c == u'[') {
                // A bracketed name ends at the first ], so it cannot contain one. Everything in
                // between, spaces included, is the name.
                const qsizetype close = s.indexOf(u']', i + 1);
                if (close < 0) {
                    fail(QStringLiteral("フィルタ式の [ が閉じていません"));
                    return false;
                }
                m_tokens.push_back({Token::Type::Name, s.mid(i + 1, close - i - 1), true});
                i = close + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s.at(i + 1).isDigit())) {
                const qsizetype start = i;
                while (i < s.size() && (s.at(i).isDigit() || s.at(i) == u'.'))
                    ++i;
                m_tokens.push_back({Token::Type::Number, s.mid(start, i - start)});
            } else if (c.isLetter() || c == u'_') {
                const qsizetype start = i;
                while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == u'_'))
                    ++i;
                m_tokens.push_back({Token::Type::Name, s.mid(start, i - start)});
            } else if (c == u'<' || c == u'>' || c == u'!') {
                QString op(c);
                if (i + 1 < s.size() && (s.at(i + 1) == u'=' || (c == u'<' && s.at(i + 1) == u'>')))
                    op += s.at(i + 1);
                if (op == u"!") {
                    fail(QStringLiteral("フィルタ式に使えない文字 '!' があります"));
                    return false;
                }
                i += op.size();
                m_tokens.push_back({Token::Type::Symbol, op});
            } else if (c == u'=' || c == u'(' || c == u')' || c == u'-') {
                m_tokens.push_back({Token::Type::Symbol, QString(c)});
                ++i;
            } else {
                fail(QStringLiteral("フィルタ式に使えない文字 '%1' があります").arg(c));
                return false;
            }
        }
        return true;
    }

    const Token &peek() const
    {
        // Past the last token, peek returns a shared End token, so callers need no bounds check.
        static const Token end;
        return m_pos < m_tokens.size() ? m_tokens[m_pos] : end;
    }
    // Keywords match in any letter case, but only as bare names.
    bool isWord(const Token &t, const char *word) const
    {
        return t.type == Token::Type::Name && !t.bracketed
            && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool acceptWord(const char *word)
    {
        if (!isWord(peek(), word))
            return false;
        ++m_pos;
        return true;
    }
    bool acceptSymbol(const QString &symbol)
    {
        if (peek().type != Token::Type::Symbol || peek().text != symbol)
            return false;
        ++m_pos;
        return true;
    }

    // Builds a left-leaning chain: "p or q or r" becomes Or(Or(p, q), r). A missing right side
    // after Or fails the whole parse.
    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (left && acceptWord("or")) {
            NodePtr right = parseAnd();
            if (!right)
                return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Or;
            node->left = left;
            node->right = right;
            left = node;
        }
        return left;
    }

    // Each side of Or is parsed here, so And binds tighter: "x or y and z" is x or (y and z).
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (left && acceptWord("and")) {
            NodePtr right = parseNot();
            if (!right)
                return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::And;
            node->left = left;
            node->right = right;
            left = node;
        }
        return left;
    }

    // Not applies to what follows it, which may itself start with Not or a parenthesis. A
    // parenthesized group is parsed from Or again and must end with ).
    NodePtr parseNot()
    {
        if (acceptWord("not")) {
            NodePtr inner = parseNot();
            if (!inner)
                return nullptr;
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Not;
            node->left = inner;
            return node;
        }
        if (acceptSymbol(QStringLiteral("("))) {
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (!acceptSymbol(QStringLiteral(")")))
                return fail(QStringLiteral("フィルタ式の括弧が閉じていません"));
            return inner;
        }
        return parseComparison();
    }

    // Consumes one token, or two for a negative number. True and false become bool literals and
    // null becomes an invalid QVariant. Any other bare or bracketed name must be in the field
    // list, and its index is stored.
    bool parseOperand(Node::Operand *operand)
    {
        const Token t = peek();
        if (t.type == Token::Type::End) {
            fail(QStringLiteral("フィルタ式が途中で終わっています"));
            return false;
        }
        ++m_pos;
        if (t.type == Token::Type::Text) {
            operand->literal = t.text;
            return true;
        }
        // A minus counts only directly before a number, so -3 is a literal, while a minus before a
        // name or text fails below.
        if (t.type == Token::Type::Symbol && t.text == u"-" && peek().type == Token::Type::Number) {
            const Token n = peek();
            ++m_pos;
            return numberLiteral(u'-' + n.text, operand);
        }
        if (t.type == Token::Type::Number)
            return numberLiteral(t.text, operand);
        if (t.type == Token::Type::Name) {
            if (!t.bracketed && (isWord(t, "true") || isWord(t, "false"))) {
                operand->literal = isWord(t, "true");
                return true;
            }
            if (!t.bracketed && isWord(t, "null")) {
                operand->literal = QVariant();
                return true;
            }
            operand->field = m_fields.indexOf(t.text);
            if (operand->field < 0) {
                fail(QStringLiteral("フィールド '%1' が見つかりません").arg(t.text));
                return false;
            }
            return true;
        }
        fail(QStringLiteral("フィルタ式の '%1' が正しくありません").arg(t.text));
        return false;
    }

    // Tries a whole number first, so "12" becomes qint64 12 while "1.5" falls back to double. An
    // integer too large for qint64 also fails toLongLong and is kept as a double.
    bool numberLiteral(const QString &text, Node::Operand *operand)
    {
        bool ok = false;
        const qint64 whole = text.toLongLong(&ok);
        if (ok) {
            operand->literal = whole;
            return true;
        }
        const double d = text.toDouble(&ok);
        if (!ok) {
            fail(QStringLiteral("フィルタ式の数値 '%1' が正しくありません").arg(text));
            return false;
        }
        operand->literal = d;
        return true;
    }

    // A literal compared with a column takes the column's type, so that 'True', '12' or a
    // date text compare as the column's values do.
    bool typeLiteral(Node::Operand &literal, const Node::Operand &column)
    {
        // Nothing changes when the literal side is itself a column, the other side is not a
        // column, or the literal is Null. A literal that ConvertFieldValue rejects or turns into
        // null makes the comparison a parse error naming the value and the column.
        if (literal.field >= 0 || column.field < 0 || isNull(literal.literal))
            return true;
        const FieldDef &def = m_fields.at(column.field);
        QVariant converted;
        if (!ConvertFieldValue(def, literal.literal, &converted) || isNull(converted)) {
            fail(QStringLiteral("'%1' はフィールド '%2' と比較できません").arg(literal.literal.toString(), def.name));
            return false;
        }
        literal.literal = converted;
        return true;
    }

    // After the first operand, the next tokens choose the form: Is [Not] Null, [Not] Like with a
    // quoted pattern, or a comparison operator followed by a second operand.
    NodePtr parseComparison()
    {
        auto node = std::make_shared<Node>();
        if (!parseOperand(&node->a))
            return nullptr;
        if (acceptWord("is")) {
            node->kind = Node::Kind::IsNull;
            node->negate = acceptWord("not");
            if (!acceptWord("null"))
                return fail(QStringLiteral("Is の後に Null がありません"));
            return node;
        }
        // Not is taken here only when Like follows it. Otherwise it stays unconsumed, and parsing
        // fails below for lack of an operator.
        const bool notLike
            = isWord(peek(), "not") && m_pos + 1 < m_tokens.size() && isWord(m_tokens[m_pos + 1], "like");
        if (notLike)
            ++m_pos;
        if (acceptWord("like")) {
            node->kind = Node::Kind::Like;
            node->negate = notLike;
            const Token t = peek();
            if (t.type != Token::Type::Text)
                return fail(QStringLiteral("Like の後に引用符で囲んだパターンがありません"));
            ++m_pos;
            QString rx;
            // Turns the Like pattern into a regular expression: % becomes any run of characters, _
            // exactly one character, and everything else is escaped. For example 'A_%' becomes
            // A..*, anchored, which matches AB and ABC but not A. DotMatchesEverythingOption lets
            // % and _ match line breaks too.
            for (QChar ch : t.text) {
                if (ch == u'%')
                    rx += QStringLiteral(".*");
                else if (ch == u'_')
                    rx += u'.';
                else
                    rx += QRegularExpression::escape(QString(ch));
            }
            node->pattern = QRegularExpression(
                QRegularExpression::anchoredPattern(rx), QRegularExpression::DotMatchesEverythingOption);
            return node;
        }
        // != is accepted as another spelling of <>.
        static const std::pair<const char16_t *, Node::Op> ops[] = {
            {u"=", Node::Op::Eq},
            {u"<>", Node::Op::Ne},
            {u"!=", Node::Op::Ne},
            {u"<", Node::Op::Lt},
            {u"<=", Node::Op::Le},
            {u">", Node::Op::Gt},
            {u">=", Node::Op::Ge},
        };
        const Token t = peek();
        bool found = false;
        if (t.type == Token::Type::Symbol) {
            for (const auto &[text, op] : ops) {
                if (t.text == QStringView(text)) {
                    node->op = op;
                    found = true;
                }
            }
        }
        if (!found)
            return fail(QStringLiteral("フィルタ式に比較演算子がありません"));
        ++m_pos;
        node->kind = Node::Kind::Compare;
        if (!parseOperand(&node->b))
            return nullptr;
        // Conversion is tried in both directions, so the literal may stand on either side: 'x' =
        // [Name] and [Name] = 'x' convert alike.
        if (!typeLiteral(node->b, node->a) || !typeLiteral(node->a, node->b))
            return nullptr;
        return node;
    }

    const QString &m_text;
    const FieldList &m_fields;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
};

// And and Or short-circuit, so the right side is not evaluated, and its values not fetched, when
// the left side already decides. Operands are reached by reference to what valueOf returns.
bool evaluate(const RowFilter::Node &node, const RowFilter::ValueOf &valueOf)
{
    using Node = RowFilter::Node;
    auto operand
        = [&](const Node::Operand &o) -> const QVariant & { return o.field >= 0 ? valueOf(o.field) : o.literal; };
    switch (node.kind) {
    case Node::Kind::And:
        return evaluate(*node.left, valueOf) && evaluate(*node.right, valueOf);
    case Node::Kind::Or:
        return evaluate(*node.left, valueOf) || evaluate(*node.right, valueOf);
    case Node::Kind::Not:
        return !evaluate(*node.left, valueOf);
    // Is Null holds when the value is missing, and Is Not Null when it is present.
    case Node::Kind::IsNull: {
        return isNull(operand(node.a)) != node.negate;
    }
    case Node::Kind::Like: {
        const QVariant &v = operand(node.a);
        // A missing value fails both Like and Not Like.
        if (isNull(v))
            return false;
        return node.pattern.match(v.toString()).hasMatch() != node.negate;
    }
    case Node::Kind::Compare: {
        static const QVariant emptyText = QString();
        const QVariant *a = &operand(node.a);
        const QVariant *b = &operand(node.b);
        // An empty text column reads as '' (the category filter offers the empty category).
        if (isNull(*a) && b->typeId() == QMetaType::QString)
            a = &emptyText;
        if (isNull(*b) && a->typeId() == QMetaType::QString)
            b = &emptyText;
        // Any other missing side makes every operator false, <> included: a missing number column
        // <> 5 does not match.
        if (isNull(*a) || isNull(*b))
            return false;
        // Text compares with letter case here.
        const int c = CompareFieldValues(*a, *b);
        switch (node.op) {
        case Node::Op::Eq:
            return c == 0;
        case Node::Op::Ne:
            return c != 0;
        case Node::Op::Lt:
            return c < 0;
        case Node::Op::Le:
            return c <= 0;
        case Node::Op::Gt:
            return c > 0;
        case Node::Op::Ge:
            return c >= 0;
        }
    }
    }
    // Reached only when kind or op holds a value outside the cases handled above.
    return false;
}

} // namespace

std::shared_ptr<const RowFilter> RowFilter::parse(const QString &expression, const FieldList &fields, QString *error)
{
    Parser parser(expression, fields);
    auto root = parser.parseAll();
    if (!root) {
        // error may be null when the caller does not want the reason. A generic message stands in
        // when the parser recorded none.
        if (error)
            *error = parser.error.isEmpty() ? QStringLiteral("フィルタ式が正しくありません") : parser.error;
        return nullptr;
    }
    auto filter = std::make_shared<RowFilter>();
    filter->m_root = root;
    return filter;
}

bool RowFilter::matches(const ValueOf &valueOf) const
{
    // A filter without a root, such as a default-constructed one, matches every row.
    return !m_root || evaluate(*m_root, valueOf);
}
