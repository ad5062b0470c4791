/*
 * Turns a filter text into a tree of Node values, then either tests rows against that tree in
 * memory or renders it as an SQL condition with bound parameters. FilterParser reads one token
 * ahead through advance() and descends by precedence: parseExpr takes or, parseTerm takes and, and
 * parseFactor takes not, parentheses and single field comparisons. parseFactor resolves each field
 * name once to its position, quoted column and type. Each literal is converted with the field's
 * definition at parse time. An empty value on either side becomes the type's empty value, so
 * matches() and the generated SQL treat an empty field alike. Any syntax, name or value problem
 * throws a StoreError of kind BadFilter.
 */
#include "filterexpr.h"

#include "convert.h"
#include "sqlnames.h"
#include "storeerror.h"

#include <QHash>

namespace quendo::store {

// And and Or nodes use left and right, and Not uses only left. Compare and Bare nodes use
// position, column and type, and only Compare sets op and literal.
struct FilterExpr::Node
{
    enum class Kind { And, Or, Not, Compare, Bare };
    enum class Op { Eq, Ne, Lt, Gt, Le, Ge };
    Kind kind = Kind::Compare;
    Op op = Op::Eq;
    // Indexes both the field list given to parse() and every row later given to matches(), so the
    // two must share one order.
    int position = -1;
    QString column; // quoted column name
    FieldType type = FieldType::Text;
    Value literal;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

namespace {

using Node = FilterExpr::Node;

// Gives the value an empty field compares as: 0 for the integral types and Logical, 0.0 for Number
// and Currency, and an empty QString for all others. For example, an empty Integer field in "field
// > 5" compares as 0 > 5, so the row fails.
Value emptyOf(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
    case FieldType::Logical:
        return Value{qint64(0)};
    case FieldType::Number:
    case FieldType::Currency:
        return Value{0.0};
    default:
        return Value{QString()};
    }
}

struct Token
{
    // End is both the initial state and the marker that the whole text has been read.
    enum class Kind { Ident, String, Number, Op, LParen, RParen, End };
    Kind kind = Kind::End;
    QString text;
};

} // namespace

// Holds references to the text and the field list, so both must outlive the parser. pos is the
// next unread character. tok is the lookahead that each parse function inspects before it calls
// advance().
struct FilterParser
{
    const QString &src;
    const QVector<FieldDef> &fields;
    qsizetype pos = 0;
    Token tok;

    [[noreturn]] void fail(const QString &why) const
    {
        throw StoreError(StoreError::Kind::BadFilter, QString(),
                         QStringLiteral("Filterausdruck \"%1\" ungültig: %2").arg(src, why));
    }

    // Skips white space and reads one token starting at pos. At the end of the text it keeps
    // yielding End, so calling it again after the last token is harmless.
    void advance()
    {
        while (pos < src.size() && src.at(pos).isSpace())
            ++pos;
        if (pos >= src.size()) {
            tok = {Token::Kind::End, {}};
            return;
        }
        const QChar c = src.at(pos);
        if (c == QLatin1Char('(')) {
            ++pos;
            tok = {Token::Kind::LParen, QStringLiteral("(")};
        } else if (c == QLatin1Char(')')) {
            ++pos;
            tok = {Token::Kind::RParen, QStringLiteral(")")};
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++pos;
            for (;;) {
                if (pos >= src.size())
                    fail(QStringLiteral("Anführungszeichen fehlt"));
                if (src.at(pos) == QLatin1Char('\'')) {
                    if (pos + 1 < src.size() && src.at(pos + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                text += src.at(pos++);
            }
            tok = {Token::Kind::String, text};
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char(']');
            const qsizetype end = src.indexOf(close, pos + 1);
            if (end < 0)
                fail(QStringLiteral("Feldname nicht abgeschlossen"));
            tok = {Token::Kind::Ident, src.mid(pos + 1, end - pos - 1)};
            pos = end + 1;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            QString op(c);
            ++pos;
            // Takes a second character for <=, >=, <> and also ==. The operator table has no ==,
            // so that token fails later in parseFactor.
            if (pos < src.size() && (src.at(pos) == QLatin1Char('=') || (c == QLatin1Char('<') && src.at(pos) == QLatin1Char('>')))) {
                op += src.at(pos);
                ++pos;
            }
            tok = {Token::Kind::Op, op};
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && pos + 1 < src.size() && src.at(pos + 1).isDigit())) {
            const qsizetype start = pos++;
            while (pos < src.size() && (src.at(pos).isDigit() || src.at(pos) == QLatin1Char('.') || src.at(pos) == QLatin1Char(',')))
                ++pos;
            tok = {Token::Kind::Number, src.mid(start, pos - start)};
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = pos++;
            while (pos < src.size() && (src.at(pos).isLetterOrNumber() || src.at(pos) == QLatin1Char('_')))
                ++pos;
            tok = {Token::Kind::Ident, src.mid(start, pos - start)};
        } else {
            fail(QStringLiteral("unerwartetes Zeichen '%1'").arg(c));
        }
    }

    bool isKeyword(const char *kw) const
    {
        return tok.kind == Token::Kind::Ident && tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // Or binds loosest. The loop builds a left-leaning tree, so a or b or c becomes (a or b) or c.
    std::unique_ptr<Node> parseExpr()
    {
        auto left = parseTerm();
        while (isKeyword("or")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Or;
            n->left = std::move(left);
            n->right = parseTerm();
            left = std::move(n);
        }
        return left;
    }

    // And binds tighter than or, so a or b and c parses as a or (b and c).
    std::unique_ptr<Node> parseTerm()
    {
        auto left = parseFactor();
        while (isKeyword("and")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::And;
            n->left = std::move(left);
            n->right = parseFactor();
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> parseFactor()
    {
        // Not takes only the next factor, so not a = 1 and b = 2 means (not a = 1) and b = 2. Not
        // may repeat.
        if (isKeyword("not")) {
            advance();
            auto n = std::make_unique<Node>();
            n->kind = Node::Kind::Not;
            n->left = parseFactor();
            return n;
        }
        if (tok.kind == Token::Kind::LParen) {
            advance();
            auto inner = parseExpr();
            if (tok.kind != Token::Kind::RParen)
                fail(QStringLiteral("schließende Klammer fehlt"));
            advance();
            return inner;
        }
        if (tok.kind != Token::Kind::Ident)
            fail(QStringLiteral("Feldname erwartet"));
        int position = -1;
        // Names match without letter case and the first match wins, so of two names that differ
        // only in case the earlier one is used.
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name.compare(tok.text, Qt::CaseInsensitive) == 0) {
                position = i;
                break;
            }
        }
        if (position < 0)
            fail(QStringLiteral("Feld %1 unbekannt").arg(tok.text));
        const FieldDef &def = fields.at(position);
        advance();
        auto n = std::make_unique<Node>();
        n->position = position;
        n->column = quoteIdentifier(def.name);
        n->type = def.type;
        // With no operator after the name, only a Logical field may stand alone, as a test for
        // true. Any other type fails here.
        if (tok.kind != Token::Kind::Op) {
            if (def.type != FieldType::Logical)
                fail(QStringLiteral("Vergleich für Feld %1 fehlt").arg(def.name));
            n->kind = Node::Kind::Bare;
            return n;
        }
        static const QHash<QString, Node::Op> ops{{QStringLiteral("="), Node::Op::Eq},
                                                  {QStringLiteral("<>"), Node::Op::Ne},
                                                  {QStringLiteral("<"), Node::Op::Lt},
                                                  {QStringLiteral(">"), Node::Op::Gt},
                                                  {QStringLiteral("<="), Node::Op::Le},
                                                  {QStringLiteral(">="), Node::Op::Ge}};
        if (!ops.contains(tok.text))
            fail(QStringLiteral("Operator %1 unbekannt").arg(tok.text));
        n->kind = Node::Kind::Compare;
        n->op = ops.value(tok.text);
        advance();
        // The value may be a quoted text, a number or a bare word, which lets True and False
        // through unquoted. Only the token's text goes to valueFromText, so '5' and 5 convert
        // alike.
        if (tok.kind != Token::Kind::String && tok.kind != Token::Kind::Number && tok.kind != Token::Kind::Ident)
            fail(QStringLiteral("Wert erwartet"));
        auto lit = valueFromText(def, tok.text);
        if (!lit)
            fail(QStringLiteral("Wert %1 passt nicht zu Feld %2").arg(tok.text, def.name));
        // A literal that converts to an empty value is stored as the type's empty value. This
        // matches the way evalNode replaces an empty field.
        n->literal = isNull(*lit) ? emptyOf(def.type) : *lit;
        advance();
        return n;
    }
};

FilterExpr::~FilterExpr() = default;

// Primes the lookahead, parses one expression and then requires the whole text to be used up. An
// empty text fails, because parseFactor expects a field name and finds End. Trailing tokens, such
// as a second comparison with no and or or, also fail.
std::unique_ptr<FilterExpr> FilterExpr::parse(const QString &text, const QVector<FieldDef> &fields)
{
    FilterParser p{text, fields};
    p.advance();
    auto root = p.parseExpr();
    if (p.tok.kind != Token::Kind::End)
        p.fail(QStringLiteral("unerwartet: %1").arg(p.tok.text));
    // Uses new rather than make_unique because the constructor is private and only this member and
    // FilterParser may call it.
    std::unique_ptr<FilterExpr> e(new FilterExpr);
    e->m_root = std::move(root);
    return e;
}

namespace {

// Walks the tree recursively. And and or stop early, so the right side is not evaluated once the
// left side decides.
bool evalNode(const Node &n, const QVector<Value> &row)
{
    switch (n.kind) {
    case Node::Kind::And:
        return evalNode(*n.left, row) && evalNode(*n.right, row);
    case Node::Kind::Or:
        return evalNode(*n.left, row) || evalNode(*n.right, row);
    case Node::Kind::Not:
        return !evalNode(*n.left, row);
    case Node::Kind::Bare: {
        const Value &v = row.at(n.position);
        // An empty field is false. Any stored value that compareValues finds different from
        // integer 0 counts as true.
        return !isNull(v) && compareValues(v, Value{qint64(0)}, false) != 0;
    }
    case Node::Kind::Compare: {
        const Value &raw = row.at(n.position);
        // The empty field is replaced before comparing, so it orders exactly like the type's empty
        // literal would.
        const Value v = isNull(raw) ? emptyOf(n.type) : raw;
        const int c = compareValues(v, n.literal, false);
        switch (n.op) {
        case Node::Op::Eq: return c == 0;
        case Node::Op::Ne: return c != 0;
        case Node::Op::Lt: return c < 0;
        case Node::Op::Gt: return c > 0;
        case Node::Op::Le: return c <= 0;
        case Node::Op::Ge: return c >= 0;
        }
    }
    }
    // Reached only for a kind or operator that none of the cases above names.
    return false;
}


// Derived from emptyOf, so the types compared as text in SQL are exactly those whose empty value
// is a QString.
bool comparesAsText(FieldType type)
{
    return std::holds_alternative<QString>(emptyOf(type));
}

// SQL for the table files (SQLite, "?" parameters) or for the server
// (PostgreSQL, "$n" parameters; texts compare by character code as here).
QString sqlNode(const Node &n, QVector<Value> &params, bool server)
{
    // Both functions return the column unless it is NULL, and then return the second argument.
    // SQLite and PostgreSQL accept different names for this.
    const QString ifNull = server ? QStringLiteral("COALESCE") : QStringLiteral("IFNULL");
    // Called right after a parameter is appended, so params.size() is that parameter's number.
    // With three values already in params, the next two marks are $4 and $5.
    auto mark = [&] { return server ? QStringLiteral("$%1").arg(params.size()) : QStringLiteral("?"); };
    switch (n.kind) {
    case Node::Kind::And:
    case Node::Kind::Or: {
        // Parameters are numbered in text order, so the left side goes first.
        const QString left = sqlNode(*n.left, params, server);
        const QString right = sqlNode(*n.right, params, server);
        return QStringLiteral("(") + left + (n.kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + right
               + QStringLiteral(")");
    }
    case Node::Kind::Not:
        return QStringLiteral("(NOT ") + sqlNode(*n.left, params, server) + QStringLiteral(")");
    case Node::Kind::Bare:
        // Same rule as evalNode: NULL becomes 0, and the row passes when the value is not 0.
        return QStringLiteral("(%1(%2,0)<>0)").arg(ifNull, n.column);
    case Node::Kind::Compare: {
        static const char *ops[] = {"=", "<>", "<", ">", "<=", ">="};
        // Each comparison adds two parameters: first the type's empty value as the NULL
        // replacement, then the literal. For example, an Integer field col >= 5 gives
        // (IFNULL(col,?)>=?) for SQLite, with params 0 and 5 in that order.
        params.append(emptyOf(n.type));
        const QString empty = mark();
        params.append(n.literal);
        const QString literal = mark();
        // On the server, text-typed comparisons get the C collation, so texts order by character
        // code as in the SQLite form. Numeric types need no collation.
        const QString collate = server && comparesAsText(n.type) ? QStringLiteral(" COLLATE \"C\"") : QString();
        // ops is indexed by int(n.op), so its order must match Op: Eq, Ne, Lt, Gt, Le, Ge.
        return QStringLiteral("(%1(%2,%3)%4%5%6)").arg(ifNull, n.column, empty, collate, QLatin1String(ops[int(n.op)]), literal);
    }
    }
    // An always-true condition, returned only for a kind that no case handles.
    return QStringLiteral("1");
}

} // namespace

// The row must hold one value per field, in the order of the field list given to parse().
bool FilterExpr::matches(const QVector<Value> &row) const
{
    return evalNode(*m_root, row);
}

// Only appends to params, so values already bound for an outer statement keep their places before
// these "?" marks.
QString FilterExpr::toSql(QVector<Value> &params) const
{
    return sqlNode(*m_root, params, false);
}

// Numbers its marks on from params.size(), so the marks fit after parameters that an enclosing
// server statement has already collected.
QString FilterExpr::toServerSql(QVector<Value> &params) const
{
    return sqlNode(*m_root, params, true);
}

} // namespace quendo::store
