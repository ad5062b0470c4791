#include "clientsession.h"

#include "app/clientjournal.h"
#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "backup/killedrestore.h"
#include "masterdata/clientcreation.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFileInfo>

namespace quendo::admin {

bool loadClient(app::SessionContext &session, app::Prompts &prompts, app::ShiftTimeMode mode, JournalCheck journal)
{
    if (!masterdata::ClientCreation::isValidNumber(session.clientNr)) {
        prompts.error(QStringLiteral("Die Mandantennummer darf nur aus Ziffern bestehen."));
        return false;
    }
    store::Table clients;
    clients.setDirectory(session.programDir);
    clients.setTableName(store::tables::kFStamm);
    clients.open();
    if (!clients.locate(QStringLiteral("ENR"), {session.clientNr})) {
        prompts.error(QStringLiteral("Der Mandant ") + session.clientNr + QStringLiteral(" existiert nicht."));
        return false;
    }
    session.clientKbz = clients.fieldByName(QStringLiteral("KBZ")).asString();
    session.setClientDirectories();
    if (!QFileInfo(session.eventLogDir).isDir())
        session.eventLogDir = session.programDir;
    // A restore killed on its way is put right before anything reads the client.
    app::ProtocolWriter sysLog(session, prompts);
    if (!backup::recoverKilledRestore(session, prompts, sysLog))
        return false;
    if (journal == JournalCheck::Required && store::tableExists(session.clientDir, store::tables::kGesch) &&
        !app::checkClientJournal(session.programDir, session.clientDir, session.clientNr, session.clientKbz, prompts))
        return false;
    app::GetShiftTime(session, prompts, mode);
    return true;
}

} // namespace quendo::admin
