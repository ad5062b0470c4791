#pragma once

#include "protocol.h"
#include "terminal.h"

#include <QDate>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace quendo::app {

class Dialogs;
class Prompts;
class SingleInstanceGuard;
class SysLog;
struct RunContext;

// What start-up takes from the system; tests pass their own.
struct StartUpEnvironment
{
    QStringList arguments; // with the program name first
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString privateBase; // where the user's private folder lies
    QString appDataBase; // the user's settings folder
    // Today's date as the program writes it; start-up refuses to run when it
    // is not dd.mm.yyyy.
    std::function<QString(const QDate &)> shortDate;
    Clock clock;
    RandomSource random;

    // The values of this process.
    static StartUpEnvironment system(const QStringList &arguments);
};

// The program's start-up, from the single-instance guard to the protocol line
// "Programmstart": directories, terminal settings, database session, edition
// markers, template refresh, then login, client choice, the client's folders,
// fiscal year, menu rights and status bar. Every stop shows its message,
// writes its protocol line and leaves the main window unopened.
class StartUp
{
public:
    enum class Stop {
        None,
        SecondInstance,
        RegionalSettings,
        ProgramDirectory,
        PrivateDirectory,
        AppDataDirectory,
        DatabaseSession,
        Login,
        ClientChoice,
        EventLogDirectory,
        SplitDirectory,
        SystemError, // an error nobody handled, reported as such
    };

    StartUp(RunContext &run, Prompts &prompts, SysLog &sysLog, Dialogs &dialogs, SingleInstanceGuard &guard,
            StartUpEnvironment environment);

    // The whole sequence; false when the program has to end.
    bool FormCreate();
    // The second half: login, client choice and what follows from the client.
    // An error escaping any of it (also from an open dialog) is reported as
    // an unhandled error and stops the start-up with the user logged out.
    bool GetRegKeys();

    Stop stoppedAt() const { return m_stop; }

    // The first parameter after the program name that is not the program
    // directory option.
    static QString firstParameter(const QStringList &arguments);

private:
    bool stop(Stop where, const QString &message = {}, const QString &protocolLine = {});
    // Every stop once somebody may be logged in clears the presence flag.
    bool stopAfterLogin(Stop where, const QString &message = {}, const QString &protocolLine = {});
    bool continueAfterTemplates();
    bool chooseClient();
    void checkForNewMandFiles();

    RunContext &m_run;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    Dialogs &m_dialogs;
    SingleInstanceGuard &m_guard;
    StartUpEnvironment m_env;
    Stop m_stop = Stop::None;
    QString m_module; // the screen an unhandled error is reported for
};

} // namespace quendo::app
