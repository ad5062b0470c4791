#pragma once

#include "app/commandframe.h"

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::exchange {

// "Daten exportieren" (to another installation): the fiscal year present,
// the register table there and a closed register that went nowhere yet,
// then the assistant between its protocol lines.
app::CommandSpec kasseExportCommandSpec(app::SessionContext &session, app::Prompts &prompts);

// The register table of the fiscal year holds a closed register exported
// neither to another installation nor to the accounting program; otherwise
// the warning and false.
bool hasRegisterToHandOver(const app::SessionContext &session, app::Prompts &prompts);

// "Daten importieren": the fiscal year reloaded and present, then the
// assistant.
app::CommandSpec kasseImportCommandSpec();

} // namespace quendo::exchange
