/*
 * Guards against a second copy of the program with a non-blocking exclusive flock. It keeps the
 * file descriptor open for as long as the guard lives.
 */
#include "singleinstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quendo::app {

FlockInstanceGuard::FlockInstanceGuard(QString lockFilePath) : m_path(std::move(lockFilePath)) {}

FlockInstanceGuard::~FlockInstanceGuard()
{
    // Closing the descriptor releases the lock. A guard that never acquired the lock has m_fd -1
    // and closes nothing.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString FlockInstanceGuard::defaultLockFilePath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/quendo-") + QString::number(::getuid());
    QDir().mkpath(dir);
    return dir + QStringLiteral("/Pallaro.lock");
}

bool FlockInstanceGuard::acquire()
{
    // A second call on a guard that already holds the lock succeeds without reopening the file.
    if (m_fd >= 0)
        return true;
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a lock file there is nothing to guard with; starting is better
    // than refusing every start.
    if (fd < 0)
        return true;
    // LOCK_NB makes a lock held by another process fail at once instead of waiting for it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The descriptor is kept, not closed, because closing it would drop the lock.
    m_fd = fd;
    return true;
}

} // namespace quendo::app
