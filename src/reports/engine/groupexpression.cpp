/*
 * Turns the group expressions of the report language into a function of the current data set row.
 * parse splits the text at '+', reads each part as a Term (a field, optionally with a Copy range),
 * and captures the terms in a lambda that joins their values. evaluate calls that function; a
 * default-constructed expression yields an empty string.
 */
#include "groupexpression.h"

#include "store/dataset.h"

#include <QRegularExpression>
#include <QVector>

#include <stdexcept>

namespace quendo::reports {

namespace {

struct Term
{
    QString field;
    // Copy positions count from 1, so a Term's from is shifted by one before QString::mid.
    int from = 1;    // 1-based start of Copy
    int length = -1; // -1: the whole value
};

// Field references may carry the data set's name ("MT1.KTONR"); only the field
// name matters because a report walks one data set.
QString fieldOf(const QString &reference)
{
    const int dot = reference.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? reference : reference.mid(dot + 1)).trimmed();
}

Term parseTerm(const QString &text, const QString &whole)
{
    // Both patterns are anchored, so the whole part must match. "copy" ignores letter case and
    // allows spaces around brackets, commas and parentheses.
    static const QRegularExpression plain(QStringLiteral(R"(^\[([^\]]+)\]$)"));
    static const QRegularExpression copy(QStringLiteral(R"(^copy\s*\(\s*\[([^\]]+)\]\s*,\s*(\d+)\s*,\s*(\d+)\s*\)$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    if (const auto m = plain.match(t); m.hasMatch())
        return {fieldOf(m.captured(1)), 1, -1};
    if (const auto m = copy.match(t); m.hasMatch())
        return {fieldOf(m.captured(1)), m.captured(2).toInt(), m.captured(3).toInt()};
    // The message quotes the whole expression, not just the part that failed.
    throw std::invalid_argument(
        QStringLiteral("Der Gruppenausdruck \"%1\" kann nicht gelesen werden.").arg(whole).toStdString());
}

} // namespace

GroupExpression GroupExpression::parse(const QString &text)
{
    QVector<Term> terms;
    // Empty text splits into one empty part, which matches neither pattern and throws.
    for (const QString &part : text.split(QLatin1Char('+')))
        terms.append(parseTerm(part, text));
    // The terms are captured by value, so the expression does not depend on this call. Fields are
    // looked up by name on every evaluation.
    GroupExpression expression([terms](store::DataSet &ds) {
        QString value;
        for (const Term &term : terms) {
            const QString v = ds.fieldByName(term.field).asString();
            // "Copy([A2],1,1)" on the value "4711" gives "4". mid() past the end gives a shorter
            // or empty piece. The terms are joined without a separator.
            value += term.length < 0 ? v : v.mid(term.from - 1, term.length);
        }
        return value;
    });
    // The source text is kept so that text() can return it.
    expression.m_text = text;
    return expression;
}

QString GroupExpression::evaluate(store::DataSet &dataSet) const
{
    // An expression without a function gives "" for every row, so all rows form one group.
    return m_function ? m_function(dataSet) : QString();
}

} // namespace quendo::reports
