/*
 * Tests CommandFrame::run, which wraps a command's screen callback with the checks a CommandSpec
 * asks for: fiscal year, register choice, printer, a precondition, a booking lock file and the
 * start and end protocol lines. The fixture uses the installation's default session with fiscal
 * year 2024 and a printer fake that counts its queries. It also injects a fixed address string, so
 * a lock file written under another address counts as foreign. Each test sets up one failure or
 * success, then reads back the protocol lines, prompts, dialogs, the lock file and the session
 * mode.
 */
#include "shellfixture.h"

#include "app/commandframe.h"
#include "app/printercheck.h"

#include "store/storeerror.h"

namespace quendo::test {
namespace {

using app::CommandFrame;
using app::CommandSpec;
using app::FiscalYearCheck;
using app::ScreenOutcome;
using Kind = ScriptedPrompts::Kind;

class FakePrinter : public app::PrinterCheck
{
public:
    bool present = true;
    int asked = 0;
    bool GetPrinter() override
    {
        ++asked;
        return present;
    }
};

class CommandFrameTest : public ShellTest
{
protected:
    void SetUp() override
    {
        // The lock file is written into the event-log folder, so that folder must exist before a
        // booking runs.
        QDir().mkpath(session.eventLogDir);
        addFiscalYear("2024", true);
        session.fiscalYear = "2024";
    }

    // A register table of 2024 with one register.
    void addRegister()
    {
        // The register table template is copied and given the year suffix, because the frame looks
        // for the table of the session's year.
        store::copyTables(store::tables::sourceDir(inst.programDir()), inst.clientDir(), "Kasse_Kassen.*");
        store::renameTable(inst.clientDir(), "Kasse_Kassen.DB", "Kasse_Kassen2024.DB");
        store::Table kassen;
        app::openTable(kassen, inst.clientDir(), "Kasse_Kassen2024.DB");
        kassen.append();
        kassen.fieldByName("Nummer").setString("2403150001");
        kassen.post();
    }

    CommandSpec booking() const
    {
        CommandSpec spec;
        spec.title = "Buchen";
        spec.fiscalYear = FiscalYearCheck::Required;
        spec.mode = "BUCH";
        spec.registerMode = "BUCH";
        spec.bookingLock = true;
        spec.lockRefusedLine = "Fehler : LOCK-Datei gefunden. Buchen nicht möglich.";
        spec.clearModeAfter = true;
        return spec;
    }

    // Path of the lock file that a BUCH run in this session creates and removes.
    QString lockPath() const { return session.eventLogDir + "/KASSE_BUCH.LCK"; }

    app::SessionContext session = inst.session();
    FakePrinter printer;
    CommandFrame frame{session, prompts, sysLog, dialogs, printer, [] { return QString("00-11-22-33-44-55"); }};
};

TEST_F(CommandFrameTest, BookingRunsChoiceLockAndProtocolAroundTheScreen)
{
    addRegister();
    dialogs.registerChosen("2403150001", "Hauptkasse");
    QString modeSeen;
    bool lockSeen = false;
    // The callback records mode and lock while the screen is running; together with the checks
    // after run, this shows both are set before the screen and undone after it.
    EXPECT_TRUE(frame.run(booking(), [&] {
        modeSeen = session.mode;
        lockSeen = QFile::exists(lockPath());
        return ScreenOutcome::Shown;
    }));
    EXPECT_EQ(modeSeen, "BUCH");
    EXPECT_TRUE(lockSeen);
    EXPECT_EQ(dialogs.registerModes(), QStringList{"BUCH"});
    EXPECT_EQ(session.currentRegister.beschreibung, "Hauptkasse");
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmstart : Buchen", "Programmende : Buchen"}));
    EXPECT_FALSE(QFile::exists(lockPath()));
    EXPECT_TRUE(session.mode.isEmpty());
}

TEST_F(CommandFrameTest, ForeignLockEndsWithTheCommandsLineAndNoScreen)
{
    addRegister();
    dialogs.registerChosen("2403150001");
    {
        QFile f(lockPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A lock under another address makes run stop before the screen, write only the spec's
        // refusal line and leave that lock in place.
        f.write("00-99-99-99-99-99: Lock-Datei angelegt von Benutzer X\n");
    }
    bool opened = false;
    EXPECT_FALSE(frame.run(booking(), [&] {
        opened = true;
        return ScreenOutcome::Shown;
    }));
    EXPECT_FALSE(opened);
    EXPECT_EQ(sysLog.lines(), QStringList{"Fehler : LOCK-Datei gefunden. Buchen nicht möglich."});
    EXPECT_TRUE(QFile::exists(lockPath()));
}

TEST_F(CommandFrameTest, RefusedScreenReleasesTheLockWithoutEndLine)
{
    addRegister();
    dialogs.registerChosen("2403150001");
    // A refused screen keeps the start line but gets no end line, and the lock is still removed.
    EXPECT_FALSE(frame.run(booking(), [] { return ScreenOutcome::Refused; }));
    EXPECT_EQ(sysLog.lines(), QStringList{"Programmstart : Buchen"});
    EXPECT_FALSE(QFile::exists(lockPath()));
}

TEST_F(CommandFrameTest, StoreErrorInTheScreenIsReportedOnceAndReleasesTheLock)
{
    addRegister();
    dialogs.registerChosen("2403150001");
    CommandSpec spec = booking();
    spec.screenName = "TBuchungen";
    // run catches the StoreError: one system-error line naming screenName, one error prompt, and
    // the lock and mode cleared.
    EXPECT_FALSE(frame.run(spec, []() -> ScreenOutcome {
        throw store::StoreError(store::StoreError::Kind::RecordLocked, "/x/Kasse_Bu1.DB", "Datensatz gesperrt");
    }));
    ASSERT_EQ(sysLog.lines().size(), 2);
    EXPECT_TRUE(
        sysLog.lines().at(1).startsWith("SYSTEMFEHLER -> Modul (TBuchungen) meldet StoreError Datensatz gesperrt"))
        << sysLog.lines().at(1).toStdString();
    EXPECT_EQ(prompts.texts(Kind::Error).size(), 1);
    EXPECT_FALSE(QFile::exists(lockPath()));
    EXPECT_TRUE(session.mode.isEmpty());
}

TEST_F(CommandFrameTest, MissingFiscalYearShowsTheCommandsTextAfterReload)
{
    struct Case
    {
        FiscalYearCheck check;
        const char *text;
    };
    // The fiscal-year table is replaced by an empty template copy, so reloading finds no year even
    // though the session says 2024.
    store::deleteTable(inst.clientDir(), "Kasse_Gesch.DB");
    store::copyTables(store::tables::sourceDir(inst.programDir()), inst.clientDir(), "Kasse_Gesch.*");
    // Required and RequiredFullStop differ only in the closing punctuation of the note.
    for (const Case &c : {Case{FiscalYearCheck::Required, "Es wurde noch kein Geschäftsjahr angelegt!"},
                          Case{FiscalYearCheck::RequiredFullStop, "Es wurde noch kein Geschäftsjahr angelegt."}}) {
        prompts.clear();
        session.fiscalYear = "2024";
        CommandSpec spec;
        spec.title = "Kassen-Stamm";
        spec.reloadFiscalYear = true;
        spec.fiscalYear = c.check;
        EXPECT_FALSE(frame.run(spec, [] { return ScreenOutcome::Shown; }));
        EXPECT_EQ(prompts.texts(Kind::Information), QStringList{c.text});
    }
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(CommandFrameTest, RegisterChoiceNeedsATableWithARegister)
{
    CommandSpec spec;
    spec.title = "Kassenprotokoll";
    spec.registerMode = "KASPROT";
    // First run with no register table, second with an empty one; each gives its own warning, and
    // neither opens a dialog or writes a protocol line.
    EXPECT_FALSE(frame.run(spec, {}));
    store::copyTables(store::tables::sourceDir(inst.programDir()), inst.clientDir(), "Kasse_Kassen.*");
    store::renameTable(inst.clientDir(), "Kasse_Kassen.DB", "Kasse_Kassen2024.DB");
    EXPECT_FALSE(frame.run(spec, {}));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList({"Der Kassenstamm wurde nicht gefunden. Abbruch.",
                                                         "Es wurde noch keine Kasse angelegt ... Abbruch."}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(CommandFrameTest, PrinterCheckOfTheListsAddsNoteAndLine)
{
    printer.present = false;
    CommandSpec spec;
    spec.title = "Konten-Druck";
    spec.printer = true;
    // Without printerNotice a missing printer refuses silently; with it, a note and a protocol
    // line follow. Both runs query the printer.
    EXPECT_FALSE(frame.run(spec, {}));
    EXPECT_TRUE(prompts.shown().isEmpty());
    spec.printerNotice = true;
    EXPECT_FALSE(frame.run(spec, {}));
    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Es wurden noch kein Drucker installiert."});
    EXPECT_EQ(sysLog.lines(), QStringList{"Kein Drucker installiert. Abbruch."});
    EXPECT_EQ(printer.asked, 2);
}

TEST_F(CommandFrameTest, PreconditionRunsFirstAndRefreshFollowsTheScreen)
{
    session.fiscalYear.clear();
    CommandSpec spec;
    spec.title = "Steuerauswertung";
    spec.fiscalYear = FiscalYearCheck::Required;
    // The precondition runs before the fiscal-year check, so its note is the only prompt even
    // though no year is set.
    spec.precondition = [this] {
        prompts.information("nur mit Steuer");
        return false;
    };
    EXPECT_FALSE(frame.run(spec, {}));
    EXPECT_EQ(prompts.texts(), QStringList{"nur mit Steuer"});

    int refreshed = 0;
    frame.onStatusBarRefresh = [&] { ++refreshed; };
    CommandSpec kassen;
    kassen.title = "Kassen-Stamm";
    kassen.reloadFiscalYearAfter = true;
    kassen.refreshStatusBar = true;
    // reloadFiscalYearAfter loads 2024 back into the cleared session, and refreshStatusBar calls
    // the hook once, after the screen.
    EXPECT_TRUE(frame.run(kassen, {}));
    EXPECT_EQ(session.fiscalYear, "2024");
    EXPECT_EQ(refreshed, 1);
}

} // namespace
} // namespace quendo::test
