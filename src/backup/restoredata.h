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
// the restore itself and the protocol lines of the backup protocol.
class RestoreData
{
public:
    RestoreData(app::SessionContext &session, app::Prompts &prompts, app::ProtocolWriter &protocol,
                Progress &progress, DatabaseSession database = {});

    void setRestoreOptions(const RestoreOptions &options) { m_options = options; }

    // From the menu: the archive is chosen from the backup folder.
    bool run(RestoreDialogs &dialogs);
    // An archive given by its path (an administrator's command).
    bool restoreFile(const QString &archivePath);

    int restoredCount() const { return m_result.restored; }
    int archiveCount() const { return m_result.inArchive; }

private:
    void abort(const QString &line);
    bool restore(const QString &archivePath, const QString &shownName);
    void afterRestore();

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::ProtocolWriter &m_protocol;
    Progress &m_progress;
    DatabaseSession m_database;
    RestoreOptions m_options;
    app::CollectedProtocol m_lines;
    RestoreResult m_result;
};

} // namespace quendo::backup
