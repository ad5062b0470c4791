#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/installation.h"
#include "app/sessioncontext.h"
#include "reports/journal/journaltexts.h"
#include "store/changejournal.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>

namespace quendo::admin {

namespace {

namespace journal = store::journal;
namespace texts = reports::journaltexts;

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

int listEntries(const QVector<journal::Entry> &entries, const journal::Filter &filter)
{
    for (const journal::Entry &e : entries) {
        if (!journal::matches(e, filter))
            continue;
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

} // namespace

int journalCommand(const QStringList &args)
{
    const Arguments arguments(args, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("from"),
                                     QStringLiteral("to"), QStringLiteral("register")});
    if (!arguments.ok())
        return wrongCall(arguments.error(), kJournalUsage);
    const QString action = arguments.positional().value(0);
    if (arguments.positional().size() != 1 || (action != QLatin1String("verify") && action != QLatin1String("list")))
        return wrongCall(QStringLiteral("Bitte verify oder list angeben."), kJournalUsage);
    const auto dir = arguments.option(QStringLiteral("dir"));
    if (!dir)
        return wrongCall(QStringLiteral("--dir ist anzugeben."), kJournalUsage);
    const bool verify = action == QLatin1String("verify");
    const auto from = arguments.option(QStringLiteral("from"));
    const auto to = arguments.option(QStringLiteral("to"));
    const auto kasse = arguments.option(QStringLiteral("register"));
    if (verify && (from || to || kasse))
        return wrongCall(
            QStringLiteral("verify prüft immer das ganze Journal: --from, --to und --register gehören zu list."),
            kJournalUsage);
    QString error;
    const auto filter =
        texts::parseFilter(from.value_or(QString()), to.value_or(QString()), kasse.value_or(QString()), error);
    if (!filter)
        return wrongCall(error, kJournalUsage);

    app::SessionContext session;
    session.programDir = QFileInfo(*dir).absoluteFilePath();
    session.eventLogDir = session.programDir;
    session.userKbz = QStringLiteral("quendo-admin");
    ConsolePrompts prompts;
    try {
        if (!app::installation::isInstallation(session.programDir)) {
            err() << QStringLiteral("Im Verzeichnis %1 befindet sich keine Installation.")
                         .arg(QDir::toNativeSeparators(session.programDir))
                  << Qt::endl;
            return kExitFailed;
        }
        // With a client its own journal, without one that of the program
        // directory, which records users and rights.
        QString journalDir = session.programDir;
        if (const auto client = arguments.option(QStringLiteral("client"))) {
            session.clientNr = client->trimmed();
            if (!loadClient(session, prompts, app::ShiftTimeMode::Plain))
                return kExitFailed;
            journalDir = session.clientDir;
        }
        if (!journal::exists(journalDir)) {
            err() << QStringLiteral("Im Verzeichnis %1 wird kein Änderungsprotokoll geführt.")
                         .arg(QDir::toNativeSeparators(journalDir))
                  << Qt::endl;
            return kExitFailed;
        }
        const QVector<journal::Entry> entries = journal::readAll(journalDir);
        if (!verify)
            return listEntries(entries, *filter);
        const journal::Verification result = journal::verify(entries);
        (result.ok() ? out() : err()) << texts::verificationText(result) << Qt::endl;
        return result.ok() ? kExitOk : kExitFailed;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
