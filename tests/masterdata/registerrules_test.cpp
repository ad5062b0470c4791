/*
 * Drives RegisterRules through a real temporary installation and checks what its numbering,
 * deletion and booking-table rules leave on disk. Each test writes a fiscal-year row, copies the
 * 2024 register template and attaches the opened register table to the rules. Appends and deletes
 * on that table then run the rules' handlers. A fixed clock of 10:30:05 on 15 March 2024 makes
 * register numbers predictable, scripted prompts give the user's answers in advance, and the
 * recording system log captures protocol lines. Deletion tests add booking and split tables, a
 * foreign booking lock, a second process holding a row edit and a table whose row delete throws,
 * then check that rows, tables, lock and log are as expected.
 */
#include "masterdata/registerrules.h"

#include "app/bookinglock.h"
#include "app/bookingtables.h"
#include "app/registernumbering.h"
#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quendo::masterdata {
namespace {

namespace tables = store::tables;
using app::asideTableName;
using app::BookingLock;
using app::copyBookingTemplate;
using app::copyTemplateTable;
using app::drawRegisterCounter;
using app::kBookingLockFileName;
using app::RegisterCounter;
using app::SessionContext;
using app::SuccessorRegister;
using test::ScriptedPrompts;

// Members are built in declaration order. inst comes first, so it outlives the tables that point
// into its folders, and session is taken from it before rules is constructed from session,
// prompts, sysLog and the clock.
class RegisterRulesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A broken installation stops the test before anything touches its folders. The year 2024
        // set here matches the row writeYear writes and the register table openRegisters names.
        ASSERT_TRUE(inst.isValid());
        session.fiscalYear = QStringLiteral("2024");
    }

    // Directory and name must be set before open. Callers that need an index set it before
    // calling, as journalseite and openRegisters do.
    void openTable(store::Table &t, const QString &dir, const QString &name)
    {
        t.setDirectory(dir);
        t.setTableName(name);
        t.open();
    }

    // The fiscal year 2024 of the template client with the given counters.
    void writeYear(std::optional<qint64> journalseite, qint64 i1, qint64 i2)
    {
        // Only the fields set here are filled. With journalseite left empty the counter stays
        // null, and the first draw from it gives 1, as the first numbering test shows.
        store::Table gesch;
        openTable(gesch, session.clientDir, tables::kGesch);
        gesch.append();
        gesch.fieldByName(QStringLiteral("Jahr")).setString(QStringLiteral("2024"));
        gesch.fieldByName(QStringLiteral("Aktuell")).setBoolean(true);
        // I1 and I2 bound the counter range. The counter cases show a draw below I1 lifted to I1
        // and a draw past I2 refused.
        gesch.fieldByName(QStringLiteral("I1")).setInteger(i1);
        gesch.fieldByName(QStringLiteral("I2")).setInteger(i2);
        if (journalseite)
            gesch.fieldByName(QStringLiteral("Journalseite")).setInteger(*journalseite);
        gesch.post();
    }

    // Closes and reopens the shared m_gesch on every call, so the value read is the one on disk
    // after the rules' last draw. The field is taken from m_gesch's current record, so read it
    // before calling again.
    store::Field journalseite()
    {
        m_gesch.close();
        m_gesch.setIndexFieldNames(QStringLiteral("Jahr"));
        openTable(m_gesch, session.clientDir, tables::kGesch);
        // EXPECT instead of ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value. A missing 2024 row is reported, and the test goes on.
        EXPECT_TRUE(m_gesch.findKey({QStringLiteral("2024")}));
        return m_gesch.fieldByName(QStringLiteral("Journalseite"));
    }

    void openRegisters()
    {
        // Copies the register template to the client's 2024 register table on every call, so the
        // tests start with no rows: two appends give a record count of 2.
        copyTemplateTable(tables::sourceDir(session.programDir), tables::kKassenTemplate, session.clientDir,
                          tables::registerTable(QStringLiteral("2024")));
        // The index on Nummer is set before open, so findKey and the row order follow the register
        // number.
        kassen.setIndexFieldNames(QStringLiteral("Nummer"));
        openTable(kassen, session.clientDir, tables::registerTable(QStringLiteral("2024")));
        // From here on, append and delete on kassen run the rules' handlers. The failing-delete
        // test attaches a second table the same way.
        rules.attachKassen(kassen);
    }

    QString text(store::DataSet &t, const char *field) { return t.fieldByName(QLatin1String(field)).asString(); }

    test::TempInstallation inst;
    SessionContext session = inst.session();
    ScriptedPrompts prompts;
    test::RecordingSysLog sysLog;
    QDateTime now{QDate(2024, 3, 15), QTime(10, 30, 5)};
    // The lambda reads now at each call, so every handler sees 15 March 2024, 10:30:05 unless a
    // test changes now first.
    RegisterRules rules{session, prompts, sysLog, [this] { return now; }};
    store::Table kassen;
    store::Table m_gesch;
};

// ---- register numbering ----------------------------------------------------------

TEST_F(RegisterRulesTest, FirstRegistersOfTheDayAreNumberedFromTheFiscalYearCounter)
{
    // Counter null, range 0 to 999.
    writeYear(std::nullopt, 0, 999);
    openRegisters();

    // The append alone produces a posted row. The handler draws counter 1 and builds the number as
    // yymmdd of the clock, 240315, followed by the counter in four digits, 0001.
    kassen.append();
    ASSERT_EQ(kassen.state(), store::DataSetState::Browse) << "the handler posts the new register";
    EXPECT_EQ(text(kassen, "Nummer"), QStringLiteral("2403150001"));
    // The drawn counter is written back to the fiscal year, so the next append draws 2 and numbers
    // the register 2403150002.
    EXPECT_EQ(journalseite().asInteger(), 1);
    EXPECT_EQ(session.currentRegister.nummer, QStringLiteral("2403150001"));

    kassen.append();
    EXPECT_EQ(text(kassen, "Nummer"), QStringLiteral("2403150002"));
    EXPECT_EQ(journalseite().asInteger(), 2);
    EXPECT_EQ(kassen.recordCount(), 2);
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(RegisterRulesTest, NewRegisterGetsItsDefaults)
{
    writeYear(std::nullopt, 0, 999);
    openRegisters();
    // The mode set before the append is used up: the last check expects it empty afterwards.
    session.mode = QStringLiteral("Kassen");

    kassen.append();

    // The description is built from the new number. The date, time and Periode come from the
    // clock: March gives Periode 3.
    EXPECT_EQ(text(kassen, "Beschreibung"), QStringLiteral("Kasse 2403150001"));
    EXPECT_EQ(text(kassen, "Waehrung"), QStringLiteral("EUR"));
    EXPECT_EQ(text(kassen, "KASKTONR"), QStringLiteral("1000")) << "P0 of the template client";
    EXPECT_EQ(text(kassen, "KSTNR"), QStringLiteral("0"));
    EXPECT_EQ(text(kassen, "I1"), QStringLiteral("0"));
    EXPECT_EQ(text(kassen, "Kuerzel"), QStringLiteral("ADMIN"));
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Anfang")).asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Datum")).asDate(), QDate(2024, 3, 15));
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Zeit")).asTime(), QTime(10, 30, 5));
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Periode")).asInteger(), 3);
    EXPECT_TRUE(kassen.fieldByName(QStringLiteral("Aktuell")).asBoolean());
    // Bebucht stays null until lines are booked.
    EXPECT_TRUE(kassen.fieldByName(QStringLiteral("Bebucht")).isNull());
    for (const char *flag : {"L1", "L2", "L3", "Abschluss", "KST", "KTO", "FIBU"})
        EXPECT_FALSE(kassen.fieldByName(QLatin1String(flag)).asBoolean()) << flag;
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Vortrag")).asFloat(), 0.0);
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Bestand")).asFloat(), 0.0);
    EXPECT_TRUE(session.mode.isEmpty());
}

// One counter case: the fiscal-year values to write, the counter expected on disk after the
// append, and the expected register number, or nullptr when the range has run out.
struct CounterCase
{
    const char *name;
    std::optional<qint64> journalseite;
    qint64 i1;
    qint64 i2;
    qint64 storedCounter;
    const char *nummer; // nullptr: no register
};

// Lets gtest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const CounterCase &c, std::ostream *os)
{
    *os << c.name;
}

// The full fixture plus a CounterCase parameter; it adds no members.
class RegisterCounterTest : public RegisterRulesTest, public ::testing::WithParamInterface<CounterCase>
{
};

TEST_P(RegisterCounterTest, DrawsWithinTheRange)
{
    const CounterCase &c = GetParam();
    writeYear(c.journalseite, c.i1, c.i2);
    openRegisters();

    kassen.append();

    // The stored counter is checked in every case, even the exhausted one, which still writes
    // 1000.
    EXPECT_EQ(journalseite().asInteger(), c.storedCounter);
    if (c.nummer) {
        EXPECT_EQ(text(kassen, "Nummer"), QLatin1String(c.nummer));
        EXPECT_TRUE(session.mayContinue);
        EXPECT_TRUE(prompts.shown().isEmpty());
    } else {
        // The only prompt is the exhausted-range warning. mayContinue is cleared, so the caller
        // knows to stop.
        EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
                  QStringList{QStringLiteral("Es stehen keine Kassennummern mehr zur Vergabe bereit. Abbruch.")});
        EXPECT_FALSE(session.mayContinue);
        // Here the handler leaves the row in Insert state. cancel discards it, leaving zero rows.
        EXPECT_EQ(kassen.state(), store::DataSetState::Insert) << "the caller drops the row";
        kassen.cancel();
        EXPECT_EQ(kassen.recordCount(), 0);
    }
}

// Traced: counter 3 with I1 50 draws 50, because the next value, 4, is below the lower limit.
// Counter 0 gives 1. Counter 998 gives 999, the last value allowed under I2 999. Counter 999 would
// give 1000, past I2, so no number is issued. The lambda names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(Ranges, RegisterCounterTest,
                         ::testing::Values(CounterCase{"LowerLimitAboveCounter", 3, 50, 999, 50, "2403150050"},
                                           CounterCase{"ZeroCounterCountsFromOne", 0, 0, 999, 1, "2403150001"},
                                           CounterCase{"LastNumberOfTheRange", 998, 0, 999, 999, "2403150999"},
                                           CounterCase{"RangeExhausted", 999, 0, 999, 1000, nullptr}),
                         [](const ::testing::TestParamInfo<CounterCase> &info) { return info.param.name; });

TEST_F(RegisterRulesTest, CounterWaitsForAWorkstationEditingTheFiscalYear)
{
    // The counter starts at 4. A second handle then holds the 2024 row in edit with 5 written but
    // not yet posted.
    writeYear(4, 0, 999);
    store::Table otherStation;
    otherStation.setIndexFieldNames(QStringLiteral("Jahr"));
    openTable(otherStation, session.clientDir, tables::kGesch);
    ASSERT_TRUE(otherStation.findKey({QStringLiteral("2024")}));
    otherStation.edit();
    otherStation.fieldByName(QStringLiteral("Journalseite")).setInteger(5);
    // After 300 ms the post releases the edit. The draw must block on the record until then;
    // otherwise it would read 4 and draw 5.
    std::thread release([&otherStation] {
        QThread::msleep(300);
        otherStation.post();
    });

    // Calls the counter draw directly, without going through the rules or the register table.
    const RegisterCounter drawn = drawRegisterCounter(session.clientDir, QStringLiteral("2024"));
    // Joining before the checks keeps otherStation alive until its post has run.
    release.join();

    EXPECT_EQ(drawn.status, RegisterCounter::Status::Drawn);
    EXPECT_EQ(drawn.counter, 6) << "read after the other station's post, not before";
    EXPECT_EQ(journalseite().asInteger(), 6);
}

TEST_F(RegisterRulesTest, ImportAndEmptyModesLeaveTheRowToTheCaller)
{
    writeYear(std::nullopt, 0, 999);
    openRegisters();
    // In each of the three modes the handler returns without numbering. The row stays in Insert
    // with a null Nummer and the mode is cleared, so cancel is needed before the next append.
    for (const char *mode : {"KIMP", "LEER", "DEL"}) {
        session.mode = QLatin1String(mode);
        kassen.append();
        EXPECT_EQ(kassen.state(), store::DataSetState::Insert) << mode;
        EXPECT_TRUE(kassen.fieldByName(QStringLiteral("Nummer")).isNull()) << mode;
        EXPECT_TRUE(session.mode.isEmpty()) << mode;
        kassen.cancel();
    }
    // The counter is still null, so none of the three appends drew.
    EXPECT_TRUE(journalseite().isNull()) << "no counter was drawn";
}

TEST_F(RegisterRulesTest, MissingFiscalYearFileStopsTheNumbering)
{
    // The register table is opened first and only the fiscal-year table is removed, so the draw
    // finds no fiscal-year file.
    openRegisters();
    store::deleteTable(session.clientDir, tables::kGesch);

    kassen.append();

    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Warning),
              QStringList{QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch.")});
    // As in the exhausted-range case, the row is left in Insert for the caller.
    EXPECT_EQ(kassen.state(), store::DataSetState::Insert);
    EXPECT_FALSE(session.mayContinue);
}

TEST_F(RegisterRulesTest, SuccessorTakesOverTheClosedRegister)
{
    // Counter 7, so the successor draws 8.
    writeYear(7, 0, 999);
    openRegisters();
    // In this mode the handler takes the new register's data from session.successor instead of the
    // defaults.
    session.mode = QStringLiteral("NEUE_KASSE_NACH_ABSCHLUSS");
    SuccessorRegister &closed = session.successor;
    closed.predecessorNummer = QStringLiteral("2403010003");
    closed.beschreibung = QStringLiteral("Hauptkasse");
    closed.anfang = QDate(2024, 4, 1);
    closed.vortrag = 1234.56;
    closed.costUnits = true;
    closed.bankBalance = true;
    closed.kst = true;
    closed.kto = true;
    closed.fibu = true;
    closed.waehrung = QStringLiteral("EUR");
    closed.kasKtoNr = QStringLiteral("1010");
    closed.kstNr = QStringLiteral("100");
    closed.belegNr = 41;

    kassen.append();

    ASSERT_EQ(kassen.state(), store::DataSetState::Browse);
    // The number uses the successor's opening day, 1 April (240401), not the clock's day, followed
    // by counter 8.
    EXPECT_EQ(text(kassen, "Nummer"), QStringLiteral("2404010008")) << "opening day and the next counter";
    EXPECT_EQ(text(kassen, "Beschreibung"), QStringLiteral("Hauptkasse"));
    // I1 of the new register holds the predecessor's number.
    EXPECT_EQ(text(kassen, "I1"), QStringLiteral("2403010003"));
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Anfang")).asDate(), QDate(2024, 4, 1));
    // Periode follows the opening date's month, April, not the clock's month.
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Periode")).asInteger(), 4);
    EXPECT_DOUBLE_EQ(kassen.fieldByName(QStringLiteral("Vortrag")).asFloat(), 1234.56);
    // The balance starts equal to the carried-over amount.
    EXPECT_DOUBLE_EQ(kassen.fieldByName(QStringLiteral("Bestand")).asFloat(), 1234.56);
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("BelegNr")).asInteger(), 41);
    // BelegNr carries over 41 from the predecessor, while BelegNr2 starts again at 0.
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("BelegNr2")).asInteger(), 0);
    EXPECT_EQ(text(kassen, "KASKTONR"), QStringLiteral("1010"));
    EXPECT_EQ(text(kassen, "KSTNR"), QStringLiteral("100"));
    EXPECT_TRUE(kassen.fieldByName(QStringLiteral("L1")).asBoolean());
    EXPECT_FALSE(kassen.fieldByName(QStringLiteral("L2")).asBoolean()) << "bank flag only in the Olvenar edition";
    EXPECT_FALSE(kassen.fieldByName(QStringLiteral("Abschluss")).asBoolean());
    EXPECT_TRUE(kassen.fieldByName(QStringLiteral("KST")).asBoolean());
    EXPECT_TRUE(kassen.fieldByName(QStringLiteral("FIBU")).asBoolean());
    // Datum is still the clock's date, while Anfang is the successor's opening day.
    EXPECT_EQ(kassen.fieldByName(QStringLiteral("Datum")).asDate(), QDate(2024, 3, 15));
    EXPECT_TRUE(session.mode.isEmpty());
}

// ---- register deletion ----------------------------------------------------------

class RegisterDeletionTest : public RegisterRulesTest
{
protected:
    // Each deletion test starts with one posted register, 2403150001, described as Hauptkasse, and
    // an empty log. The question and the log lines quote that description.
    void SetUp() override
    {
        RegisterRulesTest::SetUp();
        writeYear(std::nullopt, 0, 999);
        openRegisters();
        kassen.append();
        kassen.edit();
        kassen.fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Hauptkasse"));
        kassen.post();
        // Cleared so that only lines written by the deletion are compared.
        sysLog.clear();
    }
    bool exists(const QString &name) { return store::tableExists(session.clientDir, name); }

    // The booking table with one line, and the split table.
    void createLineTables()
    {
        // Creating the booking table writes a log line, cleared below. The split table is copied
        // from the booking template.
        ASSERT_TRUE(rules.createBookingTable(nummer));
        copyBookingTemplate(tables::sourceDir(session.programDir), session.clientDir, tables::splitTable(nummer));
        store::Table lines;
        openTable(lines, session.clientDir, tables::bookingTable(nummer));
        // One line, Porto, so the tests can tell a restored table from a new, empty one.
        lines.append();
        lines.fieldByName(QStringLiteral("BuchungsText")).setString(QStringLiteral("Porto"));
        lines.post();
        sysLog.clear();
    }
    QStringList lineTexts()
    {
        store::Table lines;
        openTable(lines, session.clientDir, tables::bookingTable(nummer));
        QStringList out;
        for (lines.first(); !lines.eof(); lines.next())
            out << text(lines, "BuchungsText");
        return out;
    }
    // Files of the client folder left aside by a deletion.
    QStringList hiddenFiles() const
    {
        // Every file whose name starts with a dot counts, so an empty list means no copy was left
        // aside.
        return QDir(session.clientDir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    }
    // The booking lock file lives in the event log folder, not in the client folder.
    QString bookingLockPath() const { return session.eventLogDir + QLatin1Char('/') + kBookingLockFileName; }

    // The number the first draw gives on the fixed clock day.
    const QString nummer = QStringLiteral("2403150001");
    const QString question = QStringLiteral("Möchten Sie die Kasse (2403150001) Hauptkasse wirklich löschen?");
};

// A register table whose row delete fails, as a full disk or a lost share would make it.
class FailingDeleteTable : public store::Table
{
protected:
    // Overrides only the low-level row delete. The rules' handlers run as usual up to that point
    // and then meet an Io error.
    void storeDelete(const Row &) override
    {
        throw store::StoreError(store::StoreError::Kind::Io, path(), QStringLiteral("Schreibfehler (Test)"));
    }
};

TEST_F(RegisterDeletionTest, RegisterWithoutLineTablesLosesOnlyItsRow)
{
    // The answer is queued before the delete, because the question is asked inside deleteRecord.
    prompts.answerYes();
    // With no booking or split table, only the row goes and one log line is written.
    EXPECT_TRUE(kassen.deleteRecord());

    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Question), QStringList{question});
    EXPECT_EQ(kassen.recordCount(), 0);
    EXPECT_EQ(sysLog.lines(),
              QStringList{QStringLiteral("Kasse 2403150001 Hauptkasse von Benutzer ADMIN aus Kassenstamm gelöscht!")});
}

TEST_F(RegisterDeletionTest, LineAndSplitTablesGoWithTheRegister)
{
    // Both line tables exist and are empty.
    ASSERT_TRUE(rules.createBookingTable(nummer));
    copyBookingTemplate(tables::sourceDir(session.programDir), session.clientDir, tables::splitTable(nummer));
    sysLog.clear();

    prompts.answerYes();
    EXPECT_TRUE(kassen.deleteRecord());

    // Both line tables go with the row. The log lines follow the order row, booking lines, split
    // table.
    EXPECT_FALSE(exists(tables::bookingTable(nummer)));
    EXPECT_FALSE(exists(tables::splitTable(nummer)));
    EXPECT_EQ(hiddenFiles(), QStringList()) << "nothing stays aside";
    EXPECT_FALSE(QFile::exists(bookingLockPath())) << "the booking lock is given back";
    EXPECT_EQ(
        sysLog.lines(),
        (QStringList{QStringLiteral("Kasse 2403150001 Hauptkasse von Benutzer ADMIN aus Kassenstamm gelöscht!"),
                     QStringLiteral("Kassenzeilen der Kasse 2403150001 Hauptkasse von Benutzer ADMIN gelöscht!"),
                     QStringLiteral("Belegaufteilung der Kasse 2403150001 Hauptkasse von Benutzer ADMIN gelöscht!")}));
}

TEST_F(RegisterDeletionTest, DeclinedDeletionChangesNothing)
{
    ASSERT_TRUE(rules.createBookingTable(nummer));
    sysLog.clear();

    prompts.answerNo();
    // Declining returns false and leaves the row in Browse, so there is nothing to cancel.
    EXPECT_FALSE(kassen.deleteRecord());

    EXPECT_EQ(kassen.recordCount(), 1);
    EXPECT_EQ(kassen.state(), store::DataSetState::Browse);
    EXPECT_TRUE(exists(tables::bookingTable(nummer)));
    EXPECT_TRUE(sysLog.lines().isEmpty());
    EXPECT_EQ(prompts.shown().size(), 1) << "no message follows the refusal";
}

TEST_F(RegisterDeletionTest, RowInEditElsewhereKeepsTheRegisterAndItsLines)
{
    createLineTables();
    int ready[2];
    // The pipe lets the parent wait until the child's edit is in place before it tries to delete.
    ASSERT_EQ(pipe(ready), 0);
    // The child is a separate process with its own table handle, so its record lock is held apart
    // from the parent's handles.
    const pid_t other = fork();
    if (other == 0) {
        // The second workstation edits the register and waits to be killed.
        close(ready[0]);
        int rc = 0;
        try {
            store::Table theirs;
            theirs.setIndexFieldNames(QStringLiteral("Nummer"));
            openTable(theirs, session.clientDir, tables::registerTable(QStringLiteral("2024")));
            theirs.findKey({nummer});
            theirs.edit();
            // One byte tells the parent the edit holds. rc 3 marks a failed write and rc 2 any
            // exception.
            char c = 'r';
            if (write(ready[1], &c, 1) != 1)
                rc = 3;
            // Sleeps until a signal arrives; the parent sends SIGKILL.
            pause();
        } catch (...) {
            rc = 2;
        }
        // _exit skips destructors and atexit handlers, so the child does not tear down the fixture
        // and installation it shares with the parent.
        _exit(rc);
    }
    // The parent closes its write end, and read blocks until the child writes its byte.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);

    try {
        // The deletion must throw RecordLocked. Reaching the next line means the row was deleted.
        kassen.deleteRecord();
        ADD_FAILURE() << "a register in edit elsewhere was deleted";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.kind(), store::StoreError::Kind::RecordLocked);
    }
    // SIGKILL ends the child's edit, and waitpid reaps the child before the checks.
    kill(other, SIGKILL);
    int status = 0;
    waitpid(other, &status, 0);

    EXPECT_EQ(kassen.recordCount(), 1);
    EXPECT_EQ(lineTexts(), QStringList{QStringLiteral("Porto")});
    EXPECT_TRUE(exists(tables::splitTable(nummer)));
    EXPECT_TRUE(prompts.shown().isEmpty()) << "the lock comes before the question";
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(RegisterDeletionTest, LineEntryAtAnotherStationRefusesTheDeletion)
{
    createLineTables();
    // The lock file's folder may not exist yet in a fresh installation.
    ASSERT_TRUE(QDir().mkpath(session.eventLogDir));
    // A lock in another station's name. The bytes are compared unchanged at the end, so the
    // deletion must neither rewrite nor remove them.
    const QByteArray foreignLock = "aa-bb-cc-dd-ee-ff: Lock-Datei angelegt von Benutzer MARIA am/um 15.03.2024 "
                                   "10:00:00 f\xfcr Kasse 2403150001\n";
    {
        // The inner scope closes the file before the deletion reads it.
        QFile lock(bookingLockPath());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(foreignLock);
    }

    EXPECT_FALSE(kassen.deleteRecord()) << "refused before the question";

    // The only prompt is the refusal; no question is asked.
    EXPECT_EQ(prompts.texts(),
              QStringList{QStringLiteral("Die Kasse kann nicht gelöscht werden, solange an einem anderen Arbeitsplatz "
                                         "Kassenzeilen des Mandanten erfasst werden. Bitte beenden Sie dort die "
                                         "Erfassung und versuchen Sie es erneut.")});
    EXPECT_EQ(kassen.recordCount(), 1);
    EXPECT_EQ(kassen.state(), store::DataSetState::Browse);
    EXPECT_EQ(lineTexts(), QStringList{QStringLiteral("Porto")});
    EXPECT_TRUE(exists(tables::splitTable(nummer)));
    EXPECT_TRUE(sysLog.lines().isEmpty());
    QFile lock(bookingLockPath());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll(), foreignLock) << "the other station's lock stays as it was";
}

TEST_F(RegisterDeletionTest, FailedRowDeletePutsTheLineTablesBack)
{
    createLineTables();
    // A second handle on the same register file. Attaching it makes the rules handle its deletes.
    FailingDeleteTable failing;
    failing.setIndexFieldNames(QStringLiteral("Nummer"));
    openTable(failing, session.clientDir, tables::registerTable(QStringLiteral("2024")));
    rules.attachKassen(failing);

    prompts.answerYes();
    // The store's Io error reaches the caller after the rules have put the line tables back.
    EXPECT_THROW(failing.deleteRecord(), store::StoreError);

    // After the throw the row is still there, both line tables are back under their own names, no
    // aside file is left and the booking lock is gone.
    EXPECT_EQ(failing.recordCount(), 1);
    EXPECT_EQ(lineTexts(), QStringList{QStringLiteral("Porto")});
    EXPECT_TRUE(exists(tables::splitTable(nummer)));
    EXPECT_EQ(hiddenFiles(), QStringList());
    EXPECT_FALSE(QFile::exists(bookingLockPath()));
    EXPECT_TRUE(sysLog.lines().isEmpty()) << "nothing was deleted";

    // The same register is deleted once the store works again.
    prompts.answerYes();
    // kassen, opened earlier on the same file, deletes the same register. The answer is queued
    // again because the failed attempt used up the first one.
    EXPECT_TRUE(kassen.deleteRecord());
    EXPECT_FALSE(exists(tables::bookingTable(nummer)));
    EXPECT_FALSE(exists(tables::splitTable(nummer)));
}

TEST_F(RegisterDeletionTest, LinesLeftAsideByAnInterruptedDeletionComeBackForTheirRegister)
{
    createLineTables();
    // The program ended after the tables were put aside, before the row went.
    store::renameTable(session.clientDir, tables::bookingTable(nummer), asideTableName(tables::bookingTable(nummer)));

    // The aside table is moved back under its own name, keeping its line, and no new table is
    // made.
    EXPECT_FALSE(rules.createBookingTable(nummer)) << "no new, empty table";
    EXPECT_EQ(lineTexts(), QStringList{QStringLiteral("Porto")});
    EXPECT_EQ(hiddenFiles(), QStringList());
}

// ---- booking tables ---------------------------------------------------------------

TEST_F(RegisterRulesTest, BookingTableIsACopyOfTheTemplate)
{
    const QString nummer = QStringLiteral("2403150001");
    // Checked first, because the copy below is made from the template in the client folder.
    ASSERT_TRUE(store::tableExists(session.clientDir, tables::kBuchungenTemplate))
        << "the client folder holds a copy of the template too";

    // Returns true only when it creates the table, and writes one log line that names the new
    // file.
    EXPECT_TRUE(rules.createBookingTable(nummer));

    EXPECT_EQ(sysLog.lines(), QStringList{QStringLiteral("Neue Erfassungsdatei Kasse_Bu2403150001.DB angelegt!")});
    // Field names are compared by position with the booking table definition, so order counts too.
    const store::TableDef def = store::readTableDef(session.clientDir, tables::bookingTable(nummer));
    ASSERT_EQ(def.fields.size(), tables::buchungen().fields.size());
    for (int i = 0; i < def.fields.size(); ++i)
        EXPECT_EQ(def.fields.at(i).name, tables::buchungen().fields.at(i).name);
    EXPECT_TRUE(store::tableExists(session.clientDir, tables::kBuchungenTemplate)) << "left in place";

    // An existing table is never replaced.
    store::Table lines;
    openTable(lines, session.clientDir, tables::bookingTable(nummer));
    lines.append();
    lines.fieldByName(QStringLiteral("Zeile")).setInteger(1);
    lines.post();
    lines.close();
    EXPECT_FALSE(rules.createBookingTable(nummer));
    openTable(lines, session.clientDir, tables::bookingTable(nummer));
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(sysLog.lines().size(), 1);
}

} // namespace
} // namespace quendo::masterdata
