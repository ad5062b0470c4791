/*
 * Builds the session a quendo-admin command works in and loads its client the way the program's
 * client choice does: adminSession fills folders, actor and a fresh store session, then loadClient
 * validates the number, looks it up in the client table, sets directories, repairs an interrupted
 * restore, checks the change journal and reads the shift time. The year helpers check --year
 * values before a command uses them.
 */
#include "clientsession.h"

#include "actor.h"
#include "arguments.h"

#include "app/clientjournal.h"
#include "app/installation.h"
#include "app/prompts.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "backup/killedrestore.h"
#include "masterdata/clientcreation.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace quendo::admin {

app::SessionContext adminSession(const QString &dir, const QString &clientNr)
{
    app::SessionContext session;
    session.programDir = QFileInfo(dir).absoluteFilePath();
    session.eventLogDir = session.programDir;
    session.userKbz = actorName();
    session.clientNr = clientNr.trimmed();
    // Each call opens its own store session under the tool's actor.
    session.store = actorStoreSession();
    return session;
}

app::SessionContext adminSession(const Arguments &arguments)
{
    return adminSession(arguments.option(QStringLiteral("dir")).value_or(QString()),
                        arguments.option(QStringLiteral("client")).value_or(QString()));
}

bool loadClient(app::SessionContext &session, app::Prompts &prompts, app::ShiftTimeMode mode, JournalCheck journal)
{
    // The number is checked before any table is opened.
    if (!masterdata::ClientCreation::isValidNumber(session.clientNr)) {
        prompts.error(QStringLiteral("Die Mandantennummer darf nur aus Ziffern bestehen."));
        return false;
    }
    store::Table clients;
    clients.setDirectory(session.programDir);
    clients.setTableName(store::tables::kFStamm);
    clients.open();
    if (!clients.locate(QStringLiteral("ENR"), {session.clientNr})) {
        prompts.error(QStringLiteral("Der Mandant ") + session.clientNr + QStringLiteral(" existiert nicht."));
        return false;
    }
    session.clientKbz = clients.fieldByName(QStringLiteral("KBZ")).asString();
    session.setClientDirectories();
    // If the client's own protocol folder does not exist, lines fall back to the program folder.
    if (!QFileInfo(session.eventLogDir).isDir())
        session.eventLogDir = session.programDir;
    // A restore killed on its way is put right before anything reads the client.
    app::ProtocolWriter sysLog(session, prompts);
    if (!backup::recoverKilledRestore(session, prompts, sysLog))
        return false;
    // The journal check runs only when the client has the table kGesch; a client without it is
    // opened without checking.
    if (journal == JournalCheck::Required && store::tableExists(session.clientDir, store::tables::kGesch) &&
        !app::checkClientJournal(session.programDir, session.clientDir, session.clientNr, session.clientKbz, prompts))
        return false;
    app::GetShiftTime(session, prompts, mode);
    return true;
}

bool loadInstalledClient(app::SessionContext &session, app::Prompts &prompts)
{
    if (!app::installation::isInstallation(session.programDir)) {
        prompts.error(QStringLiteral("Im Verzeichnis %1 befindet sich keine Installation.")
                          .arg(QDir::toNativeSeparators(session.programDir)));
        return false;
    }
    return loadClient(session, prompts, app::ShiftTimeMode::SelMand);
}

bool isFourDigitYear(const QString &text)
{
    // Accepts "2026" but not "26", "20260" or " 2026".
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    return fourDigits.match(text).hasMatch();
}

bool takeYearOption(app::SessionContext &session, app::Prompts &prompts, const std::optional<QString> &year)
{
    // Without --year the session keeps its fiscal year; a given value is not trimmed, so " 2026"
    // fails.
    if (!year)
        return true;
    if (!isFourDigitYear(*year)) {
        prompts.error(QStringLiteral("Bitte geben Sie ein vierstelliges Geschäftsjahr ein."));
        return false;
    }
    session.fiscalYear = *year;
    return true;
}

} // namespace quendo::admin
