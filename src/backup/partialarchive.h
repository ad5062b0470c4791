#pragma once

#include <QString>

namespace quendo::backup {

// The hidden temporary file an archive is written to, held under a lock
// while this process writes it. The lock (an open-file-description lock,
// dropped by the kernel when the writer dies) tells the partial archive of
// a killed backup from one that another workstation is still writing into
// the same folder.
class PartialArchive
{
public:
    // ".NAME.PID.tmp" beside the archive.
    static QString pathFor(const QString &archivePath);

    // Locks the file just created at path; throws ArchiveError when it
    // cannot, or when a cleaner removed it before the lock was taken.
    explicit PartialArchive(const QString &path);
    // Releases the lock; removing the file is the writer's business.
    ~PartialArchive();
    PartialArchive(const PartialArchive &) = delete;
    PartialArchive &operator=(const PartialArchive &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    int m_lockFd = -1;
};

// Removes the partial archives in dir that no running backup holds: what a
// killed or crashed backup left behind. Files it cannot examine are left.
void removeAbandonedArchives(const QString &dir);

} // namespace quendo::backup
