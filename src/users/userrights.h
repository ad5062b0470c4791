#pragma once

#include "rightstree.h"
#include "usermaster.h"

#include "app/sessioncontext.h"
#include "store/table.h"

#include <QHash>
#include <QStringList>
#include <QVector>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::users {

inline constexpr int kNoAccess = 1; // "KEIN Zugriff"
inline constexpr int kAccess = 2;   // "Zugriff"
inline constexpr int kProfileMenuSize = 20;

// Logic of the rights screen TBenutzerrechte: the rights of one user for one
// client as a tree of rights codes, changed by subtree or by profile and
// written only with "&OK".
class UserRights
{
public:
    UserRights(const app::SessionContext &session, app::Prompts &prompts, RightsTarget target);

    // Checks the tables and their fields, then reads the user's row (or
    // appends one with every right at "KEIN Zugriff"). False after the
    // warning; nothing was changed then.
    bool open();

    QString caption() const;
    QString header() const;
    const QVector<RightsEntry> &entries() const { return m_entries; }
    int state(int code) const { return m_states.value(code, kNoAccess); }

    // Clicking an entry: the state the context menu marks.
    int select(int code);
    int selected() const { return m_selected; }
    // "KEIN Zugriff" / "Zugriff": the selected entry and every entry below it.
    void setSubtree(int code, int value);
    void KeinZugriffClick() { setSubtree(m_selected, kNoAccess); }
    void ZugriffClick() { setSubtree(m_selected, kAccess); }
    void setAll(int value);

    // At most the first 20 profiles, in the order of the profile table.
    const QStringList &profiles() const { return m_profileNames; }
    // The profile menu: asks, then applies. False when not applied.
    bool ProfileClick(int index);
    // Every entry the profile sets takes its value; the others keep theirs.
    bool applyProfile(const QString &name);

    bool ok();
    void cancel();

private:
    bool checkFields(store::Table &table, const QString &title);

    const app::SessionContext &m_session;
    app::Prompts &m_prompts;
    RightsTarget m_target;
    QVector<RightsEntry> m_entries;
    QHash<int, int> m_states;
    int m_selected = -1;
    store::Table m_rights{m_session.store.get()};
    store::Table m_profiles{m_session.store.get()};
    QStringList m_profileNames;
};

} // namespace quendo::users
