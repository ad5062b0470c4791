#include "actor.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace quendo::admin {

namespace {

QString operatingSystemUser()
{
    // The effective user: under sudo that is the account whose rights act.
    const uid_t uid = ::geteuid();
    if (const passwd *entry = ::getpwuid(uid); entry && entry->pw_name && *entry->pw_name)
        return QFile::decodeName(entry->pw_name);
    return QString::number(uid);
}

} // namespace

QString actorName()
{
    static const QString name = QStringLiteral("quendo-admin (%1)").arg(operatingSystemUser());
    return name;
}

} // namespace quendo::admin
