#pragma once

#include <QString>

namespace quendo::app {

// Where the record-default handlers and other engine code write their lines of
// the system protocol. The program's protocol writer implements it; tests use
// a recording double.
class SysLog
{
public:
    virtual ~SysLog() = default;
    // One line into the system protocol; false when it could not be written.
    virtual bool WriteSysLogFile(const QString &message) = 0;
};

} // namespace quendo::app
