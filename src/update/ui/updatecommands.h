#pragma once

namespace quendo::app {
class Prompts;
class SysLog;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class CommandHost;
}

namespace quendo::update::ui {

// "Internetupdate" in the main window, and the action that opens the
// program-settings dialog from the client screen.
void installUpdateCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                           app::SysLog &sysLog);

} // namespace quendo::update::ui
