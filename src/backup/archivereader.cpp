/*
 * Reads .FZH archives in sequence through a 1 MiB buffer over a raw file descriptor. The
 * constructor opens the file and reads the header. Each next() yields an entry's name and time,
 * and readData() must follow it to consume that entry's blocks before the next call to next().
 * While data is delivered, a digest is collected for each data entry, and a "FILE:LIST" entry is
 * parsed as the checksum list. At the end marker the digests and the list are compared, and any
 * damage throws ArchiveError with a German reason.
 */
#include "archivereader.h"

#include "archiveerror.h"
#include "archiveformat.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::backup {

namespace {
constexpr std::size_t kReadBufferSize = 1 << 20;
// Far more than a line for every file a client folder can hold.
constexpr qsizetype kMaxChecksumListSize = 64 << 20;
} // namespace

QDateTime ArchiveEntry::modified() const
{
    return fromFatDateTime(packedTime);
}

ArchiveReader::ArchiveReader(const QString &path) : m_path(path), m_buffer(kReadBufferSize)
{
    // The destructor does not run for a constructor that throws.
    try {
        open();
    } catch (...) {
        inflateEnd(&m_inflate);
        if (m_fd >= 0)
            ::close(m_fd);
        throw;
    }
}

void ArchiveReader::open()
{
    // O_CLOEXEC keeps the descriptor out of child processes.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + m_path
                           + QStringLiteral("< kann nicht geöffnet werden: ")
                           + QString::fromLocal8Bit(std::strerror(errno)));
    m_size = st.st_size;
    if (inflateInit(&m_inflate) != Z_OK)
        throw ArchiveError(QStringLiteral("Das Entpacken kann nicht gestartet werden."));
    // m_block holds one compressed block and m_part one inflated or raw block, each at most
    // kBlockSize bytes, matching the length check in readData.
    m_block.resize(format::kBlockSize);
    m_part.resize(format::kBlockSize);

    const std::int32_t titleLength = readInt32();
    // Bounds the title length before allocating, so a damaged length cannot request a huge buffer.
    // The same applies to name lengths in next().
    if (titleLength < 0 || titleLength > format::kMaxTitleLength)
        damaged(QStringLiteral("Der Kopf der Datei ist ungültig."));
    QByteArray title(titleLength, Qt::Uninitialized);
    readExact(title.data(), std::size_t(titleLength));
    m_header.title = QString::fromLatin1(title);
    m_header.totalSize = readInt32();
    m_header.fileCount = readInt32();
    if (m_header.totalSize < 0 || m_header.fileCount < 0)
        damaged(QStringLiteral("Der Kopf der Datei ist ungültig."));
}

ArchiveReader::~ArchiveReader()
{
    inflateEnd(&m_inflate);
    if (m_fd >= 0)
        ::close(m_fd);
}

void ArchiveReader::damaged(const QString &reason) const
{
    throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + m_path + QStringLiteral("< ist beschädigt: ") + reason);
}

bool ArchiveReader::fill()
{
    // Empties the buffer first, so at end of file (read returns 0) it stays empty and fill returns
    // false.
    m_begin = m_end = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + m_path
                               + QStringLiteral("< kann nicht gelesen werden: ")
                               + QString::fromLocal8Bit(std::strerror(errno)));
        m_end = std::size_t(n);
        return n > 0;
    }
}

void ArchiveReader::readExact(char *to, std::size_t size)
{
    while (size > 0) {
        // Refills only when every buffered byte is used up; one request may span several refills.
        if (m_begin == m_end && !fill())
            damaged(QStringLiteral("Sie ist unvollständig (vorzeitiges Dateiende)."));
        const std::size_t n = std::min(size, m_end - m_begin);
        std::memcpy(to, m_buffer.data() + m_begin, n);
        m_begin += n;
        m_position += qint64(n);
        to += n;
        size -= n;
    }
}

std::int32_t ArchiveReader::readInt32()
{
    char bytes[4];
    readExact(bytes, 4);
    return getInt32(bytes);
}

bool ArchiveReader::next(ArchiveEntry &entry)
{
    const std::int32_t length = readInt32();
    if (length == 0) {
        // Length 0 ends the archive. Any further byte, buffered or freshly read, counts as damage,
        // and only after that check are the checksums compared.
        if (m_begin != m_end || fill())
            damaged(QStringLiteral("Nach dem Ende des Archivs folgen weitere Daten."));
        checkChecksums();
        return false;
    }
    if (length < 0 || length > format::kMaxNameLength)
        damaged(QStringLiteral("Ein Dateiname hat die ungültige Länge ") + QString::number(length) + QLatin1Char('.'));
    entry.storedName.resize(length);
    readExact(entry.storedName.data(), std::size_t(length));
    entry.packedTime = std::uint32_t(readInt32());
    // NUL bytes show as '?' in messages, while m_storedName keeps the exact bytes for the digest
    // and for matching the list.
    m_entryName = QString::fromLatin1(entry.storedName).replace(QChar(0), QChar(u'?'));
    m_storedName = entry.storedName;
    return true;
}

qint64 ArchiveReader::readData(const Sink &sink)
{
    char marker[4];
    readExact(marker, 4);
    if (std::memcmp(marker, format::kMarker, 3) != 0)
        throw ArchiveError(QStringLiteral("Ungültiger Archivtyp (Invalid archive type): Vor den Daten von >")
                           + m_entryName + QStringLiteral("< fehlt die Kennung \"EC2\"."));
    // A single entry whose marker byte is kChecksummed makes the whole archive require a checksum
    // list.
    const bool flagged = marker[3] == format::kChecksummed;
    m_checksummed = m_checksummed || flagged;
    // The list entry is collected in memory instead of being digested. Both kinds of entry still
    // go to the sink.
    const bool isList = m_storedName == format::kFileList;
    QByteArray list;
    EntryDigest digest(m_storedName);
    const auto deliver = [&](const char *data, std::size_t size) {
        if (isList) {
            if (list.size() + qsizetype(size) > kMaxChecksumListSize)
                damaged(QStringLiteral("Die Prüfsummenliste ist zu lang."));
            list.append(data, qsizetype(size));
        } else {
            digest.add(data, size);
        }
        sink(data, size);
    };
    // Counts bytes after inflating: a raw block of length -100 adds 100, and a compressed block
    // adds what it inflates to.
    qint64 size = 0;
    for (;;) {
        const std::int32_t length = readInt32();
        if (length == 0) {
            if (isList)
                readChecksumList(list, flagged);
            else
                m_read.push_back({digest.finish(), size, m_storedName});
            return size;
        }
        // Keeps raw and compressed blocks within m_part and m_block, which are kBlockSize long.
        if (length > format::kBlockSize || length < -format::kBlockSize)
            damaged(QStringLiteral("Ein Block von >") + m_entryName + QStringLiteral("< hat die ungültige Länge ")
                    + QString::number(length) + QLatin1Char('.'));
        if (length < 0) {
            readExact(m_part.data(), std::size_t(-length));
            deliver(m_part.data(), std::size_t(-length));
            size += -length;
            continue;
        }
        readExact(m_block.data(), std::size_t(length));
        // Each block is an independent zlib stream, so the inflate state is reset before each one.
        inflateReset(&m_inflate);
        m_inflate.next_in = reinterpret_cast<Bytef *>(m_block.data());
        m_inflate.avail_in = uInt(length);
        m_inflate.next_out = reinterpret_cast<Bytef *>(m_part.data());
        m_inflate.avail_out = uInt(m_part.size());
        const int rc = inflate(&m_inflate, Z_FINISH);
        // With Z_FINISH and only kBlockSize bytes of output, a block that inflates to more, or
        // that leaves input unused, counts as damage.
        if (rc != Z_STREAM_END || m_inflate.avail_in != 0)
            damaged(QStringLiteral("Ein Block von >") + m_entryName
                    + QStringLiteral("< lässt sich nicht entpacken (Prüfsumme oder Daten fehlerhaft)."));
        const std::size_t produced = m_part.size() - m_inflate.avail_out;
        deliver(m_part.data(), produced);
        size += qint64(produced);
    }
}

void ArchiveReader::readChecksumList(const QByteArray &content, bool flagged)
{
    // A list of another program is skipped, unless its marker says it is ours.
    if (!isChecksumList(content) && !flagged)
        return;
    // A second list is refused, so a later list cannot replace the first.
    if (m_checksumList)
        damaged(QStringLiteral("Sie enthält mehr als eine Prüfsummenliste."));
    m_checksumList = parseChecksumList(content);
    if (!m_checksumList)
        damaged(QStringLiteral("Die Prüfsummenliste ist unlesbar."));
}

void ArchiveReader::checkChecksums() const
{
    // Without a list the archive is accepted unchecked, unless some entry's marker claimed
    // checksums.
    if (!m_checksumList) {
        if (m_checksummed)
            damaged(QStringLiteral("Die Prüfsummenliste fehlt."));
        return;
    }
    const std::vector<ChecksumLine> &listed = *m_checksumList;
    // Compares in archive order up to the shorter of the two, so a mismatching file is named
    // before a difference in count is reported.
    for (std::size_t i = 0; i < std::min(listed.size(), m_read.size()); ++i) {
        if (!(listed[i] == m_read[i]))
            damaged(QStringLiteral("Die Datei >") + QString::fromLatin1(listed[i].name).replace(QChar(0), QChar(u'?'))
                    + QStringLiteral("< stimmt nicht mit ihrer Prüfsumme überein (Name, Größe oder Inhalt verändert)."));
    }
    if (listed.size() != m_read.size())
        damaged(QStringLiteral("Die Prüfsummenliste nennt ") + QString::number(listed.size())
                + QStringLiteral(" Dateien, das Archiv enthält ") + QString::number(m_read.size()) + QLatin1Char('.'));
}

ArchiveHeader readArchiveHeader(const QString &path)
{
    // The header is read and checked on opening, and the reader closes again once the header is
    // copied.
    return ArchiveReader(path).header();
}

QList<ListedFile> listArchive(const QString &path)
{
    ArchiveReader reader(path);
    QList<ListedFile> files;
    ArchiveEntry entry;
    while (reader.next(entry)) {
        // The data must be consumed to reach the next entry. Reading it also checks every block
        // and, at the end, the checksums.
        const qint64 size = reader.readData([](const char *, std::size_t) {});
        if (entry.storedName == format::kFileList)
            continue;
        files.append({QString::fromLatin1(entry.storedName), entry.modified(), size});
    }
    return files;
}

} // namespace quendo::backup
