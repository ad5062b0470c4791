#pragma once

#include <QString>
#include <QStringList>

namespace quendo::backup {

struct RestoreFolders;

// The staging folder of a restore and what a killed restore leaves in it.
// Layout: neu/ (the archive's files), alt/ (the files moved aside), a lock
// file the running restore holds, and markers for the steps of the swap:
// kAsideComplete once every old file is aside, kSwapComplete once every new
// file is in place. From these a later run tells which files are old.
namespace staging {
inline constexpr QLatin1String kOwnerLock{"LAUFEND.LCK"};
inline constexpr QLatin1String kAsideComplete{"ALT_VOLLSTAENDIG"};
inline constexpr QLatin1String kNewRemoved{"NEU_ENTFERNT"};
inline constexpr QLatin1String kSwapComplete{"FERTIG"};
// Set when an undo failed half-way: only a person can sort the files out.
inline constexpr QLatin1String kNeedsCheck{"PRUEFEN"};
} // namespace staging

// Files of dir a restore replaces: those matching one of masks, including
// the journals of old tables (played back onto a restored table they would
// damage it), without row-lock files and the booking lock of running
// sessions.
QStringList replaceableFiles(const QString &dir, const QStringList &masks);

// Creates the owner lock in a new staging folder and holds it (a kernel lock
// the system drops when the process dies); returns the descriptor to close
// at the end. Throws ArchiveError when it cannot be had.
int holdStaging(const QString &root);

// Creates an empty marker file in the staging folder and flushes it; false
// when that fails.
bool markStaging(const QString &root, const QString &marker);

// Removes the staging folder: the old files first, the markers last, so a
// kill on the way never leaves markers that no longer tell the truth.
void removeStaging(const QString &root);

enum class StagingRecovery {
    None,       // no staging folder
    Unchanged,  // killed before it moved a file: the folder was removed
    RolledBack, // killed during the swap: the previous files are back
    Completed,  // killed after the swap: the restored files stay
};

// Finds the staging folder of a restore whose process is gone and puts the
// folders back into a whole state (the previous files, unless the swap had
// completed), then removes it. Throws ArchiveError when a running restore
// still holds it or when it needs a person to check it.
StagingRecovery recoverStaging(const RestoreFolders &folders);

// The protocol line for a recovery (empty for None).
QString recoveryLine(StagingRecovery recovery, const QString &root);

} // namespace quendo::backup
