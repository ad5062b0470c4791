#pragma once

#include <QString>

namespace quendo::test {

// SQLite's own verdict on a table file: "ok", the first problem it finds, or
// "cannot open".
QString integrityCheck(const QString &path);

} // namespace quendo::test
