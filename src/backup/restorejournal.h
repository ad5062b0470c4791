#pragma once

#include "store/changejournal.h"

#include <QString>

namespace quendo::backup {

struct RestoreNote
{
    QString clientNr;      // the client restored into
    QString archiveName;   // file name of the archive
    QString archiveClient; // the client the archive was made of, empty when unknown
    int files = 0;         // files restored
};

// Records a restore in the change journal of the staged client files, so the
// row arrives together with the restored data or not at all, and the
// restored journal goes on as one verifiable chain. The row names the
// archive and the last row of the journal being replaced (read from
// currentDir), so what was dropped with the old data stays accountable, and
// the actor of session as who restored.
void journalRestore(const QString &stagedDir, const QString &currentDir, const RestoreNote &note,
                    const store::Session *session);

inline const QString kRestoreAction = store::journal::restoreAction();
inline const QString kRestoreTable = QStringLiteral("Datensicherung");

} // namespace quendo::backup
