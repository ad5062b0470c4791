#pragma once

#include <QString>

namespace quendo::store {

// The database session of a program run: where scratch files go, which folder
// is shared by the workstations, and the table password of the installation.
class Session
{
public:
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
    bool m_active = false;
};

} // namespace quendo::store
