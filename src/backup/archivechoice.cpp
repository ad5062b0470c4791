/*
 * Lists the archives of the backup folder for the restore choice, describes the selected one from
 * its header, and records the final choice in the system log. Index 0 of the items is the "no
 * file" entry, so the file of item i is at index i - 1 of m_files.
 */
#include "archivechoice.h"

#include "archiveerror.h"
#include "archivereader.h"
#include "backupfiles.h"

#include "app/syslog.h"
#include "common/dates.h"

#include <QFileInfo>

#include <cmath>

namespace quendo::backup {

ArchiveChoice::ArchiveChoice(const QString &backupDir, const QString &mask, app::SysLog &sysLog)
    : m_backupDir(backupDir), m_sysLog(sysLog)
{
    m_items << kNoFile;
    for (const QString &file : filesMatching(backupDir, mask)) {
        m_files << file;
        // Drops the last four characters, the extension. ok() appends ".FZH" again.
        m_items << file.chopped(4);
    }
}

void ArchiveChoice::select(int index)
{
    // An out-of-range index falls back to 0, the "no file" entry.
    m_selected = index >= 0 && index < m_items.size() ? index : 0;
    m_archiveText.clear();
    m_contentText.clear();
    m_contentLines.clear();
    if (m_selected == 0)
        return;
    const QString path = m_backupDir + QLatin1Char('/') + m_files.at(m_selected - 1);
    QDateTime modified = QFileInfo(path).lastModified();
    try {
        const ArchiveHeader header = readArchiveHeader(path);
        m_archiveText = header.title.section(QStringLiteral(" Journal: "), 0, 0) + QStringLiteral(" vom ") +
                        common::formatDateTime(modified);
        m_contentText = QString::number(header.fileCount) + QStringLiteral(" Dateien, ")
                        + QString::number(std::lround(double(header.totalSize) / 1024.0)) + QStringLiteral(" KB gesamt");
    } catch (const ArchiveError &) {
        // An unreadable header still shows a date text; the content text stays empty.
        m_archiveText = QStringLiteral(" vom 01.01.1980 00:00:00");
    }
    // Our archives carry no per-file list.
    m_contentLines << QStringLiteral("Backup enthält keine erweiterten Informationen.");
}

void ArchiveChoice::ok()
{
    if (m_selected == 0) {
        cancel();
        return;
    }
    m_chosen = m_items.at(m_selected) + QStringLiteral(".FZH");
    m_sysLog.WriteSysLogFile(QStringLiteral("Datei ") + m_chosen + QStringLiteral(" gewählt"));
}

void ArchiveChoice::cancel()
{
    m_chosen.clear();
    m_sysLog.WriteSysLogFile(QStringLiteral("Abbruch: ... keine Datei gewählt"));
}

} // namespace quendo::backup
