#pragma once

#include <QString>

#include <functional>

namespace quendo::store {
class DataSet;
}

namespace quendo::reports {

// The value whose change starts a new group. Built from the report language
// the report designs use ("[MT1.KTONR]", "Copy([MT1.A2],1,1)", several terms
// joined by "+") or from any function of the current row.
class GroupExpression
{
public:
    using Function = std::function<QString(store::DataSet &)>;

    GroupExpression() = default;
    explicit GroupExpression(Function function) : m_function(std::move(function)) {}

    // Throws std::invalid_argument with a German reason for a text it cannot read.
    static GroupExpression parse(const QString &text);

    bool isValid() const { return bool(m_function); }
    QString evaluate(store::DataSet &dataSet) const;
    const QString &text() const { return m_text; }

private:
    Function m_function;
    QString m_text;
};

} // namespace quendo::reports
