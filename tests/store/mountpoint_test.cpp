/*
 * Checks that a save over two table files that is cut off inside its commit is rolled back when
 * the folder is reopened under another path. A first child installs a default SQLite VFS that
 * wraps the previous default. Once a super-journal has been opened, this VFS lets one main
 * database file be written and ends the process on the first write to a different one. A second
 * child reopens both tables after the folder is renamed, and its exit code sets bit i when table i
 * kept the new amount. Forking keeps the VFS and its abrupt exit out of the test process.
 */
#include "storefixture.h"

#include "store/installationvfs.h"
#include "store/store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo::store;
using quendo::test::lineDef;

namespace {

// Exit code of the simulated power cut, distinct from 0 and from the 100 that inChild uses for an
// exception.
constexpr int kCrashed = 9;

// Dies like a power cut in the middle of a save over several files: after
// the first table file got its new pages, before the second one gets any.
namespace cut {

sqlite3_vfs *g_inner = nullptr;
sqlite3_vfs g_vfs;
bool g_armed = false;
sqlite3_file *g_firstWritten = nullptr;
// One patched copy is kept per original method table, and g_original maps each copy back so
// dbWrite can forward to the real xWrite; std::map keeps node addresses stable, so f->pMethods may
// point into it.
std::map<const sqlite3_io_methods *, sqlite3_io_methods> g_patched;
std::map<const sqlite3_io_methods *, const sqlite3_io_methods *> g_original;

int dbWrite(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (g_armed) {
        if (!g_firstWritten)
            g_firstWritten = f;
        else if (f != g_firstWritten)
            _exit(kCrashed);
    }
    return g_original.at(f->pMethods)->xWrite(f, data, amount, offset);
}

int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *f, int flags, int *outFlags)
{
    const int rc = g_inner->xOpen(g_inner, name, f, flags, outFlags);
    // SQLite opens a super-journal only for a commit spanning several database files, so writes
    // are watched only from then on.
    if (flags & SQLITE_OPEN_SUPER_JOURNAL)
        g_armed = true;
    // Only main database files are patched, so journal writes go through unchanged and remain on
    // disk for the rollback.
    if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && f->pMethods) {
        const sqlite3_io_methods *original = f->pMethods;
        auto [it, added] = g_patched.try_emplace(original, *original);
        it->second.xWrite = dbWrite;
        g_original[&it->second] = original;
        f->pMethods = &it->second;
    }
    return rc;
}

void install()
{
    g_inner = sqlite3_vfs_find(nullptr);
    g_vfs = *g_inner;
    g_vfs.zName = "powercut";
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = open;
    // Registering with makeDflt 1 makes every connection opened afterwards in this process use the
    // wrapper.
    sqlite3_vfs_register(&g_vfs, 1);
}

} // namespace cut

void open(Table &t, const QString &dir, const char *name)
{
    t.setDirectory(dir);
    t.setTableName(name);
    t.open();
}

template <typename Work> int inChild(Work work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            _exit(work());
        } catch (...) {
            _exit(100);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that ends by signal and not by exit reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char *const kTables[] = {"Kasse_Bu1.DB", "Kasse_Bu1_AT.DB"};

} // namespace

// The next workstation may mount the shared folder elsewhere; the journals of
// an interrupted save must still bring every file back to before the save.
TEST(MountPoint, AnInterruptedSaveIsRolledBackUnderAnotherMountPoint)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString mountA = tmp.path() + QStringLiteral("/a");
    const QString mountB = tmp.path() + QStringLiteral("/b");
    ASSERT_TRUE(QDir().mkpath(mountA + QStringLiteral("/1000")));
    for (const char *name : kTables) {
        createTable(mountA + QStringLiteral("/1000"), name, lineDef());
        Table t;
        open(t, mountA + QStringLiteral("/1000"), name);
        t.append();
        t.fieldByName("Zeile").setInteger(1);
        t.fieldByName("Brutto").setFloat(1.0);
        ASSERT_TRUE(t.post());
    }

    const int saved = inChild([&] {
        setInstallationRoot(mountA);
        cut::install();
        Table lines, splits;
        open(lines, mountA + QStringLiteral("/1000"), kTables[0]);
        open(splits, mountA + QStringLiteral("/1000"), kTables[1]);
        Transaction tx{&lines, &splits};
        for (Table *t : {&lines, &splits}) {
            t->first();
            t->edit();
            t->fieldByName("Brutto").setFloat(2.0);
            t->post();
        }
        tx.commit();
        return 0;
    });
    ASSERT_EQ(saved, kCrashed);
    const QStringList journals = QDir(mountA + QStringLiteral("/1000")).entryList({QStringLiteral("*-journal")});
    // Two journals on disk show the cut hit after the commit began writing journals.
    ASSERT_EQ(journals.size(), 2) << "the save stopped inside its commit";

    // Renaming the root stands for another workstation that mounts the same folder at another
    // path.
    ASSERT_TRUE(QDir().rename(mountA, mountB));
    const int amounts = inChild([&] {
        setInstallationRoot(mountB);
        int code = 0;
        for (int i = 0; i < 2; ++i) {
            Table t;
            open(t, mountB + QStringLiteral("/1000"), kTables[i]);
            t.first();
            code |= (t.fieldByName("Brutto").asFloat() == 1.0 ? 0 : 1) << i;
        }
        return code;
    });
    EXPECT_EQ(amounts, 0) << "bit i set: table i kept the interrupted save";
    // Opening the tables must also remove the journals, including super-journal files matching
    // "-mj".
    EXPECT_TRUE(QDir(mountB + QStringLiteral("/1000"))
                    .entryList({QStringLiteral("*-journal"), QStringLiteral("*-mj*")})
                    .isEmpty());
}
