/*
 * Registers the handler for the user-rights command. Each run builds a data module and a
 * UserMaster on the stack, returns Refused when the master cannot be opened, and otherwise shows
 * the modal user dialog. Both objects are destroyed when the run returns, after exec() has ended.
 */
#include "usercommands.h"

#include "tedtuser.h"

#include "users/usermaster.h"

#include "app/commandframe.h"
#include "app/datamodule.h"
#include "app/menumodel.h"
#include "app/runcontext.h"
#include "ui/commandhost.h"

namespace quendo::users::ui {

void installUserCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                         app::SysLog &sysLog)
{
    // Captures by reference, so window, run, prompts and sysLog must outlive the handler.
    window.setCommandHandler(app::Command::BenutzerRechte, [&window, &run, &prompts, &sysLog] {
        app::CommandSpec spec;
        spec.title = QStringLiteral("Benutzerrechte");
        spec.screenName = QStringLiteral("EdtUser");
        window.commandFrame().run(spec, [&] {
            app::TDatamodule1 dataModule(run.session, prompts, sysLog);
            UserMaster logic(run.session, prompts, sysLog, dataModule);
            if (!logic.open())
                return app::ScreenOutcome::Refused;
            TEdtUser form(logic, run.session, prompts, quendo::ui::FormLook::of(run), window.hostWidget());
            form.exec();
            return app::ScreenOutcome::Shown;
        });
    });
}

} // namespace quendo::users::ui
