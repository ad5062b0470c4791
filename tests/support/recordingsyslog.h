#pragma once

#include "app/syslog.h"

#include <QStringList>

namespace quendo::test {

// Keeps the system-protocol lines instead of writing them.
class RecordingSysLog : public app::SysLog
{
public:
    bool WriteSysLogFile(const QString &message) override
    {
        m_lines.append(message);
        return true;
    }
    const QStringList &lines() const { return m_lines; }
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
};

} // namespace quendo::test
