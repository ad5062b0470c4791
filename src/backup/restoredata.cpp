#include "restoredata.h"

#include "archivechoice.h"
#include "archiveerror.h"
#include "backupfiles.h"
#include "progress.h"

#include "app/bookinglock.h"
#include "app/bookingtables.h"
#include "app/fiscalyear.h"
#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QFileInfo>

namespace quendo::backup {

RestoreData::RestoreData(app::SessionContext &session, app::Prompts &prompts, app::ProtocolWriter &protocol,
                         Progress &progress, DatabaseSession database)
    : m_session(session), m_prompts(prompts), m_protocol(protocol), m_progress(progress),
      m_database(std::move(database)),
      m_lines([this] { return app::backupProtocolHeader(m_session, m_protocol.now(), app::DasiAktion::Zuruecklesen); })
{
}

void RestoreData::abort(const QString &line)
{
    m_lines.add(line);
    m_lines.add(QString());
    m_protocol.WriteLogFile(m_lines);
    m_lines.resetHeader();
}

bool RestoreData::run(RestoreDialogs &dialogs)
{
    if (!QFileInfo(m_session.backupDir).isDir()) {
        m_lines.add(QStringLiteral("... keine Daten zum Zurücklesen vorhanden!"));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen!"));
        m_prompts.information(QStringLiteral("Es sind keine Daten zum Zurücklesen vorhanden!"));
        return false;
    }
    ArchiveChoice choice(m_session.backupDir, kArchiveMask, m_protocol);
    dialogs.chooseArchive(choice);
    const QString name = choice.chosenArchive();
    if (name.isEmpty()) {
        m_lines.add(QStringLiteral("... keine Datei gewählt."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    return restore(store::resolvePath(m_session.backupDir, name), name);
}

bool RestoreData::restoreFile(const QString &archivePath)
{
    return restore(QFileInfo(archivePath).absoluteFilePath(), QFileInfo(archivePath).fileName());
}

bool RestoreData::restore(const QString &archivePath, const QString &shownName)
{
    const QString client = m_session.clientNr;
    m_lines.add(QStringLiteral("... zurücklesen der Daten von Datei >") + shownName + QStringLiteral("<."));
    if (!QFileInfo(archivePath).isFile()) {
        m_lines.add(QStringLiteral("... gewählte Datei >") + shownName + QStringLiteral("< ist nicht vorhanden."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    // The files of a client that another workstation is booking cannot be
    // swapped under its feet.
    {
        app::BookingLock lock(m_session, m_prompts, m_protocol);
        if (lock.heldElsewhere()) {
            m_prompts.warning(QStringLiteral("Der Mandant ") + client
                              + QStringLiteral(" wird an einem anderen Arbeitsplatz bebucht. Das Zurücklesen der "
                                               "Daten ist erst möglich, wenn dort das Buchen beendet ist."));
            m_lines.add(QStringLiteral("... Mandant ") + client
                        + QStringLiteral(" wird an einem anderen Arbeitsplatz bebucht."));
            abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
            return false;
        }
    }
    if (!m_prompts.question(QStringLiteral("Sind Sie sicher, dass Sie die Bewegungsdaten des Mandanten ") + client
                            + QStringLiteral(" überschreiben möchten?"))) {
        m_lines.add(QStringLiteral("... Überschreiben der Bewegungsdaten des Mandanten ") + client
                    + QStringLiteral(" durch Benutzer abgelehnt"));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen"));
        return false;
    }
    m_lines.add(QStringLiteral("... Überschreiben der Bewegungsdaten des Mandanten ") + client
                + QStringLiteral(" durch Benutzer bestätigt."));

    if (m_database.close)
        m_database.close();
    bool ok = false;
    try {
        const QString eventLogDir = clientEventLogDir(m_session.clientDir);
        m_result = restoreArchive(archivePath, {m_session.clientDir, eventLogDir}, m_progress, m_options);
        // The restore may have brought the client's event-log folder back.
        if (QFileInfo(eventLogDir).isDir())
            m_session.eventLogDir = eventLogDir;
        ok = true;
    } catch (const ArchiveError &e) {
        if (m_database.reopen)
            m_database.reopen();
        if (e.cancelled()) {
            abort(QStringLiteral("... zurücklesen der Daten durch Benutzer abgebrochen."));
            m_prompts.information(QStringLiteral("Das Zurücklesen der Daten wurde abgebrochen. Die Daten des "
                                                 "Mandanten sind unverändert."));
        } else {
            m_prompts.error(e.text());
            m_lines.add(QStringLiteral("... Ursache: ") + e.text());
            abort(QStringLiteral("... zurücklesen der Daten fehlgeschlagen."));
            m_prompts.information(QStringLiteral("Das Zurücklesen der Daten von Datei >") + shownName
                                  + QStringLiteral("< ist fehlgeschlagen."));
        }
        afterRestore();
        return false;
    }
    if (m_database.reopen)
        m_database.reopen();
    m_lines.add(QStringLiteral("... ") + QString::number(m_result.restored) + QStringLiteral(" Dateien von ")
                + QString::number(m_result.inArchive) + QStringLiteral(" Dateien zurückgelesen."));
    abort(QStringLiteral("... zurücklesen der Daten beendet."));
    m_prompts.information(QStringLiteral("Das Zurücklesen der Daten von Datei >") + shownName
                          + QStringLiteral("< wurde erfolgreich beendet."));
    afterRestore();
    return ok;
}

// The client's options may differ in the restored data, and an old backup may
// predate the cost-unit table.
void RestoreData::afterRestore()
{
    app::GetShiftTime(m_session, m_prompts, app::ShiftTimeMode::Plain);
    if (!store::tableExists(m_session.clientDir, store::tables::kKtr))
        app::copyTemplateTable(store::tables::sourceDir(m_session.programDir), store::tables::kKtr,
                               m_session.clientDir, store::tables::kKtr);
}

} // namespace quendo::backup
