#pragma once

#include <QString>

namespace quendo::admin {

// The German manual page quendo-admin(1) in roff, written from the command
// table; the build runs `quendo-admin --man` to install it.
QString manPage();

} // namespace quendo::admin
