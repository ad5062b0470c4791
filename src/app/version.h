#pragma once

#include <QString>

namespace quendo::app {

// The program's version, compiled in from the build.
struct VersionInfo
{
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};

VersionInfo programVersion();

// "1.0.0 Build 1"
QString versionText();
// "1.0.0.1"
QString dottedVersion();

// Footer text of the printed reports: "erstellt mit Vornal Quendo' - " + the
// maker's notice with the given four-digit year.
QString reportCreationNote(int year);

} // namespace quendo::app
