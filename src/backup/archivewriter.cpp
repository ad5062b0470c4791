/*
 * Writes a backup archive: the title with two counts that are patched in at the end, then one
 * entry per file (name, packed date, marker, length-prefixed blocks, closing zero), then an entry
 * with the per-file checksums, then a final zero. writeArchive drives a Writer, and the Writer
 * pulls each file through an EntrySource in reads of kReadSize. Each read goes to the
 * ChunkCompressor, which runs the file's digest alongside, and the blocks are then written in
 * order. All bytes go to a temporary file, which giveName renames only after out.finish(). Any
 * exception removes that file and is rethrown.
 */
#include "archivewriter.h"

#include "archivechecksum.h"
#include "archiveerror.h"
#include "archiveformat.h"
#include "chunkcompressor.h"
#include "outputfile.h"
#include "partialarchive.h"
#include "progress.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "store/storeerror.h"
#include "store/tablesnapshot.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quendo::backup {

namespace {

// Because a full read holds only whole blocks, only a file's last read can end in a short block.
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

// Where an entry's bytes come from: a table inside a read transaction of
// the store (a crashed writer's journal rolled back first), any other file
// as it lies on the disk.
class EntrySource
{
public:
    // The lstat check turns a path that is a link into an ELOOP error before either branch opens
    // anything.
    explicit EntrySource(const QString &path) : m_path(path)
    {
        struct stat st{};
        // A link put in place after the listing is not followed either.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            throw unreadable(path, ELOOP);
        // A table is read through a snapshot and has no descriptor of its own, so its date comes
        // from stat on the path once the snapshot is open.
        if (store::TableSnapshot::isDatabaseFile(path)) {
            try {
                m_table.emplace(path);
            } catch (const store::StoreError &e) {
                throw ArchiveError(QStringLiteral("Die Tabelle >") + path
                                   + QStringLiteral("< kann nicht in einem gesicherten Zustand gelesen werden: ")
                                   + e.message());
            }
            if (::stat(QFile::encodeName(path).constData(), &st) != 0)
                throw unreadable(path, errno);
        } else {
            // O_NOFOLLOW makes the open fail on a link that appeared after the lstat, and fstat on
            // the open descriptor takes the date of exactly the file that is read.
            m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
                throw unreadable(path, errno);
        }
        // Only whole seconds are kept, so nanoseconds of the modification time are dropped.
        m_modified = QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
    }
    ~EntrySource()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EntrySource(const EntrySource &) = delete;
    EntrySource &operator=(const EntrySource &) = delete;

    const QDateTime &modified() const { return m_modified; }

    // Fills to with the next bytes; fewer than size only at the end.
    std::size_t read(char *to, std::size_t size)
    {
        std::size_t got = 0;
        // Table reads pass an explicit offset that advances by what came back, so the next call
        // continues where the last one stopped.
        if (m_table) {
            try {
                got = std::size_t(m_table->read(to, qint64(size), m_offset));
            } catch (const store::StoreError &e) {
                throw ArchiveError(QStringLiteral("Die Tabelle >") + m_path
                                   + QStringLiteral("< kann nicht gelesen werden: ") + e.message());
            }
            m_offset += qint64(got);
            return got;
        }
        // ::read may return fewer bytes than asked, so the loop keeps filling; EINTR retries, and
        // 0 means the end of the file.
        while (got < size) {
            const ssize_t n = ::read(m_fd, to + got, size - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw unreadable(m_path, errno);
            }
            if (n == 0)
                break;
            got += std::size_t(n);
        }
        return got;
    }

private:
    QString m_path;
    // Set only for database files; m_fd then stays -1 and m_offset is used only by this branch.
    std::optional<store::TableSnapshot> m_table;
    qint64 m_offset = 0;
    int m_fd = -1;
    QDateTime m_modified;
};

class Writer
{
public:
    // m_in is allocated once at kReadSize and refilled for every read of every file.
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
        EntrySource source(path);
        // The absolute path in lower case, as single bytes, is at once the entry name, the first
        // input of the digest and the name in the checksum line.
        const QByteArray name = toSingleBytes(QFileInfo(path).absoluteFilePath().toLower());
        beginEntry(name, source.modified());
        // These 4 bytes count the marker, as WriteResult's dataBytes counts them.
        result.dataBytes += 4;

        const QString shownName = QFileInfo(path).fileName();
        EntryDigest digest(name);
        qint64 fileSize = 0;
        // A file of exactly kReadSize bytes takes a full read and then a read of 0. That second
        // read makes no blocks, but the digest still runs once on it. An empty file likewise gets
        // a marker followed at once by the closing zero.
        for (;;) {
            const std::size_t got = source.read(m_in.data(), m_in.size());
            // The digest runs on the other core over the same bytes of m_in; compress returns only
            // after both are done, so m_in is not refilled under it.
            m_chunks.compress(m_in.data(), got, [&] { digest.add(m_in.data(), got); });
            for (std::size_t block = 0; block < m_chunks.blockCount(); ++block) {
                const std::size_t offset = block * format::kBlockSize;
                // Every block is kBlockSize bytes except the last block of a short read, which
                // takes what remains of got.
                const std::size_t part = std::min<std::size_t>(format::kBlockSize, got - offset);
                result.dataBytes += 4 + qint64(writeBlock(block, m_in.data() + offset, part));
                m_done += qint64(part);
                // m_done keeps counting across all files, so progress is reported per block
                // against the total given to begin; a false from step aborts the backup as a
                // cancel.
                if (!m_progress.step(shownName, m_done))
                    throw ArchiveError::cancel();
            }
            fileSize += qint64(got);
            if (got < m_in.size())
                break;
        }
        int32(0);
        // The checksum line is taken after the whole file is read, with the size actually read,
        // which can differ from the size listed earlier.
        m_checksums.push_back({digest.finish(), fileSize, name});
        result.totalSize += fileSize;
        ++result.fileCount;
    }

    // The checksums of the files written, as the last entry.
    void addChecksumList()
    {
        // The list is compressed in one call with an empty function, which compress skips. Its
        // bytes are not counted in the result's sizes or file count.
        const QByteArray list = checksumList(m_checksums);
        beginEntry(format::kFileList, QDateTime::currentDateTime());
        m_chunks.compress(list.constData(), std::size_t(list.size()), {});
        for (std::size_t block = 0; block < m_chunks.blockCount(); ++block) {
            const qsizetype offset = qsizetype(block) * format::kBlockSize;
            writeBlock(block, list.constData() + offset,
                       std::size_t(std::min<qsizetype>(format::kBlockSize, list.size() - offset)));
        }
        int32(0);
    }

private:
    void beginEntry(const QByteArray &name, const QDateTime &modified)
    {
        // The name length is written first, so a reader knows how many name bytes follow before
        // the packed date and the 4-byte marker.
        int32(std::int32_t(name.size()));
        m_out.write(name.constData(), name.size());
        int32(std::int32_t(toFatDateTime(modified)));
        m_out.write(format::kMarker, 4);
    }

    // One block as the compressor left it: compressed when that shrinks
    // it; returns the bytes after its length.
    std::size_t writeBlock(std::size_t block, const char *data, std::size_t part)
    {
        // The sign of the length tells the reader how the block is stored: a positive length
        // counts compressed bytes, a negative length counts raw bytes. compressedSize is 0 when
        // deflating did not shrink the block.
        const std::size_t compressed = m_chunks.compressedSize(block);
        if (compressed > 0) {
            int32(std::int32_t(compressed));
            m_out.write(m_chunks.compressed(block), qint64(compressed));
            return compressed;
        }
        int32(-std::int32_t(part));
        m_out.write(data, qint64(part));
        return part;
    }

    OutputFile &m_out;
    Progress &m_progress;
    ChunkCompressor m_chunks;
    std::vector<char> m_in;
    std::vector<ChecksumLine> m_checksums;
    qint64 m_done = 0;
};

// Gives the complete temporary file its final name without replacing a file
// that appeared there meanwhile (another workstation in the same minute).
void giveName(const QString &temp, const QString &final)
{
    if (common::giveNewName(temp, final))
        return;
    // errno is saved at once, because building the messages below can change it.
    const int error = errno;
    if (error == EEXIST)
        throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + final + QStringLiteral("< existiert bereits."));
    throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + final +
                       QStringLiteral("< kann nicht angelegt werden: ") + systemReason(error));
}

} // namespace

// For example, 1000 file bytes written as 300 data bytes give 100 - 30 = 70. A 10-byte file stored
// raw takes 4 + 4 + 10 = 18 data bytes, which gives -80.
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
    const QString temp = PartialArchive::pathFor(archivePath);
    removeAbandonedArchives(target.absolutePath());

    // The sizes at listing time are checked against INT32_MAX because the header stores the total
    // as a 32-bit value. Files can grow while they are read, so the real total is checked again
    // before the patch.
    qint64 expected = 0;
    for (const QString &f : files)
        expected += QFileInfo(f).size();
    if (expected > INT32_MAX)
        throw ArchiveError(QStringLiteral("Die Daten sind mit ") + QString::number(expected / (1024 * 1024))
                           + QStringLiteral(" MB zu groß für eine Sicherungsdatei (höchstens 2 GB)."));
    progress.begin(target.fileName(), expected);

    WriteResult result;
    try {
        OutputFile out(temp, common::kArchiveFileMode, options.writeLimit);
        const PartialArchive held(temp);
        Writer writer(out, progress);
        const QByteArray titleBytes = toSingleBytes(title);
        writer.int32(std::int32_t(titleBytes.size()));
        out.write(titleBytes.constData(), titleBytes.size());
        // The offset right after the title, where the two zero placeholders go, so they can be
        // overwritten once the totals are known.
        const qint64 countsAt = out.written();
        writer.int32(0); // total size and file count, patched at the end
        writer.int32(0);
        for (const QString &f : files)
            writer.addFile(f, result);
        writer.addChecksumList();
        // The zero after the checksum entry closes the archive.
        writer.int32(0);
        if (result.totalSize > INT32_MAX)
            throw ArchiveError(QStringLiteral("Die Daten sind zu groß für eine Sicherungsdatei (höchstens 2 GB)."));
        char counts[8];
        putInt32(counts, std::int32_t(result.totalSize));
        putInt32(counts + 4, std::int32_t(result.fileCount));
        out.patch(countsAt, counts, 8);
        out.finish();
        giveName(temp, archivePath);
    } catch (...) {
        QFile::remove(temp);
        progress.end();
        throw;
    }
    progress.end();
    return result;
}

} // namespace quendo::backup
