/*
 * Runs one command's screen inside the fixed sequence of steps a CommandSpec switches on. The
 * steps are the precondition, fiscal-year reload and check, printer check, command mode, register
 * choice, booking lock and the start line. After the screen come the end line, lock release, mode
 * clearing, fiscal-year reload and status-bar refresh. run wraps runSteps so that any exception
 * releases a lock still held, clears a mode the spec sets, and ends in the error report.
 */
#include "commandframe.h"

#include "fiscalyear.h"
#include "printercheck.h"
#include "prompts.h"
#include "registerchoice.h"
#include "sessioncontext.h"
#include "syslog.h"
#include "unhandlederror.h"

namespace quendo::app {

CommandFrame::CommandFrame(SessionContext &session, Prompts &prompts, SysLog &sysLog, Dialogs &dialogs,
                           PrinterCheck &printerCheck, BookingLock::StationId stationId)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dialogs(dialogs), m_printerCheck(printerCheck),
      m_lock(session, prompts, sysLog, std::move(stationId))
{
}

bool CommandFrame::fiscalYearPresent() const
{
    return m_session.hasFiscalYear();
}

bool CommandFrame::run(const CommandSpec &spec, const Screen &screen)
{
    // runSteps sets this flag by reference once the lock is taken and resets it after removing the
    // lock file. The catch block therefore removes the file only while it is still held, even when
    // the throw comes from the reload after the screen.
    bool lockTaken = false;
    try {
        return runSteps(spec, screen, lockTaken);
    } catch (...) {
        const ErrorDescription error = describeError(std::current_exception());
        if (lockTaken)
            m_lock.RemoveBuchDummyFile();
        // Cleared whenever the spec has a mode, even if the throw came before the mode was set.
        if (!spec.mode.isEmpty())
            m_session.mode.clear();
        reportUnhandledError(m_sysLog, m_prompts, spec.screenName.isEmpty() ? spec.title : spec.screenName, error);
        return false;
    }
}

bool CommandFrame::runSteps(const CommandSpec &spec, const Screen &screen, bool &lockTaken)
{
    if (spec.precondition && !spec.precondition())
        return false;

    if (spec.fiscalYear != FiscalYearCheck::None) {
        if (spec.reloadFiscalYear)
            AktuellesGSholen(m_session, m_prompts);
        if (!fiscalYearPresent()) {
            m_prompts.information(spec.fiscalYear == FiscalYearCheck::Required
                                      ? QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!")
                                      : QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt."));
            return false;
        }
    }
    if (spec.afterFiscalYear && !spec.afterFiscalYear())
        return false;

    if (spec.printer && !m_printerCheck.GetPrinter()) {
        if (spec.printerNotice) {
            m_prompts.information(QStringLiteral("Es wurden noch kein Drucker installiert."));
            m_sysLog.WriteSysLogFile(QStringLiteral("Kein Drucker installiert. Abbruch."));
        }
        return false;
    }

    if (!spec.mode.isEmpty())
        m_session.mode = spec.mode;

    if (!spec.registerMode.isEmpty()) {
        // Any result other than 1 ends the command. The mode set just above stays set unless
        // clearModeAfter is on.
        if (KasseWaehlen(m_session, m_prompts, m_dialogs, spec.registerMode) != 1) {
            if (spec.clearModeAfter)
                m_session.mode.clear();
            return false;
        }
        if (spec.afterRegisterChoice && !spec.afterRegisterChoice())
            return false;
    }

    if (spec.bookingLock) {
        if (m_lock.BuchenLCK() != 1) {
            m_sysLog.WriteSysLogFile(spec.lockRefusedLine);
            return false;
        }
        lockTaken = true;
    }

    if (!spec.title.isEmpty())
        m_sysLog.WriteSysLogFile(QStringLiteral("Programmstart : ") + spec.title);

    // A command without a screen function counts as shown.
    const ScreenOutcome outcome = screen ? screen() : ScreenOutcome::Shown;

    // A refused screen gets no end line, but the lock is still released and the after-steps still
    // run. run then returns false.
    if (outcome == ScreenOutcome::Shown && !spec.title.isEmpty())
        m_sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + spec.title);
    if (lockTaken) {
        m_lock.RemoveBuchDummyFile();
        lockTaken = false;
    }
    if (spec.clearModeAfter)
        m_session.mode.clear();
    if (spec.reloadFiscalYearAfter)
        AktuellesGSholen(m_session, m_prompts);
    if (spec.refreshStatusBar && onStatusBarRefresh)
        onStatusBarRefresh();
    return outcome == ScreenOutcome::Shown;
}

} // namespace quendo::app
