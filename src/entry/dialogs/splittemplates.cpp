/*
 * Wraps the client's split-template folder. list() scans it for ".DB" tables and exists() asks the
 * store layer. remove() and makeRoomFor() are the two ways a template is deleted; each asks the
 * user first through the shared Prompts and writes protocol lines through SysLog. The folder and
 * the user's short name are fixed at construction, and nothing is cached, so each call reads the
 * folder again.
 */
#include "splittemplates.h"

#include "app/prompts.h"
#include "app/syslog.h"
#include "store/tablefiles.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quendo::entry::dialogs {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString tableOf(const QString &name)
{
    return name + QStringLiteral(".DB");
}

} // namespace

SplitTemplates::SplitTemplates(QString dir, QString userKbz, app::Prompts &prompts, app::SysLog &sysLog)
    : m_dir(std::move(dir)), m_userKbz(std::move(userKbz)), m_prompts(prompts), m_sysLog(sysLog)
{
}

QVector<SplitTemplateFile> SplitTemplates::list() const
{
    QVector<SplitTemplateFile> files;
    const QFileInfoList entries = QDir(m_dir).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        const QString fileName = info.fileName();
        // The size check skips a file named only ".DB", which would give an empty name. chopped(3)
        // drops the suffix in whatever letter case it has, so "Abc.db" is listed as "Abc".
        if (fileName.size() > 3 && fileName.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive))
            files.append({fileName.chopped(3), info.lastModified()});
    }
    // Names are sorted without regard to case, and ties are broken case-sensitively so the order
    // is fixed: "abc" and "ABC" compare equal at first, then "ABC" comes before "abc".
    std::sort(files.begin(), files.end(), [](const SplitTemplateFile &a, const SplitTemplateFile &b) {
        const int byCase = a.name.compare(b.name, Qt::CaseInsensitive);
        return byCase != 0 ? byCase < 0 : a.name < b.name;
    });
    return files;
}

bool SplitTemplates::exists(const QString &name) const
{
    return store::tableExists(m_dir, tableOf(name));
}

bool SplitTemplates::remove(const QString &name)
{
    if (!m_prompts.question(QStringLiteral("Möchten Sie die Belegaufteilung ") + quoted(name) +
                            QStringLiteral(" wirklich löschen?")))
        return false;
    // The protocol line below is written on every confirmed deletion, whether or not the table was
    // still there.
    if (exists(name))
        store::deleteTable(m_dir, tableOf(name));
    m_sysLog.WriteSysLogFile(QStringLiteral("LÖSCHEN: Belegaufteilung ") + quoted(name) +
                             QStringLiteral(" von Benutzer ") + m_userKbz + QStringLiteral(" gelöscht."));
    return true;
}

bool SplitTemplates::makeRoomFor(const QString &name)
{
    if (!exists(name))
        return true;
    // The >name.DB< form marks the table in each of the log lines and in the question below.
    const QString table = QStringLiteral(">") + tableOf(name) + QStringLiteral("<");
    m_sysLog.WriteSysLogFile(QStringLiteral("Belegaufteilung ") + table + QStringLiteral(" ist bereits vorhanden."));
    if (m_prompts.question(QStringLiteral("Die Belegaufteilung ") + table +
                           QStringLiteral(" existiert bereits. Überschreiben?"))) {
        m_sysLog.WriteSysLogFile(QStringLiteral("... Überschreiben der vorhandenen Datei ") + table +
                                 QStringLiteral(" durch Benutzer ") + m_userKbz + QStringLiteral(" bestätigt"));
        store::deleteTable(m_dir, tableOf(name));
        m_sysLog.WriteSysLogFile(QStringLiteral("Stapeldatei ") + table + QStringLiteral(" vom Benutzer gelöscht."));
        return true;
    }
    m_sysLog.WriteSysLogFile(QStringLiteral("... Überschreiben der vorhandenen Datei ") + table +
                             QStringLiteral(" durch Benutzer ") + m_userKbz + QStringLiteral(" abgelehnt"));
    m_sysLog.WriteSysLogFile(QStringLiteral("... Vorgang Belegaufteilung speichern abgebrochen"));
    // Ends the step with an empty protocol line (a writer may leave it out).
    m_sysLog.WriteSysLogFile(QString());
    m_prompts.information(QStringLiteral("Die Belegaufteilung wurde nicht gespeichert."));
    return false;
}

} // namespace quendo::entry::dialogs
