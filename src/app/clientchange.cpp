/*
 * Runs the client change inside the command frame, then updates menu and protocol. Each pass of
 * the screen loop builds a fresh ClientChoiceLogic in change mode and shows the choice dialog
 * again while its state is still Open; when FormCreate refuses, the frame ends as Refused and the
 * function returns false.
 */
#include "clientchange.h"

#include "clientchoice.h"
#include "commandframe.h"
#include "dialogs.h"
#include "menumodel.h"
#include "sessioncontext.h"
#include "syslog.h"

namespace quendo::app {

bool MandantWechseln(CommandFrame &frame, SessionContext &session, MenuModel &menu, Prompts &prompts, SysLog &sysLog,
                     Dialogs &dialogs)
{
    CommandSpec spec;
    spec.title = QStringLiteral("Mandant wechseln");
    spec.screenName = QStringLiteral("GetMandant");
    spec.mode = QStringLiteral("W");
    spec.clearModeAfter = true;
    spec.refreshStatusBar = true;
    const bool shown = frame.run(spec, [&] {
        for (;;) {
            ClientChoiceLogic choice(session, prompts, ClientChoiceLogic::Mode::Change);
            if (!choice.FormCreate())
                return ScreenOutcome::Refused;
            dialogs.chooseClient(choice);
            if (choice.state() != ClientChoiceLogic::State::Open)
                return ScreenOutcome::Shown;
        }
    });
    if (!shown)
        return false;
    // The rights are per client: without this a user would keep the menu of
    // the client left behind.
    SetMenuItems(menu, session);
    // Logs e.g. "Aktueller Mandant :(0001)ABC": the client number in parentheses, then its short
    // name.
    sysLog.WriteSysLogFile(QStringLiteral("Aktueller Mandant :(") + session.clientNr + QLatin1Char(')') +
                           session.clientKbz);
    return true;
}

} // namespace quendo::app
