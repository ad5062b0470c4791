/*
 * Starts the program: answers --version, builds the Qt application, picks real or test-hook
 * prompts and dialogs, and runs the start-up. It then creates the main window and installs every
 * module's commands on it before entering the event loop. Error reporting and desktop-session
 * termination are wired before start-up and read mainWindow, which stays null until all commands
 * are installed. Locals such as run, protocol and the prompts are captured by reference in many
 * handlers and live until main returns after the event loop.
 */
#include "app/protocol.h"
#include "app/runcontext.h"
#include "app/shutdown.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "app/unhandlederror.h"
#include "app/version.h"

#include "audit/ui/auditcommands.h"
#include "backup/killedrestore.h"
#include "backup/ui/backupcommands.h"
#include "counting/ui/countingcommands.h"
#include "entry/dialogs/ui/entrydialogs.h"
#include "entry/ui/entrycommands.h"
#include "exchange/ui/exchangecommands.h"
#include "fibu/ui/fibucommands.h"
#include "masterdata/registerchoice.h"
#include "masterdata/ui/masterdatacommands.h"
#include "masterdata/ui/tselkasse.h"
#include "masterdata/ui/tselkonto.h"
#include "masterdata/ui/tselsteuern.h"
#include "receipts/ui/receiptcommands.h"
#include "reports/register/registerreportcommands.h"
#include "reports/reportservices.h"
#include "reports/ui/changejournalmenu.h"
#include "reports/ui/previewwindow.h"
#include "reports/ui/systemprinterquery.h"
#include "shell/quendoapplication.h"
#include "shell/reportcommands.h"
#include "shell/terminationsignals.h"
#include "shell/testhook.h"
#include "shell/thauptpgm.h"
#include "ui/formlook.h"
#include "ui/qtdialogs.h"
#include "ui/qtprompts.h"
#include "ui/translations.h"
#include "update/ui/updatecommands.h"
#include "users/ui/usercommands.h"

#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// Under the test hook: "BEREIT" once the main window is up, "ENDE" on stdin
// (or stdin closing) ends the program as the "Ende" command does.
void connectTestHook(quendo::shell::THauptPGM &window)
{
    std::fprintf(stdout, "BEREIT\n");
    // Flushed at once, so the line reaches a pipe reader immediately rather than sitting in the
    // buffer.
    std::fflush(stdout);
    // Parented to the window, so the notifier is deleted with it.
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read of zero bytes is end of input and a negative one an error; both end the program
        // as ENDE does.
        if (n <= 0 || QByteArray(buffer, int(n)).contains("ENDE")) {
            // Disabled first, because a closed stdin stays readable and would otherwise fire
            // again.
            notifier->setEnabled(false);
            window.EndeClick();
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace quendo;
    // Answered before any window or display is needed, as a packaged program's
    // --version is expected to be.
    for (int i = 1; i < argc; ++i) {
        // Checked before the application object exists, so no display connection is opened.
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("quendo %s\n", app::versionText().toUtf8().constData());
            return 0;
        }
    }
    shell::QuendoApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornal Quendo'"));
    QApplication::setOrganizationName(QStringLiteral("Vornal"));
    ui::installGermanQtTranslations(application);

    app::RunContext run;
    // The hook recovers a killed restore with the session, prompts and log it is given.
    run.openingClient = [](const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog) {
        backup::recoverKilledRestore(session, prompts, sysLog);
    };
    // Applied now for the start-up dialogs, and again once start-up is done.
    ui::applyApplicationLook(run.settings);

    const std::optional<shell::TestHook> hook = shell::TestHook::fromEnvironment();
    std::unique_ptr<app::Prompts> prompts;
    std::unique_ptr<app::Dialogs> dialogs;
    // With the test hook, prompts and dialogs are the scripted test versions, and the register
    // lookup chooses by number instead of through a dialog.
    if (hook) {
        prompts = std::make_unique<shell::TestHookPrompts>();
        auto hookDialogs = std::make_unique<shell::TestHookDialogs>(*hook);
        app::Prompts *hookPrompts = prompts.get();
        hookDialogs->setRegisterLookup(
            [&run, hookPrompts](const QString &mode, const QString &nummer, app::CurrentRegister &chosen) {
                return masterdata::chooseRegisterByNumber(mode, nummer, run.session, *hookPrompts, chosen);
            });
        dialogs = std::move(hookDialogs);
    } else {
        // Otherwise Qt prompts and dialogs are used; the register chooser, entry dialogs and line
        // choosers all share the same prompts and the form look of run.
        prompts = std::make_unique<ui::QtPrompts>();
        auto qtDialogs = std::make_unique<ui::QtDialogs>(run, *prompts);
        app::Prompts *shownPrompts = prompts.get();
        qtDialogs->setRegisterChooser(
            [&run, shownPrompts](const QString &mode, app::CurrentRegister &chosen, QWidget *parent) {
                return masterdata::ui::chooseRegisterWithDialog(mode, run.session, *shownPrompts, ui::FormLook::of(run),
                                                                parent, chosen);
            });
        entry::dialogs::ui::installEntryDialogs(*qtDialogs, run, *shownPrompts);
        // F9 in a cash line: the master-data choices leave their pick in the session.
        const auto ledger = [&run, shownPrompts](masterdata::Ledger which, const QString &current, QWidget *parent) {
            return masterdata::ui::chooseLedgerEntry(which, run.session, *shownPrompts, ui::FormLook::of(run), parent,
                                                     current);
        };
        qtDialogs->setLineChoosers(
            {[&run, ledger](const QString &current, app::ChosenAccount &chosen, QWidget *parent) {
                 // Each line chooser runs its ledger choice and copies the session's pick into
                 // chosen only when the choice succeeded; on false, chosen is left as it was.
                 if (!ledger(masterdata::Ledger::Konten, current, parent))
                     return false;
                 chosen = run.session.chosenAccount;
                 return true;
             },
             [&run, ledger](const QString &current, app::ChosenEntry &chosen, QWidget *parent) {
                 if (!ledger(masterdata::Ledger::Kst, current, parent))
                     return false;
                 chosen = run.session.chosenKst;
                 return true;
             },
             [&run, ledger](const QString &current, app::ChosenEntry &chosen, QWidget *parent) {
                 if (!ledger(masterdata::Ledger::Ktr, current, parent))
                     return false;
                 chosen = run.session.chosenKtr;
                 return true;
             },
             [&run, shownPrompts](const QString &kind, const QString &, app::ChosenTax &chosen, QWidget *parent) {
                 if (!masterdata::ui::chooseTaxKey(kind, run.session, *shownPrompts, ui::FormLook::of(run), parent))
                     return false;
                 chosen = run.session.chosenTax;
                 return true;
             }});
        dialogs = std::move(qtDialogs);
    }
    app::ProtocolWriter protocol(run.session, *prompts);
    app::FlockInstanceGuard guard;

    // From the first dialog on, an error nobody handled is reported and the
    // program goes on; the main window names the module once it exists.
    shell::THauptPGM *mainWindow = nullptr;
    application.setErrorReporter([&](std::exception_ptr error) {
        // The module is the active window's object name, else the main window's, else HauptPGM. An
        // error raised before the main window exists, with no named dialog active, is reported
        // under HauptPGM.
        const QWidget *active = QApplication::activeWindow();
        QString module = active ? active->objectName() : QString();
        if (module.isEmpty())
            module = mainWindow ? mainWindow->objectName() : QStringLiteral("HauptPGM");
        app::reportUnhandledError(protocol, *prompts, module, app::describeError(error));
    });

    // The end of the desktop session ends the program as "Ende" does. During
    // the start-up it closes the open dialog, which stops the start-up.
    shell::TerminationSignals termination;
    QObject::connect(&termination, &shell::TerminationSignals::requested, &application, [&mainWindow] {
        // Modal windows close first; during start-up mainWindow is still null, so only the open
        // dialog closes and the start-up stops.
        shell::closeModalWindowsThen([&mainWindow] {
            if (mainWindow == nullptr)
                return;
            // EndeClick does the program's own ending before the event loop is told to quit.
            mainWindow->EndeClick();
            QApplication::quit();
        });
    });

    app::StartUp startUp(run, *prompts, protocol, *dialogs, guard,
                         app::StartUpEnvironment::system(QApplication::arguments()));
    // A failed start-up ends the program with exit code 1.
    if (!startUp.FormCreate())
        return 1;
    // A termination request caught during start-up ends the program normally without showing the
    // main window.
    if (shell::TerminationSignals::caught()) {
        app::Ende(run, protocol);
        return 0;
    }

    ui::applyApplicationLook(run.settings);
    reports::SystemPrinterQuery printers;
    shell::ReportPrinterCheck printerCheck(*prompts, printers);
    reports::DesktopDocumentOpener opener;
    reports::PreviewWindowViewer viewer(opener, *prompts, *dialogs);
    // The protocol writer serves as the report services' system log.
    reports::ReportServices reportServices{*prompts, protocol, printers, viewer};
    shell::THauptPGM window(run, *prompts, protocol, *dialogs, printerCheck, ui::FormLook::of(run));
    shell::installReportCommands(window, run, reportServices);
    // Both installers get a function that stores each handler on the main window under its
    // command.
    reports::installRegisterReportCommands(
        [&window](app::Command command, std::function<void()> handler) {
            window.setCommandHandler(command, std::move(handler));
        },
        run, reportServices, *dialogs);
    reports::installChangeJournalCommand(
        [&window](app::Command command, std::function<void()> handler) {
            window.setCommandHandler(command, std::move(handler));
        },
        run, reportServices, &window);
    masterdata::ui::installMasterDataCommands({window, run, *prompts, protocol, *dialogs, reportServices});
    entry::ui::installEntryCommands(window, run, *prompts, protocol, *dialogs);
    receipts::ui::installReceiptCommand(window, run, *prompts, *dialogs);
    backup::ui::installBackupCommands(window, run, *prompts, protocol);
    users::ui::installUserCommands(window, run, *prompts, protocol);
    counting::ui::installCountingCommands(window, run, *prompts, protocol, *dialogs, reportServices);
    update::ui::installUpdateCommands(window, run, *prompts, protocol);
    fibu::ui::installFibuCommands(window, run, *prompts, protocol, *dialogs, reportServices);
    exchange::ui::installExchangeCommands(window, run, *prompts, protocol, *dialogs, reportServices);
    audit::ui::installAuditCommands(window, run, *prompts);
    // Set only now, so the error reporter and the termination handler use the main window once it
    // is fully equipped.
    mainWindow = &window;
    window.show();
    // Connected after show, so BEREIT is written only once the main window is up.
    if (hook)
        connectTestHook(window);
    // Runs until the program quits; every handler captured above refers to locals of main that
    // outlive this call.
    return QApplication::exec();
}
