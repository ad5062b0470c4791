#pragma once

namespace quendo::app {
class Prompts;
class SysLog;
} // namespace quendo::app

namespace quendo::reports {

class PrinterQuery;
class ReportViewer;

// What the print commands need besides the session.
struct ReportServices
{
    app::Prompts &prompts;
    app::SysLog &sysLog;
    PrinterQuery &printers;
    ReportViewer &viewer;
};

} // namespace quendo::reports
