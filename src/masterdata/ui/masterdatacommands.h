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

namespace quendo::masterdata::ui {

// What the master-data commands of the main window need.
struct CommandContext
{
    quendo::ui::CommandHost &window;
    app::RunContext &run;
    app::Prompts &prompts;
    app::SysLog &sysLog;
    app::Dialogs &dialogs;
    reports::ReportServices &reportServices;
};

// Every master-data command of the main window: clients, accounts, cost
// centres, cost units, tax keys, registers.
void installMasterDataCommands(const CommandContext &context);

// The parts, one file each.
void installClientCommands(const CommandContext &context);
void installLedgerCommands(const CommandContext &context);
void installRegisterCommands(const CommandContext &context);
void installImportCommands(const CommandContext &context);

} // namespace quendo::masterdata::ui
