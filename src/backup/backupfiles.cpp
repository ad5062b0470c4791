/*
 * Decides what a backup stores and how the archive is named. File masks become anchored,
 * case-insensitive regular expressions, and folder listings drop the store's working files and
 * sort links apart from files. A free archive name is found by counting up a bracketed number. The
 * file also decides which restored files go into the event-log folder.
 */
#include "backupfiles.h"

#include "app/bookinglock.h"
#include "common/dates.h"
#include "common/filemodes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quendo::backup {

namespace {

// "*" becomes ".*", "?" becomes ".", and every other character is escaped to match itself; for
// example "KASSE*.*" becomes "KASSE.*\..*".
QString pattern(const QString &mask)
{
    QString rx;
    for (QChar c : mask) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return rx;
}

} // namespace

bool isTemporaryFile(const QString &name)
{
    // Compiled once; each pattern matches only at the end of the name.
    static const QRegularExpression temporary(QStringLiteral("(?:-journal|-mj[0-9a-f]+|-wal|-shm|\\.tmp)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return temporary.match(name).hasMatch();
}

bool isWorkingFile(const QString &name)
{
    return name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".RLK"), Qt::CaseInsensitive)
           || isTemporaryFile(name) || name.compare(app::kBookingLockFileName, Qt::CaseInsensitive) == 0;
}

bool matchesMask(const QString &fileName, const QString &mask)
{
    QString rx = pattern(mask);
    // For "KASSE*.*" the result is "(?:KASSE.*)(?:\..*)?", so "KASSE1", which has no extension,
    // also matches.
    if (mask.endsWith(QLatin1String(".*")))
        rx = QStringLiteral("(?:") + pattern(mask.chopped(2)) + QStringLiteral(")(?:\\..*)?");
    const QRegularExpression expression(QRegularExpression::anchoredPattern(rx),
                                        QRegularExpression::CaseInsensitiveOption
                                            | QRegularExpression::DotMatchesEverythingOption);
    return expression.match(fileName).hasMatch();
}

namespace {

QStringList entriesMatching(const QString &dir, const QString &mask, bool links)
{
    QStringList names;
    // Hidden and system entries are listed too, so that isWorkingFile alone decides what is left
    // out; the names come back sorted.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &e : entries) {
        // Comparing with links puts each matching entry in exactly one of the two lists, files or
        // links.
        if (!isWorkingFile(e) && matchesMask(e, mask) && common::isSymbolicLink(dir + QLatin1Char('/') + e) == links)
            names << e;
    }
    return names;
}

} // namespace

QStringList filesMatching(const QString &dir, const QString &mask)
{
    return entriesMatching(dir, mask, false);
}

QStringList linksMatching(const QString &dir, const QString &mask)
{
    return entriesMatching(dir, mask, true);
}

QString archiveFileName(const QDateTime &now, const QString &backupDir, const QString &prefix)
{
    // At 14:05:33 this gives "14.05". Seconds are dropped, so two backups in the same minute get
    // the same base name and the counter below tells them apart.
    const QString time = now.time().toString(QStringLiteral("HH:mm:ss"));
    const QString base = prefix + QStringLiteral(" vom ") + common::formatDate(now.date()) + QStringLiteral(" um ")
                         + time.left(2) + QLatin1Char('.') + time.mid(3, 2) + QStringLiteral(" Uhr");
    const auto taken = [&backupDir](const QString &name) {
        // Names that differ only in letter case are one name to the user.
        return !filesMatching(backupDir, name).isEmpty() || QFileInfo::exists(backupDir + QLatin1Char('/') + name);
    };
    QString name = base + QStringLiteral(".FZH");
    // The counter starts at 1, giving "... Uhr [1].FZH", then "[2]", until a name is free.
    for (int n = 1; taken(name); ++n)
        name = base + QStringLiteral(" [") + QString::number(n) + QStringLiteral("].FZH");
    return name;
}

QString archiveTitle(const QString &clientNr)
{
    return QStringLiteral("QUENDO-Backup Mandant ") + clientNr;
}

QString clientEventLogDir(const QString &clientDir)
{
    return clientDir + QStringLiteral("/Kasse/Kasse_EventLog");
}

QStringList backupFiles(const QString &clientDir, const QString &eventLogDir, QStringList *skippedLinks)
{
    QStringList files;
    QList<std::pair<QString, QString>> folders{{clientDir, QStringLiteral("KASSE*.*")}};
    // An event-log folder that is itself a link is reported and never listed, so nothing behind it
    // is stored.
    if (common::isSymbolicLink(eventLogDir)) {
        if (skippedLinks)
            *skippedLinks << eventLogDir;
    } else if (QFileInfo(eventLogDir).isDir()) {
        // "*.*" also matches names without an extension, so every file in the event-log folder
        // that is not a working file is taken.
        folders.append({eventLogDir, QStringLiteral("*.*")});
    }
    for (const auto &[dir, mask] : folders) {
        for (const QString &name : filesMatching(dir, mask))
            files << dir + QLatin1Char('/') + name;
        if (skippedLinks) {
            for (const QString &name : linksMatching(dir, mask))
                *skippedLinks << dir + QLatin1Char('/') + name;
        }
    }
    return files;
}

bool belongsInEventLog(const QString &fileName)
{
    // Characters 7 to 9: "KASSE_DAS.LOG" gives "DAS". A name shorter than 7 characters gives an
    // empty kind and returns false.
    const QString kind = fileName.mid(6, 3).toUpper();
    return kind == QLatin1String("DAS") || kind == QLatin1String("FIB") || kind == QLatin1String("SYS")
           || kind == QLatin1String("PLA");
}

} // namespace quendo::backup
