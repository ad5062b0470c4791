/*
 * Holds the assistant's choices between its pages: register, output kind, format and mail flag.
 * The DATEV values of a chosen DATEV format are reloaded on every change of kind or format. next()
 * guards each page change and, on the variant page, checks the DATEV values and writes edited ones
 * into the format file. restore() and remember() carry the choices across runs in the form state
 * "FIBUAssi".
 */
#include "exportassistant.h"

#include "datevformat.h"
#include "exportprotocol.h"
#include "formatfile.h"

#include "app/prompts.h"

#include <QFileInfo>

namespace quendo::fibu {

ExportAssistant::ExportAssistant(const app::SessionContext &session, app::Prompts &prompts, bool mailAvailable,
                                 app::SettingsFactory settings)
    : m_session(session), m_prompts(prompts), m_mailAvailable(mailAvailable),
      m_state(QStringLiteral("FIBUAssi"), std::move(settings)), m_format(noFormat())
{
}

QString ExportAssistant::caption() const
{
    return QStringLiteral("Erstellung/Übergabe Buchungen Finanzbuchhaltung - Mandant ") + m_session.clientNr +
           QStringLiteral(" Benutzer:") + m_session.userKbz;
}

QString ExportAssistant::pageTitle(int page)
{
    switch (page) {
    case Welcome:
        return QStringLiteral("Willkommen bei der Erstellung der FIBU-Buchungen");
    case Variant:
        return QStringLiteral("Auswahl der Erstellungsvariante");
    case Summary:
        return QStringLiteral("Zusammenfassung");
    default:
        return QStringLiteral("Erstellung der Buchungen");
    }
}

QStringList ExportAssistant::formatList() const
{
    return QStringList{noFormat()} + formatNames(m_session.programDir);
}

void ExportAssistant::setKind(Kind kind)
{
    // Output of another format never mails, so the flag is cleared here rather than only hidden by
    // mailEnabled().
    m_kind = kind;
    if (kind == Kind::Other)
        m_mail = false;
    loadDatevSettings();
}

void ExportAssistant::setChosenFormat(const QString &format)
{
    m_format = format;
    loadDatevSettings();
}

void ExportAssistant::loadDatevSettings()
{
    // The stored copy is set to the loaded values, so values left untouched never cause a write.
    // For the maker's kind, or with no real format, both stay empty.
    m_datev.reset();
    if (m_kind == Kind::Other && !m_format.isEmpty() && m_format != noFormat())
        m_datev = readDatevFormat(m_session.programDir, m_format);
    m_datevStored = m_datev;
}

bool ExportAssistant::acceptDatevSettings()
{
    if (!m_datev)
        return true;
    const QString fbx = m_format + kFormatExtension;
    const QString refusal = generator::datevSettingsRefusal(*m_datev, fbx);
    if (!refusal.isEmpty()) {
        m_prompts.information(refusal);
        return false;
    }
    // Values equal to those last loaded or saved pass without touching the file.
    if (m_datev == m_datevStored)
        return true;
    if (!saveDatevFormat(m_session.programDir, m_format, *m_datev)) {
        m_prompts.error(QStringLiteral("Die Formatdatei %1 konnte nicht geschrieben werden.").arg(fbx));
        return false;
    }
    // After a write, the saved values become the new base, so a second "weiter" does not write
    // again.
    m_datevStored = m_datev;
    return true;
}

int ExportAssistant::next(int page)
{
    switch (page) {
    case Welcome:
        if (m_register.nummer.isEmpty()) {
            m_prompts.information(
                QStringLiteral("Bitte wählen Sie eine Kasse für die Übergabe an die Finanzbuchhaltung aus!"));
            return Welcome;
        }
        return Variant;
    case Variant:
        // The maker's kind needs no choice here, because formatName() supplies kMakerFormat for
        // it.
        if (m_kind == Kind::Other && (m_format.isEmpty() || m_format == noFormat())) {
            m_prompts.information(QStringLiteral("Bitte wählen Sie ein Ausgabeformat aus!"));
            return Variant;
        }
        if (!acceptDatevSettings())
            return Variant;
        return Summary;
    // Summary and every later page lead to Creation with no check.
    default:
        return Creation;
    }
}

QString ExportAssistant::formatName() const
{
    return m_kind == Kind::Maker ? QString(kMakerFormat) : m_format;
}

QString ExportAssistant::summaryPeriod() const
{
    return periodDigits(m_register.nummer);
}

void ExportAssistant::restore()
{
    // RG2 holds int(Kind) as remember() writes it. 1 means Other; any other value, a missing one
    // included, means Maker.
    m_kind = m_state.readInteger(QStringLiteral("RG2")) == 1 ? Kind::Other : Kind::Maker;
    m_format = m_state.readString(QStringLiteral("CE1"), noFormat());
    m_mail = m_state.readBool(QStringLiteral("EmailBox"));
    // As on a click of the output kind.
    setKind(m_kind);
}

void ExportAssistant::remember()
{
    m_state.writeInteger(QStringLiteral("RG2"), int(m_kind));
    m_state.writeString(QStringLiteral("CE1"), m_format);
    m_state.writeBool(QStringLiteral("EmailBox"), m_mail);
}

bool ExportAssistant::mailFileReady(const QString &path, const QDate &today)
{
    const QFileInfo file(path);
    // Only the date is compared, so a file written at 23:59 is no longer offered after midnight.
    return !path.isEmpty() && file.isFile() && file.lastModified().date() == today;
}

} // namespace quendo::fibu
