#pragma once

#include <QString>
#include <QStringList>

namespace quendo::backup {

class Progress;

struct WriteResult
{
    qint64 totalSize = 0; // bytes of the files stored
    qint64 dataBytes = 0; // bytes of their file data: 4 per marker, 4 + |L| per block
    int fileCount = 0;

    // 100 - round(100 * data / total); 0 for an archive of empty files.
    int compressionRate() const;
};

struct WriteOptions
{
    qint64 writeLimit = -1; // for tests: the disk is full after this many bytes
};

// Writes the archive of files (absolute paths) to archivePath: under a
// temporary name in the same folder, flushed to the disk and then given its
// name, so an archive of that name is always complete. A failure or a cancel
// removes the temporary file and throws ArchiveError; an existing file of
// the final name is never replaced. Files are read while the program's
// tables may be open: each table (an SQLite file) inside a read transaction
// of the store, so it is stored as its last commit left it and no writer
// changes it half-way; a table that cannot be read so fails the backup.
// The archive ends with the checksums of its files.
WriteResult writeArchive(const QString &archivePath, const QString &title, const QStringList &files,
                         Progress &progress, const WriteOptions &options = {});

} // namespace quendo::backup
