/*
 * Maps each FieldType to its English name. A value outside the listed enumerators falls through
 * the switch and gives "?".
 */
#include "fielddef.h"

namespace quendo::store {

QString fieldTypeName(FieldType type)
{
    // Every enumerator is listed and there is no default, so compilers that check switch coverage
    // can flag an enumerator left without a name.
    switch (type) {
    case FieldType::Text: return QStringLiteral("Text");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::Number: return QStringLiteral("Number");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::Logical: return QStringLiteral("Logical");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    case FieldType::Memo: return QStringLiteral("Memo");
    }
    return QStringLiteral("?");
}

} // namespace quendo::store
