/*
 * Adds users, changes passwords and grants a client to a user without a screen. Each function
 * builds its own data module and UserMaster and drives the same logic calls the user dialog uses,
 * calling cancel() on every refusal after open(). grantClient then opens UserRights for the chosen
 * slot and applies a profile or one value to every right.
 */
#include "useradmin.h"

#include "usermaster.h"
#include "userrights.h"

#include "app/datamodule.h"
#include "app/prompts.h"
#include "app/opentable.h"
#include "app/sessioncontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::users {

namespace {

// Positions the master on the short name, or reports that the user does not exist.
bool findUser(UserMaster &master, app::Prompts &prompts, const QString &kbz)
{
    if (master.positionOnKbz(kbz))
        return true;
    prompts.error(QStringLiteral("Den Benutzer %1 gibt es nicht.").arg(kbz));
    return false;
}

bool profileExists(const QString &programDir, const QString &name)
{
    if (!store::tableExists(programDir, store::tables::kProfile))
        return true; // the rights logic reports the missing table
    store::Table profiles;
    app::openTable(profiles, programDir, store::tables::kProfile);
    // Looks the profile up by its BESCHREIBUNG field.
    return profiles.locate(QStringLiteral("BESCHREIBUNG"), {name});
}

} // namespace

bool addUser(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const NewUser &user)
{
    // An empty password is refused before any table is opened.
    if (user.password.isEmpty()) {
        prompts.error(QStringLiteral("Das Kennwort darf nicht leer sein."));
        return false;
    }
    app::TDatamodule1 dataModule(session, prompts, sysLog);
    UserMaster master(session, prompts, sysLog, dataModule);
    if (!master.open())
        return false;
    master.newUser();
    master.setField(QStringLiteral("NAME"), user.name);
    master.setField(QStringLiteral("VORNAME"), user.vorname);
    master.setField(QStringLiteral("KBZ"), user.kbz);
    // An invalid date leaves BIS as newUser set it.
    if (user.bis.isValid())
        master.users().fieldByName(QStringLiteral("BIS")).setDate(user.bis);
    if (!master.KbzExit()) {
        master.cancel();
        return false;
    }
    // Passing the same text twice makes the repetition match.
    master.setPassword(user.password, user.password);
    if (!master.ok()) {
        master.cancel();
        return false;
    }
    return true;
}

bool changePassword(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const QString &kbz,
                    const QString &password)
{
    if (password.isEmpty()) {
        prompts.error(QStringLiteral("Das Kennwort darf nicht leer sein."));
        return false;
    }
    app::TDatamodule1 dataModule(session, prompts, sysLog);
    UserMaster master(session, prompts, sysLog, dataModule);
    if (!master.open())
        return false;
    if (!findUser(master, prompts, kbz)) {
        master.cancel();
        return false;
    }
    master.setPassword(password, password);
    if (!master.ok()) {
        master.cancel();
        return false;
    }
    return true;
}

bool grantClient(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const Grant &grant)
{
    app::TDatamodule1 dataModule(session, prompts, sysLog);
    UserMaster master(session, prompts, sysLog, dataModule);
    if (!master.open())
        return false;
    if (!findUser(master, prompts, grant.kbz)) {
        master.cancel();
        return false;
    }
    bool known = false;
    // Checks whether the client number is among the master's clients.
    for (const SlotClient &c : master.clients())
        known = known || c.enr == grant.enr;
    if (!known) {
        prompts.error(QStringLiteral("Den Mandanten %1 gibt es nicht.").arg(grant.enr));
        master.cancel();
        return false;
    }
    if (grant.profile && !profileExists(session.programDir, *grant.profile)) {
        prompts.error(QStringLiteral("Das Benutzerprofil %1 gibt es nicht.").arg(*grant.profile));
        master.cancel();
        return false;
    }
    int slot = 0;
    // A slot that already holds this client is reused, so a grant never adds a duplicate.
    // Otherwise the next loop takes the first empty slot. Example: with slots 1 to 3 holding A, B
    // and C, granting B takes slot 2 and granting D takes slot 4.
    for (int n = 1; n <= kClientSlots && slot == 0; ++n) {
        if (master.slot(n) == grant.enr)
            slot = n;
    }
    for (int n = 1; n <= kClientSlots && slot == 0; ++n) {
        if (master.slot(n).isEmpty())
            slot = n;
    }
    if (slot == 0) {
        prompts.error(QStringLiteral("Alle %1 Mandantenplätze des Benutzers %2 sind belegt.")
                          .arg(kClientSlots)
                          .arg(grant.kbz));
        master.cancel();
        return false;
    }
    std::optional<RightsTarget> target;
    // Short-circuits: the slot is set, then the logic gives the rights target, then the master is
    // saved. A failure at any step cancels the master. After this, no branch calls
    // master.cancel(), so a later failure in the rights step leaves the slot as saved here.
    if (!master.setSlot(slot, grant.enr) || !(target = master.BerechtigungenClick(slot)) || !master.ok()) {
        master.cancel();
        return false;
    }

    UserRights rights(session, prompts, *target);
    if (!rights.open())
        return false;
    if (grant.profile) {
        // Profile names are checked above, but applyProfile can still refuse, and then the rights
        // are cancelled.
        if (!rights.applyProfile(*grant.profile)) {
            prompts.error(QStringLiteral("Das Benutzerprofil %1 gibt es nicht.").arg(*grant.profile));
            rights.cancel();
            return false;
        }
    } else {
        // Without a profile, every right gets allValue.
        rights.setAll(grant.allValue);
    }
    // The overall result is whatever the rights logic's ok() returns.
    return rights.ok();
}

} // namespace quendo::users
