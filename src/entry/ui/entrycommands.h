#pragma once

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class CommandHost;
}

namespace quendo::entry::ui {

// "Kassenzeilen Erfassen" (and "Erfassung" in the button bar): the command
// frame with its checks, the register choice for entry and the booking lock
// around the entry screen.
void installEntryCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                          app::SysLog &sysLog, app::Dialogs &dialogs);

} // namespace quendo::entry::ui
