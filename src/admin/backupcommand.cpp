#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "backup/archiveerror.h"
#include "backup/archivereader.h"
#include "backup/backupdata.h"
#include "backup/progress.h"
#include "backup/restoredata.h"
#include "common/dates.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFileInfo>

namespace quendo::admin {

namespace {

const char *const kBackupUsage = "Aufruf: quendo-admin backup --dir VERZEICHNIS (--client NUMMER [--to ORDNER] | --all)\n"
                                 "        quendo-admin backup --list ARCHIV";
const char *const kRestoreUsage = "Aufruf: quendo-admin restore --dir VERZEICHNIS --client NUMMER --file ARCHIV --ja";

// A command prints only its result when it succeeds. The boxes of a run are
// kept and shown on stderr only when it fails, so a nightly job stays quiet.
class HeldPrompts : public app::Prompts
{
public:
    explicit HeldPrompts(bool answerYes) : m_answerYes(answerYes) {}
    void information(const QString &text, const QString &) override { m_held << text; }
    void warning(const QString &text, const QString &) override { m_held << QStringLiteral("Warnung: ") + text; }
    void error(const QString &text, const QString &) override { m_held << QStringLiteral("Fehler: ") + text; }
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

app::SessionContext adminSession(const QString &dir, const QString &client)
{
    app::SessionContext session;
    session.programDir = QFileInfo(dir).absoluteFilePath();
    session.eventLogDir = session.programDir;
    session.userKbz = QStringLiteral("quendo-admin");
    session.clientNr = client.trimmed();
    return session;
}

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

int backupClient(const QString &dir, const QString &client, const QString &to)
{
    app::SessionContext session = adminSession(dir, client);
    HeldPrompts prompts(false);
    app::ProtocolWriter protocol(session, prompts);
    backup::SilentProgress progress;
    try {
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
        out() << data.archivePath() << Qt::endl;
    } catch (const store::StoreError &e) {
        prompts.show();
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

// Every client of the installation, for the nightly job.
int backupAll(const QString &dir)
{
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
    for (const QString &client : clients) {
        if (backupClient(dir, client, {}) != kExitOk) {
            err() << QStringLiteral("Die Datensicherung des Mandanten ") << client
                  << QStringLiteral(" ist fehlgeschlagen.") << Qt::endl;
            result = kExitFailed;
        }
    }
    return result;
}

} // namespace

int backupCommand(const QStringList &args)
{
    QStringList rest = args;
    const bool all = rest.removeAll(QStringLiteral("--all")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("to"),
                                     QStringLiteral("list")});
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto list = arguments.option(QStringLiteral("list"));
    const auto to = arguments.option(QStringLiteral("to"));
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
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("file")});
    const auto dir = arguments.option(QStringLiteral("dir"));
    const auto client = arguments.option(QStringLiteral("client"));
    const auto file = arguments.option(QStringLiteral("file"));
    if (!arguments.ok() || !arguments.positional().isEmpty() || !dir || !client || !file) {
        if (!arguments.ok())
            err() << arguments.error() << Qt::endl;
        err() << QString::fromUtf8(kRestoreUsage) << Qt::endl;
        return kExitUsage;
    }
    app::SessionContext session = adminSession(*dir, *client);
    HeldPrompts prompts(yes);
    app::ProtocolWriter protocol(session, prompts);
    backup::SilentProgress progress;
    try {
        if (!loadClient(session, prompts, app::ShiftTimeMode::Plain)) {
            prompts.show();
            return kExitFailed;
        }
        backup::RestoreData restore(session, prompts, protocol, progress);
        if (!restore.restoreFile(*file)) {
            prompts.show();
            return kExitFailed;
        }
        out() << restore.restoredCount() << Qt::endl;
    } catch (const store::StoreError &e) {
        prompts.show();
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace quendo::admin
