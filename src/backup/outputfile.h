#pragma once

#include <QString>

#include <sys/types.h>

#include <vector>

namespace quendo::backup {

// A file written through a large buffer with write(2), so it can be flushed
// to the disk (fsync) before it is renamed into place. Errors throw
// ArchiveError naming the file and the system's reason.
class OutputFile
{
public:
    // Creates path with exactly mode (common/filemodes.h); path must not
    // exist, not even as a symbolic link. writeLimit >= 0 makes every write
    // beyond that many bytes fail as a full disk does (for tests).
    OutputFile(const QString &path, mode_t mode, qint64 writeLimit = -1);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void write(const char *data, qint64 size);
    // Overwrites bytes already written (the archive header's counts).
    void patch(qint64 offset, const char *data, qint64 size);
    // Writes the buffer, sets the modification time when one is given
    // (seconds since the epoch), flushes to the disk and closes.
    void finish(qint64 modifiedSecs = -1);
    qint64 written() const { return m_written; }
    int handle() const { return m_fd; }
    const QString &path() const { return m_path; }

private:
    void flushBuffer();
    [[noreturn]] void fail(int error) const;

    QString m_path;
    int m_fd = -1;
    qint64 m_limit;
    qint64 m_written = 0;  // bytes handed to write()
    qint64 m_onDisk = 0;   // bytes the kernel took
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

} // namespace quendo::backup
