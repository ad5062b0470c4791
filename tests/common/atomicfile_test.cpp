#include "common/atomicfile.h"
#include "common/filemodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

namespace quendo::common {
namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
}

QStringList entries(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

// Until commit the target keeps its old content, and a file given up leaves
// no temporary file behind.
TEST(AtomicFileTest, TargetChangesOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kassenexport.TXT"));
    ASSERT_TRUE(writeFileAtomically(path, "alt", kArchiveFileMode));
    {
        AtomicFile file(path, kArchiveFileMode);
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("neu"));
        ASSERT_TRUE(file.finish());
        EXPECT_EQ(contentOf(path), QByteArray("alt"));
    }
    EXPECT_EQ(contentOf(path), QByteArray("alt"));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("Kassenexport.TXT")});

    AtomicFile file(path, kArchiveFileMode);
    ASSERT_TRUE(file.write("neu"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contentOf(path), QByteArray("neu"));
    EXPECT_EQ(entries(dir), QStringList{QStringLiteral("Kassenexport.TXT")});
}

// A name another process took meanwhile is never replaced; the file waits
// for the next free name.
TEST(AtomicFileTest, CommitAsNewNeverReplacesATakenName)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral("141226KA.0"));
    const QString next = dir.filePath(QStringLiteral("141226KA.1"));
    ASSERT_TRUE(writeNewFile(taken, "fremd", kArchiveFileMode));
    EXPECT_FALSE(writeNewFile(taken, "eigen", kArchiveFileMode));

    AtomicFile file(taken, kArchiveFileMode);
    ASSERT_TRUE(file.write("eigen"));
    EXPECT_FALSE(file.commitAsNew(taken));
    EXPECT_EQ(file.error(), EEXIST);
    ASSERT_TRUE(file.commitAsNew(next));
    EXPECT_EQ(contentOf(taken), QByteArray("fremd"));
    EXPECT_EQ(contentOf(next), QByteArray("eigen"));
    EXPECT_EQ(entries(dir), (QStringList{QStringLiteral("141226KA.0"), QStringLiteral("141226KA.1")}));
}

// A folder that cannot take the file reports the system's reason.
TEST(AtomicFileTest, MissingFolderFailsWithItsReason)
{
    QTemporaryDir dir;
    AtomicFile file(dir.filePath(QStringLiteral("fehlt/datei.txt")), kArchiveFileMode);
    EXPECT_FALSE(file.isOpen());
    EXPECT_FALSE(file.write("x"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), ENOENT);
}

} // namespace
} // namespace quendo::common
