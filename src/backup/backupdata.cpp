/*
 * Runs one backup for the session's client and records each step in the collected protocol lines.
 * It picks the folder and a free archive name, lists the client's files and reports the links it
 * leaves out. It then ties the title to the journal's current state and writes the archive. An
 * ArchiveError from any of these steps ends with a message box, the protocol written and false;
 * success writes the compression rate instead.
 */
#include "backupdata.h"

#include "archiveerror.h"
#include "backupfiles.h"
#include "progress.h"

#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "common/filemodes.h"
#include "store/changejournal.h"
#include "store/storeerror.h"

#include <QDir>

namespace quendo::backup {

BackupData::BackupData(const app::SessionContext &session, app::Prompts &prompts, app::ProtocolWriter &protocol,
                       Progress &progress)
    : m_session(session), m_prompts(prompts), m_protocol(protocol), m_progress(progress),
      m_lines([this] { return app::backupProtocolHeader(m_session, m_protocol.now(), app::DasiAktion::Sichern); })
{
}

QString BackupData::journalAnchor() const
{
    // A StoreError is turned into an ArchiveError so that run's single catch reports it like any
    // other backup failure.
    try {
        return store::journal::anchorText(store::journal::current(m_session.clientDir));
    } catch (const store::StoreError &e) {
        throw ArchiveError(e.text());
    }
}

bool BackupData::run()
{
    // An empty target folder means the session's backup folder.
    const QString dir = m_targetDir.isEmpty() ? m_session.backupDir : m_targetDir;
    // Cleared first so that a failed run leaves no path behind from an earlier successful run.
    m_archivePath.clear();
    try {
        if (!common::makeFolders(dir))
            throw ArchiveError(QStringLiteral("Das Sicherungsverzeichnis >") + dir
                               + QStringLiteral("< kann nicht angelegt werden."));
        const QString name = archiveFileName(m_protocol.now(), dir);
        m_lines.add(QStringLiteral("... Sicherung erfolgt unter Dateinamen >") + name + QStringLiteral("<."));
        QStringList links;
        const QStringList files = backupFiles(m_session.clientDir, clientEventLogDir(m_session.clientDir), &links);
        for (const QString &link : links)
            m_lines.add(QStringLiteral("... symbolische Verknüpfung >") + link + QStringLiteral("< nicht gesichert."));
        // The archive, kept elsewhere, anchors the journal it holds: a journal
        // cut short or chained anew later no longer agrees with its title.
        const QString anchor = journalAnchor();
        m_lines.add(QStringLiteral("... ") + anchor);
        // The title is the client's archive title, a space and the journal anchor, so the anchor
        // text lies inside the archive itself.
        const WriteResult result = writeArchive(dir + QLatin1Char('/') + name,
                                                archiveTitle(m_session.clientNr) + QLatin1Char(' ') + anchor, files,
                                                m_progress, m_options);
        m_rate = result.compressionRate();
        m_archivePath = dir + QLatin1Char('/') + name;
    } catch (const ArchiveError &e) {
        // A cancel writes only the cancel line; any other error shows its text and adds it to the
        // protocol as the cause.
        if (e.cancelled()) {
            m_lines.add(QStringLiteral("Datensicherung durch Benutzer abgebrochen!"));
            m_lines.add(QString());
            m_prompts.information(QStringLiteral("Die Datensicherung wurde abgebrochen."));
        } else {
            m_prompts.error(e.text());
            m_lines.add(QStringLiteral("... Ursache: ") + e.text());
            m_lines.add(QStringLiteral("Datensicherung fehlgeschlagen!"));
            m_lines.add(QString());
            m_prompts.information(QStringLiteral("Die Datensicherung ist fehlgeschlagen!"));
        }
        // Both the failure path and the success path write the collected lines and then reset the
        // header for the next run.
        m_protocol.WriteLogFile(m_lines);
        m_lines.resetHeader();
        return false;
    }
    m_lines.add(QStringLiteral("Datensicherung beendet ...Kompressionsrate: ") + QString::number(m_rate)
                + QStringLiteral("%"));
    m_lines.add(QString());
    m_prompts.information(QStringLiteral("Die Datensicherung wurde erfolgreich durchgeführt."));
    m_protocol.WriteLogFile(m_lines);
    m_lines.resetHeader();
    return true;
}

} // namespace quendo::backup
