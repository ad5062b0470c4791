#pragma once

namespace quendo::app {
class ProtocolWriter;
class Prompts;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class CommandHost;
}

namespace quendo::backup::ui {

// "Kassen-Daten sichern" and "Kassen-Daten zurücklesen" of the main window.
void installBackupCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                           app::ProtocolWriter &protocol);

} // namespace quendo::backup::ui
