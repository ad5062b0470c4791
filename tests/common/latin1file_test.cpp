/*
 * Checks the Latin-1 text helpers: appending lines with one byte per character and LF endings,
 * reading lines back, and reporting whether the file existed or the write failed. It also checks
 * the case-insensitive file name lookup used for names with mixed capitals.
 */
#include "common/filenames.h"
#include "common/latin1file.h"

#include "support/filecontents.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quendo::common {
namespace {

using quendo::test::contentsOf;

TEST(Latin1File, OneBytePerCharacterAndLfLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("proto.log"));

    // The euro sign has no Latin-1 byte. The expected bytes show it is written as 0xAC and read
    // back as U+00AC, so that character does not survive the round trip.
    const auto first = appendLatin1Lines(path, {QStringLiteral("Gebühr ä"), QStringLiteral("5 €")});
    EXPECT_TRUE(first.ok);
    // existed is false on the first append because the file was created then. The second append
    // finds it present.
    EXPECT_FALSE(first.existed);
    const auto second = appendLatin1Lines(path, {QStringLiteral("Ende")});
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.existed);

    EXPECT_EQ(contentsOf(path), QByteArray("Geb\xFChr \xE4\n5 \xAC\nEnde\n"));
    const auto lines = readLatin1Lines(path);
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, QStringList({QStringLiteral("Gebühr ä"), QStringLiteral("5 \u00AC"), QStringLiteral("Ende")}));
}

// The missing folder must not be created, and reading a file that is not there yields no value
// rather than an empty list.
TEST(Latin1File, ReportsFailureWithoutCreatingFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fehlt/proto.log"));
    const auto result = appendLatin1Lines(path, {QStringLiteral("x")});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.existed);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("fehlt"))).exists());
    EXPECT_FALSE(readLatin1Lines(path).has_value());
}

// CR LF pairs are stripped, the blank line stays as an empty string, and the final line is
// returned even without a line end.
TEST(Latin1File, ReadsCrLfLinesToo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dos.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("eins\r\nzwei\r\n\r\ndrei");
    file.close();
    EXPECT_EQ(readLatin1Lines(path),
              QStringList({QStringLiteral("eins"), QStringLiteral("zwei"), QString(), QStringLiteral("drei")}));
}

TEST(FileNames, FindIgnoringLetterCase)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Kasse_UserID.DB")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // The match returns the name as spelled on disk, not as requested.
    EXPECT_EQ(findIgnoringCase(dir.path(), QStringLiteral("KASSE_USERID.db")), dir.filePath(QStringLiteral("Kasse_UserID.DB")));
    EXPECT_TRUE(fileExistsIgnoringCase(dir.path(), QStringLiteral("kasse_userid.db")));
    // When nothing matches, the requested name is joined to the folder unchanged, so a new file
    // gets exactly that spelling.
    EXPECT_EQ(findIgnoringCase(dir.path(), QStringLiteral("Neu.INI")), dir.path() + QStringLiteral("/Neu.INI"));
    EXPECT_FALSE(fileExistsIgnoringCase(dir.path(), QStringLiteral("Neu.INI")));
}

} // namespace
} // namespace quendo::common
