#pragma once

#include <QLatin1String>
#include <QString>

#include <stdexcept>

namespace quendo::store {
class Session;
}

namespace quendo::app::installation {

// A step of building an installation failed; what() / message() is the German
// text for the administrator.
class InstallationError : public std::runtime_error
{
public:
    explicit InstallationError(const QString &message);
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The template client every installation has; new clients are made from it.
inline constexpr QLatin1String kTemplateClient{"9996"};

struct Administrator
{
    QString kbz = QStringLiteral("ADMIN");
    QString password;
};

// An installation is a program directory that holds the client table.
bool isInstallation(const QString &programDir);

// Creates a new installation in programDir (created when missing): the
// templates with their default content, the program settings file, the
// program-wide tables, the template client's folder and the first
// administrator with every right for it. Refuses, changing nothing, when
// programDir already is an installation or the administrator has no short
// name or password. On failure a programDir created here is removed again.
// The administrator and the rights are journaled under the actor of session.
void initInstallation(const QString &programDir, const Administrator &admin, store::Session *session);

// ---- the steps, for callers that need one of them ------------------------------

// SOURCEDB and SOURCEDB/Kasse_RootFiles with every template table of the
// catalogue and its default content (replacing templates already there).
void writeTemplates(const QString &programDir);

// Writes Vornal_Quendo.INI with its defaults (among them the table password)
// when the file is missing.
void writeProgramSettings(const QString &programDir);

// Copies the program-wide tables from the templates: all of them when the
// client table is missing, then each of the four later additions that is
// missing. Existing tables are never overwritten.
void restoreRootFiles(const QString &programDir);

// The folder of client enr with its tables copied from the templates, its
// options row, and its event-log and split folders, as the new-client
// assistant makes them.
void createClientFiles(const QString &programDir, const QString &enr);

// Appends a user with every right for client enr. Returns the user's INTNR.
qint64 createAdministrator(const QString &programDir, const Administrator &admin, const QString &enr,
                           store::Session *session);

// Gives user intNr a rights row for client enr with every right set to value
// (replacing the values of an existing row).
void grantRights(const QString &programDir, qint64 intNr, const QString &enr, int value, store::Session *session);

} // namespace quendo::app::installation
