#pragma once

#include "app/sessioncontext.h"

#include <QString>
#include <QTemporaryDir>

namespace quendo::test {

// A freshly initialised installation in a temporary program directory, made
// by the same code as "quendo-admin init" (administrator ADMIN, password
// kAdminPassword, template client 9996). The first one of a test process is
// built, the others are copies of it, so a fixture per test stays cheap.
class TempInstallation
{
public:
    static constexpr const char *kAdminKbz = "ADMIN";
    static constexpr const char *kAdminPassword = "geheim";

    TempInstallation();

    bool isValid() const { return m_valid; }
    QString programDir() const { return m_dir.path(); }
    QString clientDir(const QString &enr = QStringLiteral("9996")) const;

    // A session logged in as the administrator on client enr, without a
    // fiscal year; directories set, the client folder is not created here.
    app::SessionContext session(const QString &enr = QStringLiteral("9996")) const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

} // namespace quendo::test
