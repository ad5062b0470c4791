/*
 * Tests smaller shell functions, some on the ShellTest installation and some standalone. These are
 * releasing logged-in users, program end, the remembered sort-order choice, reporting of unhandled
 * errors, packed colour values, the about box and starting the remote maintenance program. Each
 * test drives the logic with scripted prompts and dialogs. It then checks the texts shown, the
 * lines written to the recording system log and, where users are involved, the AKTIV field read
 * back from the user table.
 */
#include "shellfixture.h"

#include "app/environment.h"
#include "app/freeuser.h"
#include "app/helpandsupport.h"
#include "app/look.h"
#include "app/presence.h"
#include "app/runcontext.h"
#include "app/shutdown.h"
#include "app/sortorderchoice.h"
#include "app/unhandlederror.h"

#include "store/storeerror.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

TEST_F(ShellTest, ReleaseDialogListsLoggedInUsersAndReleasesOthersOnly)
{
    // Only users with AKTIV "T" are listed, so CARL must not appear; ANTON comes before BERTA even
    // though he was added later.
    addUser("BERTA", QDate(2099, 1, 1), {}, "T");
    addUser("ANTON", QDate(2099, 1, 1), {}, "T");
    addUser("CARL", QDate(2099, 1, 1), {}, "F");
    app::SessionContext session = inst.session();
    // BERTA is the session's own user, so any attempt to release her must be refused.
    session.userKbz = "BERTA";
    app::FreeUserLogic logic(session, prompts);
    ASSERT_TRUE(logic.FormShow());
    QStringList listed;
    for (const auto &row : logic.rows())
        listed << row.kbz;
    EXPECT_EQ(listed, QStringList({"ANTON", "BERTA"}));

    // BERTA is refused as the own user, and the first ANTON call resets his AKTIV to "F". The
    // second ANTON call then finds him inactive. The two refusals give the two Information texts
    // checked below.
    logic.F12("BERTA");
    logic.F12("ANTON");
    logic.F12("ANTON");
    EXPECT_EQ(userField("BERTA", "AKTIV"), "T");
    EXPECT_EQ(userField("ANTON", "AKTIV"), "F");
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList({"Sie können sich nicht selbst entsperren.",
                           "Der angewählte Nutzer ist nicht aktiv. Entsperrung ist nicht möglich."}));

    prompts.clear();
    // With the user table deleted, both the dialog logic and FreeAllUser fail and show a warning.
    store::deleteTable(inst.programDir(), "Kasse_User.DB");
    app::FreeUserLogic missing(session, prompts);
    EXPECT_FALSE(missing.FormShow());
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Datei Benutzerdatenbank nicht gefunden."});
    // last() is used because the warning from FormShow above is still recorded; the prompts are
    // not cleared in between.
    EXPECT_FALSE(app::FreeAllUser(inst.programDir(), nullptr, prompts));
    EXPECT_EQ(prompts.texts(Kind::Warning).last(), "Die Benutzerdatenbank wurde nicht gefunden. Abbruch.");
}

TEST_F(ShellTest, EndeLogsOutAndWritesTheEndLines)
{
    app::RunContext run;
    // The store session made by RunContext is kept and put back after the installation's session
    // is copied in. Ende then works on the store object activated here, with the program directory
    // as both its private and its net directory.
    const std::shared_ptr<store::Session> storeSession = run.session.store;
    run.session = inst.session();
    run.session.store = storeSession;
    run.session.store->setPrivateDir(inst.programDir());
    run.session.store->setNetDir(inst.programDir());
    run.session.store->activate();
    // AKTIV is set to "T" first, so the check below proves that Ende logs the user out.
    setUserField("ADMIN", "AKTIV", "T");
    app::Ende(run, sysLog);
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "F");
    EXPECT_FALSE(run.session.store->isActive());
    // Ende writes its text line first and then the rule of 44 '=' characters, the reverse of the
    // two start lines.
    EXPECT_EQ(sysLog.lines(), QStringList({"Programmende : QUENDO' Mandant:(9996)", QString(44, '=')}));

    // Closing afterwards does not touch the flag of a new login elsewhere.
    setUserField("ADMIN", "AKTIV", "T");
    app::closeMainWindow(run);
    EXPECT_EQ(userField("ADMIN", "AKTIV"), "T");
}

TEST(SortOrderChoice, RememberedChoiceSkipsTheDialog)
{
    QTemporaryDir dir;
    // The settings file lives in a temporary directory, so a remembered choice cannot leak between
    // runs.
    app::SortSettings settings(app::userSettingsFile(dir.path() + "/user.ini"));
    ScriptedDialogs dialogs;
    // The three scripted answers are: OK with choice 0, a cancel, and OK with choice 0 plus the
    // true flag. That flag is what makes the fourth choose call skip the dialog, as the count of 3
    // shown dialogs and notShowSortDialog confirm.
    dialogs.sortOrderOk(0, false);
    dialogs.sortOrderCancel();
    dialogs.sortOrderOk(0, true);

    app::SortOrderChoice choice(settings);
    EXPECT_EQ(choice.choose(dialogs), QChar('A'));
    EXPECT_EQ(choice.choose(dialogs), QChar('B')); // cancelled
    // A cancel leaves sortParam at the value of the last OK instead of resetting it.
    EXPECT_EQ(choice.sortParam(), 0);              // preset from the last OK
    EXPECT_EQ(choice.choose(dialogs), QChar('A'));
    EXPECT_EQ(choice.choose(dialogs), QChar('A')); // no dialog any more
    EXPECT_EQ(dialogs.shown().size(), 3);
    EXPECT_TRUE(settings.notShowSortDialog());
}

TEST(UnhandledError, ProtocolLineNamesScreenClassAndText)
{
    RecordingSysLog sysLog;
    ScriptedPrompts prompts;
    try {
        throw std::runtime_error("kaputt");
    } catch (...) {
        // describeError turns the current exception into the type name and text that the protocol
        // line carries after "meldet".
        app::reportUnhandledError(sysLog, prompts, "HauptPGM", app::describeError(std::current_exception()));
    }
    try {
        throw store::StoreError(store::StoreError::Kind::TableMissing, "/p/Kasse_KST.DB", "Tabelle fehlt");
    } catch (...) {
        app::reportUnhandledError(sysLog, prompts, "TKST", app::describeError(std::current_exception()));
    }
    ASSERT_EQ(sysLog.lines().size(), 2);
    EXPECT_EQ(sysLog.lines().at(0), "SYSTEMFEHLER -> Modul (HauptPGM) meldet std::runtime_error kaputt");
    // Only the start of the StoreError line is checked, because the line may carry more detail
    // after the text.
    EXPECT_TRUE(sysLog.lines().at(1).startsWith("SYSTEMFEHLER -> Modul (TKST) meldet StoreError Tabelle fehlt"));
    // The prompt shows only the exception's text, without the module or the type.
    EXPECT_EQ(prompts.texts(Kind::Error).first(), "kaputt");
}

TEST(Look, SchemeColoursAreStoredWithRedInTheLowByte)
{
    EXPECT_EQ(app::schemeColorValue(0), 0u);
    EXPECT_EQ(app::schemeColorValue(16), 0u);
    const quint32 one = app::schemeColorValue(1);
    EXPECT_EQ(app::redOf(one), 0x60);
    EXPECT_EQ(app::blueOf(one), 0x90);
    // 0xFF98C0 splits into red 0xC0 in the low byte, green 0x98 and blue 0xFF, matching the
    // red-in-low-byte packing that redOf and blueOf read.
    EXPECT_EQ(app::schemeColorValue(15), 0xFF98C0u);
    // Selection colours use the same packing; index 0 gives red 0xB6, green 0xCA and blue 0xEA.
    const app::SelectionColors blue = app::tableSelectionColors(0);
    EXPECT_EQ(app::blueOf(blue.background), 0xEA);
    EXPECT_EQ(app::greenOf(blue.background), 0xCA);
    EXPECT_EQ(app::redOf(blue.background), 0xB6);
    EXPECT_EQ(app::redOf(app::tableSelectionColors(1).background), 0xFF);
}

TEST(AboutBox, EditionLineNamesOneEditionOrWarnsOfSeveral)
{
    app::EditionFlags none;
    // No flag gives "-". Lirvana together with scaling still names one edition, so scaling does
    // not count as an edition. Adding tesmo, a second edition flag, gives the warning text.
    EXPECT_EQ(app::editionLine(none), "-");
    app::EditionFlags one;
    one.lirvana = true;
    one.scaling = true;
    EXPECT_EQ(app::editionLine(one), "Lirvana-Edition");
    app::EditionFlags two = one;
    two.tesmo = true;
    EXPECT_EQ(app::editionLine(two), "mehrere DLL aktiv ???");
}

TEST_F(ShellTest, RemoteMaintenanceStartsOnlyAnExistingProgram)
{
    QStringList started;
    // The start function is injected and only records the path, so no process is ever started.
    auto start = [&](const QString &p) {
        started << p;
        return true;
    };
    // The program file does not exist yet, so this call shows an Information prompt, starts
    // nothing and logs nothing.
    app::startRemoteMaintenance(inst.programDir(), prompts, sysLog, start);
    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList{"Die erforderliche Datei \"TeamViewerQS_Vornal.exe\" wurde nicht gefunden."});
    EXPECT_TRUE(started.isEmpty());

    // An empty file is enough, since only the file's existence is checked before starting.
    QFile program(inst.programDir() + "/TeamViewerQS_Vornal.exe");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    app::startRemoteMaintenance(inst.programDir(), prompts, sysLog, start);
    EXPECT_EQ(started, QStringList{program.fileName()});
    EXPECT_EQ(sysLog.lines(), QStringList{"Vornal Fernwartung (TeamViewer) gestartet."});
}

} // namespace
} // namespace quendo::test

namespace quendo::test {
namespace {

TEST(AboutBox, SystemInformationReadsTheKernelFiles)
{
    // Reads values from the machine running the test, so only their shape is checked. The database
    // path "/p" is passed through unchanged and need not exist.
    const app::SystemInfo info = app::collectSystemInfo("/p", QCoreApplication::applicationFilePath());
    EXPECT_FALSE(info.memory.startsWith("0 ")) << info.memory.toStdString();
    EXPECT_TRUE(info.processors.contains(" x ")) << info.processors.toStdString();
    EXPECT_EQ(info.databasePath, "/p");
    EXPECT_EQ(info.created.size(), 19);
}

} // namespace
} // namespace quendo::test
