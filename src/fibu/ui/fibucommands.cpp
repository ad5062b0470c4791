#include "fibucommands.h"

#include "tfibuassi.h"

#include "fibu/exportassistant.h"
#include "fibu/exportrun.h"
#include "fibu/postingvoucher.h"

#include "app/maildispatch.h"
#include "app/runcontext.h"
#include "app/ui/formlook.h"
#include "app/ui/thauptpgm.h"
#include "reports/engine/reportviewer.h"
#include "reports/reportservices.h"

#include <QCoreApplication>

#include <memory>

namespace quendo::fibu::ui {

void printPostingVoucher(const app::SessionContext &session, reports::ReportServices &services)
{
    const std::optional<reports::DisplayList> list = postingVoucher(session, services.prompts, QDate::currentDate());
    if (list)
        services.viewer.showReport(*list);
}

void installFibuCommands(quendo::ui::THauptPGM &window, app::RunContext &run, app::Prompts &prompts,
                         app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services)
{
    auto mail = std::make_shared<app::XdgMailClient>();
    window.setCommandHandler(app::Command::FibuExport, [&window, &run, &prompts, &sysLog, &dialogs, &services, mail] {
        // The generator keeps running after the assistant has closed.
        ProcessGeneratorStarter starter(false);
        ExportRun exportRun(run.session, prompts, sysLog, starter, QCoreApplication::applicationDirPath());
        app::CommandSpec spec;
        spec.title = QStringLiteral("FiBu-Export");
        spec.precondition = [&exportRun] { return exportRun.startChecks(); };
        spec.mode = QStringLiteral("Export");
        spec.clearModeAfter = true;
        window.commandFrame().run(spec, [&] {
            const quendo::ui::FormLook look = quendo::ui::FormLook::of(run);
            ExportAssistant logic(run.session, prompts, mail->available(), look.userSettings);
            TFIBUAssi form(logic, exportRun, run.session, dialogs, *mail, services, look, &window);
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
    window.setCommandHandler(app::Command::FibuBeleg,
                             [&run, &services] { printPostingVoucher(run.session, services); });
}

} // namespace quendo::fibu::ui
