#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quendo::backup {

// A file mask with "*" and "?" as the system's file dialogs read it: letter
// case ignored, and "name.*" also matches a name without an extension.
bool matchesMask(const QString &fileName, const QString &mask);

// Names of the files (no folders) in dir matching mask, sorted. The store's
// own working files are left out: row-lock files, the engine's journals and
// temporary commit files, our temporary and hidden files and the booking
// lock, which belong to the running sessions and not to the data.
// Symbolic links are never among them.
QStringList filesMatching(const QString &dir, const QString &mask);
// The symbolic links in dir matching mask: what a backup leaves out.
QStringList linksMatching(const QString &dir, const QString &mask);
bool isWorkingFile(const QString &fileName);
// The engine's rollback journal, the super-journal of a multi-file commit
// ("-mj" and hex digits), write-ahead log and shared memory, and our ".tmp"
// files: they exist only while a writer works.
bool isTemporaryFile(const QString &fileName);

// "KASSENDATEN vom 31.03.2024 um 14.05 Uhr.FZH", with " [n]" before the
// extension (smallest n from 1) when that name exists in backupDir.
QString archiveFileName(const QDateTime &now, const QString &backupDir,
                        const QString &prefix = QStringLiteral("KASSENDATEN"));
QString archiveTitle(const QString &clientNr); // "QUENDO-Backup Mandant 1000"

inline constexpr QLatin1String kArchiveMask{"KASSENDATEN*.FZH"};

// The client's own event-log folder. The session's event-log folder falls
// back to the program folder when this one is missing; a backup must never
// take that one for the client's.
QString clientEventLogDir(const QString &clientDir);

// What a backup of the client stores: the client folder's KASSE*.* files and,
// when the event-log folder exists, every file in it (absolute paths).
// A symbolic link among them is left out (into skippedLinks when given):
// it could bring any file of the machine into the archive.
QStringList backupFiles(const QString &clientDir, const QString &eventLogDir, QStringList *skippedLinks = nullptr);

// Where a restored file goes: protocol files (characters 7-9 of the name,
// in upper case, "DAS", "FIB", "SYS" or "PLA") into the event-log folder,
// every other file into the client folder.
bool belongsInEventLog(const QString &fileName);

} // namespace quendo::backup
