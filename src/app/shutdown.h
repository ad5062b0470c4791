#pragma once

namespace quendo::app {

class SysLog;
struct RunContext;

// "Ende": logs the user out, ends the database session and writes the end
// lines of the run into the system protocol.
void Ende(RunContext &run, SysLog &sysLog);

// The main window closes without "Ende": the user is logged out when the
// database session still runs.
void closeMainWindow(RunContext &run);

} // namespace quendo::app
