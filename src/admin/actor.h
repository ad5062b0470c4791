#pragma once

#include <QString>

namespace quendo::admin {

// Who acts in a quendo-admin run: "quendo-admin (<operating-system user>)".
// The tool asks for no login, so the account that ran it is what the
// protocol lines and the change journal can name. Every command puts this
// name into its session; main() makes it the journal's actor.
QString actorName();

} // namespace quendo::admin
