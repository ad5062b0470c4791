/*
 * Runs the register actions of the admin command line without a window: adding a register, closing
 * one at a date, and listing the registers a choice mode offers. registerCommand checks which
 * options fit which action, builds an admin session, loads the client, and then hands off to
 * addRegister, closeRegister or listRegisters. Each of these drives the register master or the
 * register choice logic and reports its result on standard output. Questions and errors go through
 * console prompts. Store errors raised anywhere below are caught once in registerCommand and
 * become the failure exit code.
 */
#include "arguments.h"
#include "clientsession.h"
#include "commands.h"
#include "console.h"

#include "app/datamodule.h"
#include "app/fiscalyear.h"
#include "app/protocol.h"
#include "app/sessioncontext.h"
#include "common/dates.h"
#include "common/money.h"
#include "masterdata/clientcreation.h"
#include "masterdata/registerchoice.h"
#include "masterdata/registermaster.h"
#include "store/store.h"
#include "store/tables.h"

#include <QFileInfo>

namespace quendo::admin {

namespace {

// Usage text that wrongCall prints for every call that fits none of the three actions.
const char *const kRegisterUsage =
    "register add --dir VERZEICHNIS --client NUMMER [--date TT.MM.JJJJ]\n"
    "        quendo-admin register close --dir VERZEICHNIS --client NUMMER --number KASSE --date TT.MM.JJJJ "
    "[--successor]\n"
    "        quendo-admin register list --dir VERZEICHNIS --client NUMMER [--year JJJJ] [--mode MODUS]";

// Adds one register through RegisterMaster in the steps the screen takes: open, insert a numbered
// row, optionally set the start date, then check the master's overall state. Without --date,
// anfang stays invalid, so the start-date step is skipped and the printed start date is whatever
// the insert produced. An unparsable date gives the usage exit code. A date outside the session's
// fiscal year gives the failure code.
int addRegister(app::SessionContext &session, app::Prompts &prompts, app::SysLog &protocol,
                const std::optional<QString> &dateText)
{
    QDate anfang;
    if (dateText) {
        anfang = common::parseDate(*dateText);
        if (!anfang.isValid()) {
            prompts.error(QStringLiteral("Ungültiges Datum: ") + *dateText);
            return kExitUsage;
        }
        // Checked before the register is numbered, so a refused date leaves no register behind.
        if (QString::number(anfang.year()) != session.fiscalYear) {
            prompts.information(QStringLiteral("Das Datum liegt nicht im aktuellen Geschäftsjahr! Abbruch ..."));
            return kExitFailed;
        }
    }
    app::TDatamodule1 dataModule(session, prompts, protocol);
    masterdata::RegisterMaster master(session, prompts, protocol, dataModule);
    // Each step reports its own problem through the prompts, so a false return here only needs to
    // end the command.
    if (!master.open() || !master.insert())
        return kExitFailed;
    if (anfang.isValid() && !master.leaveAnfang(anfang))
        return kExitFailed;
    // The steps' return values alone do not decide success; the master's ok() must also hold
    // before the register is reported.
    if (!master.ok())
        return kExitFailed;
    out() << QStringLiteral("Kasse %1 angelegt (%2).")
                 .arg(master.shownText(QStringLiteral("Nummer")), master.shownText(QStringLiteral("Anfang")))
          << Qt::endl;
    return kExitOk;
}

// Closes the register numbered nummer at ende. The register is found with positionOn, and it is
// refused as already closed when neither the closing date nor the closing button is available.
// leaveEnde then yields a ClosingOutcome. Aborted and Refused fail. Successor prints
// session.currentRegister.nummer as the new register. YearChangedOnly prints the session's new
// fiscal year without a new register.
int closeRegister(app::SessionContext &session, app::Prompts &prompts, app::SysLog &protocol, const QString &nummer,
                  const QString &dateText)
{
    const QDate ende = common::parseDate(dateText);
    if (!ende.isValid()) {
        prompts.error(QStringLiteral("Ungültiges Datum: ") + dateText);
        return kExitUsage;
    }
    app::TDatamodule1 dataModule(session, prompts, protocol);
    masterdata::RegisterMaster master(session, prompts, protocol, dataModule);
    if (!master.open())
        return kExitFailed;
    if (!master.positionOn(nummer)) {
        prompts.error(QStringLiteral("Die Kasse ") + nummer + QStringLiteral(" wurde nicht gefunden."));
        return kExitFailed;
    }
    // The register counts as already closed only when both are unavailable; either one still open
    // lets the closing go ahead.
    if (!master.closingDateEnabled() && !master.state().closingButton) {
        prompts.error(QStringLiteral("Die Kasse ") + nummer + QStringLiteral(" ist bereits abgeschlossen."));
        return kExitFailed;
    }
    const masterdata::ClosingOutcome outcome = master.leaveEnde(ende);
    // Every other outcome still has to pass the master's ok() before the success lines are
    // printed.
    if (outcome == masterdata::ClosingOutcome::Aborted || outcome == masterdata::ClosingOutcome::Refused)
        return kExitFailed;
    if (!master.ok())
        return kExitFailed;
    out() << QStringLiteral("Kasse %1 zum %2 abgeschlossen.").arg(nummer, common::formatDate(ende)) << Qt::endl;
    if (outcome == masterdata::ClosingOutcome::Successor)
        out() << QStringLiteral("Neue Kasse %1 im Geschäftsjahr %2.")
                     .arg(session.currentRegister.nummer, session.fiscalYear)
              << Qt::endl;
    if (outcome == masterdata::ClosingOutcome::YearChangedOnly)
        out() << QStringLiteral("Aktuelles Geschäftsjahr: %1 (ohne Kassenstamm, keine neue Kasse).")
                     .arg(session.fiscalYear)
              << Qt::endl;
    return kExitOk;
}

// Lists the registers that the mode offers as tab-separated lines: number, description, period,
// balance formatted as an amount, and closed or open. takeYearOption first applies --year to the
// session. If the choice opens nothing, the year's register table decides the result: when it
// exists, the list is simply empty and the command succeeds; when it is missing, the command
// fails.
int listRegisters(app::SessionContext &session, app::Prompts &prompts, const std::optional<QString> &year,
                  const QString &mode)
{
    if (!takeYearOption(session, prompts, year))
        return kExitUsage;
    const bool tablePresent = session.hasFiscalYear() &&
                              store::tableExists(session.clientDir, store::tables::registerTable(session.fiscalYear));
    masterdata::RegisterChoice choice(mode, session, prompts);
    if (!choice.open())
        return tablePresent ? kExitOk : kExitFailed; // none offered is an empty list
    store::Table &kassen = choice.table();
    // Each row of the choice's table is one register, walked from the first row to the end.
    for (kassen.first(); !kassen.eof(); kassen.next()) {
        out() << kassen.fieldByName(QStringLiteral("Nummer")).asString() << '\t'
              << kassen.fieldByName(QStringLiteral("Beschreibung")).asString() << '\t'
              << kassen.fieldByName(QStringLiteral("Periode")).asString() << '\t'
              << common::formatAmount(kassen.fieldByName(QStringLiteral("Bestand")).asFloat()) << '\t'
              << (masterdata::RegisterChoice::isClosed(kassen) ? QStringLiteral("abgeschlossen")
                                                               : QStringLiteral("offen"))
              << Qt::endl;
    }
    choice.close();
    return kExitOk;
}

} // namespace

// The register screen without its window: new register, closing with
// successor and year change, and the registers a choice mode offers.
int registerCommand(const QStringList &args)
{
    // --successor is removed before parsing because it carries no value; removeAll also drops
    // repeats, so giving it twice counts as once.
    QStringList rest = args;
    const bool successor = rest.removeAll(QStringLiteral("--successor")) > 0;
    const Arguments arguments(rest, {QStringLiteral("dir"), QStringLiteral("client"), QStringLiteral("date"),
                                     QStringLiteral("number"), QStringLiteral("year"), QStringLiteral("mode")});
    const QString action = arguments.positional().value(0);
    const auto has = [&arguments](const char *name) { return arguments.has({name}); };
    // Every action needs exactly one positional word, the action itself, plus --dir and --client.
    if (!arguments.ok() || arguments.positional().size() != 1 || !arguments.has({"dir", "client"}))
        return wrongCall(arguments.ok() ? QString() : arguments.error(), kRegisterUsage);
    // Each action accepts only its own options. add takes an optional --date. close needs --number
    // and --date and may take --successor. list may take --year and --mode. Any other mix, or an
    // unknown action, is a wrong call.
    const bool add = action == QLatin1String("add") && !has("number") && !has("year") && !has("mode") && !successor;
    const bool close = action == QLatin1String("close") && has("number") && has("date") && !has("year") && !has("mode");
    const bool list = action == QLatin1String("list") && !has("number") && !has("date") && !successor;
    if (!add && !close && !list)
        return wrongCall(arguments.ok() ? QString() : arguments.error(), kRegisterUsage);

    app::SessionContext session = adminSession(arguments);
    // The only question an unattended closing answers is the one about the successor.
    ConsolePrompts prompts(successor);
    app::ProtocolWriter protocol(session, prompts);
    try {
        // The client is loaded for every action; list runs before the fiscal-year check because
        // listRegisters sets its year from --year itself, and its mode defaults to KAS.
        if (!loadClient(session, prompts, app::ShiftTimeMode::SelMand))
            return kExitFailed;
        if (list)
            return listRegisters(session, prompts, arguments.option(QStringLiteral("year")),
                                 arguments.option(QStringLiteral("mode")).value_or(QStringLiteral("KAS")));
        if (!session.hasFiscalYear())
            return kExitFailed; // the client choice has said so
        if (add)
            return addRegister(session, prompts, protocol, arguments.option(QStringLiteral("date")));
        // Only close is left at this point, and close requires both --number and --date, so both
        // optionals hold values.
        return closeRegister(session, prompts, protocol, *arguments.option(QStringLiteral("number")),
                             *arguments.option(QStringLiteral("date")));
    } catch (const store::StoreError &e) {
        err() << e.text() << Qt::endl;
        return kExitFailed;
    }
}

} // namespace quendo::admin
