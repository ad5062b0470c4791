/*
 * Decides whether a client folder may be used as far as its change journal goes. A journal that
 * exists and is not empty passes at once. A missing or empty one is recreated only while no line
 * table of the folder holds a line. Otherwise the user gets an error that names the client and how
 * to start a new journal, and the client is refused.
 */
#include "clientjournal.h"

#include "prompts.h"

#include "store/changejournal.h"
#include "store/store.h"

#include <QDir>

namespace quendo::app {

bool hasBookedLines(const QString &clientDir)
{
    // Line tables and their split tables: Kasse_Bu<register>[_AT].DB.
    const QStringList names =
        QDir(clientDir).entryList({QStringLiteral("Kasse_Bu*.DB")}, QDir::Files | QDir::NoDotAndDotDot);
    // Stops at the first table that holds a line. A folder with no matching file yields false, so
    // its journal gets created.
    for (const QString &name : names) {
        store::Table lines;
        lines.setDirectory(clientDir);
        lines.setTableName(name);
        lines.open();
        if (!lines.isEmpty())
            return true;
    }
    return false;
}

QString missingJournalText(const QString &programDir, const QString &clientNr, const QString &clientKbz)
{
    return QStringLiteral("Das Änderungsjournal fehlt oder ist leer, obwohl für Mandant %1 (%2) Kassenzeilen gebucht "
                          "sind. Es wurde entfernt; solange es fehlt, wird der Mandant nicht geöffnet. Stellen Sie es "
                          "aus einer Sicherung wieder her, oder beginnen Sie ein neues Journal mit: quendo-admin "
                          "journal neu --dir %3 --client %1 --ja")
        .arg(clientNr, clientKbz, QDir::toNativeSeparators(programDir));
}

bool checkClientJournal(const QString &programDir, const QString &clientDir, const QString &clientNr,
                        const QString &clientKbz, Prompts &prompts)
{
    if (!store::journal::isMissingOrEmpty(clientDir))
        return true;
    if (hasBookedLines(clientDir)) {
        prompts.error(missingJournalText(programDir, clientNr, clientKbz));
        return false;
    }
    // A failed creation is swallowed and the client still opens (true), without a journal.
    try {
        store::journal::createIfMissing(clientDir);
    } catch (const store::StoreError &) {
        // Without write rights the first save reports it.
    }
    return true;
}

} // namespace quendo::app
