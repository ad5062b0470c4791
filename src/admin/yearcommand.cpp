/*
 * Adds a fiscal year to a client or switches its current fiscal year from the command line. The
 * flag --ja is taken out of the arguments before parsing and passed to the console prompts; the
 * year must be four digits from 2002 on. After loading the client and checking that its kGesch
 * table exists, the command opens that table indexed by Jahr, attaches it to a TDatamodule1, reads
 * the current year into the session and lets FiscalYears add or switch. On success it prints the
 * year the session holds afterwards.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/datamodule.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "masterdata/clientcreation.h"
#include "masterdata/fiscalyears.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace quendo::admin {

namespace {

const char *const kYearUsage = "year add|switch --dir VERZEICHNIS --client NUMMER --year JJJJ [--ja]";

// The fiscal-year dialog's rule: four digits, not before 2002.
bool validYear(const QString &year)
{
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    // The string comparison works as a numeric one because both sides are exactly four digits:
    // 1999 is refused, 2024 passes.
    return fourDigits.match(year).hasMatch() && year >= QLatin1String("2002");
}

} // namespace

int yearCommand(const QStringList &args)
{
    QStringList rest = args;
    // --ja takes no value, so it is stripped here instead of being declared to Arguments;
    // removeAll also drops repeats.
    const bool yes = rest.removeAll(QStringLiteral("--ja")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("year")});
    // value(0) gives an empty string when no word was given, so action can be read before the size
    // check.
    const QString action = arguments.positional().value(0);
    if (!arguments.ok() || arguments.positional().size() != 1 ||
        (action != QLatin1String("add") && action != QLatin1String("switch")) ||
        !arguments.has({"dir", "client", "year"})) {
        // Only a parser error is shown as text; any other wrong call shows the usage alone.
        return wrongCall(arguments.ok() ? QString() : arguments.error(), kYearUsage);
    }
    app::SessionContext session = adminSession(arguments);
    const QString year = arguments.option(QStringLiteral("year"))->trimmed();
    ConsolePrompts prompts(yes);
    if (!validYear(year)) {
        prompts.error(QStringLiteral("Bitte geben Sie ein vierstelliges Geschäftsjahr ab 2002 ein."));
        return kExitFailed;
    }
    app::ProtocolWriter protocol(session, prompts);
    try {
        if (!loadClient(session, prompts, app::ShiftTimeMode::Plain))
            return kExitFailed;
        if (!store::tableExists(session.clientDir, store::tables::kGesch)) {
            prompts.warning(QStringLiteral("Die Datei Geschäftsjahre wurde nicht gefunden. Abbruch."));
            return kExitFailed;
        }
        app::TDatamodule1 dataModule(session, prompts, protocol);
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(store::tables::kGesch);
        gesch.setIndexFieldNames(QStringLiteral("Jahr"));
        dataModule.attachGesch(gesch);
        gesch.open();
        // The current year is read before the change, so the check below can tell a no-op from a
        // failure.
        session.fiscalYear = masterdata::FiscalYears::currentYear(gesch);
        masterdata::FiscalYears years(session, prompts);
        const bool changed = action == QLatin1String("add") ? years.newYear(gesch, year) : years.switchYear(gesch, year);
        // A false result still succeeds when the session's year equals the one asked for, e.g.
        // switching to the year already current; otherwise the command fails.
        if (!changed && session.fiscalYear != year)
            return kExitFailed;
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
    out() << QStringLiteral("Aktuelles Geschäftsjahr von Mandant %1: %2").arg(session.clientNr, session.fiscalYear) << Qt::endl;
    return kExitOk;
}

} // namespace quendo::admin
