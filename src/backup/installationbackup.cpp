/*
 * Backs up and restores the program folder's installation-wide files: those matching Kasse_*.* and
 * *.INI, minus working files and symbolic links. The backup writes them into an archive in the
 * Kasse_Backup subfolder, with a title that carries the anchor of the program folder's current
 * journal. The restore first checks that title. It then takes the user table's write lock so
 * nobody can log in, refuses while anyone is present and deals with any leftover staging folder.
 * Last, it runs the generic restoreArchive with a beforeSwap hook that records the restore in the
 * staged journal.
 */
#include "installationbackup.h"

#include "store/changejournal.h"
#include "store/storeerror.h"

#include "archiveerror.h"
#include "archivereader.h"
#include "archivewriter.h"
#include "backupfiles.h"
#include "restorejournal.h"
#include "restorestaging.h"

#include "app/opentable.h"
#include "app/presence.h"
#include "common/filemodes.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::backup {

QStringList installationMasks()
{
    return {QStringLiteral("Kasse_*.*"), QStringLiteral("*.INI")};
}

// Working files and symbolic links are skipped. Each entry returned is a full path, programDir +
// '/' + name, not the bare name that replaceableFiles yields.
QStringList installationFiles(const QString &programDir)
{
    QStringList files;
    for (const QString &name : replaceableFiles(programDir, installationMasks()))
        if (!isWorkingFile(name) && !common::isSymbolicLink(programDir + QLatin1Char('/') + name))
            files << programDir + QLatin1Char('/') + name;
    return files;
}

QString installationBackupDir(const QString &programDir)
{
    return programDir + QStringLiteral("/Kasse_Backup");
}

// The client folder is programDir itself, with no event-log folder. The staging root is a hidden
// folder inside programDir instead of the default sibling that stagingFolder() would derive.
RestoreFolders installationFolders(const QString &programDir)
{
    return {programDir, QString(), installationMasks(), programDir + QStringLiteral("/.installation.zuruecklesen")};
}

QString backupInstallation(const QString &programDir, const QDateTime &now, Progress &progress)
{
    const QString dir = installationBackupDir(programDir);
    if (!QDir().mkpath(dir))
        throw ArchiveError(QStringLiteral("Das Sicherungsverzeichnis >") + dir +
                           QStringLiteral("< kann nicht angelegt werden."));
    const QString path = dir + QLatin1Char('/') + archiveFileName(now, dir, QStringLiteral("INSTALLATION"));
    // The title anchors the program folder's journal (users and rights).
    QString title = kInstallationArchiveTitle;
    try {
        // A StoreError from the journal lookup is rethrown as ArchiveError, so callers only ever
        // see the one error type the header promises.
        title += QLatin1Char(' ') + store::journal::anchorText(store::journal::current(programDir));
    } catch (const store::StoreError &e) {
        throw ArchiveError(e.text());
    }
    writeArchive(path, title, installationFiles(programDir), progress);
    return path;
}

RestoreResult restoreInstallation(const QString &programDir, const QString &archivePath, const store::Session *session,
                                  Progress &progress, const RestoreOptions &options)
{
    // Two titles pass: the bare title, and the title followed by " Journal: " and more, which is
    // the form with an appended anchor.
    const QString title = readArchiveHeader(archivePath).title;
    if (title != kInstallationArchiveTitle &&
        !title.startsWith(kInstallationArchiveTitle + QStringLiteral(" Journal: ")))
        throw ArchiveError(QStringLiteral("Die Datei >") + QFileInfo(archivePath).fileName() +
                           QStringLiteral("< ist keine Datensicherung der Installation."));
    // A login marks the user in this table: holding its write lock keeps
    // everyone out from the check until the files are swapped.
    store::Table users;
    app::openTable(users, programDir, store::tables::kUser);
    // noLogins lives to the end of the function, so the lock covers the presence check and the
    // whole restoreArchive call, including the swap.
    store::Transaction noLogins({&users});
    const QStringList present = app::usersPresent(programDir, QString());
    if (!present.isEmpty())
        throw ArchiveError(QStringLiteral("Es sind noch Benutzer angemeldet (") + present.join(QStringLiteral(", ")) +
                           QStringLiteral("). Die Installation kann erst zurückgelesen werden, wenn sich alle "
                                          "abgemeldet haben."));
    const RestoreFolders folders = installationFolders(programDir);
    // A staging folder left by an earlier killed restore is dealt with first, because
    // restoreArchive refuses to start while its staging root exists.
    recoverStaging(folders);
    RestoreOptions withJournal = options;
    // The caller's own beforeSwap runs first. Then the journal entry is written into the staged
    // folder, so it goes into place together with the restored files. The count passed is the
    // number of files staged at that moment.
    withJournal.beforeSwap = [&](const QString &stagedDir) {
        if (options.beforeSwap)
            options.beforeSwap(stagedDir);
        try {
            journalRestore(stagedDir, programDir,
                           {QStringLiteral("Installation"), QFileInfo(archivePath).fileName(),
                            QStringLiteral("Installation"), int(QDir(stagedDir).entryList(QDir::Files).size())},
                           session);
        } catch (const store::StoreError &e) {
            // This throws from beforeSwap, before any current file has moved, so restoreArchive
            // removes the staging folder and the installation stays as it was.
            throw ArchiveError(e.text());
        }
    };
    return restoreArchive(archivePath, folders, progress, withJournal);
}

} // namespace quendo::backup
