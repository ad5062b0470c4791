#include "registerfixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace quendo::test {
namespace {

using masterdata::ClosingOutcome;

// The unattended closing: Yes to every question.
class YesPrompts : public app::Prompts
{
public:
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override {}
    void error(const QString &, const QString &) override {}
    bool question(const QString &, const QString &, bool) override { return true; }
};

class ClosingKillTest : public RegisterFixture
{
protected:
    // Closes the register in a child process and kills it at the moment the
    // successor row is filled: its number is drawn, the closing is posted.
    // The data module asks for the time exactly there; the child says so
    // and waits for its end.
    void closeAndKillWhileTheSuccessorIsMade(const QString &nummer, const QDate &ende)
    {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            try {
                YesPrompts yes;
                RecordingSysLog log;
                const int fd = ready[1];
                app::TDatamodule1 module(session, yes, log, [fd]() -> QDateTime {
                    const char c = 'r';
                    if (write(fd, &c, 1) != 1)
                        _exit(5);
                    for (;;)
                        pause();
                });
                masterdata::RegisterMaster master(session, yes, log, module, [this] { return now; });
                if (!master.open() || !master.positionOn(nummer))
                    _exit(2);
                master.leaveEnde(ende);
            } catch (...) {
                _exit(3);
            }
            _exit(4);
        }
        close(ready[1]);
        char c = 0;
        const bool reached = read(ready[0], &c, 1) == 1;
        close(ready[0]);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(reached) << "the closing ended before its successor, exit " << WEXITSTATUS(status);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // Abschluss and Ende of a register as stored.
    QString closingOf(const QString &nummer, const QString &year = QStringLiteral("2024"))
    {
        store::Table kassen;
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(store::tables::registerTable(year));
        kassen.open();
        if (!kassen.locate(QStringLiteral("Nummer"), {nummer}))
            return QStringLiteral("missing");
        return (kassen.fieldByName(QStringLiteral("Abschluss")).asBoolean() ? QStringLiteral("closed ")
                                                                            : QStringLiteral("open ")) +
               kassen.fieldByName(QStringLiteral("Ende")).asDate().toString(Qt::ISODate);
    }
};

// A kill between the closing and the successor must not leave the register
// closed with its balance carried nowhere: either all of it landed or none,
// and closing again completes it.
TEST_F(ClosingKillTest, AKilledClosingLeavesTheRegisterOpenAndClosingAgainCarriesItOver)
{
    const struct
    {
        const char *name;
        QDate anfang;
        QDate ende;
        QString successorYear;
        QString successor;
    } cases[] = {
        {"same year", QDate(2024, 3, 1), QDate(2024, 3, 31), "2024", "2404010002"},
        {"into a new year", QDate(2024, 12, 1), QDate(2024, 12, 31), "2025", "2501010001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        session.fiscalYear = QStringLiteral("2024");
        auto master = masterWithRegister({{"Anfang", c.anfang}, {"Vortrag", 100.0}, {"Bestand", 250.5}});
        const QString nummer = shown(*master, "Nummer");
        master.reset();
        const QStringList before = registerNumbers();
        const QVariantMap counter = yearRow("2024");

        closeAndKillWhileTheSuccessorIsMade(nummer, c.ende);
        EXPECT_EQ(closingOf(nummer), "open ");
        EXPECT_EQ(registerNumbers(), before);
        EXPECT_EQ(yearRow("2024"), counter);
        if (c.successorYear != QLatin1String("2024")) {
            EXPECT_TRUE(yearRow(c.successorYear).isEmpty()) << "the new year is part of the closing";
        }

        session.fiscalYear = QStringLiteral("2024");
        master = openMaster();
        ASSERT_TRUE(master->positionOn(nummer));
        prompts.answerYes();
        EXPECT_EQ(master->leaveEnde(c.ende), ClosingOutcome::Successor);
        EXPECT_EQ(closingOf(nummer), "closed " + c.ende.toString(Qt::ISODate));
        EXPECT_TRUE(registerNumbers(c.successorYear).contains(c.successor))
            << registerNumbers(c.successorYear).join(' ').toStdString();
        EXPECT_EQ(shown(*master, "Nummer"), c.successor);
        EXPECT_DOUBLE_EQ(master->table().fieldByName("Vortrag").asFloat(), 250.5);
        master.reset();
        prompts.clear();
    }
}

} // namespace
} // namespace quendo::test
