#pragma once

#include <QString>
#include <QStringList>

namespace quendo::store {
class Session;
}

namespace quendo::app {

class Prompts;
struct SessionContext;

// The presence flag AKTIV of Kasse_User.DB ("T" while the user is logged in
// at some workstation) keeps a user from logging in twice. Clearing it is
// journaled under the actor of the session given.

// Clears the flag of the logged-in user (short name compared exactly).
// Does nothing when nobody is logged in or the user table is missing.
void FreeAktUser(const SessionContext &session);

// Clears the flag of every user. Warns and returns false when the user table
// is missing.
bool FreeAllUser(const QString &programDir, store::Session *session, Prompts &prompts);

// Clears the flag of the user with this short name (letter case ignored), or
// of every user when kbz is empty. False when the table or the user is missing.
bool releasePresence(const QString &programDir, const QString &kbz, store::Session *session);

// Short names of the users logged in now whose last chosen client is
// clientNr (of every user logged in when clientNr is empty), leaving out the
// user except (compared exactly). Empty when the user table is missing.
QStringList usersPresent(const QString &programDir, const QString &clientNr, const QString &except = {});

} // namespace quendo::app
