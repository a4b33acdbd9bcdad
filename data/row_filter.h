#pragma once
// Filter expressions of the record sets: comparisons of columns with literals or columns
// (=, <>, <, <=, >, >=, Like with % and _, Is [Not] Null) joined by And, Or, Not and
// parentheses. Texts are quoted with single quotes, a quote inside doubled; True/False and
// numbers are literals; a column name may be written in [brackets]. Comparisons of text are
// exact (letter case counts), as are Like patterns.

#include "data/field_def.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class RowFilter
{
public:
    using ValueOf = std::function<const QVariant &(int field)>;

    // Null and the reason when the expression is not valid for these columns.
    static std::shared_ptr<const RowFilter> parse(const QString &expression, const FieldList &fields, QString *error);

    bool matches(const ValueOf &valueOf) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
};

// Orders two values of one column: null first, then numbers, date-times, yes/no, texts.
int CompareFieldValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false);
