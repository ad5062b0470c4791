/*
 * Runs the "lines" admin command, which imports cash lines from a CSV file into one register or
 * lists the lines of a register. Both actions load the client and need a fiscal year. An import
 * reads the whole file first, then takes the booking lock, checks that the register can take
 * bookings, opens a CashEntry and hands the content to entry::importLines. Once the lock has been
 * granted, it is removed on every later path. A listing writes each line from entry::listLines to
 * standard output.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/bookinglock.h"
#include "app/dialogs.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "entry/cashentry.h"
#include "entry/linesscript.h"
#include "masterdata/registerchoice.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFile>
#include <QFileInfo>

namespace quendo::admin {

namespace {

const char *const kLinesUsage = "lines import --dir VERZEICHNIS --client NUMMER --register KASSE --file DATEI.csv\n"
                                "        quendo-admin lines list --dir VERZEICHNIS --client NUMMER --register KASSE";

// Nobody can choose anything without a screen.
class NoDialogs : public app::Dialogs
{
public:
    // Each dialog does nothing. chooseRegister returns false, so any request to pick a register is
    // declined.
    void login(app::LoginLogic &) override {}
    void chooseClient(app::ClientChoiceLogic &) override {}
    void askFiscalYear(app::FiscalYearEntry &) override {}
    void askSortOrder(app::SortOrderChoice &) override {}
    bool chooseRegister(const QString &, app::CurrentRegister &) override { return false; }
};

// The entry screen offers only current registers not handed to accounting;
// a file books into no other. A register that does not exist at all is
// left to the entry, which says so.
bool bookable(const app::SessionContext &session, ConsolePrompts &console, const QString &nummer)
{
    // The register table is named after the session's fiscal year, so the check only sees that
    // year's registers.
    const QString name = store::tables::registerTable(session.fiscalYear);
    // Without a register table there is nothing to refuse here; the entry reports the problem
    // itself.
    if (!store::tableExists(session.clientDir, name))
        return true;
    store::Table kassen;
    kassen.setDirectory(session.clientDir);
    kassen.setTableName(name);
    kassen.open();
    if (!kassen.locate(QStringLiteral("Nummer"), {nummer}))
        return true;
    // The first lookup is unfiltered and shows that the register exists. The second one runs under
    // the "BUCH" choice filter: a miss there means the register exists but is filtered out, which
    // is reported as closed or exported.
    kassen.setFilter(masterdata::RegisterChoice::filterFor(QStringLiteral("BUCH"), {}));
    kassen.setFiltered(true);
    if (kassen.locate(QStringLiteral("Nummer"), {nummer}))
        return true;
    console.error(QStringLiteral("Die Kasse %1 ist abgeschlossen oder exportiert; in sie kann nicht gebucht werden.")
                      .arg(nummer));
    return false;
}

int importLines(app::SessionContext &session, ConsolePrompts &console, app::SysLog &protocol, const QString &nummer,
                const QString &file)
{
    QFile csv(file);
    if (!csv.open(QIODevice::ReadOnly)) {
        console.error(QStringLiteral("Die Datei %1 kann nicht gelesen werden.").arg(file));
        return kExitFailed;
    }
    // Read before the lock is taken, so an unreadable file never locks out the other workstations.
    const QByteArray content = csv.readAll();
    // Other workstations stay out of the entry while the lines are saved.
    app::BookingLock lock(session, console, protocol);
    lock.setRefusedAction(QStringLiteral("Die Kassenzeilen können nicht eingelesen werden."));
    // Only a result of 1 means the lock was granted. Any other value is logged and the command
    // fails without removing the lock file, since none was created.
    if (lock.BuchenLCK() != 1) {
        protocol.WriteSysLogFile(QStringLiteral("Fehler : LOCK-Datei gefunden. Buchen nicht möglich."));
        return kExitFailed;
    }
    int result = kExitFailed;
    // The lock is given back before the early return, so a refused register leaves no lock behind.
    if (!bookable(session, console, nummer)) {
        lock.RemoveBuchDummyFile();
        return result;
    }
    entry::RowPrompts prompts(console);
    NoDialogs dialogs;
    entry::CashEntry cashEntry(session, prompts, dialogs, protocol);
    // The booking table is made by the save, so that a refused file leaves no trace.
    if (cashEntry.open(nummer, false)) {
        const entry::ImportResult imported = entry::importLines(cashEntry, prompts, content);
        // A refused file names the first bad line, as in "Zeile 3: " followed by the message.
        if (!imported.ok) {
            console.error(QStringLiteral("Zeile %1: %2").arg(imported.line).arg(imported.message));
        } else if (cashEntry.ok()) {
            out() << imported.imported << Qt::endl;
            result = kExitOk;
        }
    }
    // Reached whether or not the open or the import succeeded, so the lock file never outlives the
    // command.
    lock.RemoveBuchDummyFile();
    return result;
}

int listLines(app::SessionContext &session, ConsolePrompts &console, const QString &nummer)
{
    QTextStream &stream = out();
    // Each line is written with a plain '\n', and the stream is flushed once afterwards instead of
    // after every line.
    const bool listed = entry::listLines(session, nummer, console, [&stream](const QString &line) {
        stream << line << '\n';
    });
    stream.flush();
    return listed ? kExitOk : kExitFailed;
}

} // namespace

// Cash lines without the screen: entered from a file through the same rules
// and the same save, or listed with the balance.
int linesCommand(const QStringList &args)
{
    const Arguments arguments(
        args, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("register"), QStringLiteral("file")});
    const QString action = arguments.positional().value(0);
    // import needs --file and list must not have it. Any other combination is treated as a wrong
    // call.
    const bool known = (action == QLatin1String("import") && arguments.has({"file"})) ||
                       (action == QLatin1String("list") && !arguments.has({"file"}));
    if (!arguments.ok() || arguments.positional().size() != 1 || !known ||
        !arguments.has({"dir", "client", "register"})) {
        // When parsing succeeded, the message is empty and only the usage is shown.
        return wrongCall(arguments.ok() ? QString() : arguments.error(), kLinesUsage);
    }
    app::SessionContext session = adminSession(arguments);
    // Safe to dereference, because --register was required just above. The number is trimmed
    // before any lookup.
    const QString nummer = arguments.option(QStringLiteral("register"))->trimmed();
    ConsolePrompts prompts;
    app::ProtocolWriter protocol(session, prompts);
    try {
        if (!loadClient(session, prompts, app::ShiftTimeMode::SelMand))
            return kExitFailed;
        // Checked before either action, since the register table and the bookings both belong to a
        // fiscal year.
        if (!session.hasFiscalYear()) {
            prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt!"));
            return kExitFailed;
        }
        if (action == QLatin1String("import"))
            return importLines(session, prompts, protocol, nummer, *arguments.option(QStringLiteral("file")));
        return listLines(session, prompts, nummer);
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
