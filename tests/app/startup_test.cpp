/*
 * Runs the start-up sequence on the ShellTest installation. It uses a fake single-instance guard,
 * a fixed clock and random value, and private and configuration folders under a test-owned home
 * directory. Each test queues scripted login and client-choice answers, calls FormCreate through
 * start() and then checks several results. These are the stop code, the dialogs and prompts shown,
 * and the lines logged. The tests also check the folders and tables created and whether the user's
 * AKTIV flag was left "T" or reset to "F".
 */
#include "shellfixture.h"

#include "app/runcontext.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "support/journalrows.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace quendo::test {
namespace {

using app::StartUp;
using Stop = StartUp::Stop;
using Kind = ScriptedPrompts::Kind;

class FakeGuard : public app::SingleInstanceGuard
{
public:
    // alone decides what acquire returns, so a test can act out a running second instance without
    // any lock file.
    bool alone = true;
    bool acquire() override { return alone; }
};

class StartUpTest : public ShellTest
{
protected:
    app::StartUpEnvironment environment(const QStringList &extra = {}) const
    {
        app::StartUpEnvironment env;
        // The program directory comes in through --dir, and extra arguments such as
        // "/FreeAllUsers" follow it.
        env.arguments = QStringList{"quendo", "--dir", inst.programDir()} + extra;
        // An empty process environment keeps the caller's variables out of the start.
        env.environment = QProcessEnvironment();
        env.privateBase = home.path() + "/tmp";
        env.appDataBase = home.path() + "/config";
        env.clock = [] { return QDateTime(QDate(2024, 3, 15), QTime(9, 0)); };
        // A fixed random value of 4711 comes out as the terminal id "00004711", zero-padded to
        // eight digits.
        env.random = [] { return 4711u; };
        return env;
    }

    bool start(const QStringList &extra = {})
    {
        // Each call builds a new StartUp with a fresh environment. Starts within one test
        // therefore share the run, prompts, log and dialog queues, but no StartUp state.
        StartUp startUp(run, prompts, sysLog, dialogs, guard, environment(extra));
        const bool ok = startUp.FormCreate();
        // stoppedAt is saved before startUp goes out of scope, because tests read it after start
        // returns.
        stop = startUp.stoppedAt();
        return ok;
    }

    QTemporaryDir home;
    app::RunContext run;
    FakeGuard guard;
    Stop stop = Stop::None;
};

TEST_F(StartUpTest, FullStartLogsInChoosesTheClientAndWritesTheStartLines)
{
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientOk("9996");
    // The journal end before the start marks where the start's own journal rows begin.
    const qint64 journaled = journalEnd(inst.programDir());
    ASSERT_TRUE(start());
    EXPECT_EQ(stop, Stop::None);
    EXPECT_EQ(dialogs.shown(), QStringList({"TPasswordDlg", "TGetMandant"}));
    EXPECT_EQ(run.caption, "Vornal Quendo' für Windows 32/64 Bit - Benutzer ADMIN");
    EXPECT_EQ(run.session.eventLogDir, inst.clientDir() + "/Kasse/Kasse_EventLog");
    // The fresh installation has no fiscal-year row, which gives this text and the single prompt
    // checked below.
    EXPECT_EQ(run.session.fiscalYearText(), "Nicht angelegt");
    // The start writes the rule first and then the text line, the reverse of Ende.
    EXPECT_EQ(sysLog.lines(), QStringList({QString(44, '='), "Programmstart : QUENDO' Mandant: (9996)"}));
    EXPECT_EQ(prompts.texts(), QStringList{"Es wurde noch kein Geschäftsjahr angelegt."});
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "T");
    EXPECT_TRUE(run.session.store->isActive());
    EXPECT_TRUE(run.session.mayContinue);
    EXPECT_EQ(run.terminalId, "00004711");
    // The start's own changes (presence flag, last client) name the user at this terminal.
    const QVector<store::journal::Entry> rows = journalRowsAfter(inst.programDir(), journaled);
    ASSERT_FALSE(rows.isEmpty());
    for (const store::journal::Entry &e : rows) {
        EXPECT_EQ(e.user, "ADMIN") << e.seq;
        EXPECT_EQ(e.terminal, "00004711") << e.seq;
    }
    // The terminal settings file is created under appDataBase and the private directory under
    // privateBase, both inside the test's home directory.
    EXPECT_TRUE(QFileInfo(home.path() + "/config/Vornal/Kasse/Terminal_Kasse.INI").isFile());
    EXPECT_TRUE(QFileInfo(home.path() + "/tmp/quendo").isDir());
    EXPECT_EQ(run.session.privateDir, home.path() + "/tmp/quendo");
    // Administrator: every entry enabled; no edition marker: their entries hidden.
    for (const app::MenuEntry &e : run.menu.entries()) {
        EXPECT_TRUE(e.enabled) << e.caption.toStdString();
        // Entries tied to an edition stay hidden because no edition flag is set; only
        // MenuEdition::All entries are visible.
        EXPECT_EQ(e.visible, e.edition == app::MenuEdition::All) << e.caption.toStdString();
    }
}

// The hook that puts a killed restore right sees the chosen client once its
// folders are there and before the client's tables are touched.
TEST_F(StartUpTest, TheChosenClientIsOpenedOnceItsFoldersExist)
{
    QStringList opened;
    // The hook records the client number and whether eventLogDir is already a directory at the
    // moment the hook runs.
    run.openingClient = [&](const app::SessionContext &session, app::Prompts &, app::SysLog &) {
        opened << session.clientNr + (QFileInfo(session.eventLogDir).isDir() ? " Ordner da" : " ohne Ordner");
    };
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientOk("9996");
    ASSERT_TRUE(start());
    EXPECT_EQ(opened, QStringList{"9996 Ordner da"});
}

TEST_F(StartUpTest, SecondInstanceWarnsAndStopsBeforeAnythingElse)
{
    guard.alone = false;
    EXPECT_FALSE(start());
    EXPECT_EQ(stop, Stop::SecondInstance);
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().kind, Kind::Warning);
    EXPECT_EQ(prompts.shown().first().text, "Das Programm Quendo wird auf diesem PC bereits ausgeführt.");
    EXPECT_EQ(prompts.shown().first().caption, "Quendo...");
    // No dialog at all was shown, so the guard is checked before login.
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(StartUpTest, ShortDateOtherThanTenCharactersStopsBeforeAnyDirectory)
{
    StartUp startUp(run, prompts, sysLog, dialogs, guard, [&] {
        app::StartUpEnvironment env = environment();
        // This format drops leading zeros, so 1 March 2024 becomes "1.3.2024", 8 characters
        // instead of the required 10.
        env.shortDate = [](const QDate &d) { return d.toString("d.M.yyyy"); };
        return env;
    }());
    EXPECT_FALSE(startUp.FormCreate());
    EXPECT_EQ(startUp.stoppedAt(), Stop::RegionalSettings);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{"Die Ländereinstellungen, die von dieser Software benötigt werden, sind nicht korrekt. "
                          "Bitte prüfen Sie die Einstellung kurzes Datumsformat. Diese muss den Wert TT.MM.JJJJ "
                          "haben."});
    // Neither base folder exists and nothing is logged, so the date check runs before any
    // directory is made.
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/tmp"));
    EXPECT_FALSE(QFileInfo::exists(home.path() + "/config"));
    EXPECT_TRUE(sysLog.lines().isEmpty());
}

TEST_F(StartUpTest, PrivateDirectoryThatCannotBeMadeIsFatal)
{
    // A plain file where the private base folder belongs makes creating that folder fail.
    QFile blocker(home.path() + "/tmp");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(start());
    EXPECT_EQ(stop, Stop::PrivateDirectory);
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{"Es konnte kein temporäres Datenverzeichnis angelegt werden. Abbruch!"});
    EXPECT_EQ(sysLog.lines(), QStringList{"Fataler Fehler! HauptPGM - Temporäres Datenverzeichnis nicht anlegbar"});
}

TEST_F(StartUpTest, CancelledLoginStopsWithoutClientChoice)
{
    dialogs.loginCancel();
    EXPECT_FALSE(start());
    EXPECT_EQ(stop, Stop::Login);
    EXPECT_EQ(dialogs.shown(), QStringList{"TPasswordDlg"});
}

TEST_F(StartUpTest, CancelledClientChoiceLogsTheUserOutAgain)
{
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientCancel();
    EXPECT_FALSE(start());
    EXPECT_EQ(stop, Stop::ClientChoice);
    // The login had set AKTIV to "T"; cancelling the client choice must reset it, or the next
    // login would be refused as logged in elsewhere.
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "F");
}

TEST_F(StartUpTest, ClientChoiceIsShownAgainUntilAClientIsAccepted)
{
    dialogs.loginOk("ADMIN", "geheim");
    // Closing the window is not a cancel: the client dialog is shown again, and the queued OK then
    // ends the choice.
    dialogs.clientCloseWindow();
    dialogs.clientOk("9996");
    ASSERT_TRUE(start());
    EXPECT_EQ(dialogs.shown(), QStringList({"TPasswordDlg", "TGetMandant", "TGetMandant"}));
}

TEST_F(StartUpTest, FreeAllUsersReleasesAFlagLeftByACrashOnlyWhenSpelledExactly)
{
    // A "T" left in place stands for the flag a crash leaves behind.
    setUserField("ADMIN", "AKTIV", "T");
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.loginCancel();
    // The lowercase spelling is not recognised, so the leftover flag makes the login fail with the
    // already-logged-in warning, and the queued cancel then ends the start.
    EXPECT_FALSE(start({"/freeallusers"}));
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Sie sind an einer anderen Station bereits angemeldet."});

    prompts.clear();
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientOk("9996");
    // With the exact spelling, the leftover flag is released and the same login goes through.
    EXPECT_TRUE(start({"/FreeAllUsers"}));
}

TEST_F(StartUpTest, MissingProgramWideTableIsCopiedFromTheTemplates)
{
    store::deleteTable(inst.programDir(), "Kasse_User2.DB");
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientOk("9996");
    ASSERT_TRUE(start());
    // The start succeeded and the deleted table exists again afterwards.
    EXPECT_TRUE(store::tableExists(inst.programDir(), "Kasse_User2.DB"));
}

TEST_F(StartUpTest, ClientFolderThatCannotBeMadeIsFatalAndLogsTheUserOut)
{
    struct Case
    {
        const char *blocked; // made a file where the folder belongs
        Stop stop;
        QString message;
        QString line;
    };
    const Case cases[] = {
        {"Kasse", Stop::EventLogDirectory, "Es konnte kein Event-Log-Verzeichnis angelegt werden. Abbruch!",
         "Fataler Fehler! HauptPGM - Event-Log-Verzeichnis nicht anlegbar"},
        {"Kasse/Kasse_Aufteilung", Stop::SplitDirectory,
         "Es konnte kein Kasse-Aufteilungs-Verzeichnis angelegt werden. Abbruch!",
         "Fataler Fehler! HauptPGM - Kasse-Aufteilung-Verzeichnis nicht anlegbar"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.blocked);
        prompts.clear();
        sysLog.clear();
        // Each case first removes the client's Kasse folder, or a file of that name left by the
        // previous case. Only this case's blocker is then in the way.
        QDir(inst.clientDir() + "/Kasse").removeRecursively();
        QFile::remove(inst.clientDir() + "/Kasse");
        // The blocker's parent folders are made first. For "Kasse/Kasse_Aufteilung" the Kasse
        // folder exists, so only the split folder fails.
        QDir().mkpath(QFileInfo(inst.clientDir() + "/" + c.blocked).path());
        QFile blocker(inst.clientDir() + "/" + c.blocked);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        dialogs.loginOk("ADMIN", "geheim");
        dialogs.clientOk("9996");
        EXPECT_FALSE(start());
        EXPECT_EQ(stop, c.stop);
        EXPECT_EQ(prompts.texts(Kind::Error), QStringList{c.message});
        EXPECT_EQ(sysLog.lines(), QStringList{c.line});
        EXPECT_EQ(userField("ADMIN", "AKTIV"), "F") << "the next login would be refused";
    }
}

TEST_F(StartUpTest, StoreErrorInTheClientChoiceIsReportedAndEndsTheStartUpLoggedOut)
{
    // A damaged second user table fails the access check behind "&OK".
    QFile damaged(inst.programDir() + "/Kasse_User2.DB");
    // Overwriting the table with plain text makes it unreadable to the store.
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("kein Tabellenformat");
    damaged.close();
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientOk("9996");

    EXPECT_FALSE(start());
    EXPECT_EQ(stop, Stop::SystemError);
    // There must be exactly one protocol line, the reported store error, with no start line or
    // fatal line beside it.
    ASSERT_EQ(sysLog.lines().size(), 1) << sysLog.lines().join('\n').toStdString();
    EXPECT_TRUE(sysLog.lines().first().startsWith("SYSTEMFEHLER -> Modul (GetMandant) meldet StoreError "))
        << sysLog.lines().first().toStdString();
    ASSERT_EQ(prompts.texts(Kind::Error).size(), 1);
    // The box shows the German text; the protocol line carries it and the engine's detail behind it.
    EXPECT_TRUE(sysLog.lines().first().contains(" meldet StoreError " + prompts.texts(Kind::Error).first()))
        << sysLog.lines().first().toStdString();
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "F");
    // After the error the session is marked as not to be continued.
    EXPECT_FALSE(run.session.mayContinue);
}

TEST(StartUpArguments, FirstParameterSkipsTheProgramDirectory)
{
    // firstParameter skips --dir together with its value in both spellings and in any position,
    // and returns the first remaining argument after the program name, or "" when none remains.
    EXPECT_EQ(StartUp::firstParameter({"quendo", "--dir", "/x", "/FreeAllUsers"}), "/FreeAllUsers");
    EXPECT_EQ(StartUp::firstParameter({"quendo", "--dir=/x", "/FreeAllUsers"}), "/FreeAllUsers");
    EXPECT_EQ(StartUp::firstParameter({"quendo", "/FreeAllUsers", "--dir", "/x"}), "/FreeAllUsers");
    EXPECT_EQ(StartUp::firstParameter({"quendo", "--dir", "/x"}), "");
}

} // namespace
} // namespace quendo::test
