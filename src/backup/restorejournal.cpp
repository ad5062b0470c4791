/*
 * Writes one change-journal row for a restore into the staged client folder. The row's old values
 * point at the last row of the journal being replaced, and its new values describe the archive.
 */
#include "restorejournal.h"

#include "store/changejournal.h"

namespace quendo::backup {

void journalRestore(const QString &stagedDir, const QString &currentDir, const RestoreNote &note,
                    const store::Session *session)
{
    store::journal::Entry event;
    event.action = kRestoreAction;
    event.table = kRestoreTable;
    event.key = note.clientNr;
    // With no current journal, oldValues stays unset. An empty journal gives LFDNR=0; otherwise
    // the last row's sequence number and chain value are recorded.
    if (store::journal::exists(currentDir)) {
        const QVector<store::journal::Entry> replaced = store::journal::readAll(currentDir);
        event.oldValues = replaced.isEmpty() ? QStringLiteral("LFDNR=0")
                                             : QStringLiteral("LFDNR=") + QString::number(replaced.last().seq) +
                                                   QStringLiteral("; KETTE=") + replaced.last().chain;
    }
    // Fields are separated by "; ", so semicolons in the archive name become commas. Example:
    // archive "a;b.zip" of an unknown client with 4 files gives "ARCHIV=a,b.zip; MANDANT=?;
    // DATEIEN=4".
    event.newValues =
        QStringLiteral("ARCHIV=") + QString(note.archiveName).replace(QLatin1Char(';'), QLatin1Char(',')) +
        QStringLiteral("; MANDANT=") + (note.archiveClient.isEmpty() ? QStringLiteral("?") : note.archiveClient) +
        QStringLiteral("; DATEIEN=") + QString::number(note.files);
    store::journal::appendEvent(stagedDir, event, session);
}

} // namespace quendo::backup
