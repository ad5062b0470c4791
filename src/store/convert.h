#pragma once

#include "fielddef.h"
#include "value.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <optional>

namespace quendo::store {

// Conversions between the storage form of a field and what callers hand in.
// nullopt means the input cannot be a value of that field type.
std::optional<Value> valueFromText(const FieldDef &def, const QString &text);
std::optional<Value> valueFromVariant(const FieldDef &def, const QVariant &v);
QString valueToText(const FieldDef &def, const Value &v);
// The integer a double holds exactly; nullopt when it has a fraction, is not
// finite or lies outside the range of qint64.
std::optional<qint64> exactInteger(double d);
// The double's integer part; nullopt when that lies outside qint64 (or NaN).
std::optional<qint64> truncatedInteger(double d);
// Text of a double with a decimal comma and no trailing zeros.
QString germanNumber(double v);
// Readers of the stored form of dates and times.
QDate storedDate(const Value &v);
QTime storedTime(const Value &v);
QDateTime storedDateTime(const Value &v);

} // namespace quendo::store
