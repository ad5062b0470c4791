/*
 * Drives the real login, client-choice and main-window widgets against a temporary installation.
 * Scripted prompts, scripted dialogs and a recording system log stand in for the user and the log.
 * The fixture gives each test a fresh copy of the installation and a temporary home for the user
 * settings file. Through aktiv() it reads the administrator's AKTIV field from the user table,
 * which login sets and program end resets. One test checks how DialogErrorScope carries an error
 * from inside a running dialog back to the caller of exec().
 */
#include "support/recordingsyslog.h"
#include "support/scripteddialogs.h"
#include "support/scriptedprompts.h"
#include "support/tempinstallation.h"

#include "app/clientchoice.h"
#include "app/login.h"
#include "app/opentable.h"
#include "app/printercheck.h"
#include "app/runcontext.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "shell/thauptpgm.h"
#include "store/storeerror.h"
#include "store/tables.h"
#include "ui/dialogerrorscope.h"
#include "ui/tgetmandant.h"
#include "ui/tpassworddlg.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>

namespace quendo::test {
namespace {

using Kind = ScriptedPrompts::Kind;

// Answers false to GetPrinter, so the main window is built as if no printer were found.
class NoPrinter : public app::PrinterCheck
{
public:
    bool GetPrinter() override { return false; }
};

// acquire always succeeds, so start-up never finds another running instance.
class AlwaysAlone : public app::SingleInstanceGuard
{
public:
    bool acquire() override { return true; }
};

class ShellWidgetsTest : public ::testing::Test
{
protected:
    ui::FormLook look() const
    {
        ui::FormLook l;
        l.programDir = inst.programDir();
        // The settings file lies in the test's temporary home, so nothing from a real user profile
        // is read or written.
        l.userSettings = app::userSettingsFile(home.path() + "/user.ini");
        return l;
    }
    // Opens the user table afresh on each call and looks up the ADMIN row, so the value returned
    // is what the code under test wrote to disk.
    QString aktiv() const
    {
        store::Table user;
        app::openTable(user, inst.programDir(), store::tables::kUser);
        user.locate("KBZ", {"ADMIN"});
        return user.fieldByName("AKTIV").asString();
    }

    // Declared first, so it is constructed before the scripted doubles and destroyed after them.
    TempInstallation inst;
    QTemporaryDir home;
    ScriptedPrompts prompts;
    ScriptedDialogs dialogs;
    RecordingSysLog sysLog;
};

TEST_F(ShellWidgetsTest, LoginFormShowsTheCountdownAndAcceptsTheRightPassword)
{
    app::SessionContext session;
    session.programDir = inst.programDir();
    app::LoginLogic logic(session, prompts, sysLog);
    ui::TPasswordDlg dialog(logic, look());
    dialog.show();
    // The title counts the attempts left: 3 at the start, then 2 after one wrong password, while
    // the dialog stays open and shows one warning.
    EXPECT_EQ(dialog.windowTitle(), "Anmeldung...(3)");
    dialog.kbzEdit()->setText("ADMIN");
    dialog.passwordEdit()->setText("falsch");
    dialog.findChild<QPushButton *>("OKBtn")->click();
    EXPECT_EQ(dialog.windowTitle(), "Anmeldung...(2)");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompts.texts(Kind::Warning), QStringList{"Benutzer oder Paßwort sind falsch!"});

    // The right password on the second try accepts the dialog, sets the session's user and marks
    // the user active in the table.
    dialog.passwordEdit()->setText("geheim");
    dialog.findChild<QPushButton *>("OKBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(session.userKbz, "ADMIN");
    EXPECT_EQ(aktiv(), "T");
}

TEST_F(ShellWidgetsTest, ClientChoiceFormTakesTheClientUnderTheCursor)
{
    app::SessionContext session = inst.session();
    // Cleared so that the choice starts with no client, as at start-up.
    session.clientNr.clear();
    app::ClientChoiceLogic logic(session, prompts, app::ClientChoiceLogic::Mode::StartUp);
    ASSERT_TRUE(logic.FormCreate());
    ui::TGetMandant dialog(logic, look());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Mandant auswählen...");
    QTreeWidget *list = dialog.list();
    // A fresh installation holds only the template client 9996, named "Vorlage".
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Vorlage");
    list->setCurrentItem(list->topLevelItem(0));
    dialog.findChild<QPushButton *>("OKBtn")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.clientNr, "9996");
    // Accepting also sets the client directories, and the event log folder is derived from the
    // client folder.
    EXPECT_EQ(session.eventLogDir, inst.clientDir() + "/Kasse/Kasse_EventLog");
}

TEST_F(ShellWidgetsTest, EnterInTheClientListAtTheFirstLoginTakesTheFirstClient)
{
    app::SessionContext session = inst.session();
    session.clientNr.clear();
    app::ClientChoiceLogic logic(session, prompts, app::ClientChoiceLogic::Mode::StartUp);
    ASSERT_TRUE(logic.FormCreate());
    ui::TGetMandant dialog(logic, look());
    dialog.show();
    // Enter with no item made current takes the first client in StartUp mode and shows no request
    // to choose a client.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.list(), &enter);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.clientNr, "9996");
    EXPECT_FALSE(prompts.texts().contains("Bitte wählen Sie einen Mandanten aus."));
}

TEST_F(ShellWidgetsTest, ErrorInADialogClosesItAndReachesItsCaller)
{
    QDialog dialog;
    // The timer fires inside exec()'s event loop while the dialog runs. keep() returning true
    // means the scope took the error, closed the dialog and will rethrow it from exec().
    QTimer::singleShot(0, &dialog, [] {
        // What the application's event dispatch does with an escaped error.
        EXPECT_TRUE(ui::DialogErrorScope::keep(std::make_exception_ptr(
            store::StoreError(store::StoreError::Kind::Damaged, "/x/Kasse_User2.DB", "kaputt"))));
    });
    try {
        ui::DialogErrorScope(dialog).exec();
        ADD_FAILURE() << "the error did not reach the caller";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.message(), "kaputt");
    }
    EXPECT_FALSE(dialog.isVisible());
    // Once exec() has returned no scope is running, so keep() declines the error.
    EXPECT_FALSE(ui::DialogErrorScope::keep(std::make_exception_ptr(std::runtime_error("danach"))))
        << "without a running dialog the error goes to the reporter";
}

TEST_F(ShellWidgetsTest, MainWindowAfterStartUpShowsStatusAndMenuStates)
{
    app::RunContext run;
    AlwaysAlone guard;
    app::StartUpEnvironment env;
    env.arguments = {"quendo", "--dir", inst.programDir()};
    env.privateBase = home.path();
    env.appDataBase = home.path();
    // The login and client choice are queued in separate scripts, and each is used up by the
    // matching dialog during FormCreate.
    dialogs.loginOk("ADMIN", "geheim");
    dialogs.clientOk("9996");
    app::StartUp startUp(run, prompts, sysLog, dialogs, guard, env);
    ASSERT_TRUE(startUp.FormCreate());
    // No right to enter cash lines in this client.
    for (int i : run.menu.entriesOf(app::Command::Buchen))
        run.menu.at(i).enabled = run.menu.at(i).place == app::MenuPlace::Button;

    NoPrinter printer;
    shell::THauptPGM window(run, prompts, sysLog, dialogs, printer, look());
    window.show();
    EXPECT_EQ(window.windowTitle(), "Vornal Quendo' für Windows 32/64 Bit - Benutzer ADMIN");
    EXPECT_EQ(window.statusPane(0)->text(), "Mandant: (9996) Vorlage");
    EXPECT_EQ(window.statusPane(1)->text(), "ADMIN");
    EXPECT_EQ(window.statusPane(2)->text(), "Geschäftsjahr: Nicht angelegt");

    // A command can have several menu entries, and only the first entry's action is checked.
    const auto actionOf = [&](app::Command command) { return window.action(run.menu.entriesOf(command).first()); };
    QAction *freigeben = actionOf(app::Command::BenutzerFreigeben);
    EXPECT_TRUE(freigeben->isEnabled());
    EXPECT_NE(freigeben->toolTip(), "noch nicht verfügbar");
    QAction *konten = actionOf(app::Command::Konten);
    EXPECT_TRUE(konten->isVisible());
    EXPECT_FALSE(konten->isEnabled());
    // Konten stays visible but disabled, with the not-yet-available tooltip, until a handler is
    // set; Budget is hidden.
    EXPECT_EQ(konten->toolTip(), "noch nicht verfügbar");
    EXPECT_FALSE(actionOf(app::Command::Budget)->isVisible());

    // A command that arrives later becomes available, unless the rights say no.
    window.setCommandHandler(app::Command::Konten, [] {});
    window.setCommandHandler(app::Command::Buchen, [] {});
    EXPECT_TRUE(konten->isEnabled());
    EXPECT_NE(konten->toolTip(), "noch nicht verfügbar");
    EXPECT_FALSE(actionOf(app::Command::Buchen)->isEnabled());
    EXPECT_TRUE(window.button("Erfassung")->isEnabled());

    // Ending the program resets AKTIV to F and writes a program-end line followed by a rule of 44
    // '=' characters as the last two log lines.
    window.EndeClick();
    EXPECT_EQ(aktiv(), "F");
    EXPECT_EQ(sysLog.lines().mid(sysLog.lines().size() - 2),
              QStringList({"Programmende : QUENDO' Mandant:(9996)", QString(44, '=')}));
}

} // namespace
} // namespace quendo::test
