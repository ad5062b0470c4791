/*
 * Locks rows of one table for one handle with open-file-description byte locks on the table's lock
 * file: row id n is byte n, and a whole-table lock covers byte 0 to the end. The lock file is
 * opened at the first lock request and closed on destruction, which drops every lock the handle
 * holds. Each lock call goes through a replaceable function pointer, so tests can substitute
 * failures.
 */
#include "rowlocks.h"

#include "sqlitefile.h"
#include "storeerror.h"

#include "common/filemodes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quendo::store {

namespace {

int systemLockCall(int fd, int cmd, struct flock *fl)
{
    return ::fcntl(fd, cmd, fl);
}

// The default is the real fcntl.
rowlocks::LockCall g_lockCall = &systemLockCall;

QString errnoText(int err)
{
    return QStringLiteral("errno %1: %2").arg(err).arg(QString::fromLocal8Bit(std::strerror(err)));
}

} // namespace

void rowlocks::setLockCallForTesting(LockCall call)
{
    // Passing null puts fcntl back.
    g_lockCall = call ? call : &systemLockCall;
}

RowLocks::~RowLocks()
{
    // A handle that never locked has no file to close.
    if (m_fd >= 0)
        ::close(m_fd);
}

void RowLocks::ensureOpen()
{
    // After a failed open m_fd stays -1, so the next request tries again.
    if (m_fd >= 0)
        return;
    // Every workstation user must be able to lock rows in it.
    m_fd = common::openSharedFile(sqlitefile::lockFilePath(m_tablePath), O_RDWR, common::kSharedFileMode);
    if (m_fd < 0) {
        // errno is saved before any other call can change it.
        const int err = errno;
        throw StoreError(StoreError::Kind::Io, m_tablePath,
                         QStringLiteral("Die Sperrdatei der Tabelle kann nicht geöffnet werden (%1)").arg(errnoText(err)));
    }
}

int RowLocks::set(short type, qint64 start, qint64 length)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    // F_OFD_SETLK never waits: a conflict returns at once with EAGAIN or EACCES. The result is 0
    // or the errno.
    return g_lockCall(m_fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

void RowLocks::lock(qint64 rowId)
{
    ensureOpen();
    // One byte at the row id's offset: row 5 locks byte 5. A row this handle already holds locks
    // again without conflict.
    const int err = set(F_WRLCK, rowId, 1);
    if (err == 0)
        return;
    if (err == EAGAIN || err == EACCES)
        throw StoreError(StoreError::Kind::RecordLocked, m_tablePath,
                         QStringLiteral("Der Datensatz wird gerade von einem anderen Benutzer bearbeitet"));
    throw StoreError(StoreError::Kind::Io, m_tablePath,
                     QStringLiteral("Der Datensatz kann nicht gesperrt werden (%1)").arg(errnoText(err)));
}

void RowLocks::unlock(qint64 rowId) noexcept
{
    // Without an open file nothing was locked, and errors are dropped to keep this noexcept.
    if (m_fd >= 0)
        set(F_UNLCK, rowId, 1);
}

void RowLocks::lockAll(const QString &refusedMessage)
{
    ensureOpen();
    const int err = set(F_WRLCK, 0, 0); // length 0: to the end of every possible row id
    if (err == 0)
        return;
    // Any row held by another handle refuses the whole range, with the caller's message.
    if (err == EAGAIN || err == EACCES)
        throw StoreError(StoreError::Kind::RecordLocked, m_tablePath, refusedMessage);
    throw StoreError(StoreError::Kind::Io, m_tablePath,
                     QStringLiteral("Die Tabelle kann nicht gesperrt werden (%1)").arg(errnoText(err)));
}

void RowLocks::unlockAll() noexcept
{
    // Unlocking the whole range also drops this handle's single-row locks.
    if (m_fd >= 0)
        set(F_UNLCK, 0, 0);
}

} // namespace quendo::store
