#include "masterdatacommands.h"

namespace quendo::masterdata::ui {

void installRegisterCommands(const CommandContext &)
{
}

} // namespace quendo::masterdata::ui
