#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "archivechecksum.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <zlib.h>

namespace quendo::backup {

struct ArchiveHeader
{
    QString title;
    qint64 totalSize = 0;
    int fileCount = 0;
};

struct ArchiveEntry
{
    QByteArray storedName; // as stored: full path, lower case
    std::uint32_t packedTime = 0;
    QDateTime modified() const;
};

// Reads an archive entry by entry. Everything it reads is checked: a short
// file, a wrong marker, a block that does not inflate to at most 16 KiB,
// bytes after the end. Each problem throws ArchiveError with the German cause.
// An archive of this program carries a checksum per file over name, size
// and content: once the end is reached (next() returns false) every entry
// must have matched it, so a caller that acts only after the end acts on
// checked files. Archives without checksums are read as before.
class ArchiveReader
{
public:
    using Sink = std::function<void(const char *data, std::size_t size)>;

    // Opens the archive and reads its header.
    explicit ArchiveReader(const QString &path);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    const ArchiveHeader &header() const { return m_header; }
    // The next entry's name and date; false at the end of the archive.
    bool next(ArchiveEntry &entry);
    // The current entry's data, part by part into sink; returns its size.
    // Call it once for every entry, the checksum list included.
    qint64 readData(const Sink &sink);

    qint64 position() const { return m_position; }
    qint64 size() const { return m_size; }
    const QString &path() const { return m_path; }

private:
    void open();
    void readExact(char *to, std::size_t size);
    std::int32_t readInt32();
    bool fill();
    [[noreturn]] void damaged(const QString &reason) const;
    void readChecksumList(const QByteArray &content, bool flagged);
    void checkChecksums() const;

    QString m_path;
    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_position = 0;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    ArchiveHeader m_header;
    QString m_entryName;
    QByteArray m_storedName;
    bool m_checksummed = false; // an entry's marker says the archive has checksums
    std::optional<std::vector<ChecksumLine>> m_checksumList;
    std::vector<ChecksumLine> m_read;
    z_stream m_inflate{};
    std::vector<char> m_block;
    std::vector<char> m_part;
};

// The header alone, as the archive choice shows it.
ArchiveHeader readArchiveHeader(const QString &path);

struct ListedFile
{
    QString name; // as stored
    QDateTime modified;
    qint64 size = 0;
};

// Every entry with its size; reads and checks the whole archive.
QList<ListedFile> listArchive(const QString &path);

} // namespace quendo::backup
