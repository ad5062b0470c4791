#pragma once

#include "environment.h"
#include "menumodel.h"
#include "programsettings.h"
#include "sessioncontext.h"
#include "terminal.h"

#include "store/session.h"

#include <QChar>
#include <QString>

#include <functional>

namespace quendo::app {

class Prompts;
class SysLog;

// What start-up establishes for the whole run and the main window shows and
// works with afterwards.
struct RunContext
{
    RunContext() { session.store = std::make_shared<store::Session>(); }

    SessionContext session;
    EditionFlags editions;
    ProgramSettings settings;
    QString terminalId;
    TerminalSettings terminalSettings;
    MenuModel menu = buildMainMenu();
    QString caption; // of the main window
    QString versionText;
    QString dottedVersion;
    QChar sortChoice = QLatin1Char('B');
    // Runs once the chosen client's folders are known, before anything reads
    // its files: puts a restore right that was killed on its way.
    std::function<void(const SessionContext &, Prompts &, SysLog &)> openingClient;
};

} // namespace quendo::app
