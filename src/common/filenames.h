#pragma once

#include <QString>

namespace quendo::common {

// Installations shared with Windows workstations do not keep letter case of
// file names reliably. The path of the file or folder in dir whose name equals
// name ignoring case (an exact match preferred); dir + "/" + name when none.
QString findIgnoringCase(const QString &dir, const QString &name);
// Whether such an entry exists and is a regular file.
bool fileExistsIgnoringCase(const QString &dir, const QString &name);

} // namespace quendo::common
