#pragma once

#include "app/commandframe.h"

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::counting {

// "&Zählliste": the fiscal year reloaded and present, an open register with a
// positive balance, the register choice "KASSTURZ", then the count screen
// between its protocol lines.
app::CommandSpec zaehllisteCommandSpec(app::SessionContext &session, app::Prompts &prompts);

// The register table of the fiscal year holds an open register with a
// balance above 0; otherwise the user is told and false.
bool hasCountableRegister(const app::SessionContext &session, app::Prompts &prompts);

// "&Betragsaufteilung": the assistant between its protocol lines.
app::CommandSpec betragsaufteilungCommandSpec();

} // namespace quendo::counting
