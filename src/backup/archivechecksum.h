#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <optional>
#include <vector>

namespace quendo::backup {

// The checksum of one stored file: SHA-256 over the length of its stored
// name (int32), the name, its content and its size (int64), all
// little-endian. A changed byte in any of them changes the digest.
class EntryDigest
{
public:
    explicit EntryDigest(const QByteArray &storedName);
    void add(const char *data, std::size_t size);
    // The digest in lower-case hex; call once, after the last add().
    QByteArray finish();

private:
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_size = 0;
};

struct ChecksumLine
{
    QByteArray digest; // hex
    qint64 size = 0;
    QByteArray name; // as stored
    bool operator==(const ChecksumLine &) const = default;
};

// The content of the checksum list entry: a title line, then one line per
// stored file in archive order, "digest<TAB>size<TAB>name" with the name
// percent-encoded (a name may hold any byte but NUL).
QByteArray checksumList(const std::vector<ChecksumLine> &lines);
// True when a list entry's content is one of ours (it starts with the title).
bool isChecksumList(const QByteArray &content);
// The lines of one of our lists; nothing when it is not well formed.
std::optional<std::vector<ChecksumLine>> parseChecksumList(const QByteArray &content);

} // namespace quendo::backup
