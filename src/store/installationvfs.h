#pragma once

#include <QString>

namespace quendo::store {

// A save over several table files leaves SQLite's journals behind when the
// process dies, and they name each other by path. Workstations mount the
// shared program folder at different places, so the names are written
// relative to the folder given here: whichever workstation opens a table next
// rolls the interrupted save back, whatever its mount point. Set once per
// process, before the first table opens; files outside the folder keep their
// real names. An empty folder or a second, different folder is ignored.
void setInstallationRoot(const QString &dir);

// The folder the journals are named relative to (canonical), empty when none.
QString installationRoot();

} // namespace quendo::store
