#pragma once

#include "exportcopy.h"
#include "exportprotocol.h"
#include "exportrecords.h"
#include "formatfile.h"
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

// Mode of the register choice for "Export wiederholen": exported registers.
inline constexpr QLatin1String kRepeatMode{"FEXPW"};

struct RunRequest
{
    QString nummer;
    QString formatName; // the format name of the run ("Vornal_Finanzbuchhaltung" for the maker's)
    bool mail = false;
};

enum class RunOutcome {
    CheckFailed,      // format file, generator or output folder unusable, or the
                      // user kept the previous file: nothing written, nothing flagged
    GenerationFailed, // missing data: nothing written, nothing flagged
    FormatRefused,    // the format file's settings would be rejected: nothing generated, nothing flagged
    TransferFailed,   // the export table could not be written: nothing flagged
    GeneratorFailed,  // the generator did not start or failed: nothing flagged
    FlagsFailed,      // the file was written but the flags could not be set
    NoRecords,        // flagged, no export table
    Exported,         // file written, copy kept, flagged (a repeat changes no flag)
};

struct RunResult
{
    RunOutcome outcome = RunOutcome::GenerationFailed;
    int count = 0;
    QString exportTablePath;
    bool generatorStarted = false;
    GeneratorResult generator;
    // When the user wants the result mailed: the maker's output file.
    QString mailFile;
};

// Progress of a run for the assistant's two bars.
struct RunProgress
{
    std::function<void(int maximum)> lineRange;
    std::function<void()> lineStep;
    std::function<void()> linesDone;
    std::function<void()> generatorRunning;
    std::function<void()> runDone;
};

// The accounting export: start checks, the run and its protocol
// Kasse_FIBUExport.log. The order of the run keeps every table as it was
// until the accounting program's file exists: the format file, the generator
// and the output folder are checked, records are generated in memory, the
// export table is written, the generator runs to its end, and only when it
// succeeded the copy of the export table is kept in the client folder and
// the lines, split lines and the register are flagged, in one transaction.
class ExportRun
{
public:
    ExportRun(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, GeneratorStarter &starter,
              QString executableDir, app::Clock clock = {});

    // Checks of the menu command before the assistant opens, with their
    // messages and system-protocol lines. True when it may open. A repeat
    // needs an exported register with its kept export table.
    bool startChecks(bool repeat = false);
    static QString eligibleFilter();
    // Eligible registers of the current fiscal year, by number.
    QStringList eligibleRegisters();
    // Exported registers whose export table is kept: they may be repeated.
    QStringList repeatableRegisters();
    // FIBUFIRMA of the client, or the client number when it is empty.
    QString firmNr();

    RunResult run(const RunRequest &request, const RunProgress &progress = {});
    // "Export wiederholen": the generator writes the file of an exported
    // register again from its kept export table; no flag changes.
    RunResult repeat(const RunRequest &request, const RunProgress &progress = {});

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
    // What the generator of a run needs, checked before anything is written.
    struct Output
    {
        QString program;
        FormatFile format;
    };

    QStringList registersMatching(const QString &filter);
    void beginProtocol(const RunRequest &request, const std::optional<ExportRegister> &reg);
    std::optional<ExportRegister> readRegister(const QString &nummer);
    std::optional<Output> checkOutput(const RunRequest &request);
    // Writes the export table for the generator, with its protocol lines.
    bool transfer(const ExportTableContent &content, RunResult &result);
    void keepCopy(const QString &nummer, const ExportTableContent &content);
    bool setFlags(const ExportRegister &reg, const GeneratedRecords &records);
    bool runGenerator(const RunRequest &request, const Output &output, RunResult &result,
                      const RunProgress &progress);
    void finish(const RunProgress &progress);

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
