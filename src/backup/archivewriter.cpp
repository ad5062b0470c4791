#include "archivewriter.h"

#include "archiveerror.h"
#include "archiveformat.h"
#include "outputfile.h"
#include "progress.h"
#include "tablereadlock.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quendo::backup {

namespace {

constexpr std::size_t kReadSize = 1 << 20; // a multiple of the block size

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ArchiveError unreadable(const QString &path, int error)
{
    return ArchiveError(QStringLiteral("Die Datei >") + path + QStringLiteral("< kann nicht gelesen werden: ")
                        + systemReason(error));
}

// One deflate stream reset for every block: setting a stream up costs far
// more than compressing 16 KiB at level 1.
class BlockDeflater
{
public:
    BlockDeflater()
    {
        if (deflateInit(&m_stream, format::kCompressionLevel) != Z_OK)
            throw ArchiveError(QStringLiteral("Die Komprimierung kann nicht gestartet werden."));
        m_out.resize(deflateBound(&m_stream, format::kBlockSize));
    }
    ~BlockDeflater() { deflateEnd(&m_stream); }
    BlockDeflater(const BlockDeflater &) = delete;
    BlockDeflater &operator=(const BlockDeflater &) = delete;

    // The compressed block, or nothing when it does not shrink the part.
    std::size_t compress(const char *data, std::size_t size)
    {
        if (deflateReset(&m_stream) != Z_OK)
            throw ArchiveError(QStringLiteral("Fehler bei der Komprimierung."));
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_stream.avail_in = uInt(size);
        m_stream.next_out = reinterpret_cast<Bytef *>(m_out.data());
        m_stream.avail_out = uInt(m_out.size());
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            throw ArchiveError(QStringLiteral("Fehler bei der Komprimierung."));
        const std::size_t compressed = m_out.size() - m_stream.avail_out;
        return compressed < size ? compressed : 0;
    }
    const char *output() const { return m_out.data(); }

private:
    z_stream m_stream{};
    std::vector<char> m_out;
};

class Writer
{
public:
    Writer(OutputFile &out, Progress &progress) : m_out(out), m_progress(progress), m_in(kReadSize) {}

    void int32(std::int32_t value)
    {
        char bytes[4];
        putInt32(bytes, value);
        m_out.write(bytes, 4);
    }

    // One entry: name, date, marker, blocks, closing zero.
    void addFile(const QString &path, WriteResult &result)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw unreadable(path, errno);
        struct Closer
        {
            int fd;
            ~Closer() { ::close(fd); }
        } closer{fd};
        struct stat st{};
        if (::fstat(fd, &st) != 0)
            throw unreadable(path, errno);
        const QDateTime modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);

        const QByteArray name = toSingleBytes(QFileInfo(path).absoluteFilePath().toLower());
        int32(std::int32_t(name.size()));
        m_out.write(name.constData(), name.size());
        int32(std::int32_t(toFatDateTime(modified)));
        m_out.write(format::kMarker, 4);
        result.dataBytes += 4;

        const QString shownName = QFileInfo(path).fileName();
        qint64 fileSize = 0;
        for (;;) {
            const std::size_t got = readFull(fd, path);
            for (std::size_t offset = 0; offset < got; offset += format::kBlockSize) {
                const std::size_t part = std::min<std::size_t>(format::kBlockSize, got - offset);
                const char *data = m_in.data() + offset;
                const std::size_t compressed = m_deflater.compress(data, part);
                if (compressed > 0) {
                    int32(std::int32_t(compressed));
                    m_out.write(m_deflater.output(), qint64(compressed));
                } else {
                    int32(-std::int32_t(part));
                    m_out.write(data, qint64(part));
                }
                result.dataBytes += 4 + qint64(compressed > 0 ? compressed : part);
                m_done += qint64(part);
                if (!m_progress.step(shownName, m_done))
                    throw ArchiveError::cancel();
            }
            fileSize += qint64(got);
            if (got < m_in.size())
                break;
        }
        int32(0);
        result.totalSize += fileSize;
        ++result.fileCount;
    }

private:
    std::size_t readFull(int fd, const QString &path)
    {
        std::size_t got = 0;
        while (got < m_in.size()) {
            const ssize_t n = ::read(fd, m_in.data() + got, m_in.size() - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw unreadable(path, errno);
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return got;
    }

    OutputFile &m_out;
    Progress &m_progress;
    BlockDeflater m_deflater;
    std::vector<char> m_in;
    qint64 m_done = 0;
};

// Gives the complete temporary file its final name without replacing a file
// that appeared there meanwhile (another workstation in the same minute).
void giveName(const QString &temp, const QString &final)
{
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(final);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    }
    const int error = errno;
    if (error == EEXIST)
        throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + final + QStringLiteral("< existiert bereits."));
    // File systems without hard links: the name was checked free just before.
    if (QFileInfo::exists(final) || ::rename(from.constData(), to.constData()) != 0)
        throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + final
                           + QStringLiteral("< kann nicht angelegt werden: ") + systemReason(error));
}

} // namespace

int WriteResult::compressionRate() const
{
    if (totalSize <= 0)
        return 0;
    return 100 - int(std::lround(100.0 * double(dataBytes) / double(totalSize)));
}

WriteResult writeArchive(const QString &archivePath, const QString &title, const QStringList &files,
                         Progress &progress, const WriteOptions &options)
{
    const QFileInfo target(archivePath);
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".")
                         + QString::number(::getpid()) + QStringLiteral(".tmp");
    QFile::remove(temp);

    qint64 expected = 0;
    for (const QString &f : files)
        expected += QFileInfo(f).size();
    if (expected > INT32_MAX)
        throw ArchiveError(QStringLiteral("Die Daten sind mit ") + QString::number(expected / (1024 * 1024))
                           + QStringLiteral(" MB zu groß für eine Sicherungsdatei (höchstens 2 GB)."));
    progress.begin(target.fileName(), expected);

    WriteResult result;
    try {
        OutputFile out(temp, options.writeLimit);
        Writer writer(out, progress);
        const QByteArray titleBytes = toSingleBytes(title);
        writer.int32(std::int32_t(titleBytes.size()));
        out.write(titleBytes.constData(), titleBytes.size());
        const qint64 countsAt = out.written();
        writer.int32(0); // total size and file count, patched at the end
        writer.int32(0);
        for (const QString &f : files) {
            TableReadLock lock(f);
            writer.addFile(f, result);
        }
        writer.int32(0);
        if (result.totalSize > INT32_MAX)
            throw ArchiveError(QStringLiteral("Die Daten sind zu groß für eine Sicherungsdatei (höchstens 2 GB)."));
        char counts[8];
        putInt32(counts, std::int32_t(result.totalSize));
        putInt32(counts + 4, std::int32_t(result.fileCount));
        out.patch(countsAt, counts, 8);
        out.finish();
        giveName(temp, archivePath);
        syncFolder(target.absolutePath());
    } catch (...) {
        QFile::remove(temp);
        progress.end();
        throw;
    }
    progress.end();
    return result;
}

} // namespace quendo::backup
