#include "masterdatacommands.h"

namespace quendo::masterdata::ui {

void installClientCommands(const CommandContext &)
{
}

} // namespace quendo::masterdata::ui
