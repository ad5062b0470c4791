#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace quendo::test::backup {

// Every file below dir (relative path -> content and modification second),
// to show that a failed restore changed nothing.
struct FileState
{
    QByteArray content;
    qint64 modified = 0;
    bool operator==(const FileState &o) const = default;
};
using Tree = QMap<QString, FileState>;
Tree snapshot(const QString &dir);

void writeFile(const QString &path, const QByteArray &content, const QDateTime &modified = {});
QByteArray readFile(const QString &path);
QByteArray randomBytes(int size, unsigned seed = 7);
// Text-like bytes as a table file holds them: compressible, not trivial.
QByteArray tableLikeBytes(int size);

// An independent reading of the archive layout, written from its
// description alone: integers little-endian, one zlib stream per block.
struct FixtureBlock
{
    std::int32_t length = 0;
    QByteArray part; // the part after inflating or copying
};
struct FixtureEntry
{
    QByteArray name;
    std::uint32_t packedTime = 0;
    QByteArray marker;
    std::vector<FixtureBlock> blocks;
    QByteArray content() const;
};
struct FixtureArchive
{
    QByteArray title;
    std::int32_t totalSize = 0;
    std::int32_t fileCount = 0;
    std::vector<FixtureEntry> entries;
    bool ok = false; // parsed to its end without a problem
};
FixtureArchive fixtureRead(const QByteArray &bytes);

// And an independent writer: every block through zlib's one-shot
// compress2 at the given level; parts listed in rawParts are stored raw.
struct FixtureFile
{
    QByteArray name;
    QByteArray content;
    std::uint32_t packedTime = 0;
    std::vector<int> rawParts;
};
QByteArray fixtureWrite(const QByteArray &title, const std::vector<FixtureFile> &files, int level = 6);

// 15.03.2024 10:20:30 in the FAT form.
std::uint32_t fatTime(int year, int month, int day, int hour, int minute, int second);

} // namespace quendo::test::backup
