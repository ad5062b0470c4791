#pragma once

#include "fielddef.h"
#include "value.h"

#include <QString>
#include <QVector>

#include <memory>

namespace quendo::store {

// A parsed filter expression. Grammar (keywords without letter case):
//   expr    := term { "or" term }
//   term    := factor { "and" factor }
//   factor  := "not" factor | "(" expr ")" | compare
//   compare := field [ op literal ]        (a bare field tests a logical field)
//   op      := "=" | "<>" | "<" | ">" | "<=" | ">="
//   literal := 'text' | number | True | False
// Literals are converted to the compared field's type: 'True'/'False' against a
// logical field, 01 against a text field stays the text "01". Empty fields
// compare as "", 0 or false.
class FilterExpr
{
public:
    struct Node;

    static std::unique_ptr<FilterExpr> parse(const QString &text, const QVector<FieldDef> &fields);
    ~FilterExpr();

    bool matches(const QVector<Value> &row) const;
    // SQL condition over the quoted column names; literals become "?" and are
    // appended to params in order.
    QString toSql(QVector<Value> &params) const;
    // The same for a PostgreSQL server: parameters "$n" numbered on from
    // those already in params, texts compared by character code.
    QString toServerSql(QVector<Value> &params) const;

private:
    FilterExpr() = default;
    std::unique_ptr<Node> m_root;
    friend struct FilterParser;
};

} // namespace quendo::store
