#include "shellfixture.h"

#include "app/bookinglock.h"

#include <QFile>
#include <QRegularExpression>

namespace quendo::test {
namespace {

using app::BookingLock;
using Kind = ScriptedPrompts::Kind;

const QString kStation = "00-1a-2b-3c-4d-5e";
const QDateTime kNow(QDate(2024, 3, 15), QTime(9, 5, 7));

class BookingLockTest : public ShellTest
{
protected:
    void SetUp() override
    {
        session.userKbz = "MÜL";
        session.currentRegister.nummer = "2403150001";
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
        return BookingLock(
            session, prompts, sysLog, [station] { return station; }, [] { return kNow; });
    }

    app::SessionContext session = inst.session();
};

TEST_F(BookingLockTest, NoLockWritesTheLineInSingleBytes)
{
    BookingLock l = lock(kStation);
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
    EXPECT_EQ(lock(kStation).BuchenLCK(), -1);
    EXPECT_EQ(session.status, -1);
    EXPECT_EQ(prompts.texts(Kind::Warning),
              QStringList{"Für den Mandanten läuft eine Buchungserfassung, oder die letzte Erfassung konnte nicht "
                          "ordnungsgemäß beendet werden! Die Programm kann nicht gestartet werden."});
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_EQ(lockBytes(), foreign);
}

TEST_F(BookingLockTest, OwnLockLeftByACrashIsReplacedWithAProtocolLine)
{
    writeLock("00-1a-2b-3c-4d-5e: Lock-Datei angelegt von Benutzer ALT am/um 01.01.2024 08:00:00 f\xFCr Kasse 1\n");
    EXPECT_EQ(lock(kStation).BuchenLCK(), 1);
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(sysLog.lines(),
              QStringList{"... LOCK-Datei nach Programmabsturz entfernt (Station-ID: 00-1a-2b-3c-4d-5e)."});
    EXPECT_TRUE(lockBytes().contains("Benutzer M\xDCL am/um 15.03.2024"));
}

TEST_F(BookingLockTest, WorkstationsWithoutAdapterCountAsOne)
{
    writeLock(": Lock-Datei angelegt von Benutzer ALT am/um 01.01.2024 08:00:00 f\xFCr Kasse 1\n");
    EXPECT_EQ(lock("").BuchenLCK(), 1);
    EXPECT_TRUE(lockBytes().startsWith(": Lock-Datei angelegt von Benutzer M\xDCL"));
    // ... but not as the workstation with an adapter.
    EXPECT_EQ(lock(kStation).BuchenLCK(), -1);
}

TEST_F(BookingLockTest, UnwritableLockIsReportedAndTheCallerGoesOn)
{
    QDir(session.eventLogDir).removeRecursively();
    EXPECT_EQ(lock(kStation).BuchenLCK(), 1);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{"Fehler beim Anlegen der Lock-Datei. Erfassung nicht möglich!!!"});
}

TEST(StationId, IsEmptyOrSixLowerCaseHexPairs)
{
    const QString id = app::GetNetAdress();
    if (!id.isEmpty()) {
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{2}(-[0-9a-f]{2}){5}$").match(id).hasMatch()) << id.toStdString();
    }
}

} // namespace
} // namespace quendo::test
