#pragma once

#include "exchangeimport.h"

#include "app/collectedprotocol.h"

#include <optional>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::exchange {

// The three steps of reading an exchange file into a new register: the
// file, the summary, the run.
class InternImportAssistant
{
public:
    static constexpr int kHelpTopic = 56;
    enum Page { Welcome, Summary, Run };

    InternImportAssistant(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog);

    QString caption() const;
    static QString pageTitle(Page page);
    Page page() const { return m_page; }

    void setFilePath(const QString &path) { m_path = path; }
    const QString &filePath() const { return m_path; }
    // Where the file dialog starts: the folder of the file entered when it
    // exists, else the client folder.
    QString fileDialogFolder() const;
    static QString fileFilter();

    // The summary of the chosen file (page 2).
    const std::optional<ImportFile> &file() const { return m_file; }

    bool nextBTNClick();
    void backBTNClick();

    // Page 3: the run; true when the register was created.
    bool runImport();
    const ImportOutcome &outcome() const { return m_outcome; }
    bool finished() const { return m_finished; }
    const app::CollectedProtocol &protocol() const { return m_protocol; }

    bool writeProtocol();
    void FormClose();

private:
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::CollectedProtocol m_protocol;
    Page m_page = Welcome;
    QString m_path;
    std::optional<ImportFile> m_file;
    ImportOutcome m_outcome;
    bool m_finished = false;
};

} // namespace quendo::exchange
