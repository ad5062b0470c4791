/*
 * Guards the register choice. It checks that the fiscal year's register table exists and holds at
 * least one register. Only then does it hand the choice to the dialog and store the picked
 * register in the session.
 */
#include "registerchoice.h"

#include "dialogs.h"
#include "opentable.h"
#include "prompts.h"
#include "sessioncontext.h"

#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::app {

namespace tables = store::tables;

namespace {

// A refusal warns the user and sets both mayContinue and status, so callers can test either one.
int refuse(SessionContext &session, Prompts &prompts, const QString &message)
{
    prompts.warning(message);
    session.mayContinue = false;
    session.status = -1;
    return -1;
}

} // namespace

int KasseWaehlen(SessionContext &session, Prompts &prompts, Dialogs &dialogs, const QString &mode)
{
    // Both flags are reset first, so a refusal left over from an earlier call does not carry over.
    session.mayContinue = true;
    session.status = 1;
    const QString table = tables::registerTable(session.fiscalYear);
    if (!store::tableExists(session.clientDir, table))
        return refuse(session, prompts, QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
    {
        // The block limits the table handle to the emptiness check, before the dialog opens.
        store::Table kassen;
        openTable(kassen, session.clientDir, table, QStringLiteral("Nummer"));
        if (kassen.isEmpty())
            return refuse(session, prompts, QStringLiteral("Es wurde noch keine Kasse angelegt ... Abbruch."));
    }
    CurrentRegister chosen;
    if (!dialogs.chooseRegister(mode, chosen) || chosen.nummer.isEmpty()) {
        // A cancelled or empty choice sets only the status and shows no warning; mayContinue stays
        // true.
        session.status = -1;
        return -1;
    }
    session.currentRegister = chosen;
    return 1;
}

} // namespace quendo::app
