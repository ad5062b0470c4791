#include "restorearchive.h"

#include "archiveerror.h"
#include "archiveformat.h"
#include "archivereader.h"
#include "backupfiles.h"
#include "outputfile.h"
#include "progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace quendo::backup {

namespace {

struct Staged
{
    QString stagedPath;
    QString finalDir;
    QString name;
};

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
        const QString clientStage = m_root + QStringLiteral("/neu/mandant");
        const QString eventStage = m_root + QStringLiteral("/neu/eventlog");
        if (!QDir().mkpath(clientStage) || !QDir().mkpath(eventStage) || !QDir().mkpath(m_root + "/alt"))
            throw ArchiveError(QStringLiteral("Der Ordner >") + m_root + QStringLiteral("< kann nicht angelegt werden."));

        ArchiveReader reader(archivePath);
        m_progress.begin(QFileInfo(archivePath).fileName(), reader.size());
        RestoreResult result;
        qint64 total = 0;
        qint64 written = 0;
        QHash<QString, qsizetype> byName; // lower-case target -> index in m_staged
        ArchiveEntry entry;
        while (reader.next(entry)) {
            if (entry.storedName == format::kFileList) {
                reader.readData([](const char *, std::size_t) {});
                continue;
            }
            if (entry.storedName.startsWith(format::kNextDisk))
                throw ArchiveError(QStringLiteral("Die Datensicherung ist auf mehrere Dateien verteilt; "
                                                  "das Zurücklesen solcher Sicherungen wird nicht unterstützt."));
            ++result.inArchive;
            const QString name = restoreFileName(entry.storedName);
            const auto report = [&] {
                if (!m_progress.step(name, reader.position()))
                    throw ArchiveError::cancel();
            };
            if (isWorkingFile(name)) {
                // Locks and journals of a running session are no data.
                total += reader.readData([&](const char *, std::size_t) { report(); });
                continue;
            }
            const bool eventLog = belongsInEventLog(name);
            const QString stagedPath = (eventLog ? eventStage : clientStage) + QLatin1Char('/') + name;
            const QString key = (eventLog ? QStringLiteral("e/") : QStringLiteral("c/")) + name.toLower();
            if (const auto it = byName.constFind(key); it != byName.constEnd()) {
                QFile::remove(m_staged[*it].stagedPath);
                m_staged.erase(m_staged.begin() + *it);
                byName.clear();
                for (qsizetype i = 0; i < qsizetype(m_staged.size()); ++i)
                    byName.insert((belongsInEventLog(m_staged[i].name) ? QStringLiteral("e/") : QStringLiteral("c/"))
                                      + m_staged[i].name.toLower(),
                                  i);
            }
            const qint64 limit = m_options.writeLimit < 0 ? -1 : std::max<qint64>(0, m_options.writeLimit - written);
            OutputFile out(stagedPath, limit);
            total += reader.readData([&](const char *data, std::size_t size) {
                out.write(data, qint64(size));
                report();
            });
            const QDateTime modified = entry.modified();
            out.finish(modified.isValid() ? modified.toSecsSinceEpoch() : -1);
            written += out.written();
            byName.insert(key, qsizetype(m_staged.size()));
            m_staged.push_back({stagedPath, eventLog ? m_folders.eventLogDir : m_folders.clientDir, name});
        }
        const ArchiveHeader &header = reader.header();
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
        result.restored = int(m_staged.size());
        return result;
    }

    // Moves the current files aside and the staged ones in; on failure
    // everything moved goes back.
    void swap()
    {
        try {
            moveAside();
            for (const Staged &s : m_staged) {
                ensureFolder(s.finalDir);
                move(s.stagedPath, s.finalDir + QLatin1Char('/') + s.name);
            }
        } catch (const ArchiveError &e) {
            if (!rollBack())
                throw ArchiveError(e.text() + QStringLiteral("\nDie bisherigen Dateien konnten nicht vollständig "
                                                             "zurückgestellt werden; sie liegen in >")
                                   + m_root + QStringLiteral("/alt<."));
            throw;
        }
        syncFolder(m_folders.clientDir);
        if (QFileInfo(m_folders.eventLogDir).isDir())
            syncFolder(m_folders.eventLogDir);
    }

private:
    void moveAside()
    {
        QStringList clientFiles = replaceable(m_folders.clientDir, QStringLiteral("Kasse_*.*"));
        QStringList eventFiles = replaceable(m_folders.eventLogDir, QStringLiteral("*.*"));
        // A file whose name differs from a restored one only in letter case
        // would otherwise stand beside it.
        for (const Staged &s : m_staged) {
            const bool eventLog = s.finalDir == m_folders.eventLogDir;
            for (const QString &existing : replaceable(s.finalDir, s.name)) {
                QStringList &list = eventLog ? eventFiles : clientFiles;
                if (!list.contains(existing))
                    list << existing;
            }
        }
        const QString clientAside = m_root + QStringLiteral("/alt/mandant");
        const QString eventAside = m_root + QStringLiteral("/alt/eventlog");
        QDir().mkpath(clientAside);
        QDir().mkpath(eventAside);
        for (const QString &f : clientFiles)
            move(m_folders.clientDir + QLatin1Char('/') + f, clientAside + QLatin1Char('/') + f);
        for (const QString &f : eventFiles)
            move(m_folders.eventLogDir + QLatin1Char('/') + f, eventAside + QLatin1Char('/') + f);
    }

    // Files that a restore replaces: the mask's files including the journals
    // of old tables (played back onto a restored table they would damage it),
    // without the row-lock files and the booking lock of running sessions.
    static QStringList replaceable(const QString &dir, const QString &mask)
    {
        QStringList names;
        const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString &e : entries) {
            if ((isTemporaryFile(e) || !isWorkingFile(e)) && matchesMask(e, mask))
                names << e;
        }
        return names;
    }

    void ensureFolder(const QString &dir)
    {
        if (QFileInfo(dir).isDir())
            return;
        QString missing = dir;
        while (!QFileInfo(QFileInfo(missing).absolutePath()).isDir())
            missing = QFileInfo(missing).absolutePath();
        if (!QDir().mkpath(dir))
            throw ArchiveError(QStringLiteral("Der Ordner >") + dir + QStringLiteral("< kann nicht angelegt werden."));
        m_createdFolders.push_back({missing, dir});
    }

    void move(const QString &from, const QString &to)
    {
        const QByteArray f = QFile::encodeName(from);
        const QByteArray t = QFile::encodeName(to);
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
        for (auto it = m_moves.rbegin(); it != m_moves.rend(); ++it) {
            const QByteArray f = QFile::encodeName(it->to);
            const QByteArray t = QFile::encodeName(it->from);
            const int rc = m_options.rename ? m_options.rename(f.constData(), t.constData())
                                            : ::rename(f.constData(), t.constData());
            complete = complete && rc == 0;
        }
        m_moves.clear();
        for (auto it = m_createdFolders.rbegin(); it != m_createdFolders.rend(); ++it) {
            // Only the folders this restore made, and only while empty.
            for (QString d = it->second; d.size() >= it->first.size(); d = QFileInfo(d).absolutePath()) {
                if (!QDir().rmdir(d))
                    break;
            }
        }
        return complete;
    }

    const RestoreFolders &m_folders;
    QString m_root;
    Progress &m_progress;
    const RestoreOptions &m_options;
    std::vector<Staged> m_staged;
    std::vector<Move> m_moves;
    std::vector<std::pair<QString, QString>> m_createdFolders; // topmost created, the folder wanted
};

} // namespace

QString stagingFolder(const QString &clientDir)
{
    const QFileInfo client(clientDir);
    return client.absolutePath() + QStringLiteral("/.") + client.fileName() + QStringLiteral(".zuruecklesen");
}

RestoreResult restoreArchive(const QString &archivePath, const RestoreFolders &folders, Progress &progress,
                             const RestoreOptions &options)
{
    const QString root = stagingFolder(folders.clientDir);
    if (QFileInfo::exists(root))
        throw ArchiveError(QStringLiteral("Der Ordner >") + root
                           + QStringLiteral("< eines früheren, nicht beendeten Zurücklesens ist noch vorhanden. "
                                            "Bitte prüfen Sie ihn (er kann die vorherigen Daten enthalten) und "
                                            "entfernen Sie ihn, bevor Sie erneut Daten zurücklesen."));
    Staging staging(folders, root, progress, options);
    RestoreResult result;
    bool keepRoot = false;
    try {
        result = staging.stage(archivePath);
        try {
            staging.swap();
        } catch (const ArchiveError &e) {
            keepRoot = e.text().contains(root + QStringLiteral("/alt"));
            throw;
        }
    } catch (...) {
        if (!keepRoot)
            QDir(root).removeRecursively();
        progress.end();
        throw;
    }
    QDir(root).removeRecursively();
    progress.end();
    return result;
}

} // namespace quendo::backup
