#pragma once

#include "environment.h"
#include "menumodel.h"
#include "programsettings.h"
#include "sessioncontext.h"
#include "terminal.h"

#include "store/session.h"

#include <QChar>
#include <QString>

namespace quendo::app {

// What start-up establishes for the whole run and the main window shows and
// works with afterwards.
struct RunContext
{
    SessionContext session;
    store::Session storeSession;
    EditionFlags editions;
    ProgramSettings settings;
    QString terminalId;
    TerminalSettings terminalSettings;
    MenuModel menu = buildMainMenu();
    QString caption; // of the main window
    QString versionText;
    QString dottedVersion;
    QChar sortChoice = QLatin1Char('B');
};

} // namespace quendo::app
