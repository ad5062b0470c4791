#pragma once

#include "bookinglock.h"

#include <QString>

#include <functional>

namespace quendo::app {

class Dialogs;
class PrinterCheck;
class Prompts;
class SysLog;
struct SessionContext;

// Which information a command shows when the client has no fiscal year.
enum class FiscalYearCheck {
    None,
    Required,         // "Es wurde noch kein Geschäftsjahr angelegt!"
    RequiredFullStop, // "Es wurde noch kein Geschäftsjahr angelegt."
};

// What the screen of a command did.
enum class ScreenOutcome {
    Shown,
    Refused, // the screen refused to open while being created
};

// The steps a command runs around its screen, in the order they run.
struct CommandSpec
{
    // Text after "Programmstart : " and "Programmende : "; empty: no lines.
    QString title;
    // Name of the screen, for the protocol line of an error; the title when empty.
    QString screenName;

    std::function<bool()> precondition; // before everything else
    bool reloadFiscalYear = false;
    FiscalYearCheck fiscalYear = FiscalYearCheck::None;
    std::function<bool()> afterFiscalYear;
    bool printer = false;
    // The master-data lists add a note and a protocol line to a failed printer check.
    bool printerNotice = false;
    QString mode;         // command mode set before the screen; empty leaves it
    QString registerMode; // register choice with this mode; empty: none
    std::function<bool()> afterRegisterChoice;
    bool bookingLock = false;
    QString lockRefusedLine; // protocol line when another workstation holds the lock

    bool reloadFiscalYearAfter = false;
    bool refreshStatusBar = false;
    bool clearModeAfter = false;
};

// The common frame of every command of the main window: checks, command
// mode, register choice, booking lock, start and end lines in the system
// protocol, and what is refreshed afterwards. A store error anywhere inside
// becomes the German error box and a protocol line here, and the command ends.
class CommandFrame
{
public:
    using Screen = std::function<ScreenOutcome()>;

    CommandFrame(SessionContext &session, Prompts &prompts, SysLog &sysLog, Dialogs &dialogs,
                 PrinterCheck &printerCheck, BookingLock::StationId stationId = {});

    // Runs the command; true when its screen was opened.
    bool run(const CommandSpec &spec, const Screen &screen);

    // Called when a command asks for the status bar to be refreshed.
    std::function<void()> onStatusBarRefresh;

private:
    bool runSteps(const CommandSpec &spec, const Screen &screen, bool &lockTaken);
    bool fiscalYearPresent() const;

    SessionContext &m_session;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    Dialogs &m_dialogs;
    PrinterCheck &m_printerCheck;
    BookingLock m_lock;
};

} // namespace quendo::app
