/*
 * Drives a four-page export: Welcome collects the register and the way of dispatch, Target the
 * folder or mail data, Summary shows them, and Run performs the export through InternExport.
 * nextBTNClick checks the page being left and advances m_page, and backBTNClick steps back. Going
 * back to Welcome clears the register chosen. Protocol lines gathered during the run stay in
 * m_protocol until writeProtocol or FormClose writes them to the event-log folder.
 */
#include "exportassistant.h"

#include "exchangeprotocol.h"

#include "app/dialogs.h"
#include "app/maildispatch.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::exchange {

InternExportAssistant::InternExportAssistant(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                                             app::Dialogs &dialogs, app::MailClient *mail)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dialogs(dialogs), m_mail(mail)
{
}

bool InternExportAssistant::FormCreate()
{
    // The register table is that of the session's fiscal year.
    if (!store::tableExists(m_session.clientDir, store::tables::registerTable(m_session.fiscalYear))) {
        m_prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    // With two options, m_dispatch = -1 forces a choice on the Welcome page. With one, it is
    // preset to 0. byMail tests for index 1, so mail can be chosen only when it is offered.
    if (m_mail && m_mail->available()) {
        m_dispatchItems = {QStringLiteral("Ich möchte die Daten auf einen Datenträger oder in ein Verzeichnis "
                                          "exportieren."),
                           QStringLiteral("Ich möchte die Daten als Anlage in einer eMail versenden.")};
        m_dispatch = -1;
    } else {
        m_dispatchItems = {QStringLiteral("Ich möchte die Daten auf einem Datenträger oder in ein Verzeichnis "
                                          "exportieren.")};
        m_dispatch = 0;
    }
    enterWelcome();
    return true;
}

QString InternExportAssistant::caption() const
{
    return QStringLiteral("Erstellung Übergabedatei Quendo' an Quendo' - Mandant ") + m_session.clientNr +
           QStringLiteral(" Benutzer:") + m_session.userKbz;
}

QString InternExportAssistant::pageTitle(Page page)
{
    switch (page) {
    case Welcome:
    case Target:
        return QStringLiteral("Willkommen bei der Erstellung der Übergabedatei");
    case Summary:
        return QStringLiteral("Zusammenfassung");
    case Run:
        return QStringLiteral("Erstellung der Übergabedatei");
    }
    return {};
}

void InternExportAssistant::enterWelcome()
{
    m_page = Welcome;
    // Leaving Target for Welcome lands here too, so the register must be chosen again.
    m_nummer.clear();
    m_beschreibung.clear();
    m_periode.clear();
}

bool InternExportAssistant::searchRegister()
{
    app::CurrentRegister chosen;
    // If the dialog is cancelled, the previous choice is left untouched.
    if (!m_dialogs.chooseRegister(QStringLiteral("IEXP"), chosen))
        return false;
    m_nummer = chosen.nummer;
    m_beschreibung = chosen.beschreibung;
    store::Table kassen;
    kassen.setDirectory(m_session.clientDir);
    kassen.setTableName(store::tables::registerTable(m_session.fiscalYear));
    kassen.open();
    // When the row is found, the table's description replaces the dialog's and the period is taken
    // from it. Otherwise the period stays empty.
    if (kassen.locate(QStringLiteral("Nummer"), {m_nummer})) {
        m_beschreibung = kassen.fieldByName(QStringLiteral("Beschreibung")).asString();
        m_periode = kassen.fieldByName(QStringLiteral("Periode")).asString();
    }
    return true;
}

QString InternExportAssistant::fiscalYear() const
{
    return m_session.fiscalYear;
}

QString InternExportAssistant::dispatchText() const
{
    return byMail() ? QStringLiteral("Versand per Email") : QStringLiteral("Datenträger/Verzeichnis");
}

bool InternExportAssistant::nextBTNClick()
{
    switch (m_page) {
    case Welcome:
        if (m_nummer.isEmpty()) {
            m_prompts.information(QStringLiteral("Sie müssen eine Kasse für den Versand auswählen."));
            return false;
        }
        if (m_dispatch < 0) {
            m_prompts.information(QStringLiteral("Sie müssen eine Versandart auswählen"));
            return false;
        }
        // byMail is copied into the target before the Target page. For register 7 the subject
        // reads "Übergabe Kasse (7) " followed by the description.
        m_target.byMail = byMail();
        if (byMail()) {
            m_target.subject = QStringLiteral("Übergabe Kasse (") + m_nummer + QStringLiteral(") ") + m_beschreibung;
            m_target.body = QStringLiteral("Diese Email enthält als Anlage eine Datei, die mit dem Programm Vornal "
                                           "Quendo' verabeitet werden kann.");
            m_sysLog.WriteSysLogFile(QStringLiteral("Versandart Email."));
        } else {
            m_sysLog.WriteSysLogFile(QStringLiteral("Versandart Vezeichnis."));
        }
        m_page = Target;
        return true;
    case Target:
        // The assistant stays on Target until checkTarget accepts the target.
        if (!checkTarget(m_target, m_prompts))
            return false;
        m_page = Summary;
        return true;
    case Summary:
        // This only reaches the Run page. The export itself starts with runExport.
        m_page = Run;
        return true;
    case Run:
        return false;
    }
    return false;
}

void InternExportAssistant::backBTNClick()
{
    switch (m_page) {
    case Target:
        enterWelcome();
        break;
    case Summary:
        m_page = Target;
        break;
    case Welcome:
    // There is no step back from Welcome or from Run.
    case Run:
        break;
    }
}

bool InternExportAssistant::runExport()
{
    // The export runs at most once, and only from the Run page.
    if (m_page != Run || m_finished)
        return false;
    InternExport run(m_session, m_prompts, m_sysLog, m_protocol, m_mail);
    m_outcome = run.run(m_nummer, m_target);
    // m_finished is set even when nothing was written, so a later cancel logs no abort.
    m_finished = true;
    return m_outcome.written;
}

bool InternExportAssistant::writeProtocol()
{
    return flushProtocol(m_protocol, m_session.eventLogDir, kExportProtocol);
}

void InternExportAssistant::cancel()
{
    // An abort is logged only when no run has finished.
    if (!m_finished)
        m_sysLog.WriteSysLogFile(QStringLiteral("Datenübergabe durch Benutzer abgebrochen!"));
}

void InternExportAssistant::FormClose()
{
    // Closing writes any protocol lines still pending, and the result is ignored.
    writeProtocol();
}

} // namespace quendo::exchange
