/*
 * Wraps the POSIX open and mkdir calls so that files and folders in the shared program folder get
 * an exact mode and their folder's group. The helper settle does both on an open descriptor: it
 * tries to move the file to the folder's group, then sets the mode with fchmod, so the umask in
 * force at creation has no effect. File creation, opening of shared files, later mode fixes and
 * folder creation never follow a symbolic link at the last path component.
 */
#include "filemodes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::common {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// The umask must not decide who may read the program's data, and a file
// written by root (a backup run from cron) must stay usable by the group.
void settle(int fd, const QString &path, mode_t mode)
{
    struct stat folder
    {
    };
    // When the folder cannot be examined, only the mode is set.
    if (::stat(encoded(folderOf(path)).constData(), &folder) == 0) {
        struct stat own
        {
        };
        if (::fstat(fd, &own) == 0 && own.st_gid != folder.st_gid)
            (void)::fchown(fd, static_cast<uid_t>(-1), folder.st_gid); // not a member: keeps our group
    }
    (void)::fchmod(fd, mode);
}

} // namespace

int createFile(const QString &path, int flags, mode_t mode)
{
    // O_EXCL makes an existing name fail with EEXIST, which AtomicFile's name retry depends on.
    const int fd = ::open(encoded(path).constData(), flags | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    settle(fd, path, mode);
    return fd;
}

int openSharedFile(const QString &path, int flags, mode_t mode)
{
    const int fd = ::open(encoded(path).constData(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    struct stat st
    {
    };
    // Only the owner may change the mode, so files of other users are left as they are, and a file
    // that already has the mode is not touched.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != mode)
        settle(fd, path, mode);
    return fd;
}

bool applyFileMode(const QString &path, mode_t mode)
{
    // O_NONBLOCK keeps the open from waiting on a special file such as a FIFO.
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    settle(fd, path, mode);
    struct stat st
    {
    };
    // Succeeds only if the mode actually took; the group is not checked.
    const bool ok = ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode;
    ::close(fd);
    return ok;
}

bool makeFolders(const QString &dir, mode_t mode)
{
    const QString path = QFileInfo(dir).absoluteFilePath();
    struct stat st
    {
    };
    // Any existing entry ends the search, and lstat makes a symbolic link to a folder count as no
    // folder.
    if (::lstat(encoded(path).constData(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const QString parent = folderOf(path);
    // At the root the parent equals the path, which ends the recursion.
    if (parent != path && !makeFolders(parent, mode))
        return false;
    // EEXIST is accepted, since another process may create the folder in between.
    if (::mkdir(encoded(path).constData(), mode) != 0 && errno != EEXIST)
        return false;
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat above
    {
    };
    mode_t wanted = mode;
    // Copying the parent's set-group-id bit makes files later created inside inherit the folder's
    // group.
    if (::stat(encoded(parent).constData(), &above) == 0 && (above.st_mode & S_ISGID))
        wanted |= S_ISGID;
    // Only folders this user owns are given the mode and group.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid())
        settle(fd, path, wanted);
    ::close(fd);
    return true;
}

bool writeFully(int fd, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
        // An interrupted write is retried; a write of zero bytes counts as failure, so the loop
        // cannot spin forever.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool isSymbolicLink(const QString &path)
{
    struct stat st
    {
    };
    return ::lstat(encoded(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace quendo::common
