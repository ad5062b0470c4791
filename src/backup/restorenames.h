#pragma once

#include <QString>

namespace quendo::backup {

// The name a restored file gets in targetDir. The archive keeps names in
// lower case, but the program opens its files by the catalogue's spelling,
// and a second file differing only in letter case would split a table or a
// protocol in two. So: the name of an existing file of that name (letter
// case ignored), else the catalogue's spelling of a table or protocol file,
// else the name as stored.
QString restoredName(const QString &storedName, const QString &targetDir);

} // namespace quendo::backup
