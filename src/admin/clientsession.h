#pragma once

#include "app/fiscalyear.h"

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::admin {

// Whether a command may open a client whose change journal went missing
// after lines were booked: only those that report on it or put it back.
enum class JournalCheck { Required, Skipped };

// The client of session.clientNr with its directories and options, as after
// the client choice of the program (with SelMand also its current fiscal
// year). False after the German message when the number is not a client's,
// or (unless skipped) when its journal is missing or empty although lines
// are booked.
bool loadClient(app::SessionContext &session, app::Prompts &prompts, app::ShiftTimeMode mode,
                JournalCheck journal = JournalCheck::Required);

} // namespace quendo::admin
