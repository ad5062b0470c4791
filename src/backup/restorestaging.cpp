/*
 * Manages the staging folder of a restore and repairs the folders after a run that was killed.
 * holdStaging takes a lock on the owner file that is tied to the process, and markStaging writes
 * step markers that survive a crash. recoverStaging reads the lock and markers: it refuses while
 * the owner lives or PRUEFEN is set, and removes the folder when FERTIG is set. Otherwise it
 * discards files already moved in and moves the aside files back. removeStaging deletes the
 * subfolders before the markers.
 */
#include "restorestaging.h"

#include "archiveerror.h"
#include "backupfiles.h"
#include "outputfile.h"
#include "restorearchive.h"

#include "app/bookinglock.h"
#include "common/atomicfile.h"
#include "common/filemodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quendo::backup {

namespace {

struct flock wholeFile(short type)
{
    // l_start and l_len stay zero, and a length of zero reaches to the end of the file, so the
    // lock covers the whole file.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// A live holder of the owner lock means a restore is still running in this staging folder.
bool ownerAlive(const QString &root)
{
    return app::lockedByLiveProcess(root + QLatin1Char('/') + staging::kOwnerLock);
}

bool has(const QString &root, const QString &marker)
{
    return QFileInfo::exists(root + QLatin1Char('/') + marker);
}

void moveFile(const QString &from, const QString &to)
{
    // A plain rename, so the move works only within one file system. The system's error text goes
    // into the message.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw ArchiveError(QStringLiteral("Die Datei >") + from +
                           QStringLiteral("< kann nicht zurückgestellt werden: ") +
                           QString::fromLocal8Bit(std::strerror(errno)));
}

// Moves every file of from into to; true when there was one.
bool moveAll(const QString &from, const QString &to)
{
    // A missing source folder lists no files. The target is created only when there is something
    // to move.
    const QStringList names = QDir(from).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (!names.isEmpty() && !common::makeFolders(to))
        throw ArchiveError(QStringLiteral("Der Ordner >") + to + QStringLiteral("< kann nicht angelegt werden."));
    for (const QString &name : names)
        moveFile(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
    // The result tells recoverStaging whether anything was put back, which decides between
    // RolledBack and Unchanged.
    return !names.isEmpty();
}

QStringList eventLogMasks()
{
    // Every file of the event-log folder counts as replaceable.
    return {QStringLiteral("*.*")};
}

} // namespace

QStringList replaceableFiles(const QString &dir, const QStringList &masks)
{
    QStringList names;
    if (dir.isEmpty())
        return names;
    // Sorted by name. An empty dir returns an empty list before any listing.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &e : entries) {
        // Old journals and temporary files go too: played back onto a
        // restored table a journal would damage it.
        if (!isTemporaryFile(e) && isWorkingFile(e))
            continue;
        for (const QString &mask : masks) {
            if (matchesMask(e, mask)) {
                names << e;
                break;
            }
        }
    }
    return names;
}

int holdStaging(const QString &root)
{
    const QString path = root + QLatin1Char('/') + staging::kOwnerLock;
    const int fd = common::openSharedFile(path, O_RDWR, common::kSharedFileMode);
    struct flock lock = wholeFile(F_WRLCK);
    // F_OFD_SETLK does not wait: it fails at once when another open file already holds a
    // conflicting lock.
    if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        // errno is saved before close, which may overwrite it.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw ArchiveError(QStringLiteral("Die Datei >") + path + QStringLiteral("< kann nicht gesperrt werden: ") +
                           QString::fromLocal8Bit(std::strerror(error)));
    }
    return fd;
}

bool markStaging(const QString &root, const QString &marker)
{
    const int fd = common::openSharedFile(root + QLatin1Char('/') + marker, O_WRONLY, common::kSharedFileMode);
    if (fd < 0)
        return false;
    // The file and then its folder are synced, so the marker's directory entry survives a crash.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced && common::syncFolder(root);
}

void removeStaging(const QString &root)
{
    // The old and new files go first, the markers and owner lock next, and the root last.
    for (const char *sub : {"alt", "verworfen", "neu"})
        QDir(root + QLatin1Char('/') + QLatin1String(sub)).removeRecursively();
    for (const QLatin1String marker : {staging::kNewRemoved, staging::kAsideComplete, staging::kSwapComplete,
                                       staging::kNeedsCheck, staging::kOwnerLock})
        QFile::remove(root + QLatin1Char('/') + marker);
    QDir(root).removeRecursively();
}

StagingRecovery recoverStaging(const RestoreFolders &folders)
{
    const QString root = folders.stagingRoot();
    if (!QFileInfo::exists(root))
        return StagingRecovery::None;
    if (ownerAlive(root))
        throw ArchiveError(QStringLiteral("Der Ordner >") + root +
                           QStringLiteral("< wird von einem laufenden Zurücklesen benutzt. Bitte warten Sie, bis es "
                                          "beendet ist."));
    // Nothing is touched: a failed undo is left for a person to sort out.
    if (has(root, staging::kNeedsCheck))
        throw ArchiveError(QStringLiteral("Der Ordner >") + root +
                           QStringLiteral("< eines früheren, nicht beendeten Zurücklesens ist noch vorhanden. "
                                          "Bitte prüfen Sie ihn (er kann die vorherigen Daten enthalten) und "
                                          "entfernen Sie ihn, bevor Sie erneut Daten zurücklesen."));
    // The swap had ended, so the restored files stay and only the staging folder goes.
    if (has(root, staging::kSwapComplete)) {
        removeStaging(root);
        return StagingRecovery::Completed;
    }
    const QString clientAside = root + QStringLiteral("/alt/mandant");
    const QString eventAside = root + QStringLiteral("/alt/eventlog");
    bool moved = false;
    // Once the old files are all aside, the replaceable files now in the folders came from the
    // archive and are moved to verworfen. NEU_ENTFERNT is then written before any old file
    // returns. Without it, a kill during the move-back would make a later run discard the returned
    // old files as new ones.
    if (has(root, staging::kAsideComplete) && !has(root, staging::kNewRemoved)) {
        // Every replaceable file in the folders now came from the archive.
        const auto discard = [&root](const QString &dir, const QStringList &masks, const QString &to) {
            const QStringList names = replaceableFiles(dir, masks);
            if (!names.isEmpty() && !common::makeFolders(to))
                throw ArchiveError(QStringLiteral("Der Ordner >") + to +
                                   QStringLiteral("< kann nicht angelegt werden."));
            for (const QString &name : names)
                moveFile(dir + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        };
        discard(folders.clientDir, folders.masks, root + QStringLiteral("/verworfen/mandant"));
        if (!folders.eventLogDir.isEmpty() && QFileInfo(folders.eventLogDir).isDir())
            discard(folders.eventLogDir, eventLogMasks(), root + QStringLiteral("/verworfen/eventlog"));
        if (!markStaging(root, staging::kNewRemoved))
            throw ArchiveError(QStringLiteral("Im Ordner >") + root +
                               QStringLiteral("< kann nicht geschrieben werden."));
        moved = true;
    }
    // moveAll comes before "|| moved", so it runs even when moved is already true.
    moved = moveAll(clientAside, folders.clientDir) || moved;
    if (!folders.eventLogDir.isEmpty())
        moved = moveAll(eventAside, folders.eventLogDir) || moved;
    // The sync results are not checked. The staging folder is removed whatever they are.
    common::syncFolder(folders.clientDir);
    if (!folders.eventLogDir.isEmpty() && QFileInfo(folders.eventLogDir).isDir())
        common::syncFolder(folders.eventLogDir);
    removeStaging(root);
    return moved ? StagingRecovery::RolledBack : StagingRecovery::Unchanged;
}

// Maps each recovery outcome to its protocol line. None gives no line, so nothing is logged when
// no staging folder was found.
QString recoveryLine(StagingRecovery recovery, const QString &root)
{
    switch (recovery) {
    case StagingRecovery::None:
        return {};
    case StagingRecovery::Unchanged:
        return QStringLiteral("... Ordner >") + root +
               QStringLiteral("< eines abgebrochenen Zurücklesens entfernt; die Daten waren unverändert.");
    case StagingRecovery::RolledBack:
        return QStringLiteral("... Ordner >") + root +
               QStringLiteral("< eines abgebrochenen Zurücklesens gefunden; die vorherigen Daten wurden "
                              "wiederhergestellt.");
    case StagingRecovery::Completed:
        return QStringLiteral("... Ordner >") + root +
               QStringLiteral("< eines vollständig beendeten Zurücklesens entfernt.");
    }
    return {};
}

} // namespace quendo::backup
