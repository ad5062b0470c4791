/*
 * Builds the main window, installs the report and master data commands, and checks that each
 * listed command's action is enabled. It then triggers the account list print and follows it to
 * the counting viewer and the system log.
 */
#include "screenfixture.h"

#include "app/printercheck.h"
#include "app/runcontext.h"
#include "masterdata/ui/masterdatacommands.h"
#include "shell/reportcommands.h"
#include "shell/thauptpgm.h"
#include "support/scripteddialogs.h"

#include <QAction>

using namespace quendo;

namespace {

class AnyPrinter : public app::PrinterCheck
{
public:
    // Always answers true, so a triggered print runs through to the viewer.
    bool GetPrinter() override { return true; }
};

// Gives this file's test its own suite name over the shared fixture.
class WiringTest : public test::ScreenTest
{
};

} // namespace

// The program's commands reach their screens and lists: what later screens
// need is there once the window has its commands installed.
TEST_F(WiringTest, MasterDataAndPrintCommandsAreAvailableInTheMainWindow)
{
    app::RunContext run;
    // The window and both installers below work on this copy of the fixture's session.
    run.session = session;
    test::ScriptedDialogs dialogs;
    AnyPrinter printer;
    quendo::shell::THauptPGM window(run, prompts, sysLog, dialogs, printer, look());
    quendo::shell::installReportCommands(window, run, services);
    masterdata::ui::installMasterDataCommands({window, run, prompts, sysLog, dialogs, services});

    // A command's action is taken from its first menu entry.
    const auto actionOf = [&](app::Command command) { return window.action(run.menu.entriesOf(command).first()); };
    for (app::Command command :
         {app::Command::Kassen, app::Command::Konten, app::Command::Kostenstellen, app::Command::Kostentraeger,
          app::Command::SteuerTabelle, app::Command::MandantBearbeiten, app::Command::MandantAnlegen,
          app::Command::DruckKassenstamm, app::Command::DruckKontenstamm, app::Command::DruckKostenstellenstamm,
          app::Command::DruckKostentraegerstamm, app::Command::DruckSteuerTabelle, app::Command::SystemprotokollDrucken,
          app::Command::FibuProtokollLoeschen}) {
        EXPECT_TRUE(actionOf(command)->isEnabled()) << int(command);
        // Checked besides isEnabled, so an enabled action still fails while it carries that
        // tooltip.
        EXPECT_NE(actionOf(command)->toolTip(), "noch nicht verfügbar") << int(command);
    }
    // Cash entry is installed with the entry screen's own commands, not here.
    EXPECT_FALSE(actionOf(app::Command::Buchen)->isEnabled());

    actionOf(app::Command::DruckKontenstamm)->trigger();
    EXPECT_EQ(viewer.shown, 1);
    // The lines are joined with | so a failure prints every logged line.
    EXPECT_TRUE(sysLog.lines().contains("Programmstart : Konten-Druck")) << sysLog.lines().join("|").toStdString();
}
