/*
 * Tests the row locks of Table: a row in edit blocks edit, delete and emptying from other handles
 * and processes, and a post or the holder's death frees it. They also check that rows deleted
 * elsewhere are reported as deleted, and how errors from the lock call map to RecordLocked or Io.
 * Cross-process cases fork a child that holds row 1000 in edit and syncs over two pipes. The child
 * writes one byte to the ready pipe once it is editing, and posts only after it reads a byte from
 * the go pipe.
 */
#include "storefixture.h"

#include "store/rowlocks.h"
#include "store/server/pgconnection.h"

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo::store;
using quendo::test::StoreFixture;

using RecordLockTest = StoreFixture;

namespace {

// A second workstation: opens the table, puts row 1000 into edit and waits
// until it is killed (or told to post).
pid_t startEditingProcess(const QString &dir, int readyPipe[2], int goPipe[2])
{
    // Each side closes the pipe ends it does not use, so a read sees end-of-file once the other
    // side exits or closes its end.
    const pid_t pid = fork();
    if (pid == 0) {
        close(readyPipe[0]);
        close(goPipe[1]);
        int rc = 0;
        try {
            Table t;
            t.setDirectory(dir);
            t.setTableName("Kasse_Kto.DB");
            t.open();
            t.findKey({1000});
            t.edit();
            t.fieldByName("LBZ1").setString("vom zweiten Arbeitsplatz");
            char c = 'r';
            // If this write fails, the child exits with 3 and the parent's read returns 0, which
            // fails its EXPECT_EQ.
            if (write(readyPipe[1], &c, 1) != 1)
                _exit(3);
            // The read returns 0 when the parent closes go[1] without writing, and the child then
            // exits without posting.
            if (read(goPipe[0], &c, 1) == 1)
                t.post();
        } catch (...) {
            rc = 2;
        }
        // Child exit codes are 0 (posted or not), 2 (a Table call threw) and 3 (ready byte not
        // sent); _exit skips atexit handlers and static destructors copied from the parent.
        _exit(rc);
    }
    close(readyPipe[1]);
    close(goPipe[0]);
    char c = 0;
    // Blocks until the child holds the row in edit, so the caller's lock checks cannot race the
    // child's edit.
    EXPECT_EQ(read(readyPipe[0], &c, 1), 1);
    return pid;
}

} // namespace

TEST_F(RecordLockTest, RowInEditIsLockedForOthersUntilPostAndFreedWhenTheHolderDies)
{
    {
        Table t;
        // The inner scope destroys the filling handle, so no handle of this process is still open
        // on the table.
        fill(t);
    }
    Table mine;
    mine.setDirectory(dir);
    mine.setTableName("Kasse_Kto.DB");
    mine.open();

    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t other = startEditingProcess(dir, ready, go);

    ASSERT_TRUE(mine.findKey({1000}));
    try {
        mine.edit();
        FAIL() << "edit of a row locked by another process succeeded";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::RecordLocked);
    }
    // A refused edit must leave the handle in Browse and not half in Edit.
    EXPECT_EQ(mine.state(), DataSetState::Browse);
    // Other rows stay free.
    ASSERT_TRUE(mine.findKey({1200}));
    // Row 1200 can still be edited while row 1000 is held, so locking is per row and not per
    // table.
    mine.edit();
    mine.cancel();

    // The holder posts: its change is what we edit afterwards.
    char c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(ready[0]);
    close(go[1]);
    ASSERT_TRUE(mine.findKey({1000}));
    // This edit must read the row again, because the cursor was positioned before the child
    // posted.
    mine.edit();
    EXPECT_EQ(mine.fieldByName("LBZ1").asString(), "vom zweiten Arbeitsplatz");
    mine.cancel();

    // A holder that dies takes its lock with it.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    other = startEditingProcess(dir, ready, go);
    // mine is still on row 1000, which the new child now holds.
    EXPECT_THROW(mine.edit(), StoreError);
    // SIGKILL gives the child no chance to post or cancel, so the edit after waitpid only succeeds
    // if the lock ends with the process.
    kill(other, SIGKILL);
    waitpid(other, &status, 0);
    close(ready[0]);
    close(go[1]);
    mine.edit();
    mine.fieldByName("LBZ1").setString("wieder frei");
    EXPECT_TRUE(mine.post());
}

TEST_F(RecordLockTest, TwoHandlesInOneProcessAlsoExcludeEachOther)
{
    Table a;
    fill(a);
    Table b;
    b.setDirectory(dir);
    b.setTableName("Kasse_Kto.DB");
    b.open();
    a.findKey({4930});
    b.findKey({4930});
    a.edit();
    // Both handles are in one process, yet the second one must still be refused.
    EXPECT_THROW(b.edit(), StoreError);
    EXPECT_THROW(b.deleteRecord(), StoreError);
    a.fieldByName("Saldo").setCurrency(1.0);
    a.post();
    b.edit(); // re-reads the row on edit
    EXPECT_DOUBLE_EQ(b.fieldByName("Saldo").asCurrency(), 1.0);
    b.cancel();
}

TEST_F(RecordLockTest, EmptyingATableIsRefusedWhileAnotherProcessEditsARow)
{
    {
        Table t;
        fill(t);
    }
    Table mine;
    mine.setDirectory(dir);
    mine.setTableName("Kasse_Kto.DB");
    mine.open();

    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t other = startEditingProcess(dir, ready, go);
    try {
        mine.emptyTable();
        ADD_FAILURE() << "a table with a row in edit elsewhere was emptied";
    } catch (const StoreError &e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::RecordLocked);
    }
    mine.refresh();
    // The refused emptyTable must have deleted nothing, so all 4 filled rows are still there.
    EXPECT_EQ(mine.recordCount(), 4);
    // The other station's post still lands.
    char c = 'g';
    ASSERT_EQ(write(go[1], &c, 1), 1);
    int status = 0;
    waitpid(other, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(ready[0]);
    close(go[1]);

    // After the child posted and exited, its lock is gone and emptying succeeds.
    mine.emptyTable();
    EXPECT_TRUE(mine.isEmpty());
}

TEST_F(RecordLockTest, ARowDeletedElsewhereIsReportedAsDeletedNeverAsSavedOrLocked)
{
    Table mine;
    fill(mine);
    // Another program's write that takes no row lock.
    auto deleteBehindTheBack = [this](qint64 nr) {
        if (onServer()) {
            server::connection().exec(QString("DELETE FROM %1 WHERE \"KTONR\"=%2").arg(server::qualifiedName(dir, "Kasse_Kto.DB")).arg(nr),
                                      dir, "Löschen");
            return;
        }
        sqlite3 *db = nullptr;
        // An ASSERT inside the lambda returns from the lambda only, not from the test.
        ASSERT_EQ(sqlite3_open((dir + "/Kasse_Kto.DB").toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QString("DELETE FROM data WHERE KTONR=%1").arg(nr).toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    };
    auto expectDeleted = [](const std::function<void()> &action, const char *what) {
        try {
            action();
            ADD_FAILURE() << what << " succeeded on a deleted row";
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::RecordDeleted) << what;
            EXPECT_FALSE(e.message().isEmpty());
        }
    };

    ASSERT_TRUE(mine.findKey({1000}));
    mine.edit();
    mine.fieldByName("LBZ1").setString("geändert");
    deleteBehindTheBack(1000);
    expectDeleted([&] { mine.post(); }, "post");
    mine.cancel();

    ASSERT_TRUE(mine.findKey({1200}));
    deleteBehindTheBack(1200);
    expectDeleted([&] { mine.deleteRecord(); }, "delete");

    mine.refresh();
    ASSERT_TRUE(mine.findKey({4930}));
    deleteBehindTheBack(4930);
    expectDeleted([&] { mine.edit(); }, "edit");
    EXPECT_EQ(mine.state(), DataSetState::Browse);
    // The refresh counted 2 rows after 1000 and 1200 were deleted, so a count of 1 means the
    // failed edit also took note that 4930 was gone.
    EXPECT_EQ(mine.recordCount(), 1);
}

namespace {

int g_injectedErrno = 0;

// Matches the (fd, cmd, flock) shape of the lock call and fails every call with the injected
// errno.
int failingLockCall(int, int, struct flock *)
{
    errno = g_injectedErrno;
    return -1;
}

} // namespace

TEST_F(RecordLockTest, OnlyEagainAndEaccesMeanLockedEveryOtherLockFailureIsAnIoErrorWithItsErrno)
{
    QUENDO_TABLE_FILES_ONLY();
    Table t;
    fill(t);
    const struct
    {
        int err;
        StoreError::Kind kind;
    } cases[] = {{EAGAIN, StoreError::Kind::RecordLocked},
                 {EACCES, StoreError::Kind::RecordLocked},
                 {ENOLCK, StoreError::Kind::Io}, // a file system without OFD locks
                 {EINVAL, StoreError::Kind::Io},
                 {EIO, StoreError::Kind::Io}};
    t.findKey({1000});
    // For each errno, the hook is installed and every one of the three actions must throw; Io
    // errors must also carry "errno N" in their message.
    for (const auto &c : cases) {
        g_injectedErrno = c.err;
        rowlocks::setLockCallForTesting(&failingLockCall);
        for (const auto &[what, action] : std::initializer_list<std::pair<const char *, std::function<void()>>>{
                 {"edit", [&] { t.edit(); }}, {"delete", [&] { t.deleteRecord(); }}, {"empty", [&] { t.emptyTable(); }}}) {
            try {
                action();
                ADD_FAILURE() << what << " errno " << c.err;
            } catch (const StoreError &e) {
                EXPECT_EQ(e.kind(), c.kind) << what << " errno " << c.err;
                if (c.kind == StoreError::Kind::Io) {
                    EXPECT_TRUE(e.message().contains(QString("errno %1").arg(c.err))) << e.message().toStdString();
                }
            }
        }
        // The hook is removed before the checks, so the later edit uses the real lock call.
        rowlocks::setLockCallForTesting(nullptr);
        EXPECT_EQ(t.state(), DataSetState::Browse);
        EXPECT_EQ(t.recordCount(), 4);
    }
    // Once every injected failure has been seen, this edit succeeds, so no failed attempt left a
    // lock or state behind.
    t.edit();
    t.cancel();
}
