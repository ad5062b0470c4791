#pragma once

#include "restorearchive.h"

#include "app/collectedprotocol.h"

#include <QString>

#include <functional>

namespace quendo::app {
class ProtocolWriter;
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::backup {

class Progress;
class RestoreDialogs;

// Closing and reopening the database session around the swap of the files.
struct DatabaseSession
{
    std::function<void()> close;
    std::function<void()> reopen;
};

// "Kassen-Daten zurücklesen": choice of the archive, the overwrite question,
// the restore itself and the protocol lines of the backup protocol. The
// client's booking lock is held from the first check to the end, nobody
// else may be logged in on the client, and the restore is recorded in the
// restored client's change journal.
class RestoreData
{
public:
    // What happens with an archive of another client than the session's.
    enum class OtherClient {
        Ask,    // a Yes/No question
        Allow,  // restored without a question (an administrator said so)
        Refuse, // refused with an error
    };

    RestoreData(app::SessionContext &session, app::Prompts &prompts, app::ProtocolWriter &protocol,
                Progress &progress, DatabaseSession database = {});

    void setRestoreOptions(const RestoreOptions &options) { m_options = options; }
    void setOtherClient(OtherClient otherClient) { m_otherClient = otherClient; }

    // From the menu: the archive is chosen from the backup folder.
    bool run(RestoreDialogs &dialogs);
    // An archive given by its path (an administrator's command).
    bool restoreFile(const QString &archivePath);

    int restoredCount() const { return m_result.restored; }
    int archiveCount() const { return m_result.inArchive; }
    // True when the last restore was refused because the archive belongs to
    // another client.
    bool refusedOtherClient() const { return m_refusedOtherClient; }

private:
    void abort(const QString &line);
    bool restore(const QString &archivePath, const QString &shownName);
    bool restoreLocked(const QString &archivePath, const QString &shownName);
    bool refuseStaging(const QString &cause);
    bool acceptArchiveClient(const QString &archivePath, const QString &shownName, QString &archiveClient);
    void afterRestore();

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::ProtocolWriter &m_protocol;
    Progress &m_progress;
    DatabaseSession m_database;
    RestoreOptions m_options;
    OtherClient m_otherClient = OtherClient::Ask;
    bool m_refusedOtherClient = false;
    app::CollectedProtocol m_lines;
    RestoreResult m_result;
};

} // namespace quendo::backup
