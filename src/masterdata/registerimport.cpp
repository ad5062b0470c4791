/*
 * Creates the register that an import from another installation fills, in the client's current
 * fiscal year. It first advances the Journalseite counter of the fiscal-year row marked AKTUELL.
 * Next it reads the client's cash account from the kFStamm table in the program folder. It then
 * derives the number from the opening date and that counter, appends the register row and makes it
 * the session's current register. Last, it copies the booking-table template for that number. The
 * counter is posted before the kFStamm table is checked, so a refusal at that step leaves the
 * counter advanced.
 */
#include "registerimport.h"

#include "app/bookingtables.h"
#include "app/prompts.h"
#include "app/registernumbering.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace tables = store::tables;

namespace {

// Shows the warning and writes the same text to the protocol, then returns an empty string, so
// each caller's `return refuse(...)` yields the empty result directly.
QString refuse(app::Prompts &prompts, app::SysLog &sysLog, const QString &text)
{
    prompts.warning(text);
    sysLog.WriteSysLogFile(text);
    return {};
}

} // namespace

QString KasseAnlegen(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog, const QString &anfang,
                     const QDateTime &now)
{
    const QString yearMissing = QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch.");
    if (!store::tableExists(session.clientDir, tables::kGesch))
        return refuse(prompts, sysLog, yearMissing);
    // The gesch table lives only in the block below, so it is closed before the other tables are
    // opened.
    qint64 counter = 0;
    {
        store::Table gesch;
        gesch.setDirectory(session.clientDir);
        gesch.setTableName(tables::kGesch);
        gesch.open();
        if (!gesch.locate(QStringLiteral("AKTUELL"), {true}))
            return refuse(prompts, sysLog, yearMissing);
        gesch.edit();
        // The counter is read, increased by one and written back before the number is derived.
        // Example: a stored Journalseite of 41 gives counter 42, and 42 is stored.
        counter = gesch.fieldByName(QStringLiteral("Journalseite")).asInteger() + 1;
        gesch.fieldByName(QStringLiteral("Journalseite")).setInteger(counter);
        gesch.post();
    }

    if (!store::tableExists(session.programDir, tables::kFStamm))
        return refuse(prompts, sysLog, QStringLiteral("Die Firmenstamm wurde nicht gefunden. Abbruch."));
    QString cashAccount;
    {
        store::Table fstamm;
        fstamm.setDirectory(session.programDir);
        fstamm.setTableName(tables::kFStamm);
        fstamm.open();
        if (fstamm.locate(QStringLiteral("ENR"), {session.clientNr}))
            cashAccount = fstamm.fieldByName(QStringLiteral("P0")).asString();
    }
    // An empty P0, or a client number not found in the table, both give the cash account "0".
    if (cashAccount.isEmpty())
        cashAccount = QStringLiteral("0");

    const QDate opening = common::parseDate(anfang);
    const QString nummer = app::registerNummer(opening, counter);
    {
        store::Table kassen(session.store.get());
        kassen.setDirectory(session.clientDir);
        kassen.setTableName(tables::registerTable(session.fiscalYear));
        kassen.open();
        kassen.append();
        const auto text = [&kassen](const char *field, const QString &value) {
            kassen.fieldByName(QLatin1String(field)).setString(value);
        };
        text("Nummer", nummer);
        text("Beschreibung", QStringLiteral("Import-Kasse ") + nummer);
        kassen.fieldByName(QStringLiteral("Anfang")).setDate(opening);
        kassen.fieldByName(QStringLiteral("Periode")).setInteger(opening.month());
        text("KASKTONR", cashAccount);
        text("HKASNR", cashAccount);
        text("KSTNR", QStringLiteral("0"));
        // Bebucht is set to the opening year, which is non-zero, so registerScreenState treats the
        // new register as one with movements.
        kassen.fieldByName(QStringLiteral("Bebucht")).setInteger(opening.year());
        text("Waehrung", QStringLiteral("EUR"));
        kassen.fieldByName(QStringLiteral("Aktuell")).setBoolean(true);
        for (const char *flag : {"Abschluss", "KST", "KTO", "FIBU", "L1"})
            kassen.fieldByName(QLatin1String(flag)).setBoolean(false);
        text("Kuerzel", session.userKbz);
        kassen.fieldByName(QStringLiteral("Datum")).setDate(now.date());
        kassen.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
        kassen.post();
    }
    // Set only after the row is posted, so a failure while writing the row leaves the session's
    // register unchanged.
    session.currentRegister.nummer = nummer;

    // The protocol line is written only when the copy reports success; the number is returned
    // either way.
    if (app::copyBookingTemplate(tables::sourceDir(session.programDir), session.clientDir,
                                 tables::bookingTable(nummer)))
        sysLog.WriteSysLogFile(QStringLiteral("Kasse \"") + nummer + QStringLiteral("\" durch Benutzer \"") +
                               session.userKbz + QStringLiteral("\" angelegt!"));
    return nummer;
}

} // namespace quendo::masterdata
