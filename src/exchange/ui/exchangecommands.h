#pragma once

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
struct RunContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::ui {
class CommandHost;
}

namespace quendo::exchange::ui {

// "Daten exportieren" and "Daten importieren" of the exchange with another
// installation; their protocol commands are the report commands'.
void installExchangeCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                             app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services);

} // namespace quendo::exchange::ui
