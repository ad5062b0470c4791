/*
 * Writes and reads the checksum list stored in an archive. EntryDigest accumulates one stored
 * file's SHA-256 as its data streams in. checksumList renders the collected lines as text, and
 * parseChecksumList turns that text back into lines, rejecting anything that is not well formed.
 */
#include "archivechecksum.h"

#include "archiveformat.h"

#include <QList>

namespace quendo::backup {

namespace {

const QByteArray kTitle = QByteArrayLiteral("QUENDO-Pruefsummen SHA-256 1\n");

// Feeds the lowest `bytes` bytes of value, least significant first, so a 4-byte length of 5 adds
// 05 00 00 00.
void addLittleEndian(QCryptographicHash &hash, quint64 value, int bytes)
{
    char b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = char((value >> (8 * i)) & 0xFF);
    hash.addData(QByteArrayView(b, bytes));
}

} // namespace

EntryDigest::EntryDigest(const QByteArray &storedName)
{
    addLittleEndian(m_hash, quint64(std::uint32_t(storedName.size())), 4);
    m_hash.addData(storedName);
}

void EntryDigest::add(const char *data, std::size_t size)
{
    m_hash.addData(QByteArrayView(data, qsizetype(size)));
    m_size += qint64(size);
}

QByteArray EntryDigest::finish()
{
    addLittleEndian(m_hash, quint64(m_size), 8);
    return m_hash.result().toHex();
}

QByteArray checksumList(const std::vector<ChecksumLine> &lines)
{
    QByteArray text = kTitle;
    for (const ChecksumLine &l : lines)
        text += l.digest + '\t' + QByteArray::number(l.size) + '\t' + l.name.toPercentEncoding("/\\:. ") + '\n';
    return text;
}

bool isChecksumList(const QByteArray &content)
{
    return content.startsWith(kTitle);
}

std::optional<std::vector<ChecksumLine>> parseChecksumList(const QByteArray &content)
{
    if (!isChecksumList(content))
        return std::nullopt;
    std::vector<ChecksumLine> lines;
    const QByteArray body = content.mid(kTitle.size());
    if (body.isEmpty())
        return lines; // an archive without files
    if (!body.endsWith('\n'))
        return std::nullopt;
    // Dropping the final newline before splitting avoids an empty last row. An empty row in
    // between fails the tab check below.
    const QList<QByteArray> rows = body.chopped(1).split('\n');
    for (const QByteArray &row : rows) {
        const qsizetype first = row.indexOf('\t');
        const qsizetype second = row.indexOf('\t', first + 1);
        // The first tab must sit at position 64, the length of a SHA-256 digest in hex.
        if (first != 64 || second < 0)
            return std::nullopt;
        bool ok = false;
        ChecksumLine line{row.left(first), row.mid(first + 1, second - first - 1).toLongLong(&ok),
                          QByteArray::fromPercentEncoding(row.mid(second + 1))};
        if (!ok || line.size < 0 || line.name.isEmpty())
            return std::nullopt;
        lines.push_back(line);
    }
    return lines;
}

} // namespace quendo::backup
