#include "entryfixture.h"

#include "support/integrity.h"

#include <QElapsedTimer>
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
                if (first) {
                    char c = 's';
                    if (write(readyFd, &c, 1) != 1)
                        _exit(3);
                }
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
    // A child that reports when it starts its first save and when that save
    // is done; the parent keeps reading its pipe open until the kill.
    const auto startSaving = [this](int &readFd) {
        int ready[2];
        if (pipe(ready) != 0)
            return pid_t(-1);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            saveUntilKilled(ready[1]);
        }
        close(ready[1]);
        readFd = ready[0];
        char c = 0;
        return read(readFd, &c, 1) == 1 && c == 'r' ? pid : pid_t(-1);
    };
    const auto killAndWait = [](pid_t pid, int readFd) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(readFd);
        return status;
    };

    // How long one save takes on this machine now: the kills below fall
    // within it, and a few after it, instead of anywhere in two seconds.
    qint64 saveMicros = 0;
    {
        int readFd = -1;
        const pid_t pid = startSaving(readFd);
        ASSERT_GT(pid, 0);
        QElapsedTimer clock;
        clock.start();
        char c = 0;
        ASSERT_EQ(read(readFd, &c, 1), 1);
        ASSERT_EQ(c, 's');
        saveMicros = clock.nsecsElapsed() / 1000;
        killAndWait(pid, readFd);
    }

    // The measuring child finished generation 2 and was killed in the next save.
    qint64 lastGeneration = 2;
    int progressed = 0;
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        int readFd = -1;
        const pid_t pid = startSaving(readFd);
        ASSERT_GT(pid, 0) << "round " << round;
        // One moment in each twelfth of twice the save's duration: the first
        // half of the rounds kill inside the save, most of the rest after it.
        const double slot = 2.0 * double(saveMicros) / kRounds;
        usleep(useconds_t(slot * (round + QRandomGenerator::global()->generateDouble())));
        const int status = killAndWait(pid, readFd);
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
    // Some kills must have come after a finished save, or the rounds only
    // ever saw the state before it.
    EXPECT_GE(progressed, 2);
}

} // namespace
