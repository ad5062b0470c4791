#pragma once

// Internal: the row locks of one table handle.

#include <QString>

struct flock;

namespace quendo::store {

// Open-file-description locks on the table's companion lock file, one byte
// per row id. They conflict between handles and processes, survive the
// closing of unrelated descriptors and vanish when the holder dies.
// Only EAGAIN/EACCES mean "held by someone else" (RecordLocked); any other
// failure is an Io error that names the errno.
class RowLocks
{
public:
    explicit RowLocks(QString tablePath) : m_tablePath(std::move(tablePath)) {}
    ~RowLocks();
    RowLocks(const RowLocks &) = delete;
    RowLocks &operator=(const RowLocks &) = delete;

    void lock(qint64 rowId);
    void unlock(qint64 rowId) noexcept;
    // Every row at once; refused with RecordLocked (and refusedMessage) while
    // another handle holds any row. Release with unlockAll().
    void lockAll(const QString &refusedMessage);
    void unlockAll() noexcept;

private:
    void ensureOpen();
    int set(short type, qint64 start, qint64 length);

    QString m_tablePath;
    int m_fd = -1;
};

namespace rowlocks {
// The lock call, replaceable so tests can make it fail like a file system
// without OFD locks; nullptr restores fcntl.
using LockCall = int (*)(int fd, int cmd, struct flock *fl);
void setLockCallForTesting(LockCall call);
} // namespace rowlocks

} // namespace quendo::store
