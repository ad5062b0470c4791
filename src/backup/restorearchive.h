#pragma once

#include <QString>

#include <functional>

namespace quendo::backup {

class Progress;

struct RestoreFolders
{
    QString clientDir;
    QString eventLogDir;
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
};

// Folder beside the client folder where a restore prepares its files.
QString stagingFolder(const QString &clientDir);

// Replaces the client's files by the archive's. The whole archive is read
// and checked first into a staging folder beside the client folder; only
// then are the current files (Kasse_*.* of the client folder, every file of
// the event-log folder, names compared without regard to letter case) moved
// aside and the restored ones moved in, by renames within one file system.
// Any failure, and a cancel, throws ArchiveError and leaves the client's
// files as they were; the old files are deleted only after success.
RestoreResult restoreArchive(const QString &archivePath, const RestoreFolders &folders, Progress &progress,
                             const RestoreOptions &options = {});

} // namespace quendo::backup
