/*
 * Builds the text of collected protocols. Setting lines are padded to a fixed colon column, and a
 * header block is framed by two 80-asterisk lines. The backup header is filled from the session's
 * user and client. A line collector puts that header before its first line, calling the header
 * source only at that moment.
 */
#include "collectedprotocol.h"

#include "sessioncontext.h"

#include "common/dates.h"

namespace quendo::app {

namespace {

constexpr int kColonColumn = 35;
constexpr int kFrameWidth = 80;

} // namespace

QString settingLine(const QString &label, const QString &value)
{
    // The label is padded to 34 characters, so ": " begins in column 35. For example, "Benutzer"
    // (8 characters) gets 26 blanks. A longer label is not cut and pushes the colon right.
    return label.leftJustified(kColonColumn - 1, QLatin1Char(' ')) + QStringLiteral(": ") + value;
}

QStringList headerBlock(const ProtocolHeader &header)
{
    const QString frame(kFrameWidth, QLatin1Char('*'));
    QStringList lines;
    if (header.leadingEmptyLine)
        lines << QString();
    lines << frame << header.title << QString() << QStringLiteral("Einstellungen:");
    lines << header.settings;
    lines << frame;
    return lines;
}

ProtocolHeader backupProtocolHeader(const SessionContext &session, const QDateTime &start, DasiAktion aktion)
{
    ProtocolHeader header;
    header.title = QStringLiteral("            DATENSICHERUNG Vornal QUENDO' - Version 1.0");
    header.settings << settingLine(QStringLiteral("Benutzer"), session.userKbz)
                    << settingLine(QStringLiteral("Startdatum/-zeit"), common::formatDateTime(start))
                    << settingLine(QStringLiteral("Mandant"), session.clientNr + QLatin1Char(' ') + session.clientKbz)
                    << settingLine(QStringLiteral("Aktion"), aktion == DasiAktion::Sichern
                                                                 ? QStringLiteral("Daten sichern")
                                                                 : QStringLiteral("Daten zurücklesen"));
    return header;
}

CollectedProtocol::CollectedProtocol(HeaderSource header) : m_header(std::move(header)) {}

void CollectedProtocol::add(const QString &line)
{
    // With no header source the flag is still set, so a source set later adds no header until
    // resetHeader is called.
    if (!m_headerWritten) {
        if (m_header)
            m_lines << headerBlock(m_header());
        m_headerWritten = true;
    }
    m_lines << line;
}

} // namespace quendo::app
