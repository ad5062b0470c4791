#pragma once

#include <QString>

namespace quendo::store {

// Field names become quoted column names ("10" is a valid field name).
inline QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace quendo::store
