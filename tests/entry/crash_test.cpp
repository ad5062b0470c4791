#include "entryfixture.h"

#include "support/integrity.h"

#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace quendo;
using namespace quendo::entry;

namespace {

constexpr int kLines = 2000;

// Boxes in a child process go nowhere.
class SilentPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &, bool) override { return false; }
};

class CrashTest : public test::EntryFixture
{
protected:
    // A workstation saving its 2 000 lines without pause: generation g gives
    // every line the amount g and the text "G<g>", so that the lines and the
    // register balance of one save belong together.
    [[noreturn]] void saveUntilKilled(int readyFd)
    {
        try {
            SilentPrompts silent;
            test::RecordingSysLog log;
            CashEntry e(session, silent, dialogs, log, [this] { return now; });
            if (!e.open(QLatin1String(kNummer)) || e.lines().isEmpty())
                _exit(2);
            store::MemTable &lines = e.lines();
            qint64 generation = lines.fieldByName(QStringLiteral("BuchungsText")).asString().mid(1).toLongLong() + 1;
            for (bool first = true;; ++generation, first = false) {
                for (lines.first(); !lines.eof(); lines.next()) {
                    lines.edit();
                    lines.fieldByName(QStringLiteral("Brutto")).setFloat(double(generation));
                    lines.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("G%1").arg(generation));
                    lines.post();
                }
                // A post of the user's marks the lines as changed.
                lines.first();
                lines.edit();
                if (!e.postLine().ok)
                    _exit(3);
                if (first) {
                    char c = 'r';
                    if (write(readyFd, &c, 1) != 1)
                        _exit(3);
                }
                if (!e.save(true, false))
                    _exit(4);
            }
        } catch (...) {
            _exit(5);
        }
    }

    // Generation 1 written straight into the tables: 2 000 receipts of 1,00.
    void seed()
    {
        store::Table booking;
        booking.setDirectory(session.clientDir);
        booking.setTableName(store::tables::bookingTable(QLatin1String(kNummer)));
        booking.open();
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(session.fiscalYear));
        kassen.open();
        store::Transaction tx{&booking, &kassen};
        for (int i = 1; i <= kLines; ++i) {
            booking.append();
            booking.fieldByName(QStringLiteral("Zeile")).setInteger(i);
            booking.fieldByName(QStringLiteral("BelegNummer")).setInteger(i);
            booking.fieldByName(QStringLiteral("Belegdatum")).setDate(QDate(2024, 3, 15));
            booking.fieldByName(QStringLiteral("EA")).setString(QStringLiteral("E"));
            booking.fieldByName(QStringLiteral("Brutto")).setFloat(1.0);
            booking.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("G1"));
            booking.post();
        }
        ASSERT_TRUE(kassen.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
        kassen.edit();
        kassen.fieldByName(QStringLiteral("Bestand")).setFloat(kLines);
        kassen.fieldByName(QStringLiteral("BelegNr")).setInteger(kLines);
        kassen.post();
        tx.commit();
    }
};

TEST_F(CrashTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewStateComplete)
{
    putRegister({});
    {
        // The booking table exists before the first child starts.
        auto e = openEntry();
    }
    seed();
    const QString bookingName = store::tables::bookingTable(QLatin1String(kNummer));
    const QString registerName = store::tables::registerTable(session.fiscalYear);
    qint64 lastGeneration = 1;
    int progressed = 0;
    for (int round = 0; round < 30; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            saveUntilKilled(ready[1]);
        }
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1) << "round " << round;
        close(ready[0]);
        // The signal comes just before the first save; a save takes about a second here.
        usleep(QRandomGenerator::global()->bounded(0, 2000000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself, exit " << WEXITSTATUS(status);

        store::Table booking;
        booking.setDirectory(session.clientDir);
        booking.setTableName(bookingName);
        booking.setIndexName(QStringLiteral("Zeile"));
        booking.open();
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(registerName);
        kassen.open();
        ASSERT_TRUE(kassen.locate(QStringLiteral("Nummer"), {QLatin1String(kNummer)}));
        const double bestand = kassen.fieldByName(QStringLiteral("Bestand")).asFloat();
        const int count = booking.recordCount();
        ASSERT_EQ(count, kLines) << "round " << round;
        qint64 generation = 0;
        {
            booking.first();
            generation = booking.fieldByName(QStringLiteral("BuchungsText")).asString().mid(1).toLongLong();
            qint64 zeile = 0;
            for (; !booking.eof(); booking.next()) {
                ASSERT_EQ(booking.fieldByName(QStringLiteral("Zeile")).asInteger(), ++zeile);
                ASSERT_EQ(booking.fieldByName(QStringLiteral("BuchungsText")).asString(),
                          QStringLiteral("G%1").arg(generation));
                ASSERT_EQ(booking.fieldByName(QStringLiteral("Brutto")).asFloat(), double(generation));
            }
            ASSERT_EQ(kassen.fieldByName(QStringLiteral("BelegNr")).asInteger(), kLines);
        }
        ASSERT_EQ(bestand, double(kLines * generation)) << "round " << round;
        ASSERT_GE(generation, lastGeneration);
        progressed += generation > lastGeneration ? 1 : 0;
        lastGeneration = generation;
        for (const QString &name : {bookingName, registerName})
            ASSERT_EQ(test::integrityCheck(session.clientDir + QLatin1Char('/') + name), "ok") << name.toStdString();
    }
    EXPECT_GT(progressed, 5);
}

} // namespace
