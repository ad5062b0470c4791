#pragma once

#include <QDateTime>
#include <QString>

namespace quendo::app {
class CollectedProtocol;
class MailClient;
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::exchange {

// Where the exchange file goes besides the copy in the backup folder.
struct ExportTarget
{
    bool byMail = false;
    QString folder;    // by folder
    QString recipient; // by mail
    QString subject;
    QString body;
};

// "Kassenexport_15.03.2024.TXT"
QString exportFileName(const QDate &today);
// The first free "<ddmmyy>KA.<n>" in the backup folder.
QString backupFileName(const QString &backupDir, const QDate &today);

// The checks before anything is written (the folder exists; a recipient
// is given); false after the warning.
bool checkTarget(const ExportTarget &target, app::Prompts &prompts);

struct ExportOutcome
{
    bool written = false;    // the file is complete in the backup folder
    bool dispatched = false; // copied to the folder or handed to the mail program
    QString backupPath;
    QString targetPath; // in the folder, or the mail attachment
    int lines = 0;
    int splitLines = 0;
};

// Writes the exchange file of one closed register into the backup folder
// (temporary name, flushed, then given its name), marks the register and its
// lines as exported, then copies the file to the folder or attaches it to an
// e-mail. Every failing write is reported; the flags are set only once the
// file is complete.
class InternExport
{
public:
    InternExport(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                 app::CollectedProtocol &protocol, app::MailClient *mail = nullptr);

    ExportOutcome run(const QString &nummer, const ExportTarget &target,
                      const QDateTime &now = QDateTime::currentDateTime());

private:
    bool dispatchToFolder(const ExportTarget &target, ExportOutcome &outcome, const QDate &today);
    bool dispatchByMail(const ExportTarget &target, ExportOutcome &outcome, const QDate &today);

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::CollectedProtocol &m_protocol;
    app::MailClient *m_mail;
};

} // namespace quendo::exchange
