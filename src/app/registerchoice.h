#pragma once

#include <QString>

namespace quendo::app {

class Dialogs;
class Prompts;
struct SessionContext;

// The register choice of the commands that work on one register: checks that
// the fiscal year's register table exists and holds a register, then lets the
// user pick one of the registers the mode text offers. Returns the status:
// 1 with the chosen register in the session, or -1.
int KasseWaehlen(SessionContext &session, Prompts &prompts, Dialogs &dialogs, const QString &mode);

} // namespace quendo::app
