#pragma once

#include "auditexport.h"

#include "app/commandframe.h"

#include <QString>
#include <QStringList>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::audit {

// Text of the protocol lines "Programmstart : ..." and "Programmende : ...".
inline const QString kAuditTitle = QStringLiteral("Datenträgerüberlassung für die Betriebsprüfung");

// The export of the session's client for year into folder.
AuditRequest requestFor(const app::SessionContext &session, const QString &year, const QString &folder);

// One line per file with its records, then the total.
QStringList summaryLines(const AuditOutcome &outcome);

// The client's fiscal years, newest first.
QStringList fiscalYearsOf(const QString &clientDir);

// Where the menu command asks the user; the program shows a dialog, tests
// answer from a script.
class AuditTargetChoice
{
public:
    virtual ~AuditTargetChoice() = default;
    // Fiscal year (one of years, proposed: year) and target folder (proposed:
    // folder); false when cancelled.
    virtual bool choose(const QStringList &years, QString &year, QString &folder) = 0;
    // Shown while the export runs.
    virtual void progress(int done, int total) = 0;
};

// The menu command: fiscal year present, then the choice, the export and its
// result in a message box.
app::CommandSpec auditExportCommandSpec();

class AuditExportCommand
{
public:
    static constexpr int kHelpTopic = 90;

    AuditExportCommand(app::SessionContext &session, app::Prompts &prompts, AuditTargetChoice &choice);

    // True when the export was written.
    bool run();

private:
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    AuditTargetChoice &m_choice;
};

} // namespace quendo::audit
