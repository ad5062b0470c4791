/*
 * Runs the "journal" admin command with three actions: list prints matching rows, verify checks
 * the chain, and neu begins a new journal. Every argument combination meant for another action is
 * refused before a session is opened. The journal is the client's with --client and otherwise the
 * program folder's. verify first checks the chain against itself, then against each anchor from
 * findClientAnchors, and stops at the first mismatch. A StoreError from any step ends the command
 * with its text and a failure code.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"
#include "journalanchors.h"

#include "app/clientjournal.h"
#include "app/installation.h"
#include "app/sessioncontext.h"
#include "backup/installationbackup.h"
#include "reports/journal/journaltexts.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::admin {

namespace {

namespace journal = store::journal;
namespace texts = reports::journaltexts;

QString orDash(const QString &text)
{
    // Stands in for an empty column, so that the tab-separated columns stay visible and can be
    // counted.
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// Rows are printed in the order readAll gave them, each one tested against the filter. The result
// is success even when no row matches.
int listEntries(const QVector<journal::Entry> &entries, const journal::Filter &filter)
{
    for (const journal::Entry &e : entries) {
        if (!journal::matches(e, filter))
            continue;
        // One row per line, separated by tabs: seq, local time, user, terminal, action, table,
        // key, then "old -> new". For example, a row with no old values ends "- -> " followed by
        // its new values.
        out() << QStringList{QString::number(e.seq),
                             texts::localTime(e),
                             e.user,
                             e.terminal,
                             e.action,
                             e.table,
                             orDash(e.key),
                             orDash(e.oldValues) + QStringLiteral(" -> ") + orDash(e.newValues)}
                     .join(QLatin1Char('\t'))
              << Qt::endl;
    }
    return kExitOk;
}

// Begins a new journal where the old one is missing or empty, with a first
// row saying so.
int startNewJournal(const app::SessionContext &session, const QString &journalDir, bool yes)
{
    // Checked before --ja, so that not even --ja replaces a journal that has rows.
    if (!journal::isMissingOrEmpty(journalDir)) {
        err() << QStringLiteral("Das Änderungsjournal in %1 hat Einträge; ein neues wird nur begonnen, wenn es fehlt "
                                "oder leer ist.")
                     .arg(QDir::toNativeSeparators(journalDir))
              << Qt::endl;
        return kExitFailed;
    }
    if (!yes) {
        err() << QStringLiteral("Ein neues Änderungsjournal beginnt erst mit --ja.") << Qt::endl;
        return kExitFailed;
    }
    // The first row records which case applied: the journal existed but was empty, or it was
    // missing.
    const QString reason = journal::exists(journalDir)
                               ? QStringLiteral("Neues Änderungsjournal begonnen: das vorige war leer.")
                               : QStringLiteral("Neues Änderungsjournal begonnen: das vorige fehlte.");
    journal::startNew(journalDir, reason, session.store.get());
    // On success the only output is the path of the new journal table.
    out() << QDir::toNativeSeparators(QDir(journalDir).filePath(store::tables::kJournal)) << Qt::endl;
    return kExitOk;
}

} // namespace

int journalCommand(const QStringList &args)
{
    QStringList rest = args;
    // --ja is a flag without a value, so it is taken out before Arguments sees the rest. Repeating
    // it does no harm.
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("from"),
                                     QStringLiteral("to"), QStringLiteral("register"), QStringLiteral("anker")});
    if (!arguments.ok())
        return wrongCall(arguments.error(), kJournalUsage);
    const QString action = arguments.positional().value(0);
    const bool known =
        action == QLatin1String("verify") || action == QLatin1String("list") || action == QLatin1String("neu");
    // Exactly one positional argument, and it must be one of the three actions.
    if (arguments.positional().size() != 1 || !known)
        return wrongCall(QStringLiteral("Bitte verify, list oder neu angeben."), kJournalUsage);
    const auto dir = arguments.option(QStringLiteral("dir"));
    if (!dir)
        return wrongCall(QStringLiteral("--dir ist anzugeben."), kJournalUsage);
    const bool verify = action == QLatin1String("verify");
    const bool list = action == QLatin1String("list");
    const auto from = arguments.option(QStringLiteral("from"));
    const auto to = arguments.option(QStringLiteral("to"));
    const auto kasse = arguments.option(QStringLiteral("register"));
    const auto anchorFile = arguments.option(QStringLiteral("anker"));
    // The range and register filters only apply to list. With verify or neu they are refused
    // rather than ignored.
    if (!list && (from || to || kasse))
        return wrongCall(
            QStringLiteral("verify prüft immer das ganze Journal: --from, --to und --register gehören zu list."),
            kJournalUsage);
    if (anchorFile && !verify)
        return wrongCall(QStringLiteral("--anker gehört zu verify."), kJournalUsage);
    if (yes && action != QLatin1String("neu"))
        return wrongCall(QStringLiteral("--ja gehört zu neu."), kJournalUsage);
    QString error;
    // Parsed even when all three are empty, so that a bad --from or --to is refused before any
    // folder is touched.
    const auto filter =
        texts::parseFilter(from.value_or(QString()), to.value_or(QString()), kasse.value_or(QString()), error);
    if (!filter)
        return wrongCall(error, kJournalUsage);

    app::SessionContext session = adminSession(arguments);
    ConsolePrompts prompts;
    try {
        if (!app::installation::isInstallation(session.programDir)) {
            err() << QStringLiteral("Im Verzeichnis %1 befindet sich keine Installation.")
                         .arg(QDir::toNativeSeparators(session.programDir))
                  << Qt::endl;
            return kExitFailed;
        }
        // With a client its own journal, without one that of the program
        // directory, which records users and rights. This command reports on
        // a missing journal and begins a new one, so it opens the client
        // whatever state its journal is in.
        QString journalDir = session.programDir;
        const bool client = arguments.has({"client"});
        if (client) {
            if (!loadClient(session, prompts, app::ShiftTimeMode::Plain, JournalCheck::Skipped))
                return kExitFailed;
            journalDir = session.clientDir;
        }
        if (action == QLatin1String("neu"))
            return startNewJournal(session, journalDir, yes);
        // A client with booked lines but no journal rows is a missing journal and is reported with
        // its own text. A client without bookings goes on to the existence check below.
        if (client && journal::isMissingOrEmpty(journalDir) && app::hasBookedLines(journalDir)) {
            err() << app::missingJournalText(session.programDir, session.clientNr, session.clientKbz) << Qt::endl;
            return kExitFailed;
        }
        // Reached, for example, by a program folder without a journal, or by a client without
        // bookings whose journal is missing.
        if (!journal::exists(journalDir)) {
            err() << QStringLiteral("Im Verzeichnis %1 wird kein Änderungsprotokoll geführt.")
                         .arg(QDir::toNativeSeparators(journalDir))
                  << Qt::endl;
            return kExitFailed;
        }
        const QVector<journal::Entry> entries = journal::readAll(journalDir);
        if (list)
            return listEntries(entries, *filter);
        // The anchors are only compared once the chain agrees with itself. A broken chain is
        // reported on its own.
        const journal::Verification result = journal::verify(entries);
        if (!result.ok()) {
            err() << texts::verificationText(result) << Qt::endl;
            return kExitFailed;
        }
        // The journal agrees with itself; now with every point recorded outside it.
        QVector<journal::Anchor> anchors;
        if (client)
            // Without its own event-log folder the client writes into the
            // program folder's protocols, which hold other clients' points too.
            anchors = findClientAnchors(session.programDir, session.clientNr,
                                        session.eventLogDir == session.programDir ? QString() : session.eventLogDir,
                                        session.backupDir, anchorFile ? QStringList{*anchorFile} : QStringList{});
        else
            anchors = findClientAnchors(session.programDir, {}, {}, backup::installationBackupDir(session.programDir),
                                        anchorFile ? QStringList{*anchorFile} : QStringList{});
        // The first anchor that disagrees fails the command, and the anchors after it are not
        // checked.
        for (const journal::Anchor &anchor : std::as_const(anchors)) {
            const QString problem = journal::checkAnchor(entries, anchor);
            if (!problem.isEmpty()) {
                err() << QStringLiteral("Journal fehlerhaft: ") << problem << Qt::endl;
                return kExitFailed;
            }
        }
        // On success the verification text goes to standard output rather than to the error
        // stream.
        out() << texts::verificationText(result) << Qt::endl;
        return kExitOk;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
