/*
 * Checks that files and folders created in a group-shared, setgid program folder get fixed
 * permission bits whatever the process umask is, and that they inherit the folder's group. The
 * fixture sets umask 022 and builds that folder. The test then checks each creation helper:
 * createFile, writeFileAtomically, openSharedFile and makeFolders. A second test checks that none
 * of these helpers, nor applyFileMode, follows a symbolic link. A separate test checks how
 * privateFolderBase picks the per-user folder from the environment.
 */
#include "common/atomicfile.h"
#include "common/filemodes.h"
#include "common/privatefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendo::common {
namespace {

constexpr gid_t kOtherGroup = 65534; // nogroup

// Uses lstat, so a symbolic link is examined itself rather than its target; the link test relies
// on this.
struct stat statOf(const QString &path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// The program folder is shared through its group whatever the umask says:
// files and folders get the group's modes and the folder's group.
class FileModesTest : public ::testing::Test
{
protected:
    // umask 022 would clear group write, so the 0660 and 0770 results below can only come from the
    // helpers setting modes explicitly. The old mask is put back in the destructor.
    FileModesTest() : m_oldMask(::umask(022))
    {
        m_shared = m_dir.filePath(QStringLiteral("programm"));
        QDir().mkdir(m_shared);
        ::chown(QFile::encodeName(m_shared).constData(), static_cast<uid_t>(-1), kOtherGroup);
        ::chmod(QFile::encodeName(m_shared).constData(), 0770 | S_ISGID);
    }
    ~FileModesTest() override { ::umask(m_oldMask); }

    mode_t m_oldMask;
    QTemporaryDir m_dir;
    QString m_shared;
};

TEST_F(FileModesTest, NewFilesAndFoldersGetTheirModeAndTheFoldersGroup)
{
    const QString table = m_shared + QStringLiteral("/Kasse_User.DB");
    // kSharedFileMode yields 0660 even though the umask would give at most 0644.
    const int fd = createFile(table, O_WRONLY, kSharedFileMode);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(statOf(table).st_mode & 07777, 0660u);
    EXPECT_EQ(statOf(table).st_gid, kOtherGroup);

    const QString archive = m_shared + QStringLiteral("/archiv.FZH");
    // kArchiveFileMode yields 0640, group-readable only. The second write replaces the existing
    // file and keeps the new content.
    ASSERT_TRUE(writeFileAtomically(archive, "inhalt", kArchiveFileMode));
    EXPECT_EQ(statOf(archive).st_mode & 07777, 0640u);
    ASSERT_TRUE(writeFileAtomically(archive, "neu", kArchiveFileMode));
    QFile written(archive);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("neu"));

    const QString lock = m_shared + QStringLiteral("/KASSE_BUCH.LCK");
    const int shared = openSharedFile(lock, O_RDWR, kSharedFileMode);
    ASSERT_GE(shared, 0);
    ::close(shared);
    EXPECT_EQ(statOf(lock).st_mode & 07777, 0660u);

    // Folders below keep passing the group on.
    const QString folder = m_shared + QStringLiteral("/9996/Kasse/Kasse_EventLog");
    // Both the intermediate folder 9996 and the deepest folder are checked, so every level created
    // must get 0770 plus setgid and the shared group.
    ASSERT_TRUE(makeFolders(folder));
    for (const QString &f : {m_shared + QStringLiteral("/9996"), folder}) {
        EXPECT_EQ(statOf(f).st_mode & 07777, 0770u | S_ISGID) << f.toStdString();
        EXPECT_EQ(statOf(f).st_gid, kOtherGroup) << f.toStdString();
    }
}

// The link target sits outside the shared folder with mode 0600. Every helper must refuse the
// link, and the target's mode must stay 0600, which proves nothing wrote through the link or
// changed the target's mode.
TEST_F(FileModesTest, SymbolicLinksAreNeverWrittenThrough)
{
    const QString target = m_dir.filePath(QStringLiteral("ziel"));
    QFile(target).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(target).constData(), 0600);
    const QString link = m_shared + QStringLiteral("/Kasse_Link.DB");
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_LT(createFile(link, O_WRONLY, kSharedFileMode), 0);
    EXPECT_LT(openSharedFile(link, O_RDWR, kSharedFileMode), 0);
    EXPECT_FALSE(applyFileMode(link, kSharedFileMode));
    EXPECT_FALSE(makeFolders(link + QStringLiteral("/unter")));
    EXPECT_EQ(statOf(target).st_mode & 07777, 0600u);
    EXPECT_TRUE(isSymbolicLink(link));
}

// With only HOME set, the base is HOME/.cache. A relative XDG_RUNTIME_DIR is ignored. An absolute
// one takes precedence, and its trailing slash does not double up in the joined path.
TEST(PrivateFolderTest, RuntimeFolderFirstThenTheUsersCache)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/kasse"));
    EXPECT_EQ(privateFolderIn(privateFolderBase(environment)), QStringLiteral("/home/kasse/.cache/quendo"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("relativ"));
    EXPECT_EQ(privateFolderBase(environment), QStringLiteral("/home/kasse/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("/run/user/1000/"));
    EXPECT_EQ(privateFolderIn(privateFolderBase(environment)), QStringLiteral("/run/user/1000/quendo"));
}

} // namespace
} // namespace quendo::common
