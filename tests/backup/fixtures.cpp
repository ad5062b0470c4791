/*
 * Test helpers for the backup tests: they write, read and snapshot files on disk, make repeatable
 * byte contents, and hold a second reader and writer of the archive layout. fixtureWrite lays out
 * a title, two totals and, per file, a name, packed time, four-byte marker and a run of blocks of
 * at most 16384 bytes, each compressed or stored raw and closed by a zero length. fixtureRead
 * walks the same layout through a Cursor that turns any overrun into a failure flag that stays
 * set. Both use the little-endian int32 form of appendInt32 and Cursor::int32.
 */
#include "fixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <random>

#include <zlib.h>

namespace quendo::test::backup {

Tree snapshot(const QString &dir)
{
    Tree tree;
    // Keys are paths relative to dir, so when dir has no trailing slash they begin with '/', e.g.
    // dir/a/b.db gives "/a/b.db". Only the modification second is kept, so changes within a second
    // go unseen.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(path.mid(dir.size()), {readFile(path), it.fileInfo().lastModified().toSecsSinceEpoch()});
    }
    // Empty folders count too: a failed restore must not leave one behind.
    QDirIterator dirs(dir, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        tree.insert(dirs.next().mid(dir.size()) + QLatin1Char('/'), {});
    return tree;
}

void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified)
{
    // Parent folders are created first. A failed open returns silently, so callers see the failure
    // only by reading the file back.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(content);
    f.close();
    // The time is set after the content is written and the file closed, because the write itself
    // updates the modification time. The default, invalid QDateTime leaves the current time.
    if (modified.isValid()) {
        f.open(QIODevice::ReadWrite);
        f.setFileTime(modified, QFileDevice::FileModificationTime);
    }
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray randomBytes(int size, unsigned seed)
{
    // The same seed always gives the same bytes; each byte is the low eight bits of one engine
    // output.
    std::mt19937 engine(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(engine() & 0xFF);
    return bytes;
}

QByteArray tableLikeBytes(int size)
{
    QByteArray bytes;
    // The fixed seed makes every call return the same text for a given size. Whole lines are
    // appended until size is reached, and truncate then cuts the last one.
    std::mt19937 engine(11);
    while (bytes.size() < size)
        bytes += "Kasse " + QByteArray::number(int(engine() % 100000)) + ";Beleg;" + QByteArray::number(int(engine() % 997))
                 + ",50 EUR Bewirtung\n";
    bytes.truncate(size);
    return bytes;
}

std::uint32_t fatTime(int year, int month, int day, int hour, int minute, int second)
{
    // Packs as the FAT date and time: seconds halved in bits 0-4, minutes in 5-10, hours in 11-15,
    // day in 16-20, month in 21-24, years since 1980 from bit 25. fatTime(2024, 2, 1, 9, 0, 0)
    // gives 44<<25 | 2<<21 | 1<<16 | 9<<11, and an odd second such as 31 is stored as 15.
    return std::uint32_t(second / 2) | std::uint32_t(minute) << 5 | std::uint32_t(hour) << 11 | std::uint32_t(day) << 16
           | std::uint32_t(month) << 21 | std::uint32_t(year - 1980) << 25;
}

QByteArray FixtureEntry::content() const
{
    QByteArray all;
    // Parts are joined in block order, so raw and inflated blocks mix freely.
    for (const FixtureBlock &b : blocks)
        all += b.part;
    return all;
}

namespace {

struct Cursor
{
    const QByteArray &bytes;
    qsizetype at = 0;
    bool failed = false;

    QByteArray take(qsizetype n)
    {
        // A negative count or one past the end sets failed and yields an empty array, leaving at
        // where it was.
        if (n < 0 || at + n > bytes.size()) {
            failed = true;
            return {};
        }
        const QByteArray part = bytes.mid(at, n);
        at += n;
        return part;
    }
    std::int32_t int32()
    {
        const QByteArray b = take(4);
        if (failed)
            return 0;
        const auto *u = reinterpret_cast<const unsigned char *>(b.constData());
        // Little-endian. The top byte is widened to unsigned before the shift so that a set high
        // bit cannot overflow int; the cast back then gives a negative value, e.g. bytes 00 C0 FF
        // FF give -16384.
        return std::int32_t(u[0] | u[1] << 8 | u[2] << 16 | std::uint32_t(u[3]) << 24);
    }
};

void appendInt32(QByteArray &to, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    // Writes the two's-complement pattern low byte first, the inverse of Cursor::int32.
    to.append(char(u & 0xFF)).append(char(u >> 8 & 0xFF)).append(char(u >> 16 & 0xFF)).append(char(u >> 24 & 0xFF));
}

} // namespace

FixtureArchive fixtureRead(const QByteArray &bytes)
{
    FixtureArchive archive;
    Cursor c{bytes};
    // A failed length reads as 0 and take(0) then yields an empty title; the flag set by int32
    // still ends the parse.
    archive.title = c.take(c.int32());
    archive.totalSize = c.int32();
    archive.fileCount = c.int32();
    // totalSize and fileCount are only recorded, never checked against the entries read.
    while (!c.failed) {
        const std::int32_t nameLength = c.int32();
        // A zero name length is the end marker that fixtureWrite writes last.
        if (nameLength == 0)
            break;
        FixtureEntry entry;
        entry.name = c.take(nameLength);
        entry.packedTime = std::uint32_t(c.int32());
        entry.marker = c.take(4);
        while (!c.failed) {
            FixtureBlock block;
            block.length = c.int32();
            // Zero closes this entry's blocks. A negative length means that many raw bytes follow;
            // a positive one means a zlib stream of that size.
            if (block.length == 0)
                break;
            if (block.length < 0) {
                block.part = c.take(-block.length);
            } else {
                const QByteArray packed = c.take(block.length);
                // Inflation goes into a 16384-byte buffer, the writer's block size. A stream that
                // inflates to more makes uncompress fail, which marks the parse failed.
                QByteArray out(16384, Qt::Uninitialized);
                uLongf outLength = uLongf(out.size());
                if (uncompress(reinterpret_cast<Bytef *>(out.data()), &outLength,
                               reinterpret_cast<const Bytef *>(packed.constData()), uLong(packed.size()))
                    != Z_OK)
                    c.failed = true;
                block.part = out.left(qsizetype(outLength));
            }
            entry.blocks.push_back(block);
        }
        // An entry cut short by a failure is still kept, so callers must check ok.
        archive.entries.push_back(entry);
    }
    // Bytes left over after the final zero also make ok false.
    archive.ok = !c.failed && c.at == bytes.size();
    return archive;
}

QByteArray fixtureWrite(const QByteArray &title, const std::vector<FixtureFile> &files, int level)
{
    QByteArray out;
    appendInt32(out, std::int32_t(title.size()));
    out += title;
    std::int32_t total = 0;
    // The total is the sum of the uncompressed sizes, not of the bytes written.
    for (const FixtureFile &f : files)
        total += std::int32_t(f.content.size());
    appendInt32(out, total);
    appendInt32(out, std::int32_t(files.size()));
    for (const FixtureFile &f : files) {
        appendInt32(out, std::int32_t(f.name.size()));
        out += f.name;
        appendInt32(out, std::int32_t(f.packedTime));
        out += QByteArray("EC2x", 4);
        // Content is cut into 16384-byte pieces: 40000 bytes give parts 0, 1 and 2 of 16384, 16384
        // and 7232 bytes. Empty content writes no block, only the terminator.
        for (int part = 0; part * 16384 < f.content.size(); ++part) {
            const QByteArray piece = f.content.mid(part * 16384, 16384);
            // A part listed in rawParts is stored with its size negated, e.g. -16384, which the
            // reader's raw branch expects.
            if (std::find(f.rawParts.begin(), f.rawParts.end(), part) != f.rawParts.end()) {
                appendInt32(out, -std::int32_t(piece.size()));
                out += piece;
                continue;
            }
            // Each piece is its own one-shot zlib stream, in a buffer sized by compressBound.
            QByteArray packed(int(compressBound(uLong(piece.size()))), Qt::Uninitialized);
            uLongf packedLength = uLongf(packed.size());
            compress2(reinterpret_cast<Bytef *>(packed.data()), &packedLength,
                      reinterpret_cast<const Bytef *>(piece.constData()), uLong(piece.size()), level);
            appendInt32(out, std::int32_t(packedLength));
            out += packed.left(qsizetype(packedLength));
        }
        // A zero ends this file's blocks; the zero after the loop ends the list of files.
        appendInt32(out, 0);
    }
    appendInt32(out, 0);
    return out;
}

} // namespace quendo::test::backup
