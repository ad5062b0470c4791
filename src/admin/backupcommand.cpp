/*
 * Implements the backup and restore commands: backupCommand and restoreCommand strip their flag
 * arguments, parse the rest, pick exactly one mode from the options given and hand off to a helper
 * for listing an archive, one client, all clients or the installation. Client runs open a session
 * through adminSession and loadClient and route every prompt through HeldPrompts, so stdout
 * carries only the result (an archive path or a restored count) and the collected messages appear
 * on stderr only when the run fails. Exit codes follow commands.h: 2 for a wrong call, 1 for any
 * refusal or failure.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "backup/archiveerror.h"
#include "backup/archivereader.h"
#include "backup/backupdata.h"
#include "backup/installationbackup.h"
#include "backup/progress.h"
#include "backup/restoredata.h"
#include "common/dates.h"
#include "store/store.h"
#include "store/tables.h"

#include <QDateTime>
#include <QFileInfo>

namespace quendo::admin {

namespace {

const char *const kBackupUsage = "Aufruf: quendo-admin backup --dir VERZEICHNIS (--client NUMMER [--to ORDNER] | --all)\n"
                                 "        quendo-admin backup --list ARCHIV";
const char *const kRestoreUsage =
    "Aufruf: quendo-admin restore --dir VERZEICHNIS --client NUMMER --file ARCHIV --ja [--anderer-mandant]\n"
    "        quendo-admin restore --dir VERZEICHNIS --installation --file ARCHIV --ja";

// A command prints only its result when it succeeds. The boxes of a run are
// kept and shown on stderr only when it fails, so a nightly job stays quiet.
class HeldPrompts : public app::Prompts
{
public:
    // answerYes is the answer to every question; backupClient passes false, a client restore
    // passes whether --ja was given.
    explicit HeldPrompts(bool answerYes) : m_answerYes(answerYes) {}
    void information(const QString &text, const QString &) override { m_held << text; }
    void warning(const QString &text, const QString &) override { m_held << QStringLiteral("Warnung: ") + text; }
    void error(const QString &text, const QString &) override { m_held << QStringLiteral("Fehler: ") + text; }
    // Both the question and the answer given are held, so a failed run shows what was decided, as
    // in "... -> Nein".
    bool question(const QString &text, const QString &, bool) override
    {
        m_held << text + (m_answerYes ? QStringLiteral(" -> Ja") : QStringLiteral(" -> Nein"));
        return m_answerYes;
    }
    void show() const
    {
        for (const QString &line : m_held)
            err() << line << Qt::endl;
    }

private:
    bool m_answerYes;
    QStringList m_held;
};

// Prints one tab-separated line per file in the archive: name, size, modification time; an
// unreadable archive gives exit 1.
int listArchive(const QString &path)
{
    try {
        for (const backup::ListedFile &f : backup::listArchive(path))
            out() << f.name << '\t' << f.size << '\t' << common::formatDateTime(f.modified) << Qt::endl;
    } catch (const backup::ArchiveError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

// Backs up one client with every question answered No; an empty to leaves the target folder unset
// here.
int backupClient(const QString &dir, const QString &client, const QString &to)
{
    app::SessionContext session = adminSession(dir, client);
    HeldPrompts prompts(false);
    app::ProtocolWriter protocol(session, prompts);
    backup::SilentProgress progress;
    try {
        // Without SelMand, loadClient does not set the client's current fiscal year.
        if (!loadClient(session, prompts, app::ShiftTimeMode::Plain)) {
            prompts.show();
            return kExitFailed;
        }
        backup::BackupData data(session, prompts, protocol, progress);
        if (!to.isEmpty())
            data.setTargetDir(QFileInfo(to).absoluteFilePath());
        if (!data.run()) {
            prompts.show();
            return kExitFailed;
        }
        // On success only the archive path goes to stdout, so a script can capture it.
        out() << data.archivePath() << Qt::endl;
    } catch (const store::StoreError &e) {
        prompts.show();
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

int backupInstallation(const QString &dir)
{
    backup::SilentProgress progress;
    try {
        // The installation backup gets the current time; its archive path is the only output.
        out() << backup::backupInstallation(QFileInfo(dir).absoluteFilePath(), QDateTime::currentDateTime(), progress)
              << Qt::endl;
    } catch (const backup::ArchiveError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

// Every client of the installation and the installation's own data, for
// the nightly job.
int backupAll(const QString &dir)
{
    // Client numbers are read from the client table before any backup starts; if that read fails,
    // nothing is backed up and the exit is 1.
    QStringList clients;
    try {
        store::Table table;
        table.setDirectory(QFileInfo(dir).absoluteFilePath());
        table.setTableName(store::tables::kFStamm);
        table.open();
        for (table.first(); !table.eof(); table.next())
            clients << table.fieldByName(QStringLiteral("ENR")).asString().trimmed();
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    int result = kExitOk;
    // A failing client is reported and the loop goes on, so one broken client does not stop the
    // others; the exit is 1 if any part failed.
    for (const QString &client : clients) {
        if (backupClient(dir, client, {}) != kExitOk) {
            err() << QStringLiteral("Die Datensicherung des Mandanten ") << client
                  << QStringLiteral(" ist fehlgeschlagen.") << Qt::endl;
            result = kExitFailed;
        }
    }
    // The installation is backed up last, even after client failures.
    if (backupInstallation(dir) != kExitOk) {
        err() << QStringLiteral("Die Datensicherung der Installation ist fehlgeschlagen.") << Qt::endl;
        result = kExitFailed;
    }
    return result;
}

int restoreInstallation(const QString &dir, const QString &file, bool yes)
{
    const QString question = QStringLiteral("Sind Sie sicher, dass Sie die Daten der Installation (Benutzer, "
                                            "Profile, Rechte, Mandanten, Einstellungen) überschreiben möchten?");
    // Without --ja the question is printed with its answer "Nein" and the run is refused with exit
    // 1, not 2.
    if (!yes) {
        err() << question << QStringLiteral(" -> Nein") << Qt::endl;
        return kExitFailed;
    }
    backup::SilentProgress progress;
    try {
        // An installation restore names no client, so the session carries only the program folder;
        // it stays alive through the call that borrows its store.
        const app::SessionContext session = adminSession(dir);
        const backup::RestoreResult result = backup::restoreInstallation(
            session.programDir, QFileInfo(file).absoluteFilePath(), session.store.get(), progress);
        out() << result.restored << Qt::endl;
    } catch (const backup::ArchiveError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int backupCommand(const QStringList &args)
{
    QStringList rest = args;
    // --all carries no value, so it is removed before parsing, which would otherwise reject it as
    // unknown.
    const bool all = rest.removeAll(QStringLiteral("--all")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("to"),
                                     QStringLiteral("list")});
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto list = arguments.option(QStringLiteral("list"));
    const auto to = arguments.option(QStringLiteral("to"));
    // Exactly one mode must match: --list alone; --dir with --client and optionally --to; or --dir
    // with --all. For example "--dir /srv --client 1000 --all" matches none and prints the usage
    // with exit 2.
    const bool forList = list && !dir && !client && !to && !all;
    const bool forClient = dir && client && !list && !all;
    const bool forAll = dir && all && !client && !to && !list;
    if (!arguments.ok() || !arguments.positional().isEmpty() || !(forList || forClient || forAll)) {
        if (!arguments.ok())
            err() << arguments.error() << Qt::endl;
        err() << QString::fromUtf8(kBackupUsage) << Qt::endl;
        return kExitUsage;
    }
    if (forList)
        return listArchive(*list);
    if (forAll)
        return backupAll(*dir);
    return backupClient(*dir, *client, to.value_or(QString()));
}

int restoreCommand(const QStringList &args)
{
    QStringList rest = args;
    // The three flags are taken out first, since the parser knows only value options; a flag given
    // twice still counts once.
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const bool otherClient = rest.removeAll(QStringLiteral("--anderer-mandant")) > 0;
    const bool installation = rest.removeAll(QStringLiteral("--installation")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("file")});
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto file = arguments.option(QStringLiteral("file"));
    // --installation excludes --client and --anderer-mandant, while --dir and --file are needed
    // either way, so "--dir /srv --file a.FZH --installation --client 1" is a usage error.
    const bool forClient = client && !installation;
    const bool forInstallation = installation && !client && !otherClient;
    if (!arguments.ok() || !arguments.positional().isEmpty() || !dir || !file || !(forClient || forInstallation)) {
        if (!arguments.ok())
            err() << arguments.error() << Qt::endl;
        err() << QString::fromUtf8(kRestoreUsage) << Qt::endl;
        return kExitUsage;
    }
    if (forInstallation)
        return restoreInstallation(*dir, *file, yes);
    app::SessionContext session = adminSession(*dir, *client);
    // With --ja every question of the restore is answered Yes, without it No.
    HeldPrompts prompts(yes);
    app::ProtocolWriter protocol(session, prompts);
    backup::SilentProgress progress;
    try {
        // A restore is how a removed journal comes back.
        if (!loadClient(session, prompts, app::ShiftTimeMode::Plain, JournalCheck::Skipped)) {
            prompts.show();
            return kExitFailed;
        }
        backup::RestoreData restore(session, prompts, protocol, progress);
        restore.setOtherClient(otherClient ? backup::RestoreData::OtherClient::Allow
                                           : backup::RestoreData::OtherClient::Refuse);
        // On refusal the held messages come first, then the hint to --anderer-mandant when
        // refusedOtherClient() reports that refusal.
        if (!restore.restoreFile(*file)) {
            prompts.show();
            if (restore.refusedOtherClient())
                err() << QStringLiteral("Zum Zurücklesen in einen anderen Mandanten --anderer-mandant angeben.")
                      << Qt::endl;
            return kExitFailed;
        }
        // Success prints restoredCount() as the only output.
        out() << restore.restoredCount() << Qt::endl;
    } catch (const store::StoreError &e) {
        prompts.show();
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace quendo::admin
