/*
 * Settles a client folder left half-swapped by a killed restore, before the client is opened. It
 * returns at once when no staging folder exists, and also unless this session gets the booking
 * lock (BuchenLCK() returning 1). Otherwise it lets recoverStaging settle the folder and logs the
 * outcome. An ArchiveError becomes an error box and a false result, and the lock's dummy file is
 * removed either way.
 */
#include "killedrestore.h"

#include "archiveerror.h"
#include "backupfiles.h"
#include "restorearchive.h"
#include "restorestaging.h"

#include "app/bookinglock.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"

#include <QFileInfo>

namespace quendo::backup {

bool recoverKilledRestore(const app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog)
{
    const RestoreFolders folders{session.clientDir, clientEventLogDir(session.clientDir)};
    if (!QFileInfo::exists(folders.stagingRoot()))
        return true;
    app::SessionContext lockSession = session;
    app::BookingLock lock(lockSession, prompts, sysLog);
    if (lock.heldElsewhere() || lock.BuchenLCK() != 1)
        return true;
    bool ok = true;
    try {
        if (const QString line = recoveryLine(recoverStaging(folders), folders.stagingRoot()); !line.isEmpty())
            sysLog.WriteSysLogFile(line);
    } catch (const ArchiveError &e) {
        prompts.error(e.text());
        ok = false;
    }
    lock.RemoveBuchDummyFile();
    return ok;
}

} // namespace quendo::backup
