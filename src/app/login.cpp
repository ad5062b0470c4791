/*
 * Holds the login dialog's logic apart from any widgets. Each handler updates the attempt counter,
 * caption and state, shows warnings through Prompts, writes protocol lines through SysLog, and
 * fills or clears the user fields of SessionContext. OKBtnClick checks the short name and password
 * hash against the user table, then the validity date and presence flag. On success it marks the
 * user present and makes the user the journal actor. Once the state has left Open, every click
 * returns that state unchanged.
 */
#include "login.h"

#include "opentable.h"
#include "passwordhash.h"
#include "presence.h"
#include "prompts.h"
#include "sessioncontext.h"

#include "store/session.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::app {

namespace tables = store::tables;

namespace {
// The same text is shown and logged for an unknown name and for a wrong password, so neither case
// can be told from the other.
const QString kWrongLogin = QStringLiteral("Benutzer oder Paßwort sind falsch!");
}

LoginLogic::LoginLogic(SessionContext &session, Prompts &prompts, SysLog &sysLog, Clock clock)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_clock(std::move(clock))
{
    // An empty clock falls back to the system time; a fixed clock can be passed in to control the
    // date check.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    updateCaption();
}

void LoginLogic::updateCaption()
{
    m_caption = QStringLiteral("Anmeldung...(") + QString::number(m_attempts) + QLatin1Char(')');
}

void LoginLogic::FormShow()
{
    if (!store::tableExists(m_session.programDir, tables::kUser)) {
        m_prompts.warning(QStringLiteral("Die Benutzerdatenbank wurde nicht gefunden. Abbruch."));
        m_sysLog.WriteSysLogFile(QStringLiteral("Fataler Fehler! Datei nicht gefunden: Kasse_User.DB"));
    }
}

void LoginLogic::refuse(const QString &message, const QString &protocolLine)
{
    m_prompts.warning(message);
    m_sysLog.WriteSysLogFile(protocolLine);
    m_session.userKbz.clear();
    m_session.userIntNr = 0;
}

LoginLogic::State LoginLogic::OKBtnClick(const QString &kbz, const QString &password)
{
    if (m_state != State::Open)
        return m_state;
    // Checked before the credentials: after three failures the counter is 0 but the state is still
    // Open, so the fourth OK ends the program.
    if (m_attempts < 1) {
        m_session.mayContinue = false;
        m_session.userKbz.clear();
        m_session.userIntNr = 0;
        m_state = State::EndProgram;
        return m_state;
    }
    if (!store::tableExists(m_session.programDir, tables::kUser)) {
        // Nothing to check against: every attempt fails.
        --m_attempts;
        updateCaption();
        refuse(kWrongLogin, kWrongLogin);
        return m_state;
    }

    store::Table user(m_session.store.get());
    openTable(user, m_session.programDir, tables::kUser);
    // The short name must match exactly, letter case included.
    const bool found = user.locate(QStringLiteral("KBZ"), {kbz});
    if (!found || !verifyPassword(user.fieldByName(QStringLiteral("PASS")).asString(), password)) {
        --m_attempts;
        updateCaption();
        refuse(kWrongLogin, kWrongLogin);
        return m_state;
    }

    // An empty validity date counts as long past.
    const QDate bis = user.fieldByName(QStringLiteral("BIS")).asDate();
    // An expired user is refused without losing an attempt.
    if (!bis.isValid() || m_clock().date() > bis) {
        refuse(QStringLiteral("Ihre Zugangsberechtigung ist leider abgelaufen."),
               QStringLiteral("Zugangsberechtigung ist leider abgelaufen"));
        return m_state;
    }

    // A user marked present still costs an attempt, but the caption is not refreshed.
    if (user.fieldByName(QStringLiteral("AKTIV")).asString() == u"T") {
        --m_attempts;
        refuse(QStringLiteral("Sie sind an einer anderen Station bereits angemeldet."),
               QStringLiteral("An einer anderen Station bereits angemeldet"));
        return m_state;
    }

    // From here on every change this run makes is journaled under this user.
    if (m_session.store)
        m_session.store->setActor(user.fieldByName(QStringLiteral("KBZ")).asString(), m_session.store->actorTerminal());
    // Marks the user present in the table, so a login elsewhere is refused until AltF12 clears the
    // flag.
    user.edit();
    user.fieldByName(QStringLiteral("AKTIV")).setString(QStringLiteral("T"));
    user.post();
    m_session.userIntNr = user.fieldByName(QStringLiteral("INTNR")).asInteger();
    m_session.userKbz = user.fieldByName(QStringLiteral("KBZ")).asString();
    m_state = State::LoggedIn;
    return m_state;
}

LoginLogic::State LoginLogic::AbbruchBtnClick()
{
    m_session.mayContinue = false;
    m_state = State::Cancelled;
    return m_state;
}

LoginLogic::State LoginLogic::AltF4()
{
    m_session.mayContinue = false;
    m_state = State::EndProgram;
    return m_state;
}

void LoginLogic::AltF12(const QString &kbz)
{
    // The typed name is trimmed, so blanks around it do not stop the flag from being cleared.
    releasePresence(m_session.programDir, kbz.trimmed(), m_session.store.get());
}

} // namespace quendo::app
