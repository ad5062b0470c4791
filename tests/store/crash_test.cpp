/*
 * Kills a saving process at random moments and checks that every file then holds either the old or
 * the new state of each save. A forked child commits saves in a loop, each adding one line and one
 * split line and setting register 1000's balance to the save's number in one transaction over
 * three files. The parent waits for the child's ready byte, sleeps, sends SIGKILL, then reopens
 * the files and checks that the line and split counts match, the balance and last line number
 * match that count, progress never goes back and each file passes SQLite's integrity check.
 */
#include "storefixture.h"

#include "store/sqlitefile.h"

#include <sqlite3.h>

#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo::store;
using quendo::test::lineDef;
using quendo::test::StoreFixture;

namespace {

class CrashTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        createTable(dir, "Kasse_Bu1.DB", lineDef());
        createTable(dir, "Kasse_Bu1_AT.DB", lineDef());
        Table registers;
        // The check below expects register 1000 with a balance of 100 before any save.
        fill(registers);
    }

    void open(Table &t, const char *name)
    {
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
    }

    // A workstation saving bookings without pause: save n adds line n and
    // split line n and sets the register's balance to n, all in one commit.
    [[noreturn]] void saveUntilKilled(int readyFd)
    {
        try {
            Table registers, lines, splits;
            open(registers, "Kasse_Kto.DB");
            open(lines, "Kasse_Bu1.DB");
            open(splits, "Kasse_Bu1_AT.DB");
            registers.findKey({1000});
            char c = 'r';
            // The ready byte goes out only after all three files are open and the register is
            // found, so the parent's sleep covers saving, not start-up.
            if (write(readyFd, &c, 1) != 1)
                _exit(3);
            // Numbering continues from the lines already saved in earlier rounds, so line n is
            // always the n-th row, which the last-row check relies on.
            for (qint64 n = lines.recordCount() + 1;; ++n) {
                Transaction tx{&lines, &splits, &registers};
                for (Table *t : {&lines, &splits}) {
                    t->append();
                    t->fieldByName("Zeile").setInteger(n);
                    t->fieldByName("Brutto").setFloat(double(n));
                    t->post();
                }
                registers.edit();
                registers.fieldByName("Saldo").setCurrency(double(n));
                registers.post();
                tx.commit();
            }
        } catch (...) {
            // _exit skips the parent's atexit handlers and static destructors in the forked child;
            // exit code 2 makes the parent's WIFSIGNALED check fail.
            _exit(2);
        }
    }

    static QString integrity(const QString &path)
    {
        const sqlitefile::Connection db = sqlitefile::openTableFile(path);
        const sqlitefile::Statement stmt = sqlitefile::prepare(db.get(), "PRAGMA integrity_check", path);
        sqlitefile::step(stmt.get(), path, "Prüfen");
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), 0)));
    }
};

} // namespace

TEST_F(CrashTest, AProcessKilledDuringAMultiFileCommitLeavesTheOldOrTheNewStateInEveryFile)
{
    qint64 lastSaved = 0;
    int progressed = 0;
    for (int round = 0; round < 25; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // saveUntilKilled never returns, so the child never runs the parent's code below.
            saveUntilKilled(ready[1]);
        }
        close(ready[1]);
        char c = 0;
        // Blocks until the child is ready to save.
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // A save syncs every file several times, so most moments fall inside a commit.
        usleep(QRandomGenerator::global()->bounded(20000, 400000));
        // SIGKILL cannot be caught, so the child gets no chance to finish or clean up a commit.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, exit " << WEXITSTATUS(status);

        // Opening a file rolls back a commit that did not finish, across all three.
        Table registers, lines, splits;
        open(registers, "Kasse_Kto.DB");
        open(lines, "Kasse_Bu1.DB");
        open(splits, "Kasse_Bu1_AT.DB");
        ASSERT_TRUE(registers.findKey({1000}));
        const qint64 saved = lines.recordCount();
        ASSERT_EQ(splits.recordCount(), saved) << "round " << round;
        // When no save has survived yet, the balance is still the starting 100.
        ASSERT_EQ(registers.fieldByName("Saldo").asInteger(), saved == 0 ? 100 : saved) << "round " << round;
        lines.last();
        ASSERT_EQ(saved == 0 ? 0 : lines.fieldByName("Zeile").asInteger(), saved) << "round " << round;
        // A commit that finished before the kill must survive all later rounds.
        ASSERT_GE(saved, lastSaved);
        // Counts the rounds in which the child managed to save anything.
        progressed += saved > lastSaved ? 1 : 0;
        lastSaved = saved;
        for (const char *name : {"Kasse_Kto.DB", "Kasse_Bu1.DB", "Kasse_Bu1_AT.DB"})
            ASSERT_EQ(integrity(dir + "/" + name), "ok") << name << " round " << round;
    }
    // The kills must have hit a process that was saving, not one still starting.
    EXPECT_GT(progressed, 5);
}
