/*
 * Starts the desktop program. It creates the application object and the shared run context, then
 * picks test-hook prompts and dialogs when a hook is found in the environment, or Qt ones
 * otherwise. It runs the startup sequence and exits with code 1 if that fails. It then builds the
 * printer check, report services and main window, installs the report and master-data commands and
 * routes unhandled errors to the protocol. Finally it shows the window and enters the event loop.
 * Every object is a local of main and is passed on by reference.
 */
#include "app/protocol.h"
#include "app/runcontext.h"
#include "app/singleinstance.h"
#include "app/startup.h"
#include "app/unhandlederror.h"

#include "app/ui/formlook.h"
#include "app/ui/qtdialogs.h"
#include "app/ui/qtprompts.h"
#include "app/ui/reportcommands.h"
#include "app/ui/quendoapplication.h"
#include "app/ui/testhook.h"
#include "app/ui/thauptpgm.h"
#include "masterdata/ui/masterdatacommands.h"
#include "masterdata/ui/tselkasse.h"
#include "reports/reportservices.h"
#include "reports/ui/previewwindow.h"
#include "reports/ui/systemprinterquery.h"

#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Under the test hook: "BEREIT" once the main window is up, "ENDE" on stdin
// (or stdin closing) ends the program as the "Ende" command does.
void connectTestHook(quendo::ui::THauptPGM &window)
{
    // The ready line is flushed at once, so a process reading the pipe sees it without waiting for
    // the buffer to fill.
    std::fprintf(stdout, "BEREIT\n");
    std::fflush(stdout);
    // Parented to the window, so the notifier is deleted with it, and the raw pointer the lambda
    // keeps is valid as long as the window is.
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
        char buffer[256];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read of 0 (stdin closed) or an error counts as the end. Otherwise only the chunk just
        // read, up to 256 bytes, is searched for the word.
        if (n <= 0 || QByteArray(buffer, int(n)).contains("ENDE")) {
            // Disabled first because a closed stdin stays readable and would fire the handler
            // again on every loop pass.
            notifier->setEnabled(false);
            window.EndeClick();
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace quendo;
    ui::QuendoApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vornal Quendo'"));
    QApplication::setOrganizationName(QStringLiteral("Vornal"));

    // Declared before every object that holds a reference to it, so it is destroyed after all of
    // them.
    app::RunContext run;
    ui::applyApplicationLook(run.settings);

    const std::optional<ui::TestHook> hook = ui::TestHook::fromEnvironment();
    std::unique_ptr<app::Prompts> prompts;
    std::unique_ptr<app::Dialogs> dialogs;
    if (hook) {
        prompts = std::make_unique<ui::TestHookPrompts>();
        dialogs = std::make_unique<ui::TestHookDialogs>(*hook);
    } else {
        prompts = std::make_unique<ui::QtPrompts>();
        auto qtDialogs = std::make_unique<ui::QtDialogs>(run, *prompts);
        // The chooser keeps a plain pointer. prompts is declared before dialogs, so it is
        // destroyed after the dialogs that use it.
        app::Prompts *shownPrompts = prompts.get();
        qtDialogs->setRegisterChooser([&run, shownPrompts](const QString &mode, app::CurrentRegister &chosen, QWidget *parent) {
            return masterdata::ui::chooseRegisterWithDialog(mode, run.session, *shownPrompts, ui::FormLook::of(run), parent,
                                                            chosen);
        });
        dialogs = std::move(qtDialogs);
    }
    app::ProtocolWriter protocol(run.session, *prompts);
    app::FlockInstanceGuard guard;

    app::StartUp startUp(run, *prompts, protocol, *dialogs, guard,
                         app::StartUpEnvironment::system(QApplication::arguments()));
    if (!startUp.FormCreate())
        return 1;

    // Applied again after startup, because startup works on the same run.settings that the first
    // call read.
    ui::applyApplicationLook(run.settings);
    reports::SystemPrinterQuery printers;
    ui::ReportPrinterCheck printerCheck(*prompts, printers);
    reports::DesktopDocumentOpener opener;
    reports::PreviewWindowViewer viewer(opener, *prompts, *dialogs);
    reports::ReportServices reportServices{*prompts, protocol, printers, viewer};
    ui::THauptPGM window(run, *prompts, protocol, *dialogs, printerCheck, ui::FormLook::of(run));
    ui::installReportCommands(window, run, reportServices);
    masterdata::ui::installMasterDataCommands({window, run, *prompts, protocol, *dialogs, reportServices});
    // The error is named after the active window's object name, falling back to the main window
    // when no window is active or the name is empty.
    application.setErrorReporter([&](std::exception_ptr error) {
        const QWidget *active = QApplication::activeWindow();
        const QString module = active && !active->objectName().isEmpty() ? active->objectName() : window.objectName();
        app::reportUnhandledError(protocol, *prompts, module, app::describeError(error));
    });
    window.show();
    // Connected only after show(), so the ready line comes when the window is up.
    if (hook)
        connectTestHook(window);
    return QApplication::exec();
}
