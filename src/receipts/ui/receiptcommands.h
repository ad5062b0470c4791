#pragma once

namespace quendo::app {
class Dialogs;
class Prompts;
struct RunContext;
} // namespace quendo::app

namespace quendo::ui {
class CommandHost;
}

namespace quendo::receipts::ui {

// The menu command "&Quittung": the dialog "Quittungsdruck ..." inside the
// command frame (no checks of its own, no protocol lines).
void installReceiptCommand(quendo::ui::CommandHost &window, app::RunContext &run, app::Prompts &prompts,
                           app::Dialogs &dialogs);

} // namespace quendo::receipts::ui
