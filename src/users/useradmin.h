#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::users {

// The user administration without a screen, for quendo-admin: the same
// logic classes as the screens, the messages through prompts. session holds
// the program directory and, as the changing user, the caller's short name.

struct NewUser
{
    QString kbz;
    QString name;
    QString vorname;
    QDate bis; // invalid: the default of a new user
    QString password;
};

// False after the message (duplicate short name, empty password, ...).
bool addUser(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const NewUser &user);
bool changePassword(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const QString &kbz,
                    const QString &password);

// Puts client enr into the user's first free slot (unless a slot holds it)
// and sets the user's rights for it from the profile, or every right to
// allValue (1 or 2).
struct Grant
{
    QString kbz;
    QString enr;
    std::optional<QString> profile;
    int allValue = 0;
};
bool grantClient(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const Grant &grant);

} // namespace quendo::users
