#pragma once

#include <QString>

namespace quendo::store {

// The database session of a program run: where scratch files go, which folder
// is shared by the workstations, the table password of the installation, and
// who acts: the user and workstation the change journal names for every change
// written through a table of this session.
class Session
{
public:
    // Empty user: nobody has logged in yet. An empty terminal stands for the
    // host name of this machine.
    void setActor(const QString &user, const QString &terminal);
    QString actorUser() const { return m_actorUser; }
    QString actorTerminal() const;

    void setPrivateDir(const QString &dir) { m_privateDir = dir; }
    QString privateDir() const { return m_privateDir; }
    void setNetDir(const QString &dir) { m_netDir = dir; }
    QString netDir() const { return m_netDir; }
    void addPassword(const QString &password) { m_password = password; }
    QString password() const { return m_password; }

    // Checks that the directories exist and are writable; StoreError otherwise.
    void activate();
    void deactivate() { m_active = false; }
    bool isActive() const { return m_active; }

private:
    QString m_privateDir;
    QString m_netDir;
    QString m_password;
    QString m_actorUser;
    QString m_actorTerminal;
    bool m_active = false;
};

} // namespace quendo::store
