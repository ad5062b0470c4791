/*
 * Backs the release dialog. FormShow lists the users of the program directory's user table whose
 * AKTIV flag is 'T'. F12 sets that flag to "F" for one chosen user.
 */
#include "freeuser.h"

#include "opentable.h"
#include "prompts.h"
#include "sessioncontext.h"

#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::app {

namespace tables = store::tables;

FreeUserLogic::FreeUserLogic(const SessionContext &session, Prompts &prompts) : m_session(session), m_prompts(prompts)
{
}

bool FreeUserLogic::FormShow()
{
    if (!store::tableExists(m_session.programDir, tables::kUser)) {
        m_prompts.warning(QStringLiteral("Datei Benutzerdatenbank nicht gefunden."));
        return false;
    }
    store::Table user;
    openTable(user, m_session.programDir, tables::kUser, QStringLiteral("KBZ"));
    // The KBZ index orders the listed rows by short name.
    user.setFilter(QStringLiteral("AKTIV = 'T'"));
    user.setFiltered(true);
    m_rows.clear();
    for (user.first(); !user.eof(); user.next())
        m_rows.append({user.fieldByName(QStringLiteral("KBZ")).asString(),
                       user.fieldByName(QStringLiteral("LASTMAND")).asString()});
    return true;
}

void FreeUserLogic::F12(const QString &kbz)
{
    // Users cannot release their own entry.
    if (kbz == m_session.userKbz) {
        m_prompts.information(QStringLiteral("Sie können sich nicht selbst entsperren."));
        return;
    }
    store::Table user(m_session.store.get());
    openTable(user, m_session.programDir, tables::kUser);
    // An unknown short name does nothing and shows no message.
    if (!user.locate(QStringLiteral("KBZ"), {kbz}))
        return;
    // "F" means the flag is already cleared, so the user cannot be released again.
    if (user.fieldByName(QStringLiteral("AKTIV")).asString() == u"F") {
        m_prompts.information(QStringLiteral("Der angewählte Nutzer ist nicht aktiv. Entsperrung ist nicht möglich."));
        return;
    }
    user.edit();
    user.fieldByName(QStringLiteral("AKTIV")).setString(QStringLiteral("F"));
    // rows() is not refreshed; FormShow must run again for the list to show the change.
    user.post();
}

} // namespace quendo::app
