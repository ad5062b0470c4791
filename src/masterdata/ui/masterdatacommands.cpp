/*
 * Installs every master-data command by running the four part installers one after another.
 */
#include "masterdatacommands.h"

namespace quendo::masterdata::ui {

void installMasterDataCommands(const CommandContext &context)
{
    installClientCommands(context);
    installLedgerCommands(context);
    installRegisterCommands(context);
    installImportCommands(context);
}

} // namespace quendo::masterdata::ui
