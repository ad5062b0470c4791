#include "masterdatacommands.h"

namespace quendo::masterdata::ui {

void installMasterDataCommands(const CommandContext &context)
{
    installClientCommands(context);
    installLedgerCommands(context);
    installRegisterCommands(context);
}

} // namespace quendo::masterdata::ui
