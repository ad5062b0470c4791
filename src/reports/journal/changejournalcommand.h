#pragma once

#include <functional>

namespace quendo::app {
struct SessionContext;
}

namespace quendo::reports {

class JournalFilterChoice;
struct ReportServices;

// Asks for the filter; false when the user cancelled.
using AskJournalFilter = std::function<bool(JournalFilterChoice &)>;

// The menu command "Änderungsprotokoll" of "Drucken": the printer check, the
// client's journal present, the filter, the start line, the report in the
// preview (or the information that no change passes the filter), the end
// line. True when the report was shown.
bool printChangeJournalCommand(app::SessionContext &session, ReportServices &services,
                               const AskJournalFilter &askFilter);

} // namespace quendo::reports
