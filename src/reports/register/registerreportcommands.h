#pragma once

#include "app/menumodel.h"

#include <QChar>
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {
class Dialogs;
struct RunContext;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {

struct ReportServices;

enum class RegisterReport { Kassenprotokoll, KassenberichtI, KassenberichtII, KassenberichtIII, Steuerauswertung };

struct RegisterReportOptions
{
    // The edition whose detailed cash report shows the voucher data.
    bool lirvana = false;
    // The sort choice of the cash reports ("A" or "B"); asked after the start line.
    std::function<QChar()> chooseSort;
    // The colour of the program's colour scheme for every second row; none when invalid.
    QColor rowShade;
};

// The register-choice mode and the protocol title of a report.
QString registerModeOf(RegisterReport report);
QString protocolTitleOf(RegisterReport report, bool lirvana);

// The menu command of a register report, its checks in order: the client
// option for taxes (tax evaluation only), the printer, the fiscal year, the
// register choice, the register's accounts (cash protocol only); then the
// start line, the sort choice (cash reports), the report in the preview, the
// end line. True when the report was shown.
bool printRegisterReportCommand(RegisterReport report, app::SessionContext &session, ReportServices &services,
                                app::Dialogs &dialogs, const RegisterReportOptions &options);

// Installs the five commands of the print menu.
using CommandInstaller = std::function<void(app::Command, std::function<void()>)>;
void installRegisterReportCommands(const CommandInstaller &install, app::RunContext &run, ReportServices &services,
                                   app::Dialogs &dialogs);

} // namespace quendo::reports
