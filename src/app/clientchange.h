#pragma once

namespace quendo::app {

class CommandFrame;
class Dialogs;
class MenuModel;
class Prompts;
class SysLog;
struct SessionContext;

// "Mandant &wechseln": the client choice in change mode inside the command
// frame, shown again until a client is accepted (cancel keeps the previous
// client). Afterwards the menu follows the user's rights for the client now
// current and the protocol names that client. False when the choice could not
// be shown.
bool MandantWechseln(CommandFrame &frame, SessionContext &session, MenuModel &menu, Prompts &prompts, SysLog &sysLog,
                     Dialogs &dialogs);

} // namespace quendo::app
