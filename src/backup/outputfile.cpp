/*
 * Writes a file through a 1 MiB buffer. write() only copies into the buffer, flushing whenever it
 * fills. patch() flushes and then rewrites earlier bytes in place with pwrite. finish() flushes,
 * stamps the time, fsyncs and closes. Every failure throws through fail(), which never returns.
 * The optional limit is checked against m_onDisk, the bytes the kernel has actually taken.
 */
#include "outputfile.h"

#include "archiveerror.h"

#include "common/filemodes.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::backup {

namespace {
constexpr std::size_t kWriteBufferSize = 1 << 20;
}

OutputFile::OutputFile(const QString &path, mode_t mode, qint64 writeLimit) : m_path(path), m_limit(writeLimit)
{
    m_fd = common::createFile(path, O_WRONLY, mode);
    if (m_fd < 0)
        fail(errno);
    m_buffer.resize(kWriteBufferSize);
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void OutputFile::fail(int error) const
{
    throw ArchiveError(QStringLiteral("Die Datei >") + m_path + QStringLiteral("< kann nicht geschrieben werden: ")
                       + QString::fromLocal8Bit(std::strerror(error)));
}

void OutputFile::write(const char *data, qint64 size)
{
    // Counted before buffering, so written() includes bytes still sitting in the buffer.
    m_written += size;
    while (size > 0) {
        // Copies as much as still fits. E.g. with 1,048,000 bytes used and a 10,000-byte write:
        // 576 go in, the buffer flushes, and the other 9,424 start the next fill.
        const std::size_t n = std::min<std::size_t>(std::size_t(size), m_buffer.size() - m_used);
        std::memcpy(m_buffer.data() + m_used, data, n);
        m_used += n;
        data += n;
        size -= qint64(n);
        if (m_used == m_buffer.size())
            flushBuffer();
    }
}

void OutputFile::flushBuffer()
{
    std::size_t done = 0;
    while (done < m_used) {
        std::size_t chunk = m_used - done;
        // A chunk is cut to the bytes still allowed, so the partial write lands first and the next
        // pass, with nothing left, fails as ENOSPC. E.g. limit 100, 80 on disk, 50 buffered: 20
        // are written, then the error comes.
        if (m_limit >= 0 && m_onDisk + qint64(chunk) > m_limit) {
            chunk = std::size_t(std::max<qint64>(0, m_limit - m_onDisk));
            if (chunk == 0)
                fail(ENOSPC);
        }
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, chunk);
        if (n < 0) {
            // An interrupted write is retried with the same chunk.
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        done += std::size_t(n);
        m_onDisk += n;
    }
    m_used = 0;
}

void OutputFile::patch(qint64 offset, const char *data, qint64 size)
{
    flushBuffer();
    if (::pwrite(m_fd, data, std::size_t(size), offset) != size)
        fail(errno);
}

void OutputFile::finish(qint64 modifiedSecs)
{
    flushBuffer();
    if (modifiedSecs >= 0) {
        const struct timespec times[2] = {{modifiedSecs, 0}, {modifiedSecs, 0}};
        if (::futimens(m_fd, times) != 0)
            fail(errno);
    }
    if (::fsync(m_fd) != 0)
        fail(errno);
    // m_fd is cleared before close, so the destructor never closes the descriptor a second time,
    // even when close fails and throws.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(errno);
}

} // namespace quendo::backup
