#pragma once

#include <QString>

// Names of the fields of the client table that the client screens look up by.
namespace quendo::masterdata::clientfields {

inline const QString kEnr = QStringLiteral("ENR");
inline const QString kKbz = QStringLiteral("KBZ");

} // namespace quendo::masterdata::clientfields
