/*
 * Replaces files through a temporary file and a rename, on plain POSIX calls. An AtomicFile
 * creates a uniquely named temporary file beside the target and collects writes into it. finish
 * flushes and closes it, then commit renames it over the target, while commitAsNew claims a name
 * only if no file has it. The first errno is kept, and writes after a failure are refused. The
 * destructor closes an open descriptor and removes the temporary file unless a commit succeeded or
 * the file was never created.
 */
#include "atomicfile.h"

#include "filemodes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quendo::common {

namespace {

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

// Hidden and ending in ".tmp", so that backups and folder listings pass it
// over; the random part keeps two workstations apart on a shared folder.
QString temporaryName(const QFileInfo &target)
{
    // For "/data/kasse.db" this gives "/data/.kasse.db.<pid>-<8 hex digits>.tmp"; the random value
    // is zero-padded to eight digits.
    return target.absolutePath() + QStringLiteral("/.") + target.fileName() +
           QStringLiteral(".%1-%2.tmp")
               .arg(::getpid())
               .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

AtomicFile::AtomicFile(const QString &target, mode_t mode) : m_target(target)
{
    const QFileInfo info(target);
    // Up to 100 names are tried. Only a taken name (EEXIST) leads to another try; any other error
    // stops at once.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        m_temp = temporaryName(info);
        m_fd = createFile(m_temp, O_WRONLY, mode);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        // m_done is set so the destructor does not remove a temporary name this object never
        // created.
        m_error = errno;
        m_done = true;
    }
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_done)
        QFile::remove(m_temp);
}

bool AtomicFile::fail(int error)
{
    // A later failure never overwrites the first error.
    if (m_error == 0)
        m_error = error;
    return false;
}

bool AtomicFile::write(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error != 0)
        return fail(EBADF);
    // Returns true after a complete write; otherwise it records errno and returns false.
    return writeFully(m_fd, data, size) || fail(errno);
}

bool AtomicFile::finish()
{
    // A second call after success does nothing, so a commit after an explicit finish does not
    // flush again.
    if (m_flushed)
        return true;
    if (m_fd < 0 || m_error != 0)
        return fail(EBADF);
    const bool synced = ::fsync(m_fd) == 0;
    // errno is saved at once, because the close below may change it.
    const int syncError = errno;
    const int fd = m_fd;
    // The descriptor is cleared before the checks, so a failed flush is not retried; a later call
    // fails with EBADF.
    m_fd = -1;
    if (!synced)
        return fail(syncError);
    if (::close(fd) != 0)
        return fail(errno);
    m_flushed = true;
    return true;
}

bool AtomicFile::commit()
{
    if (!finish())
        return false;
    if (!renameOver(m_temp, m_target))
        return fail(errno);
    m_done = true;
    return true;
}

bool AtomicFile::commitAsNew(const QString &path)
{
    if (!finish())
        return false;
    // After success the error is reset, so an EEXIST from an earlier attempt with another name
    // does not linger.
    if (giveNewName(m_temp, path)) {
        m_done = true;
        m_error = 0;
        return true;
    }
    // Unlike fail(), this overwrites the error, so error() shows EEXIST for this attempt. Because
    // the file is already flushed, another name can be tried at once.
    m_error = errno;
    return false;
}

QString AtomicFile::errorText() const
{
    return QString::fromLocal8Bit(std::strerror(m_error));
}

bool writeFileAtomically(const QString &path, const QByteArray &data, mode_t mode)
{
    AtomicFile file(path, mode);
    // If the write fails the commit is skipped, and the destructor removes the temporary file.
    return file.write(data) && file.commit();
}

bool writeNewFile(const QString &path, const QByteArray &data, mode_t mode)
{
    const int fd = createFile(path, O_WRONLY, mode);
    if (fd < 0)
        return false;
    bool ok = writeFully(fd, data.constData(), data.size());
    ok = ok && ::fsync(fd) == 0;
    // errno is taken before close, so a failed write or flush keeps its own error unless close
    // fails on an otherwise good file.
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        QFile::remove(path);
        // Restored after the remove, so the caller sees the write error and not the remove's.
        errno = error;
    }
    return ok;
}

bool renameOver(const QString &from, const QString &to)
{
    if (::rename(nativeName(from).constData(), nativeName(to).constData()) != 0)
        return false;
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool giveNewName(const QString &from, const QString &to)
{
    const QByteArray source = nativeName(from);
    const QByteArray target = nativeName(to);
    // A hard link fails with EEXIST on a taken name instead of replacing it; on success the
    // temporary name is dropped.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        syncFolder(QFileInfo(to).absolutePath());
        return true;
    }
    const int error = errno;
    if (error == EEXIST)
        return false;
    // File systems without hard links: the name is checked free just before.
    if (QFileInfo::exists(to) || isSymbolicLink(to)) {
        errno = EEXIST;
        return false;
    }
    if (::rename(source.constData(), target.constData()) != 0) {
        errno = error;
        return false;
    }
    syncFolder(QFileInfo(to).absolutePath());
    return true;
}

bool syncFolder(const QString &dir)
{
    // O_DIRECTORY makes the open fail on anything that is not a folder.
    const int fd = ::open(nativeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace quendo::common
