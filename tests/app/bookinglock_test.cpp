/*
 * Tests BookingLock on a real lock file, KASSE_BUCH.LCK in the event log folder, and GetNetAdress
 * on a folder built like the kernel's adapter list. The station id, the clock and the session's
 * user and register are fixed, so the written line can be compared byte for byte. The cases cover
 * a free lock, a foreign station's lock, this station's line left by a crash, an empty station id,
 * an unwritable folder, and a second process on the same station that holds the lock until it is
 * killed. BuchenLCK() gives 1 when the caller may go on and -1 when it is refused.
 */
#include "shellfixture.h"

#include "app/bookinglock.h"

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::test {
namespace {

using app::BookingLock;
using Kind = ScriptedPrompts::Kind;

const QString kStation = "00-1a-2b-3c-4d-5e";
const QDateTime kLockTime(QDate(2024, 3, 15), QTime(9, 5, 7));

class BookingLockTest : public ShellTest
{
protected:
    void SetUp() override
    {
        session.userKbz = "MÜL";
        session.currentRegister.nummer = "2403150001";
        // The folder must exist for the lock to be written. One test removes it to make the write
        // fail.
        QDir().mkpath(session.eventLogDir);
    }
    QByteArray lockBytes() const
    {
        QFile f(session.eventLogDir + "/KASSE_BUCH.LCK");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    void writeLock(const QByteArray &bytes)
    {
        QFile f(session.eventLogDir + "/KASSE_BUCH.LCK");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    BookingLock lock(const QString &station)
    {
        // Station and time are fixed per lock object, so different station ids can be tried within
        // one test.
        return BookingLock(
            session, prompts, sysLog, [station] { return station; }, [] { return kLockTime; });
    }

    app::SessionContext session = inst.session();
};

TEST_F(BookingLockTest, NoLockWritesTheLineInSingleBytes)
{
    BookingLock l = lock(kStation);
    // The line holds the station id, the user, kLockTime as dd.mm.yyyy hh:mm:ss and the register
    // number, with each non-ASCII letter stored as a single byte.
    EXPECT_EQ(l.BuchenLCK(), 1);
    EXPECT_EQ(lockBytes(), QByteArray("00-1a-2b-3c-4d-5e: Lock-Datei angelegt von Benutzer M\xDCL am/um 15.03.2024 "
                                      "09:05:07 f\xFCr Kasse 2403150001\n"));
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_TRUE(sysLog.lines().isEmpty());

    l.RemoveBuchDummyFile();
    EXPECT_FALSE(QFile::exists(l.path()));
}

TEST_F(BookingLockTest, ForeignLockRefusesAndStaysUntouched)
{
    const QByteArray foreign = "00-ff-ff-ff-ff-ff: Lock-Datei angelegt von Benutzer X am/um 01.01.2024 08:00:00 "
                               "f\xFCr Kasse 1\n";
    writeLock(foreign);
    // A line from another station refuses the booking, sets the session status to -1 and leaves
    // the file as it was.
    EXPECT_EQ(lock(kStation).BuchenLCK(), -1);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(prompts.texts(Kind::Warning),
              QStringList{"Für den Mandanten läuft eine Buchungserfassung, oder die letzte Erfassung konnte nicht "
                          "ordnungsgemäß beendet werden! Das Programm kann nicht gestartet werden."});
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_EQ(lockBytes(), foreign);
    EXPECT_TRUE(lock(kStation).heldElsewhere());
}

TEST_F(BookingLockTest, OwnLockLeftByACrashIsReplacedWithAProtocolLine)
{
    writeLock("00-1a-2b-3c-4d-5e: Lock-Datei angelegt von Benutzer ALT am/um 01.01.2024 08:00:00 f\xFCr Kasse 1\n");
    // A line from this station with no live holder is taken as a crash leftover: it is replaced,
    // and the takeover is written to the protocol, not shown.
    EXPECT_EQ(lock(kStation).BuchenLCK(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(sysLog.lines(),
              QStringList{"... LOCK-Datei nach Programmabsturz entfernt (Station-ID: 00-1a-2b-3c-4d-5e)."});
    EXPECT_TRUE(lockBytes().contains("Benutzer M\xDCL am/um 15.03.2024"));
}

TEST_F(BookingLockTest, WorkstationsWithoutAdapterCountAsOne)
{
    writeLock(": Lock-Datei angelegt von Benutzer ALT am/um 01.01.2024 08:00:00 f\xFCr Kasse 1\n");
    // An empty id matches a line that begins with ": ", so workstations without an adapter share
    // one identity.
    EXPECT_EQ(lock("").BuchenLCK(), 1);
    EXPECT_TRUE(lockBytes().startsWith(": Lock-Datei angelegt von Benutzer M\xDCL"));
    // ... but not as the workstation with an adapter.
    EXPECT_EQ(lock(kStation).BuchenLCK(), -1);
}

TEST_F(BookingLockTest, UnwritableLockIsReportedAndTheCallerGoesOn)
{
    QDir(session.eventLogDir).removeRecursively();
    // A failed write is shown as an error, but the result is still 1, so the caller continues.
    EXPECT_EQ(lock(kStation).BuchenLCK(), 1);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{"Fehler beim Anlegen der Lock-Datei. Erfassung nicht möglich!!!"});
}

TEST_F(BookingLockTest, SameStationTakesOverOnlyALockWhoseSessionDied)
{
    // Another session on this computer (same station id) enters lines.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(ready[0]);
        ::alarm(60); // never outlives a failed test
        int rc = 1;
        {
            BookingLock held = lock(kStation);
            rc = held.BuchenLCK() == 1 ? 0 : 1;
            const char c = 'r';
            // One byte through the pipe tells the parent the lock is held. pause() then keeps it
            // held until the signal comes.
            if (::write(ready[1], &c, 1) == 1)
                ::pause();
        }
        ::_exit(rc);
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child holds the lock, so the checks below never race it.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    const QByteArray othersLine = lockBytes();
    ASSERT_TRUE(othersLine.startsWith("00-1a-2b-3c-4d-5e: "));

    EXPECT_TRUE(lock(kStation).heldElsewhere());
    // A live holder on the same station is refused like a foreign one, without a protocol line.
    EXPECT_EQ(lock(kStation).BuchenLCK(), -1);
    EXPECT_EQ(prompts.texts(Kind::Warning).size(), 1);
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_EQ(lockBytes(), othersLine);

    // It crashes: its line stays, its kernel lock goes with it.
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    prompts.clear();
    BookingLock mine = lock(kStation);
    EXPECT_FALSE(mine.heldElsewhere());
    EXPECT_EQ(mine.BuchenLCK(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(sysLog.lines(),
              QStringList{"... LOCK-Datei nach Programmabsturz entfernt (Station-ID: 00-1a-2b-3c-4d-5e)."});
    EXPECT_TRUE(lockBytes().contains("Benutzer M\xDCL am/um 15.03.2024"));

    // Now this session keeps the next one out, and lets it in when done.
    EXPECT_FALSE(mine.heldElsewhere());
    // While mine is alive, a second object on the same station sees the lock as held.
    EXPECT_TRUE(lock(kStation).heldElsewhere());
    EXPECT_EQ(lock(kStation).BuchenLCK(), -1);
    // Removing the file releases the lock, so the next booking succeeds.
    mine.RemoveBuchDummyFile();
    EXPECT_FALSE(lock(kStation).heldElsewhere());
    EXPECT_EQ(lock(kStation).BuchenLCK(), 1);
}

// Adapter folders as the kernel lists them, built in a temporary folder.
class StationIdTest : public ::testing::Test
{
protected:
    void adapter(const QString &name, const QString &type, const QString &address, int ifindex)
    {
        // Each adapter gets its own folder holding type, address and ifindex files, one value per
        // file with a trailing newline.
        const QString dir = interfaces.path() + "/" + name;
        ASSERT_TRUE(QDir().mkpath(dir));
        const QPair<QString, QString> files[] = {
            {"type", type}, {"address", address}, {"ifindex", QString::number(ifindex)}};
        for (const auto &[file, value] : files) {
            QFile f(dir + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(value.toLatin1() + "\n");
        }
    }

    QTemporaryDir interfaces;
};

TEST_F(StationIdTest, FirstEthernetAdapterByIndexInLowerCaseWithHyphens)
{
    adapter("lo", "772", "00:00:00:00:00:00", 1);
    // A folder with only this adapter yields an empty station id.
    EXPECT_EQ(app::GetNetAdress(interfaces.path()), "") << "loopback only: no station id";

    adapter("tun0", "65534", "", 2);
    // Type 1 adapters are candidates. Among them the lowest ifindex with a nonzero address wins:
    // dummy0 (index 2) has only zeros, so eth0 (index 3) wins over wlan0 (index 7).
    adapter("wlan0", "1", "AA:BB:CC:DD:EE:07", 7);
    adapter("eth0", "1", "00:1A:2B:3C:4D:5E", 3);
    adapter("dummy0", "1", "00:00:00:00:00:00", 2);
    // The winning address comes out in lower case with hyphens instead of colons.
    EXPECT_EQ(app::GetNetAdress(interfaces.path()), "00-1a-2b-3c-4d-5e");
}

} // namespace
} // namespace quendo::test
