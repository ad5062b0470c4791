#pragma once

#include "archivewriter.h"

#include "app/collectedprotocol.h"

#include <QString>

namespace quendo::app {
class ProtocolWriter;
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::backup {

class Progress;

// "Kassen-Daten sichern": writes the client's archive into the backup folder
// (or another folder) with the protocol lines of the backup protocol and the
// boxes of the program.
class BackupData
{
public:
    // Help of the question that starts a backup.
    static constexpr int kHelpTopic = 21;

    BackupData(const app::SessionContext &session, app::Prompts &prompts, app::ProtocolWriter &protocol,
               Progress &progress);

    // Where the archive goes; the client's backup folder unless set.
    void setTargetDir(const QString &dir) { m_targetDir = dir; }
    void setWriteOptions(const WriteOptions &options) { m_options = options; }

    // True when the archive was written.
    bool run();

    QString archivePath() const { return m_archivePath; }
    int compressionRate() const { return m_rate; }

private:
    // "Journal: Nr. N, Prüfwert ..." of the client's journal now.
    QString journalAnchor() const;

    const app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::ProtocolWriter &m_protocol;
    Progress &m_progress;
    app::CollectedProtocol m_lines;
    QString m_targetDir;
    WriteOptions m_options;
    QString m_archivePath;
    int m_rate = 0;
};

} // namespace quendo::backup
