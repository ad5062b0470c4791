/*
 * Builds the program's version texts and the report footer from the version numbers compiled into
 * the build.
 */
#include "version.h"

namespace quendo::app {

VersionInfo programVersion()
{
    // The four QUENDO_VERSION_* macros must be defined when the program is built.
    return VersionInfo{QUENDO_VERSION_MAJOR, QUENDO_VERSION_MINOR, QUENDO_VERSION_PATCH, QUENDO_VERSION_TWEAK};
}

QString versionText()
{
    const VersionInfo v = programVersion();
    // Example: 1, 0, 0, 1 give "1.0.0 Build 1".
    return QStringLiteral("%1.%2.%3 Build %4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

QString dottedVersion()
{
    const VersionInfo v = programVersion();
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

QString reportCreationNote(int year)
{
    // The year comes from the caller and is not checked.
    return QStringLiteral("erstellt mit Vornal Quendo' - © Vornal Software ") + QString::number(year);
}

} // namespace quendo::app
