#pragma once

#include <QString>

#include <memory>

namespace quendo::store {
class Session;
}

namespace quendo::admin {

// Who acts in a quendo-admin run: "quendo-admin (<operating-system user>)".
// The tool asks for no login, so the account that ran it is what the
// protocol lines and the change journal can name. Every command puts this
// name into its session.
QString actorName();

// The store session of a command: changes made from the command line are
// journaled under actorName() and the host the tool ran on.
std::shared_ptr<store::Session> actorStoreSession();

} // namespace quendo::admin
