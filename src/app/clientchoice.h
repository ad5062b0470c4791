#pragma once

#include "protocol.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace quendo::app {

class Prompts;
struct SessionContext;

// One client of the list of Kasse_FStamm.DB.
struct ClientRow
{
    QString enr;
    QString kbz;
    QString ienr;
    QString ort;
};

// May the logged-in user open client enr? The client must be in one of the
// user's slots F1..F5 (Kasse_User.DB) or F6..F25 (Kasse_User2.DB) and the user
// must have a rights row for it in Kasse_UserID.DB. userSlots holds the
// user's F1..F5 values.
bool Mand_Secure(const SessionContext &session, Prompts &prompts, const QStringList &userSlots, const QString &enr);

// The client choice "Mandant auswählen...": at start-up (cancel stops the
// program) or to change the client (cancel keeps the previous one). An
// accepted client's directories, options and fiscal year are in the session.
class ClientChoiceLogic
{
public:
    enum class Mode { StartUp, Change };
    enum class State {
        Open,      // the dialog stays open
        Accepted,  // a client is set (in change mode also after cancel)
        Cancelled, // start-up cancelled
        Closed,    // the dialog closed without a choice (client table missing)
    };

    ClientChoiceLogic(SessionContext &session, Prompts &prompts, Mode mode, Clock clock = {});

    // Opens the client list, adds the template client when missing and
    // preselects the user's last client, or the first client when the user
    // has none. False when the dialog closes at once.
    bool FormCreate();

    const QVector<ClientRow> &clients() const { return m_clients; } // ordered by ENR
    std::optional<int> chosenIndex() const { return m_chosen; }
    // The user's last station, shown beside the preselected client.
    const QString &station() const { return m_station; }
    State state() const { return m_state; }
    Mode mode() const { return m_mode; }

    // Choosing client number enr in the list; false when it is not listed.
    bool SetStation(const QString &enr);
    bool SetStation(int index);
    State OKBtnClick();
    State AbbruchBtnClick();

    // Characters the list's incremental search ignores.
    static bool isIgnoredSearchCharacter(QChar c);

private:
    struct Remembered
    {
        QString enr;
        QString kbz;
        QString ienr;
        QString ort;
    };
    void restoreRemembered();
    void loadClients();
    void preselectLastClient();
    void ensureTemplateClient();
    void prepareClientDirectories();

    SessionContext &m_session;
    Prompts &m_prompts;
    Mode m_mode;
    Clock m_clock;
    QVector<ClientRow> m_clients;
    std::optional<int> m_chosen;
    QString m_station;
    std::optional<Remembered> m_remembered;
    State m_state = State::Open;
};

} // namespace quendo::app
