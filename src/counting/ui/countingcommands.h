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

namespace quendo::counting::ui {

// "&Zählliste" and "&Betragsaufteilung" of the menu "Dienstprogramme".
void installCountingCommands(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                             app::SysLog &sysLog, app::Dialogs &dialogs, reports::ReportServices &services);

} // namespace quendo::counting::ui
