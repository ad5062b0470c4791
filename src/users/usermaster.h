#pragma once

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "store/table.h"

#include <QString>
#include <QVector>

#include <optional>

namespace quendo::app {
class Prompts;
class SysLog;
class TDatamodule1;
struct SessionContext;
} // namespace quendo::app

namespace quendo::users {

inline constexpr int kClientSlots = 25;
// Slots 1..5 live in the user row, 6..25 in the user's row of Kasse_User2.DB.
inline constexpr int kSlotsInUserRow = 5;

// A client a slot can hold, as the slot choice shows it.
struct SlotClient
{
    QString enr;
    QString kbz;
};

// Whose rights for which client the rights screen edits.
struct RightsTarget
{
    qint64 userIntNr = 0;
    QString name;
    QString vorname;
    QString clientNr;
    QString clientKbz;
};

// Logic of the user master screen TEdtUser over Kasse_User.DB and
// Kasse_User2.DB. Passwords are never read back: a typed password is held
// here, checked against its repetition and stored as a new hash when the
// row is posted; left empty it keeps the stored hash.
class UserMaster
{
public:
    enum class Move { First, Prior, Next, Last };

    UserMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
               app::TDatamodule1 &dataModule, app::Clock clock = {});

    // False after the warning of a missing table. Shows the session's user first.
    bool open();
    QString caption() const;
    // "Name, Vorname", shortened to 22 characters and "..." from 26 on.
    QString header();

    store::Table &users() { return m_users; }
    store::Table &users2() { return m_users2; }
    const QVector<SlotClient> &clients() const { return m_clients; }

    // Posts the displayed user first; false (staying) when that is refused.
    bool move(Move move);
    bool positionOn(qint64 intNr);
    // The user of the short name, letter case ignored.
    bool positionOnKbz(const QString &kbz);
    // Appends a user with the defaults (valid to the end of 2099, not present).
    bool newUser();
    // Writes the protocol line and deletes the displayed user. Its rights rows
    // stay: user numbers are never given again, so they cannot grant anything.
    bool deleteUser();

    // Field events of the screen.
    void setField(const QString &field, const QString &value);
    void NameExit();
    // Leaving "gültig bis:" with dd.mm.yyyy; false after the information.
    bool setValidUntil(const QString &text);
    // Leaving "Kürzel": false after the warning or information; the field is
    // selected again.
    bool KbzExit();

    // The two password fields; both empty leaves the stored hash alone.
    void setPassword(const QString &password, const QString &repetition);
    bool passwordTyped() const { return !m_password.isEmpty() || !m_repetition.isEmpty(); }

    // Client number of slot 1..25, empty when the slot is free.
    QString slot(int n);
    // Puts enr (empty: nothing) into slot n. A slot 6..25 of a user without
    // a Kasse_User2.DB row adds that row; a user not yet stored is posted first.
    bool setSlot(int n, const QString &enr);
    // "Berechtigungen" of slot n: posts both tables; the target when the slot
    // holds a client.
    std::optional<RightsTarget> BerechtigungenClick(int n);

    // Posts the displayed user and its slot row; false after the message.
    bool postUser();
    bool ok();
    void cancel();
    bool hasPendingChange() const;

private:
    bool openTables();
    void followUser();
    void editUser();
    bool checkKbz();
    qint64 currentIntNr();
    QString clientKbz(const QString &enr) const;

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::TDatamodule1 &m_dataModule;
    app::Clock m_clock;
    store::Table m_users{m_session.store.get()};
    store::Table m_users2{m_session.store.get()};
    store::Table m_check; // second handle for the uniqueness of the short name
    QVector<SlotClient> m_clients;
    QString m_password;
    QString m_repetition;
};

} // namespace quendo::users
