/*
 * Clears and reads the AKTIV flag of the user table. The two helpers open the table under the
 * store session passed in and write "F" through edit and post. The public functions first check
 * that the table file exists. They differ in whether one user or all users are released, and
 * whether the short name is matched with letter case.
 */
#include "presence.h"

#include "opentable.h"
#include "prompts.h"
#include "sessioncontext.h"

#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::app {

namespace tables = store::tables;

namespace {

const QString kAktiv = QStringLiteral("AKTIV");

void setAbsent(store::Table &user)
{
    user.edit();
    user.fieldByName(kAktiv).setString(QStringLiteral("F"));
    user.post();
}

void releaseAll(const QString &programDir, store::Session *session)
{
    store::Table user(session);
    openTable(user, programDir, tables::kUser);
    for (user.first(); !user.eof(); user.next()) {
        // Rows that already hold "F" are skipped, so only rows that change are written. Any other
        // value, empty included, becomes "F".
        if (user.fieldByName(kAktiv).asString() != u"F")
            setAbsent(user);
    }
}

bool releaseOne(const QString &programDir, const QString &kbz, bool caseInsensitive, store::Session *session)
{
    store::Table user(session);
    openTable(user, programDir, tables::kUser);
    store::LocateOptions options;
    options.caseInsensitive = caseInsensitive;
    if (!user.locate(QStringLiteral("KBZ"), {kbz}, options))
        return false;
    setAbsent(user);
    return true;
}

} // namespace

void FreeAktUser(const SessionContext &session)
{
    if (session.userKbz.isEmpty() || !store::tableExists(session.programDir, tables::kUser))
        return;
    // Exact case match here, unlike releasePresence, which ignores letter case.
    releaseOne(session.programDir, session.userKbz, false, session.store.get());
}

bool FreeAllUser(const QString &programDir, store::Session *session, Prompts &prompts)
{
    if (!store::tableExists(programDir, tables::kUser)) {
        prompts.warning(QStringLiteral("Die Benutzerdatenbank wurde nicht gefunden. Abbruch."));
        return false;
    }
    releaseAll(programDir, session);
    return true;
}

bool releasePresence(const QString &programDir, const QString &kbz, store::Session *session)
{
    if (!store::tableExists(programDir, tables::kUser))
        return false;
    if (kbz.isEmpty()) {
        // An empty short name releases every user rather than none.
        releaseAll(programDir, session);
        return true;
    }
    return releaseOne(programDir, kbz, true, session);
}

QStringList usersPresent(const QString &programDir, const QString &clientNr, const QString &except)
{
    QStringList names;
    if (!store::tableExists(programDir, tables::kUser))
        return names;
    store::Table user;
    openTable(user, programDir, tables::kUser);
    for (user.first(); !user.eof(); user.next()) {
        const QString kbz = user.fieldByName(QStringLiteral("KBZ")).asString();
        // Only exactly "T" counts as present; any other value is passed over.
        if (user.fieldByName(kAktiv).asString() != u"T" || kbz == except)
            continue;
        // Both client numbers are trimmed before comparing, so "001 " and "001" match.
        if (clientNr.isEmpty() ||
            user.fieldByName(QStringLiteral("LASTMAND")).asString().trimmed() == clientNr.trimmed())
            names << kbz;
    }
    return names;
}

} // namespace quendo::app
