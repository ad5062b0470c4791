#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::backup {

class Progress;

struct RestoreFolders
{
    QString clientDir;
    QString eventLogDir; // empty: every file goes into clientDir
    // The files of clientDir that the archive's files replace.
    QStringList masks = {QStringLiteral("Kasse_*.*")};
    QString staging; // empty: stagingFolder(clientDir)

    QString stagingRoot() const;
};

struct RestoreResult
{
    int restored = 0;  // files placed
    int inArchive = 0; // files the archive holds
};

struct RestoreOptions
{
    qint64 writeLimit = -1; // for tests: the disk is full after this many bytes
    // The rename call; tests replace it to make a single step fail.
    std::function<int(const char *from, const char *to)> rename;
    // Called with the folder of the staged client files once the whole
    // archive is staged and checked, before anything is moved; throwing
    // ArchiveError ends the restore with nothing changed.
    std::function<void(const QString &stagedClientDir)> beforeSwap;
};

// Folder beside the client folder where a restore prepares its files.
QString stagingFolder(const QString &clientDir);

// Replaces the client's files by the archive's. The whole archive is read
// and checked first into a staging folder beside the client folder; only
// then are the current files (the masks' files of the client folder, every
// file of the event-log folder, names compared without regard to letter
// case) moved aside and the restored ones moved in, by renames within one
// file system. A restored file keeps the spelling of the file it replaces
// or of the catalogue (restoredName). Any failure, and a cancel, throws
// ArchiveError and leaves the client's files as they were; the old files
// are deleted only after success. A staging folder left by an earlier run
// is refused: recoverStaging puts it right first.
RestoreResult restoreArchive(const QString &archivePath, const RestoreFolders &folders, Progress &progress,
                             const RestoreOptions &options = {});

} // namespace quendo::backup
