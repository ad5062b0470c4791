#pragma once

#include "reports/register/registerreportcommands.h"

class QWidget;

namespace quendo::app {
struct RunContext;
}

namespace quendo::reports {

struct ReportServices;

// Installs "Änderungsprotokoll" of the print menu; its filter dialog opens
// in front of parent.
void installChangeJournalCommand(const CommandInstaller &install, app::RunContext &run, ReportServices &services,
                                 QWidget *parent);

} // namespace quendo::reports
