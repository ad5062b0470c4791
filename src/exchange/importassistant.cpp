/*
 * Drives a three-page import: on Welcome the trimmed path goes to chooseImportFile, whose result
 * is kept for the Summary page, and on Run InternImport reads that file once. The protocol
 * gathered by the run is written by writeProtocol or on FormClose.
 */
#include "importassistant.h"

#include "exchangeprotocol.h"

#include "app/sessioncontext.h"

#include <QFileInfo>

namespace quendo::exchange {

InternImportAssistant::InternImportAssistant(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog)
{
}

QString InternImportAssistant::caption() const
{
    return QStringLiteral("Import Übergabedatei aus Vornal Quendo' - Mandant ") + m_session.clientNr +
           QStringLiteral(" Benutzer:") + m_session.userKbz;
}

QString InternImportAssistant::pageTitle(Page page)
{
    switch (page) {
    case Welcome:
        return QStringLiteral("Willkommen beim Import einer Kasse");
    case Summary:
        return QStringLiteral("Zusammenfassung");
    case Run:
        return QStringLiteral("Einlesen der Übergabedaten");
    }
    return {};
}

QString InternImportAssistant::fileDialogFolder() const
{
    // A folder is used only when the entered path is not blank and its folder exists as a
    // directory.
    const QString folder = m_path.trimmed().isEmpty() ? QString() : QFileInfo(m_path.trimmed()).absolutePath();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : m_session.clientDir;
}

QString InternImportAssistant::fileFilter()
{
    return QStringLiteral("Übergabedatei Vornal Quendo' (*.TXT *.txt)");
}

bool InternImportAssistant::nextBTNClick()
{
    switch (m_page) {
    case Welcome:
        // Each attempt replaces the chosen file, and an empty result keeps the Welcome page.
        m_file = chooseImportFile(m_path.trimmed(), m_prompts);
        if (!m_file)
            return false;
        m_page = Summary;
        return true;
    case Summary:
        m_page = Run;
        return true;
    case Run:
        return false;
    }
    return false;
}

void InternImportAssistant::backBTNClick()
{
    // The only step back is from Summary to Welcome.
    if (m_page == Summary)
        m_page = Welcome;
}

bool InternImportAssistant::runImport()
{
    // The import runs at most once, and only with a chosen file on the Run page.
    if (m_page != Run || m_finished || !m_file)
        return false;
    InternImport run(m_session, m_prompts, m_sysLog, m_protocol);
    m_outcome = run.run(*m_file, true);
    // m_finished is set whether or not the register was created.
    m_finished = true;
    return m_outcome.imported;
}

bool InternImportAssistant::writeProtocol()
{
    return flushProtocol(m_protocol, m_session.eventLogDir, kImportProtocol);
}

void InternImportAssistant::FormClose()
{
    writeProtocol();
}

} // namespace quendo::exchange
