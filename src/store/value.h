#pragma once

#include <QString>

#include <variant>

namespace quendo::store {

// A stored value in its storage form:
//   text and memo -> QString; integer, small integer, auto-increment and
//   logical (0/1) -> qint64; number and currency -> double;
//   date "yyyy-MM-dd", time "hh:mm:ss.zzz", date-time "yyyy-MM-ddThh:mm:ss.zzz" -> QString.
// Empty (null) is std::monostate and reads as "", 0 or false.
using Value = std::variant<std::monostate, qint64, double, QString>;

inline bool isNull(const Value &v) { return std::holds_alternative<std::monostate>(v); }

// Order used by indexes and sorting: empty first, numbers numerically, text by
// code unit (or with ASCII letters folded, as the case-insensitive indexes do).
int compareValues(const Value &a, const Value &b, bool caseInsensitive);
bool valuesEqual(const Value &a, const Value &b, bool caseInsensitive);

} // namespace quendo::store
