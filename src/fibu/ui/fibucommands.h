#pragma once

namespace quendo::app {
class Dialogs;
class Prompts;
class SysLog;
struct RunContext;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::ui {
class CommandHost;
}

namespace quendo::fibu::ui {

// "Daten exportieren", "Export wiederholen" and "Buchungsbeleg drucken" of the menu
// "Datenexport an Finanzbuchhaltung".
void installFibuCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                         app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services);

// The posting voucher of the last export in the preview; the warning when
// there is none.
void printPostingVoucher(const app::SessionContext &session, reports::ReportServices &services);

} // namespace quendo::fibu::ui
