#pragma once

namespace quendo::app {
class Prompts;
class SysLog;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class CommandHost;
}

namespace quendo::users::ui {

// "Benutzer/&Rechte" in the main window.
void installUserCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                         app::SysLog &sysLog);

} // namespace quendo::users::ui
