#pragma once

#include "protocol.h"

#include <QString>

namespace quendo::app {

class Prompts;
class SysLog;
struct SessionContext;

// The login "Anmeldung...": three attempts at short name and password against
// Kasse_User.DB of the program directory. A successful login sets the user's
// presence flag and puts short name and number into the session.
class LoginLogic
{
public:
    enum class State {
        Open,       // the dialog stays open
        LoggedIn,   // success, the dialog closes
        Cancelled,  // "Abbruch": start-up stops
        EndProgram, // no attempts left, or Alt+F4: the program ends
    };

    LoginLogic(SessionContext &session, Prompts &prompts, SysLog &sysLog, Clock clock = {});

    // "Anmeldung...(3)"; follows the attempts except after a refused second login.
    const QString &caption() const { return m_caption; }
    int attempts() const { return m_attempts; }
    State state() const { return m_state; }
    bool loggedIn() const { return m_state == State::LoggedIn; }

    // Checks that the user table exists; warns (the dialog stays) when not.
    void FormShow();
    // "OK" with the typed short name and password.
    State OKBtnClick(const QString &kbz, const QString &password);
    State AbbruchBtnClick();
    State AltF4();
    // Clears the presence flag of the typed user (letter case ignored), or of
    // every user when kbz is empty. Logs nobody in.
    void AltF12(const QString &kbz);

private:
    void refuse(const QString &message, const QString &protocolLine);
    void updateCaption();

    SessionContext &m_session;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    Clock m_clock;
    int m_attempts = 3;
    QString m_caption;
    State m_state = State::Open;
};

} // namespace quendo::app
