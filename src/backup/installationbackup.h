#pragma once

#include "restorearchive.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quendo::store {
class Session;
}

namespace quendo::backup {

class Progress;

// The installation-wide data, apart from the clients' folders: the program
// folder's tables (users, profiles, rights, the client table, the program's
// change journal) and its INI files.
inline constexpr QLatin1String kInstallationArchiveTitle{"QUENDO-Backup Installation"};
QStringList installationMasks();
QStringList installationFiles(const QString &programDir);
// Where the installation's archives go: the program folder's Kasse_Backup.
QString installationBackupDir(const QString &programDir);
RestoreFolders installationFolders(const QString &programDir);

// Writes the installation archive ("INSTALLATION vom ... Uhr.FZH") and
// returns its path. Throws ArchiveError.
QString backupInstallation(const QString &programDir, const QDateTime &now, Progress &progress);

// Replaces the installation-wide files by the archive's. Refused (ArchiveError
// with the German reason) for an archive that is not an installation's and
// while anyone is logged in; the user table stays locked against logins from
// that check until the files are swapped. The restore is recorded in the
// restored program journal under the actor of session.
RestoreResult restoreInstallation(const QString &programDir, const QString &archivePath, const store::Session *session,
                                  Progress &progress, const RestoreOptions &options = {});

} // namespace quendo::backup
