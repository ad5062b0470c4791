/*
 * Edits one user's rights for one client as a map from rights code to state, kept in memory and
 * written to the Kasse_UserID.DB row only by ok(). open() checks both tables and every rights
 * field, then loads the row found by client and user number, or appends one set to no access.
 * Subtree clicks, setAll() and profiles from Kasse_Profile.DB change only the map. ok() finds the
 * row again and writes the map. Both ok() and cancel() close the tables, so open() must precede
 * any further use.
 */
#include "userrights.h"

#include "app/opentable.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::users {

namespace tables = store::tables;

namespace {

const QString kBeschreibung = QStringLiteral("BESCHREIBUNG");

} // namespace

UserRights::UserRights(const app::SessionContext &session, app::Prompts &prompts, RightsTarget target)
    : m_session(session), m_prompts(prompts), m_target(std::move(target)),
      m_entries(visibleRightsEntries(session.olvenar, session.tesmo))
{
    // Each visible entry starts at no access. Codes hidden in this edition are not in the map, and
    // state() reports them as no access too.
    for (const RightsEntry &e : m_entries)
        m_states.insert(e.code, kNoAccess);
    // The first entry is selected. With no entries, m_selected stays -1 and the context menu shows
    // no access.
    if (!m_entries.isEmpty())
        m_selected = m_entries.constFirst().code;
}

QString UserRights::caption() const
{
    return QStringLiteral("Zugangsberechtigungen für Mandant  - (") + m_target.clientNr + QStringLiteral(") ") +
           m_target.clientKbz;
}

QString UserRights::header() const
{
    return QStringLiteral("Benutzer: ") + m_target.name + QStringLiteral(", ") + m_target.vorname;
}

bool UserRights::checkFields(store::Table &table, const QString &title)
{
    // Every code of the tree, also those hidden in this edition: a table
    // without one of them was not made for this program version.
    for (const RightsEntry &e : allRightsEntries()) {
        // One missing field aborts the check, and only the first one found is reported.
        if (table.findField(rightsField(e.code)))
            continue;
        m_prompts.warning(QStringLiteral("In der Datei %1 fehlt das Feld %2 für das Recht \"%3\". Die Rechte können "
                                         "nicht bearbeitet werden.")
                              .arg(title, rightsField(e.code), e.text));
        return false;
    }
    return true;
}

bool UserRights::open()
{
    const QString &dir = m_session.programDir;
    if (!store::tableExists(dir, tables::kUserId)) {
        m_prompts.warning(QStringLiteral("Datei %1 nicht gefunden.").arg(QStringLiteral("Benutzerrechte")));
        return false;
    }
    // Both tables are checked before the user's row may be appended, so a
    // refused screen has changed nothing.
    if (!store::tableExists(dir, tables::kProfile)) {
        m_prompts.warning(QStringLiteral("Datei %1 nicht gefunden.").arg(QStringLiteral("Benutzerprofile")));
        return false;
    }
    // Opened only after both files are known to exist.
    app::openTable(m_rights, dir, tables::kUserId);
    app::openTable(m_profiles, dir, tables::kProfile, QStringLiteral("Beschreibung"));
    if (!checkFields(m_rights, QStringLiteral("Benutzerrechte (Kasse_UserID.DB)")) ||
        !checkFields(m_profiles, QStringLiteral("Benutzerprofile (Kasse_Profile.DB)"))) {
        // cancel() closes both tables, so a refused open() leaves nothing open.
        cancel();
        return false;
    }

    // The row is searched by client and then user number, the order the key values below are given
    // in.
    m_rights.setIndexFieldNames(QStringLiteral("Mandant;USERID"));
    if (m_rights.findKey({m_target.clientNr, m_target.userIntNr})) {
        for (const RightsEntry &e : m_entries) {
            const store::Field f = m_rights.fieldByName(rightsField(e.code));
            // A null field keeps the no-access default instead of turning into 0.
            if (!f.isNull())
                m_states[e.code] = int(f.asInteger());
        }
    } else {
        m_rights.append();
        m_rights.fieldByName(QStringLiteral("USERID")).setInteger(m_target.userIntNr);
        m_rights.fieldByName(QStringLiteral("Mandant")).setString(m_target.clientNr);
        // Every field from the fifth on is set to no access, hidden codes included, so the new row
        // grants nothing until ok().
        for (int i = 4; i < m_rights.fieldCount(); ++i)
            m_rights.field(i).setInteger(kNoAccess);
        // Posted at once, so ok() finds the row by key later.
        m_rights.post();
    }

    // Reading stops after kProfileMenuSize names, so later profiles cannot be applied from the
    // menu.
    for (m_profiles.first(); !m_profiles.eof() && m_profileNames.size() < kProfileMenuSize; m_profiles.next())
        m_profileNames.append(m_profiles.fieldByName(kBeschreibung).asString());
    return true;
}

int UserRights::select(int code)
{
    // An unknown code keeps the previous selection, and its state is returned.
    if (m_states.contains(code))
        m_selected = code;
    return state(m_selected);
}

void UserRights::setSubtree(int code, int value)
{
    // Codes not shown in this edition cannot be set.
    if (!m_states.contains(code))
        return;
    for (int c : subtreeOf(m_entries, code))
        m_states[c] = value;
}

void UserRights::setAll(int value)
{
    for (const RightsEntry &e : m_entries)
        m_states[e.code] = value;
}

bool UserRights::ProfileClick(int index)
{
    if (index < 0 || index >= m_profileNames.size())
        return false;
    const QString &name = m_profileNames.at(index);
    if (!m_prompts.question(QStringLiteral("Möchten Sie die aktuellen Rechte des Benutzers ") + m_target.name +
                            QStringLiteral(", ") + m_target.vorname + QStringLiteral(" durch das Benutzerprofil ") +
                            name + QStringLiteral(" ersetzen?")))
        return false;
    // Applies to the in-memory map only. Nothing is written before ok().
    return applyProfile(name);
}

bool UserRights::applyProfile(const QString &name)
{
    // Only an exact description match is applied. A missing profile changes nothing.
    if (!m_profiles.isOpen() || !m_profiles.locate(kBeschreibung, {name}))
        return false;
    for (const RightsEntry &e : m_entries) {
        const store::Field f = m_profiles.fieldByName(rightsField(e.code));
        if (!f.isNull())
            m_states[e.code] = int(f.asInteger());
    }
    return true;
}

bool UserRights::ok()
{
    if (!m_rights.isOpen())
        return false;
    // The row is looked up again, since the table handle may sit on another row.
    if (m_rights.findKey({m_target.clientNr, m_target.userIntNr})) {
        m_rights.edit();
    } else {
        // Removed by another workstation while the screen was open.
        m_rights.append();
        m_rights.fieldByName(QStringLiteral("USERID")).setInteger(m_target.userIntNr);
        m_rights.fieldByName(QStringLiteral("Mandant")).setString(m_target.clientNr);
    }
    // Only visible codes are written. Hidden codes keep whatever the row already holds.
    for (const RightsEntry &e : m_entries)
        m_rights.fieldByName(rightsField(e.code)).setInteger(state(e.code));
    const bool posted = m_rights.post();
    // The tables are closed even after a failed post, so this object must be opened again before
    // reuse.
    cancel();
    return posted;
}

void UserRights::cancel()
{
    if (m_rights.isOpen() && m_rights.state() != store::DataSetState::Browse)
        m_rights.cancel();
    m_rights.close();
    m_profiles.close();
}

} // namespace quendo::users
