#pragma once

#include <QLatin1String>

namespace quendo::update::ui {

// Name of the action on the main window that opens "Programmparameter
// bearbeiten..."; the client screen triggers it, so it does not need to link
// the update library.
inline constexpr QLatin1String kProgramParametersAction{"SwitchPGMAction"};

} // namespace quendo::update::ui
