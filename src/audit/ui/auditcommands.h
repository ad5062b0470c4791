#pragma once

namespace quendo::app {
class Prompts;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class CommandHost;
}

namespace quendo::audit::ui {

// "Datenträgerüberlassung (Betriebsprüfung)" of the main window.
void installAuditCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts);

} // namespace quendo::audit::ui
