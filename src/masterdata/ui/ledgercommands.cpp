#include "masterdatacommands.h"

namespace quendo::masterdata::ui {

void installLedgerCommands(const CommandContext &)
{
}

} // namespace quendo::masterdata::ui
