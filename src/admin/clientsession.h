#pragma once

#include "app/fiscalyear.h"

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::admin {

// The client of session.clientNr with its directories and options, as after
// the client choice of the program (with SelMand also its current fiscal
// year). False after the German message when the number is not a client's.
bool loadClient(app::SessionContext &session, app::Prompts &prompts, app::ShiftTimeMode mode);

} // namespace quendo::admin
