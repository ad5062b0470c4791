#pragma once

#include <QString>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::backup {

// A restore killed on its way leaves the client's folder half swapped until
// it is put right, so whatever opens the client does that first: under the
// client's booking lock, the previous files come back (or the restored ones
// stay when the swap had finished) and the staging folder goes, with a line
// in the system protocol. Nothing happens while another session holds the
// lock (a running restore among them). Returns false after an error box when
// the folder needs a person to sort it out.
bool recoverKilledRestore(const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog);

} // namespace quendo::backup
