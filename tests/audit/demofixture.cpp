/*
 * Builds the demo installation once, in a temporary folder that lasts until the process ends, and
 * gives every caller the same pair of paths. The program folder and the client 1000 folder are
 * fixed before any test reads them.
 */
#include "demofixture.h"

#include "app/sessioncontext.h"
#include "demo/installationdemo.h"
#include "support/recordingsyslog.h"
#include "support/scriptedprompts.h"

#include <QDateTime>
#include <QTemporaryDir>

namespace quendo::test {

const AuditDemo &auditDemo()
{
    // Declared before the demo, so it exists when the lambda reads its path and is destroyed only
    // after the demo.
    static QTemporaryDir dir;
    // Runs on the first call only. The fixed timestamp gives every run the same entry dates, and
    // the prompts and syslog live only as long as the setup.
    static const AuditDemo demo = [] {
        app::SessionContext session;
        session.programDir = dir.path() + QStringLiteral("/demo");
        ScriptedPrompts prompts;
        RecordingSysLog sysLog;
        app::installation::initDemoInstallation(session, prompts, sysLog, QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        return AuditDemo{session.programDir, session.programDir + QStringLiteral("/1000")};
    }();
    return demo;
}

} // namespace quendo::test
