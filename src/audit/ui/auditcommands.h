#pragma once

namespace quendo::app {
class Prompts;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class THauptPGM;
}

namespace quendo::audit::ui {

// "Datenträgerüberlassung (Betriebsprüfung)" of the main window.
void installAuditCommands(quendo::ui::THauptPGM &window, app::RunContext &run, app::Prompts &prompts);

} // namespace quendo::audit::ui
