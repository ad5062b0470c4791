/*
 * Drives a restore of a client's data from the user's side. run picks an archive from the backup
 * folder through the dialogs and restoreFile takes a path; both go to restore, which takes the
 * client's booking lock and hands over to restoreLocked. restoreLocked refuses while users are
 * present, recovers a staging folder left by a killed run, checks which client the archive holds,
 * asks for confirmation, and then calls restoreArchive with the database closed. The restore is
 * journaled into the staged files just before the swap. Every outcome collects lines in m_lines
 * and ends with abort, which is the one place they reach the log file.
 */
#include "restoredata.h"

#include "archivechoice.h"
#include "archiveerror.h"
#include "backupfiles.h"
#include "archivereader.h"
#include "progress.h"
#include "restorejournal.h"
#include "restorestaging.h"

#include "app/bookinglock.h"
#include "app/bookingtables.h"
#include "app/fiscalyear.h"
#include "app/presence.h"
#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "store/storeerror.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::backup {

// The protocol header is given to m_lines as a callable rather than a string, so it reads the
// session and the protocol's clock whenever CollectedProtocol evaluates it.
RestoreData::RestoreData(app::SessionContext &session, app::Prompts &prompts, app::ProtocolWriter &protocol,
                         Progress &progress, DatabaseSession database)
    : m_session(session), m_prompts(prompts), m_protocol(protocol), m_progress(progress),
      m_database(std::move(database)),
      m_lines([this] { return app::backupProtocolHeader(m_session, m_protocol.now(), app::DasiAktion::Zuruecklesen); })
{
}

// Despite its name this also closes a successful run (restoreLocked's last line). It adds the
// closing line and an empty line, writes everything collected to the log file, and resets the
// header for the next entry.
void RestoreData::abort(const QString &line)
{
    m_lines.add(line);
    m_lines.add(QString());
    m_protocol.WriteLogFile(m_lines);
    m_lines.resetHeader();
}

bool RestoreData::run(RestoreDialogs &dialogs)
{
    // Without a backup folder there is nothing to choose from. No dialog opens, and the user is
    // told only after the log has been written.
    if (!QFileInfo(m_session.backupDir).isDir()) {
        m_lines.add(QStringLiteral("... keine Daten zum Zurücklesen vorhanden!"));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen!"));
        m_prompts.information(QStringLiteral("Es sind keine Daten zum Zurücklesen vorhanden!"));
        return false;
    }
    // The chooser lists the backup folder's archives that match kArchiveMask. An empty chosen name
    // means the user picked nothing or cancelled.
    ArchiveChoice choice(m_session.backupDir, kArchiveMask, m_protocol);
    dialogs.chooseArchive(choice);
    const QString name = choice.chosenArchive();
    if (name.isEmpty()) {
        m_lines.add(QStringLiteral("... keine Datei gewählt."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    // The path is resolved against the backup folder, while prompts and protocol show only the
    // bare name the user chose.
    return restore(store::resolvePath(m_session.backupDir, name), name);
}

bool RestoreData::restoreFile(const QString &archivePath)
{
    // As in run, the absolute path is used for reading and only the file name is shown.
    return restore(QFileInfo(archivePath).absoluteFilePath(), QFileInfo(archivePath).fileName());
}

bool RestoreData::restore(const QString &archivePath, const QString &shownName)
{
    const QString client = m_session.clientNr;
    // Reset on each call, so refusedOtherClient reports only the latest restore.
    m_refusedOtherClient = false;
    m_lines.add(QStringLiteral("... zurücklesen der Daten von Datei >") + shownName + QStringLiteral("<."));
    // Checked before the lock is taken, so a missing file is refused without touching the booking
    // lock.
    if (!QFileInfo(archivePath).isFile()) {
        m_lines.add(QStringLiteral("... gewählte Datei >") + shownName + QStringLiteral("< ist nicht vorhanden."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    // The files of a client that another workstation is booking cannot be
    // swapped under its feet, and no save may start before the swap has
    // ended: the lock is taken before the check and held to the end. Its
    // own copy of the session keeps it on the lock file it took, whatever
    // the restore does to the session's folders.
    app::SessionContext lockSession = m_session;
    app::BookingLock lock(lockSession, m_prompts, m_protocol);
    if (lock.heldElsewhere() || lock.BuchenLCK() != 1) {
        // A lock session status of -1 suppresses only the warning prompt; the protocol line and
        // abort follow in every case.
        if (lockSession.status != -1)
            m_prompts.warning(QStringLiteral("Der Mandant ") + client
                              + QStringLiteral(" wird an einem anderen Arbeitsplatz bebucht. Das Zurücklesen der "
                                               "Daten ist erst möglich, wenn dort das Buchen beendet ist."));
        m_lines.add(QStringLiteral("... Mandant ") + client
                    + QStringLiteral(" wird an einem anderen Arbeitsplatz bebucht."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    const bool ok = restoreLocked(archivePath, shownName);
    // The booking dummy file is removed after restoreLocked returns, whatever its result.
    lock.RemoveBuchDummyFile();
    return ok;
}

namespace {

// The client an archive was made of, from its title; empty when the title
// names none.
QString clientOfTitle(const QString &title)
{
    // archiveTitle with an empty client gives the part common to every title. A title that does
    // not start with it names no client.
    const QString prefix = archiveTitle(QString());
    if (!title.startsWith(prefix))
        return {};
    // The journal's point may follow the number.
    const QString nr = title.mid(prefix.size()).trimmed().section(QLatin1Char(' '), 0, 0);
    for (const QChar c : nr)
        if (!c.isDigit())
            return {};
    return nr;
}

} // namespace

// Returns true when the restore may go on, with archiveClient set to the archive's client or left
// empty when it is unknown.
bool RestoreData::acceptArchiveClient(const QString &archivePath, const QString &shownName, QString &archiveClient)
{
    const QString client = m_session.clientNr;
    try {
        archiveClient = clientOfTitle(readArchiveHeader(archivePath).title);
    } catch (const ArchiveError &) {
        // A damaged archive is refused by the restore with its cause.
        archiveClient.clear();
        // An unreadable header does not stop the restore here. restoreArchive reads the archive
        // again and fails with the real cause.
        return true;
    }
    // The same client, or Allow, goes ahead without a question. Under Allow a foreign or unknown
    // client is only noted in the protocol.
    if (archiveClient == client || m_otherClient == OtherClient::Allow) {
        if (archiveClient != client)
            m_lines.add(QStringLiteral("... Daten des Mandanten ")
                        + (archiveClient.isEmpty() ? QStringLiteral("?") : archiveClient)
                        + QStringLiteral(" werden in den Mandanten ") + client + QStringLiteral(" zurückgelesen."));
        return true;
    }
    // Under Ask and Refuse, an archive whose title names no client is treated like one of another
    // client.
    const QString whose = archiveClient.isEmpty()
                              ? QStringLiteral("Die Datensicherung >") + shownName
                                    + QStringLiteral("< nennt keinen Mandanten.")
                              : QStringLiteral("Die Datensicherung >") + shownName
                                    + QStringLiteral("< enthält die Daten des Mandanten ") + archiveClient
                                    + QStringLiteral(", nicht des Mandanten ") + client + QLatin1Char('.');
    m_lines.add(QStringLiteral("... ") + whose);
    if (m_otherClient == OtherClient::Refuse) {
        // This is the only path that sets the flag; declining under Ask leaves it false.
        m_refusedOtherClient = true;
        m_prompts.error(whose + QStringLiteral(" Sie wird nicht zurückgelesen."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    if (!m_prompts.question(whose + QStringLiteral(" Möchten Sie sie trotzdem in den Mandanten ") + client
                                + QStringLiteral(" zurücklesen?"),
                            {}, true)) {
        m_lines.add(QStringLiteral("... Zurücklesen in den Mandanten ") + client
                    + QStringLiteral(" durch Benutzer abgelehnt."));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    m_lines.add(QStringLiteral("... Zurücklesen in den Mandanten ") + client
                + QStringLiteral(" durch Benutzer bestätigt."));
    return true;
}

// Used when a leftover staging folder could not be put right. The restore stops before the archive
// is even looked at.
bool RestoreData::refuseStaging(const QString &cause)
{
    m_prompts.error(cause);
    m_lines.add(QStringLiteral("... Ursache: ") + cause);
    abort(QStringLiteral("... zurücklesen der Daten fehlgeschlagen."));
    return false;
}

bool RestoreData::restoreLocked(const QString &archivePath, const QString &shownName)
{
    const QString client = m_session.clientNr;
    // Any user listed as present on the client stops the restore before any file or folder is
    // touched.
    const QStringList present = app::usersPresent(m_session.programDir, client, m_session.userKbz);
    if (!present.isEmpty()) {
        const QString names = present.join(QStringLiteral(", "));
        m_prompts.warning(QStringLiteral("Am Mandanten ") + client + QStringLiteral(" sind noch Benutzer angemeldet (")
                          + names
                          + QStringLiteral("). Das Zurücklesen der Daten ist erst möglich, wenn sich alle "
                                           "abgemeldet haben."));
        m_lines.add(QStringLiteral("... Am Mandanten ") + client + QStringLiteral(" angemeldet: ") + names
                    + QLatin1Char('.'));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen."));
        return false;
    }
    const QString eventLogDir = clientEventLogDir(m_session.clientDir);
    // The default masks and an empty staging entry apply, so stagingRoot derives the folder from
    // clientDir.
    const RestoreFolders folders{m_session.clientDir, eventLogDir};
    // A restore killed on its way left its staging folder; under the lock
    // nobody else can be using it.
    if (QFileInfo::exists(folders.stagingRoot())) {
        if (m_database.close)
            m_database.close();
        QString line;
        QString failure;
        try {
            line = recoveryLine(recoverStaging(folders), folders.stagingRoot());
        } catch (const ArchiveError &e) {
            failure = e.text();
        }
        if (m_database.reopen)
            m_database.reopen();
        if (!line.isEmpty())
            m_lines.add(line);
        if (!failure.isEmpty())
            return refuseStaging(failure);
    }
    QString archiveClient;
    if (!acceptArchiveClient(archivePath, shownName, archiveClient))
        return false;
    if (!m_prompts.question(QStringLiteral("Sind Sie sicher, dass Sie die Bewegungsdaten des Mandanten ") + client
                            + QStringLiteral(" überschreiben möchten?"))) {
        m_lines.add(QStringLiteral("... Überschreiben der Bewegungsdaten des Mandanten ") + client
                    + QStringLiteral(" durch Benutzer abgelehnt"));
        abort(QStringLiteral("... Vorgang Daten zurücklesen abgebrochen"));
        return false;
    }
    m_lines.add(QStringLiteral("... Überschreiben der Bewegungsdaten des Mandanten ") + client
                + QStringLiteral(" durch Benutzer bestätigt."));

    RestoreOptions options = m_options;
    options.beforeSwap = [&](const QString &stagedDir) {
        if (m_options.beforeSwap)
            m_options.beforeSwap(stagedDir);
        try {
            int files = 0;
            // Only non-working files are counted. For example, five staged files, one of them a
            // working file, give DATEIEN=4.
            for (const QString &f : QDir(stagedDir).entryList(QDir::Files))
                files += isWorkingFile(f) ? 0 : 1;
            journalRestore(stagedDir, m_session.clientDir,
                           {client, QFileInfo(archivePath).fileName(), archiveClient, files}, m_session.store.get());
        } catch (const store::StoreError &e) {
            throw ArchiveError(e.text());
        }
    };
    // The database stays closed for the whole of restoreArchive, because the swap renames the
    // files it uses.
    if (m_database.close)
        m_database.close();
    try {
        m_result = restoreArchive(archivePath, folders, m_progress, options);
        // The restore may have brought the client's event-log folder back.
        if (QFileInfo(eventLogDir).isDir())
            m_session.eventLogDir = eventLogDir;
    } catch (const ArchiveError &e) {
        // Reopened before any prompt, so the database is usable again while the user reads the
        // message.
        if (m_database.reopen)
            m_database.reopen();
        // A cancel is reported as information with the data unchanged. Any other failure shows its
        // text as an error and logs it as the cause.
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
        // afterRestore runs on the failure path too, not only after success.
        afterRestore();
        return false;
    }
    if (m_database.reopen)
        m_database.reopen();
    // Example line: "... 12 Dateien von 14 Dateien zurückgelesen." The first count can be smaller
    // than the second.
    m_lines.add(QStringLiteral("... ") + QString::number(m_result.restored) + QStringLiteral(" Dateien von ")
                + QString::number(m_result.inArchive) + QStringLiteral(" Dateien zurückgelesen."));
    abort(QStringLiteral("... zurücklesen der Daten beendet."));
    m_prompts.information(QStringLiteral("Das Zurücklesen der Daten von Datei >") + shownName
                          + QStringLiteral("< wurde erfolgreich beendet."));
    afterRestore();
    return true;
}

// The client's options may differ in the restored data, and an old backup may
// predate the cost-unit table.
void RestoreData::afterRestore()
{
    app::GetShiftTime(m_session, m_prompts, app::ShiftTimeMode::Plain);
    // The template is copied only when the table is missing, so a table that came with the archive
    // is kept.
    if (!store::tableExists(m_session.clientDir, store::tables::kKtr))
        app::copyTemplateTable(store::tables::sourceDir(m_session.programDir), store::tables::kKtr,
                               m_session.clientDir, store::tables::kKtr);
}

} // namespace quendo::backup
