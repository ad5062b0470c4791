#pragma once

#include "collectedprotocol.h"
#include "syslog.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quendo::app {

class Prompts;
struct SessionContext;

// Source of "now"; tests replace it to write on a chosen day.
using Clock = std::function<QDateTime()>;

// File names of the protocol files in the event-log directory.
QString sysLogFileName(const QDate &date);  // "Kasse_Sys202403.log"
QString dasiLogFileName(const QDate &date); // "Kasse_Dasi202403.log"
inline constexpr QLatin1String kFibuExportLogFileName{"Kasse_FIBUExport.log"};
inline constexpr QLatin1String kKasseExportLogFileName{"Kasse_KasseExport.log"};
inline constexpr QLatin1String kKasseImportLogFileName{"Kasse_KasseImport.log"};

// Appends to the plain-text protocol files of the event-log directory. The
// directory, client number and user come from the session as they are at the
// moment of writing, so lines written before login carry empty fields.
// A protocol that cannot be written never stops the caller: the user sees one
// error box per failed write and the call returns false.
class ProtocolWriter : public SysLog
{
public:
    // Without a clock the writer uses the local time.
    ProtocolWriter(const SessionContext &session, Prompts &prompts, Clock clock = {});

    // One line "dd.mm.yyyy hh:mm:ss|client|user -> message" into this
    // month's system protocol. An empty message writes nothing.
    bool WriteSysLogFile(const QString &message) override;

    // Flushes the collected backup lines into this month's backup protocol.
    // False when nothing was collected; the list is emptied in every case.
    bool WriteLogFile(CollectedProtocol &backupProtocol);

    // The same flush into a single growing file of the event-log directory
    // (accounting export, data export, data import).
    bool writeCollected(CollectedProtocol &protocol, const QString &fileName);

    QString sysLogFilePath() const;
    QString dasiLogFilePath() const;
    QDateTime now() const { return m_clock(); }

private:
    QString pathOf(const QString &fileName) const;

    const SessionContext &m_session;
    Prompts &m_prompts;
    Clock m_clock;
};

} // namespace quendo::app
