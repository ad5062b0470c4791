#pragma once

#include "app/commandframe.h"

namespace quendo::masterdata {

// "K&assen" in the menu "Stammdaten": the fiscal year is read again and must
// exist, the register screen runs between its protocol lines, and the year
// (a closing on 31 December may have changed it) and the status bar are
// refreshed afterwards.
app::CommandSpec kassenStammCommand();

} // namespace quendo::masterdata
