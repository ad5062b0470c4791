/*
 * Restores an archive into a client folder and its event-log folder through a staging root.
 * restoreArchive creates the root and holds it while Staging::stage extracts every member into
 * neu/mandant or neu/eventlog and checks the header's counts. The optional beforeSwap hook then
 * sees the staged client files. Staging::swap moves the current files into alt and the staged ones
 * into place, writing markers that record how far it got. Every rename is recorded so a failure
 * can be undone in reverse; the root is removed afterwards unless the old files could not all be
 * put back.
 */
#include "restorearchive.h"

#include "archiveerror.h"
#include "archiveformat.h"
#include "archivereader.h"
#include "backupfiles.h"
#include "outputfile.h"
#include "progress.h"
#include "restorenames.h"
#include "restorestaging.h"

#include "common/atomicfile.h"
#include "common/filemodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>
#include <vector>

namespace quendo::backup {

namespace {

// One extracted member: where it sits in staging, the folder it goes to, and the name it takes
// there.
struct Staged
{
    QString stagedPath;
    QString finalDir;
    QString name;
};

// One completed rename, kept so rollBack can reverse it.
struct Move
{
    QString from;
    QString to;
};

class Staging
{
public:
    Staging(const RestoreFolders &folders, const QString &root, Progress &progress, const RestoreOptions &options)
        : m_folders(folders), m_root(root), m_progress(progress), m_options(options)
    {
    }

    // Reads the whole archive into the staging folder and checks it.
    RestoreResult stage(const QString &archivePath)
    {
        // Client and event-log members stage into separate subfolders because they go to different
        // targets; alt is made here too, ready for swap.
        const QString clientStage = m_root + QStringLiteral("/neu/mandant");
        const QString eventStage = m_root + QStringLiteral("/neu/eventlog");
        if (!common::makeFolders(clientStage) || !common::makeFolders(eventStage) ||
            !common::makeFolders(m_root + "/alt"))
            throw ArchiveError(QStringLiteral("Der Ordner >") + m_root + QStringLiteral("< kann nicht angelegt werden."));

        ArchiveReader reader(archivePath);
        m_progress.begin(QFileInfo(archivePath).fileName(), reader.size());
        RestoreResult result;
        qint64 total = 0;
        qint64 written = 0;
        QHash<QString, qsizetype> byName; // lower-case target -> index in m_staged
        ArchiveEntry entry;
        while (reader.next(entry)) {
            // The file list member is read past without being counted, so it takes no part in the
            // header's file count.
            if (entry.storedName == format::kFileList) {
                reader.readData([](const char *, std::size_t) {});
                continue;
            }
            // A next-disk member means a multi-part archive, which is refused as a whole before
            // anything is swapped.
            if (entry.storedName.startsWith(format::kNextDisk))
                throw ArchiveError(QStringLiteral("Die Datensicherung ist auf mehrere Dateien verteilt; "
                                                  "das Zurücklesen solcher Sicherungen wird nicht unterstützt."));
            ++result.inArchive;
            const QString storedFileName = restoreFileName(entry.storedName);
            // Reports the reader's position in the archive, the same measure as the size given to
            // begin(). A false answer cancels through ArchiveError::cancel.
            const auto report = [&] {
                if (!m_progress.step(storedFileName, reader.position()))
                    throw ArchiveError::cancel();
            };
            // Working files still add to the total, so the size check against the header adds up,
            // but nothing of them is written.
            if (isWorkingFile(storedFileName)) {
                // Locks and journals of a running session are no data.
                total += reader.readData([&](const char *, std::size_t) { report(); });
                continue;
            }
            // Members go to the event-log folder only when the folders name one; otherwise they
            // land in the client folder.
            const bool eventLog = !m_folders.eventLogDir.isEmpty() && belongsInEventLog(storedFileName);
            const QString name = restoredName(storedFileName, eventLog ? m_folders.eventLogDir : m_folders.clientDir);
            const QString finalDir = eventLog ? m_folders.eventLogDir : m_folders.clientDir;
            // A link in the folder would send the member to wherever it points.
            if (common::isSymbolicLink(finalDir) || common::isSymbolicLink(finalDir + QLatin1Char('/') + name))
                throw ArchiveError(QStringLiteral("Die Datei >") + finalDir + QLatin1Char('/') + name +
                                   QStringLiteral("< ist eine symbolische Verknüpfung; sie wird nicht überschrieben."));
            const QString stagedPath = (eventLog ? eventStage : clientStage) + QLatin1Char('/') + name;
            const QString key = (eventLog ? QStringLiteral("e/") : QStringLiteral("c/")) + name.toLower();
            // A member whose name matches an earlier one regardless of case replaces it. The
            // earlier staged file is deleted and erased, and the map is rebuilt because the erase
            // shifts later indices. E.g. staged [A, b, C] and B arrives: b goes, C moves from
            // index 2 to 1, then B is added at index 2.
            if (const auto it = byName.constFind(key); it != byName.constEnd()) {
                QFile::remove(m_staged[*it].stagedPath);
                m_staged.erase(m_staged.begin() + *it);
                byName.clear();
                for (qsizetype i = 0; i < qsizetype(m_staged.size()); ++i)
                    byName.insert((m_staged[i].finalDir == m_folders.clientDir ? QStringLiteral("c/")
                                                                                : QStringLiteral("e/"))
                                      + m_staged[i].name.toLower(),
                                  i);
            }
            // writeLimit applies to the whole restore: each file gets what remains after the bytes
            // already staged, never below zero. E.g. limit 1000 with 700 written leaves 300.
            const qint64 limit = m_options.writeLimit < 0 ? -1 : std::max<qint64>(0, m_options.writeLimit - written);
            OutputFile out(stagedPath, common::kSharedFileMode, limit);
            total += reader.readData([&](const char *data, std::size_t size) {
                out.write(data, qint64(size));
                report();
            });
            const QDateTime modified = entry.modified();
            // An invalid time leaves the file's time as written. finish also fsyncs, so every
            // staged file is on disk before the swap can start.
            out.finish(modified.isValid() ? modified.toSecsSinceEpoch() : -1);
            written += out.written();
            byName.insert(key, qsizetype(m_staged.size()));
            m_staged.push_back({stagedPath, eventLog ? m_folders.eventLogDir : m_folders.clientDir, name});
        }
        const ArchiveHeader &header = reader.header();
        // Both header checks run after the whole archive is read, so a damaged archive is refused
        // before any current file moves.
        if (header.fileCount != result.inArchive)
            throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + archivePath
                               + QStringLiteral("< ist beschädigt: Sie nennt ") + QString::number(header.fileCount)
                               + QStringLiteral(" Dateien, enthält aber ") + QString::number(result.inArchive)
                               + QLatin1Char('.'));
        if (header.totalSize != total)
            throw ArchiveError(QStringLiteral("Die Sicherungsdatei >") + archivePath
                               + QStringLiteral("< ist beschädigt: Sie nennt ") + QString::number(header.totalSize)
                               + QStringLiteral(" Bytes, enthält aber ") + QString::number(total)
                               + QStringLiteral(" Bytes."));
        // Counts staged files after working files and case duplicates were dropped, so it can be
        // below inArchive.
        result.restored = int(m_staged.size());
        return result;
    }

    QString stagedClientDir() const { return m_root + QStringLiteral("/neu/mandant"); }

    // Moves the current files aside and the staged ones in; on failure
    // everything moved goes back.
    void swap()
    {
        // Adoption runs before moveAside, so files added by beforeSwap also get their
        // case-differing namesakes moved aside.
        adoptAddedFiles();
        try {
            moveAside();
            // From here on a later run knows every replaceable file in the
            // folders to be a restored one.
            mark(staging::kAsideComplete);
            // ensureFolder runs per file because a target folder may not exist yet; any folder it
            // creates is recorded for rollBack.
            for (const Staged &s : m_staged) {
                ensureFolder(s.finalDir);
                move(s.stagedPath, s.finalDir + QLatin1Char('/') + s.name);
            }
            // The folders are synced before the swap-complete marker is written, so that marker
            // follows the renames to the disk.
            common::syncFolder(m_folders.clientDir);
            if (!m_folders.eventLogDir.isEmpty() && QFileInfo(m_folders.eventLogDir).isDir())
                common::syncFolder(m_folders.eventLogDir);
            mark(staging::kSwapComplete);
        } catch (const ArchiveError &e) {
            // If every move is undone, the aside marker is deleted and the original error
            // rethrown. If not, the root is marked for checking and the new error names alt, which
            // makes restoreArchive keep the root.
            if (!rollBack()) {
                markStaging(m_root, staging::kNeedsCheck);
                throw ArchiveError(e.text() + QStringLiteral("\nDie bisherigen Dateien konnten nicht vollständig "
                                                             "zurückgestellt werden; sie liegen in >")
                                   + m_root + QStringLiteral("/alt<."));
            }
            QFile::remove(m_root + QLatin1Char('/') + staging::kAsideComplete);
            throw;
        }
    }

private:
    // A file added to the staged client files before the swap (a change
    // journal the archive did not hold) goes in with the others.
    void adoptAddedFiles()
    {
        const QString dir = stagedClientDir();
        // Hidden and system entries are listed too; files already staged are recognised by their
        // full path.
        for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QString path = dir + QLatin1Char('/') + name;
            const bool known = std::any_of(m_staged.begin(), m_staged.end(),
                                           [&path](const Staged &s) { return s.stagedPath == path; });
            if (!known && !isWorkingFile(name))
                m_staged.push_back({path, m_folders.clientDir, name});
        }
    }

    void mark(const QString &marker)
    {
        // A marker that cannot be written fails the swap, since the markers are what a later run
        // goes by.
        if (!markStaging(m_root, marker))
            throw ArchiveError(QStringLiteral("Im Ordner >") + m_root
                               + QStringLiteral("< kann nicht geschrieben werden."));
    }

    void moveAside()
    {
        // Every replaceable file goes aside, not only those the archive holds, so current files
        // missing from the archive do not survive the restore.
        QStringList clientFiles = replaceableFiles(m_folders.clientDir, m_folders.masks);
        QStringList eventFiles = replaceableFiles(m_folders.eventLogDir, {QStringLiteral("*.*")});
        // A file whose name differs from a restored one only in letter case
        // would otherwise stand beside it.
        for (const Staged &s : m_staged) {
            const bool eventLog = s.finalDir != m_folders.clientDir;
            for (const QString &existing : replaceableFiles(s.finalDir, {s.name})) {
                QStringList &list = eventLog ? eventFiles : clientFiles;
                if (!list.contains(existing))
                    list << existing;
            }
        }
        const QString clientAside = m_root + QStringLiteral("/alt/mandant");
        const QString eventAside = m_root + QStringLiteral("/alt/eventlog");
        // Results go unchecked here; a missing aside folder shows up as a failed move.
        common::makeFolders(clientAside);
        common::makeFolders(eventAside);
        for (const QString &f : clientFiles)
            move(m_folders.clientDir + QLatin1Char('/') + f, clientAside + QLatin1Char('/') + f);
        for (const QString &f : eventFiles)
            move(m_folders.eventLogDir + QLatin1Char('/') + f, eventAside + QLatin1Char('/') + f);
    }

    void ensureFolder(const QString &dir)
    {
        if (QFileInfo(dir).isDir())
            return;
        // Finds the topmost folder to be created. E.g. for a/b/c where only a exists, missing ends
        // as a/b, and rollBack removes c, then b, and stops before a.
        QString missing = dir;
        while (!QFileInfo(QFileInfo(missing).absolutePath()).isDir())
            missing = QFileInfo(missing).absolutePath();
        if (!common::makeFolders(dir))
            throw ArchiveError(QStringLiteral("Der Ordner >") + dir + QStringLiteral("< kann nicht angelegt werden."));
        m_createdFolders.push_back({missing, dir});
    }

    void move(const QString &from, const QString &to)
    {
        const QByteArray f = QFile::encodeName(from);
        const QByteArray t = QFile::encodeName(to);
        // A rename hook in the options replaces ::rename when set. Each successful move is
        // recorded for rollBack.
        const int rc = m_options.rename ? m_options.rename(f.constData(), t.constData())
                                        : ::rename(f.constData(), t.constData());
        if (rc != 0)
            throw ArchiveError(QStringLiteral("Die Datei >") + from + QStringLiteral("< kann nicht ersetzt werden: ")
                               + QString::fromLocal8Bit(std::strerror(errno)));
        m_moves.push_back({from, to});
    }

    bool rollBack()
    {
        bool complete = true;
        // Moves are undone newest first, reversing their order. Every one is attempted even after
        // a failure, and complete reports whether all succeeded.
        for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it) {
            const QByteArray f = QFile::encodeName(it->to);
            const QByteArray t = QFile::encodeName(it->from);
            const int rc = m_options.rename ? m_options.rename(f.constData(), t.constData())
                                            : ::rename(f.constData(), t.constData());
            complete = complete && rc == 0;
        }
        m_moves.clear();
        // rmdir fails on a non-empty folder and ends the walk up, so a folder that holds other
        // files is kept.
        for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it) {
            // Only the folders this restore made, and only while empty.
            for (QString d = it->second; d.size() >= it->first.size(); d = QFileInfo(d).absolutePath()) {
                if (!QDir().rmdir(d))
                    break;
            }
        }
        return complete;
    }

    // A reference to restoreArchive's argument, which outlives this object just as options does.
    const RestoreFolders &m_folders;
    QString m_root;
    Progress &m_progress;
    const RestoreOptions &m_options;
    std::vector<Staged> m_staged;
    std::vector<Move> m_moves;
    std::vector<std::pair<QString, QString>> m_createdFolders; // topmost created, the folder wanted
};

} // namespace

QString RestoreFolders::stagingRoot() const
{
    // An explicit staging folder wins; otherwise the default sibling of the client folder is used.
    return staging.isEmpty() ? stagingFolder(clientDir) : staging;
}

QString stagingFolder(const QString &clientDir)
{
    const QFileInfo client(clientDir);
    // E.g. /data/M01 gives /data/.M01.zuruecklesen.
    return client.absolutePath() + QStringLiteral("/.") + client.fileName() + QStringLiteral(".zuruecklesen");
}

RestoreResult restoreArchive(const QString &archivePath, const RestoreFolders &folders, Progress &progress,
                             const RestoreOptions &options)
{
    const QString root = folders.stagingRoot();
    // An existing root belongs to an unfinished restore and may hold the only copy of the previous
    // data, so it is neither reused nor deleted.
    if (QFileInfo::exists(root))
        throw ArchiveError(QStringLiteral("Der Ordner >") + root
                           + QStringLiteral("< eines früheren, nicht beendeten Zurücklesens ist noch vorhanden. "
                                            "Bitte prüfen Sie ihn (er kann die vorherigen Daten enthalten) und "
                                            "entfernen Sie ihn, bevor Sie erneut Daten zurücklesen."));
    if (!common::makeFolders(root))
        throw ArchiveError(QStringLiteral("Der Ordner >") + root + QStringLiteral("< kann nicht angelegt werden."));
    Staging staging(folders, root, progress, options);
    RestoreResult result;
    bool keepRoot = false;
    int owner = -1;
    try {
        // The descriptor from holdStaging stays open through stage and swap and is closed on every
        // exit path.
        owner = holdStaging(root);
        result = staging.stage(archivePath);
        // Runs after staging is complete and checked, before any current file moves; an exception
        // here aborts with the folders untouched.
        if (options.beforeSwap)
            options.beforeSwap(staging.stagedClientDir());
        try {
            staging.swap();
        } catch (const ArchiveError &e) {
            // The root is kept only when the error names its alt folder, which swap does when the
            // old files could not all be put back.
            keepRoot = e.text().contains(root + QStringLiteral("/alt"));
            throw;
        }
    } catch (...) {
        // Any failure, a cancel included, removes the staging folder unless it holds the old
        // files, closes the hold and ends the progress, then rethrows.
        if (!keepRoot)
            removeStaging(root);
        if (owner >= 0)
            ::close(owner);
        progress.end();
        throw;
    }
    // After success the staged files have all moved out, and the previous files in alt go with the
    // root.
    removeStaging(root);
    ::close(owner);
    progress.end();
    return result;
}

} // namespace quendo::backup
