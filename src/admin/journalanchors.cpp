/*
 * Gathers the points of a journal that are recorded outside it and returns them as one list, in a
 * fixed order: the journal's own recorded anchors (only with a client number), every *.log of the
 * event-log folder, every *.FZH archive of the backup folder, then the caller's files. Each source
 * goes through journal::findAnchors with a text, a label naming where the point was found, and a
 * fallback time. A file that cannot be opened, or an archive whose header read throws
 * ArchiveError, adds nothing; the search goes on. Duplicates across sources are kept.
 */
#include "journalanchors.h"

#include "backup/archiveerror.h"
#include "backup/archivereader.h"
#include "store/changejournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quendo::admin {

namespace journal = store::journal;

namespace {

QDateTime modified(const QString &path)
{
    // UTC, so that the fallback compares with protocol moments, which are converted the same way.
    return QFileInfo(path).lastModified().toUTC();
}

bool isArchive(const QString &path)
{
    // Case-insensitive, so a path ending in ".fzh" is also read as an archive by fileAnchors.
    return path.endsWith(QLatin1String(".FZH"), Qt::CaseInsensitive);
}

// An archive records the point in its title.
QVector<journal::Anchor> archiveAnchors(const QString &path)
{
    try {
        // Only the header's title is searched. Without a point of its own, an anchor takes the
        // archive's modification time.
        return journal::findAnchors(backup::readArchiveHeader(path).title,
                                    QStringLiteral("die Sicherung %1").arg(QFileInfo(path).fileName()), modified(path));
    } catch (const backup::ArchiveError &) {
        return {}; // a damaged archive anchors nothing
    }
}

// Protocol lines carry the moment they were written, at their start or in
// the header block above them.
QVector<journal::Anchor> protocolAnchors(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Static, so it is compiled once. It matches a "dd.MM.yyyy hh:mm:ss" moment anywhere in the
    // line, not only at its start.
    static const QRegularExpression moment(QStringLiteral("(\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d)"));
    const QString source = QStringLiteral("das Protokoll %1").arg(QFileInfo(path).fileName());
    // Carried from line to line: a line with a valid moment sets it, and the lines after it keep
    // that moment until the next one, so a header block dates the lines below it. Before any
    // moment is seen, the file's modification time is used.
    QDateTime recorded = modified(path);
    QVector<journal::Anchor> anchors;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine());
        if (const auto m = moment.match(line); m.hasMatch()) {
            // The parsed moment is local time. An impossible value such as month 13 is invalid and
            // leaves the time carried from before.
            const QDateTime local = QDateTime::fromString(m.captured(1), QStringLiteral("dd.MM.yyyy hh:mm:ss"));
            if (local.isValid())
                recorded = local.toUTC();
        }
        // Every line is searched, also one without a moment of its own.
        anchors += journal::findAnchors(line, source, recorded);
    }
    return anchors;
}

QVector<journal::Anchor> fileAnchors(const QString &path)
{
    if (isArchive(path))
        return archiveAnchors(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Other files are read whole as UTF-8 and labelled with their bare name. Protocols are read
    // line by line as Latin-1.
    return journal::findAnchors(QString::fromUtf8(file.readAll()), QFileInfo(path).fileName(), modified(path));
}

QStringList filesIn(const QString &dir, const QString &pattern)
{
    QStringList paths;
    // Without this guard an empty folder name would list the current directory.
    if (dir.isEmpty())
        return paths;
    const QDir folder(dir);
    for (const QString &name : folder.entryList({pattern}, QDir::Files))
        paths << folder.filePath(name);
    return paths;
}

} // namespace

QVector<journal::Anchor> findClientAnchors(const QString &programDir, const QString &clientNr,
                                           const QString &eventLogDir, const QString &backupDir,
                                           const QStringList &files)
{
    QVector<journal::Anchor> anchors;
    // Without a client number, no anchors recorded by the journal itself are used.
    if (!clientNr.isEmpty())
        anchors = journal::recordedAnchors(programDir, clientNr);
    for (const QString &path : filesIn(eventLogDir, QStringLiteral("*.log")))
        anchors += protocolAnchors(path);
    for (const QString &path : filesIn(backupDir, QStringLiteral("*.FZH")))
        anchors += archiveAnchors(path);
    for (const QString &path : files)
        anchors += fileAnchors(path);
    return anchors;
}

} // namespace quendo::admin
