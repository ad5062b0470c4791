#include "session.h"

#include "storeerror.h"

#include <QFileInfo>
#include <QSysInfo>

namespace quendo::store {

void Session::setActor(const QString &user, const QString &terminal)
{
    m_actorUser = user;
    m_actorTerminal = terminal;
}

QString Session::actorTerminal() const
{
    // Asked for every journal row a save writes: the host name is looked up once.
    static const QString host = QSysInfo::machineHostName();
    return m_actorTerminal.isEmpty() ? host : m_actorTerminal;
}

void Session::activate()
{
    for (const QString &dir : {m_privateDir, m_netDir}) {
        if (dir.isEmpty())
            continue;
        const QFileInfo fi(dir);
        if (!fi.isDir() || !fi.isWritable())
            throw StoreError(StoreError::Kind::FileOperation, dir,
                             QStringLiteral("Verzeichnis der Datenbanksitzung fehlt oder ist nicht beschreibbar"));
    }
    m_active = true;
}

} // namespace quendo::store
