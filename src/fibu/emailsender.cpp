/*
 * Drives the mail dialog for one export file. The getters fill the fields on opening; ok() checks
 * the edited fields, stores the recipient for the next opening, writes each step into the protocol
 * and hands file and text to the mail client; cancel() asks before closing. Prompts and mail
 * client are held by reference and must outlive the sender.
 */
#include "emailsender.h"

#include "app/maildispatch.h"
#include "app/prompts.h"

#include <QFileInfo>

namespace quendo::fibu {

namespace {

// Settings key under which the last accepted recipient is kept for the next time the dialog opens.
const QString kRecipientKey = QStringLiteral("Empfaenger");

} // namespace

EmailSender::EmailSender(QString filePath, QString userKbz, app::Prompts &prompts, app::MailClient &mail,
                         std::function<void(const QString &)> protocolLine, app::SettingsFactory settings)
    : m_filePath(std::move(filePath)), m_userKbz(std::move(userKbz)), m_prompts(prompts), m_mail(mail),
      m_protocolLine(std::move(protocolLine)), m_state(QStringLiteral("FibuEmailSender"), std::move(settings))
{
}

QString EmailSender::fileName() const
{
    return QFileInfo(m_filePath).fileName();
}

QString EmailSender::recipient() const
{
    return m_state.readString(kRecipientKey);
}

QString EmailSender::subject() const
{
    // Only the file name appears, not its folder: an output file /tmp/buchungen.csv gives "Export
    // FIBU-Daten (Datei: buchungen.csv)".
    return QStringLiteral("Export FIBU-Daten (Datei: ") + fileName() + QLatin1Char(')');
}

QString EmailSender::text() const
{
    return QStringLiteral("Diese Email enthält als Anlage eine Datei (") + fileName() +
           QStringLiteral("), die mit Ihrer Finanzbuchhaltung verarbeitet werden muss.");
}

bool EmailSender::ok(const QString &recipient, const QString &subject, const QString &text)
{
    // Without a mail program, or once the file is gone, the dialog stays open and no message is
    // shown.
    if (!m_mail.available() || !QFileInfo::exists(m_filePath))
        return false;
    // Surrounding blanks are dropped before the checks, and the trimmed address is what gets
    // stored and sent.
    const QString to = recipient.trimmed();
    if (to.isEmpty()) {
        m_prompts.warning(QStringLiteral("Sie müssen einen Empfänger für die Email eingeben!"));
        return false;
    }
    if (subject.trimmed().isEmpty()) {
        m_prompts.warning(QStringLiteral("Sie müssen einen Betreff für die Email eingeben!"));
        return false;
    }
    // The mail program would read anything else as options or several
    // addresses; the message has exactly one recipient.
    if (!app::isPlainAddress(to)) {
        m_prompts.warning(QStringLiteral("Bitte geben Sie genau eine Email-Adresse als Empfänger ein!"));
        return false;
    }
    // Stored only after every check has passed and before the send, so the address is remembered
    // even if the hand-over then fails.
    m_state.writeString(kRecipientKey, to);
    const QString profile = m_mail.profileName();
    m_protocolLine(QStringLiteral("... Versand der Exportdatei (FIBU) gestartet."));
    m_protocolLine(QStringLiteral("... Email-Versand erfolgt an Adresse ") + to + QStringLiteral(" an."));
    m_protocolLine(QStringLiteral("... Datei ") + m_filePath + QStringLiteral(" als Anlage zur Email angefügt."));
    m_protocolLine(QStringLiteral("... Email-Client (") + profile +
                   QStringLiteral(") gestartet und Email mit Anhang übergeben."));
    m_protocolLine(QStringLiteral("Der Benutzer ") + m_userKbz +
                   QStringLiteral(" wurde darauf hingewiesen, das die Email erst nach Betätigung der Schalftfläche ") +
                   QStringLiteral(" >>Senden<< im Email-Client abgeschickt wird."));
    // The user is told about the send button before the mail client is started.
    m_prompts.information(
        QStringLiteral("Die Email wurde erstellt und die Exportdaten als Anlage angefügt. Der Email-Client (") +
        profile + QStringLiteral(") wird nun gestartet. Bitte betätigen Sie in dem Programm ") +
        QStringLiteral("die Schaltfläche senden, um die Email mit Anlage an >>") + to +
        QStringLiteral("<< abzusenden!"));
    // "fertig" is logged before the result of the hand-over is known.
    m_protocolLine(QStringLiteral("... fertig."));
    // A failed hand-over is logged and shown as an error, but ok() still returns true below, so
    // the dialog closes either way.
    if (!m_mail.send({to, subject, text, m_filePath})) {
        m_protocolLine(QStringLiteral("Fehler: ... Email-Client (") + profile +
                       QStringLiteral(") konnte nicht gestartet werden. Keine Daten verschickt!"));
        m_prompts.error(QStringLiteral("Der Email-Client (") + profile +
                        QStringLiteral(") konnte nicht gestartet werden. Die Email wurde nicht versandt."));
    }
    return true;
}

bool EmailSender::cancel()
{
    // Declining the question keeps the dialog open and writes nothing to the protocol.
    if (!m_prompts.question(QStringLiteral("Email- Versand abbrechen?")))
        return false;
    m_protocolLine(QStringLiteral("... Emailversand durch Benutzer ") + m_userKbz + QStringLiteral(" abgebrochen!"));
    m_protocolLine(QStringLiteral("... keine Daten verschickt!"));
    m_protocolLine(QStringLiteral("... fertig."));
    return true;
}

} // namespace quendo::fibu
