#include "actor.h"

#include "store/session.h"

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

std::shared_ptr<store::Session> actorStoreSession()
{
    auto session = std::make_shared<store::Session>();
    session->setActor(actorName(), QString()); // the terminal: this host
    session->activate();
    return session;
}

} // namespace quendo::admin
