#pragma once

#include "exportprotocol.h"
#include "exportrecords.h"
#include "generatorstart.h"

#include "app/collectedprotocol.h"
#include "app/protocol.h"

#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {
class Prompts;
class SysLog;
struct SessionContext;
} // namespace quendo::app

namespace quendo::fibu {

struct RunRequest
{
    QString nummer;
    QString formatName; // the format name of the run ("Vornal_Finanzbuchhaltung" for the maker's)
    bool mail = false;
};

enum class RunOutcome {
    GenerationFailed, // missing data: nothing written, nothing flagged
    FormatRefused,    // the format file's settings would be rejected: nothing generated, nothing flagged
    TransferFailed,   // the export table could not be written: nothing flagged
    FlagsFailed,      // the flags could not be set: nothing flagged, export table removed
    NoRecords,        // flagged, no export table
    Exported,         // export table written and flagged; generator as protocolled
};

struct RunResult
{
    RunOutcome outcome = RunOutcome::GenerationFailed;
    int count = 0;
    QString exportTablePath;
    bool generatorStarted = false;
    GeneratorResult generator;
    // When the user wants the result mailed: the maker's output file, to be
    // looked for once the generator has had its time.
    QString mailFile;
};

// Progress of a run for the assistant's two bars.
struct RunProgress
{
    std::function<void(int maximum)> lineRange;
    std::function<void()> lineStep;
    std::function<void()> linesDone;
    std::function<void()> runDone;
};

// The accounting export: start checks, the run and its protocol
// Kasse_FIBUExport.log. The order of the run keeps every table as it was
// until the export table is complete: records are generated in memory, the
// export table is written, and only then the lines, split lines and the
// register are flagged, all in one transaction.
class ExportRun
{
public:
    ExportRun(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, GeneratorStarter &starter,
              QString executableDir, app::Clock clock = {});

    // Checks of the menu command before the assistant opens, with their
    // messages and system-protocol lines. True when it may open.
    bool startChecks();
    static QString eligibleFilter();
    // Eligible registers of the current fiscal year, by number.
    QStringList eligibleRegisters();
    // FIBUFIRMA of the client, or the client number when it is empty.
    QString firmNr();

    RunResult run(const RunRequest &request, const RunProgress &progress = {});

    // One line of the export protocol; status shows it to the user.
    void SL1(const QString &line);
    void setStatusSink(std::function<void(const QString &)> sink) { m_status = std::move(sink); }
    // Appends the pending lines to Kasse_FIBUExport.log; warns when the run
    // has protocolled errors.
    bool writeProtocol();
    app::CollectedProtocol &protocol() { return m_protocol; }
    bool protocolError() const { return m_protocolError; }
    QString logFilePath() const;

private:
    std::optional<ExportRegister> readRegister(const QString &nummer);
    bool writeExportTable(const GeneratedRecords &records, QString &path);
    bool setFlags(const ExportRegister &reg, const GeneratedRecords &records);
    void startGenerator(const RunRequest &request, RunResult &result);

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    GeneratorStarter &m_starter;
    QString m_executableDir;
    app::ProtocolWriter m_writer;
    app::CollectedProtocol m_protocol;
    ExportSettings m_settings;
    std::function<void(const QString &)> m_status;
    bool m_protocolError = false;
};

} // namespace quendo::fibu
