#include "session.h"

#include "storeerror.h"

#include <QFileInfo>

namespace quendo::store {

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
