/*
 * Builds the monthly protocol file names and appends lines to files in the session's event-log
 * directory. The directory, client number and user are read from the session on each write, and
 * each time comes from the injected clock. Single system lines and collected batches both go
 * through common::appendLatin1Lines. A failed append shows one error box whose wording depends on
 * whether the file already existed, and the call returns false.
 */
#include "protocol.h"

#include "prompts.h"
#include "sessioncontext.h"

#include "common/dates.h"
#include "common/latin1file.h"

namespace quendo::app {

QString sysLogFileName(const QDate &date)
{
    // For a date in March 2024 this gives "Kasse_Sys202403.log", so each month starts a new file.
    return QStringLiteral("Kasse_Sys") + common::yearMonth(date) + QStringLiteral(".log");
}

QString dasiLogFileName(const QDate &date)
{
    return QStringLiteral("Kasse_Dasi") + common::yearMonth(date) + QStringLiteral(".log");
}

ProtocolWriter::ProtocolWriter(const SessionContext &session, Prompts &prompts, Clock clock)
    : m_session(session), m_prompts(prompts), m_clock(std::move(clock))
{
    // An empty clock falls back to the local time, so m_clock can be called without a check
    // everywhere.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
}

QString ProtocolWriter::pathOf(const QString &fileName) const
{
    return m_session.eventLogDir + QLatin1Char('/') + fileName;
}

QString ProtocolWriter::sysLogFilePath() const
{
    return pathOf(sysLogFileName(m_clock().date()));
}

QString ProtocolWriter::dasiLogFilePath() const
{
    return pathOf(dasiLogFileName(m_clock().date()));
}

bool ProtocolWriter::WriteSysLogFile(const QString &message)
{
    if (message.isEmpty())
        return false;
    // One moment for both the line and the file name, so a line written at
    // midnight at the end of a month lands in the month its timestamp shows.
    const QDateTime now = m_clock();
    const QString line = common::formatDateTime(now) + QLatin1Char('|') + m_session.clientNr + QLatin1Char('|')
                         + m_session.userKbz + QStringLiteral(" -> ") + message;
    // The result reports both success and whether the file existed, which picks the error text
    // below.
    const auto result = common::appendLatin1Lines(pathOf(sysLogFileName(now.date())), {line});
    if (result.ok)
        return true;
    m_prompts.error(result.existed
                        ? QStringLiteral("Fehler beim Schreiben der Log-Datei! Protokollführung nicht möglich!")
                        : QStringLiteral("Fehler beim Anlegen der Log-Datei! Protokollführung nicht möglich!"));
    return false;
}

bool ProtocolWriter::WriteLogFile(CollectedProtocol &backupProtocol)
{
    // The month is read from the clock at flush time, not at the time the lines were collected.
    return writeCollected(backupProtocol, dasiLogFileName(m_clock().date()));
}

bool ProtocolWriter::writeCollected(CollectedProtocol &protocol, const QString &fileName)
{
    if (protocol.isEmpty())
        return false;
    const auto result = common::appendLatin1Lines(pathOf(fileName), protocol.lines());
    // The list is cleared whether or not the append succeeded, so a failed flush does not carry
    // its lines into the next one.
    protocol.clear();
    if (result.ok)
        return true;
    m_prompts.error(result.existed
                        ? QStringLiteral("Fehler beim Schreiben der Log-Datei. Protokollführung nicht möglich!")
                        : QStringLiteral("Fehler beim Anlegen der Log-Datei. Protokollführung nicht möglich!"));
    return false;
}

} // namespace quendo::app
