/*
 * Marks an archive in progress by locking its hidden temporary file, and lets a cleaner tell
 * abandoned temporary files from live ones. The writer creates the file, then PartialArchive opens
 * it again and takes a non-waiting OFD write lock, held until destruction. removeAbandonedArchives
 * tries the same lock on each matching file and deletes only those it can lock. Both check after
 * locking that the path still names the locked file.
 */
#include "partialarchive.h"

#include "archiveerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::backup {

namespace {

// Whole-file write lock without waiting; false when another holder has it.
bool lockWhole(int fd)
{
    // A zeroed flock has l_start and l_len at 0, which covers the whole file whatever its length.
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // F_OFD_SETLK fails at once instead of waiting when a conflicting lock is held.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The file at path is still the one open as fd.
bool stillNamed(int fd, const QByteArray &path)
{
    struct stat open
    {
    };
    struct stat named
    {
    };
    // Device and inode compare the locked file with whatever the name points to now. Because lstat
    // does not follow links, a symbolic link put in its place never matches.
    return ::fstat(fd, &open) == 0 && ::lstat(path.constData(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

QString PartialArchive::pathFor(const QString &archivePath)
{
    const QFileInfo target(archivePath);
    // E.g. /backups/X.FZH in process 4711 gives /backups/.X.FZH.4711.tmp, which the pattern in
    // removeAbandonedArchives matches.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".") +
           QString::number(::getpid()) + QStringLiteral(".tmp");
}

PartialArchive::PartialArchive(const QString &path) : m_path(path)
{
    const auto fail = [this](int error) {
        if (m_lockFd >= 0)
            ::close(m_lockFd);
        return ArchiveError(QStringLiteral("Die Datei >") + m_path + QStringLiteral("< kann nicht gesperrt werden: ") +
                            QString::fromLocal8Bit(std::strerror(error)));
    };
    const QByteArray name = QFile::encodeName(m_path);
    // O_NOFOLLOW refuses a symbolic link at the path. The descriptor is this object's own, so the
    // lock lives exactly as long as the object.
    m_lockFd = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (m_lockFd < 0 || !lockWhole(m_lockFd))
        throw fail(errno);
    // If a cleaner locked and unlinked the file between its creation and this lock, the name is
    // gone or names another file. Either case is reported as ENOENT.
    if (!stillNamed(m_lockFd, name))
        throw fail(ENOENT);
}

PartialArchive::~PartialArchive()
{
    ::close(m_lockFd);
}

void removeAbandonedArchives(const QString &dir)
{
    static const QRegularExpression partial(QStringLiteral(R"(^\..+\.FZH\.\d+\.tmp$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names) {
        if (!partial.match(n).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + n);
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        // Files that cannot be opened are skipped. Closing the descriptor drops any lock taken on
        // it, whether or not the file was removed.
        if (fd < 0)
            continue;
        // Checked and removed under the lock: a writer that holds it is alive.
        if (lockWhole(fd) && stillNamed(fd, path))
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace quendo::backup
