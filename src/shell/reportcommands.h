#pragma once

#include "app/printercheck.h"
#include "reports/printercheck.h"

namespace quendo::app {
class Prompts;
class SysLog;
struct RunContext;
} // namespace quendo::app

namespace quendo::reports {
struct ReportServices;
}

namespace quendo::shell {

class THauptPGM;

// The commands' printer check, answered by the report engine.
class ReportPrinterCheck : public app::PrinterCheck
{
public:
    ReportPrinterCheck(app::Prompts &prompts, reports::PrinterQuery &printers) : m_prompts(prompts), m_printers(printers) {}
    bool GetPrinter() override { return reports::GetPrinter(m_prompts, m_printers); }

private:
    app::Prompts &m_prompts;
    reports::PrinterQuery &m_printers;
};

// The print menu's master-data lists and the print and delete commands of the
// protocol files.
void installReportCommands(THauptPGM &window, app::RunContext &run, reports::ReportServices &services);

} // namespace quendo::shell
