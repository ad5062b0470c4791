#pragma once

#include <QDateTime>
#include <QLatin1String>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::app::installation {

// Login of a demo installation; a demo is for looking around, so its password
// is printed and documented.
inline constexpr QLatin1String kDemoKbz{"ADMIN"};
inline constexpr QLatin1String kDemoPassword{"demo"};
inline constexpr QLatin1String kDemoClient{"1000"};

// Creates a demo installation in session.programDir: a new installation with
// the demo login, and the client 1000 "Muster GmbH" with the fiscal year of
// now, two registers numbered as the program numbers them, a dozen cash lines
// in the first one (one of them split) and every right for the administrator.
// The session is left on that client, user and year. now is the moment the
// lines are entered; the registers open on the first of its month.
// Throws InstallationError when session.programDir already is an installation.
void initDemoInstallation(SessionContext &session, Prompts &prompts, SysLog &sysLog,
                          const QDateTime &now = QDateTime::currentDateTime());

} // namespace quendo::app::installation
