/*
 * Loads a client's options and current fiscal year from its tables into the session. GetShiftTime
 * first resets the options and language, then reads the client's options row. In client-choice
 * mode it also clears the fiscal-year fields and calls AktuellesGSholen, which takes the row
 * flagged Aktuell and sets year, register counter, working date and status.
 */
#include "fiscalyear.h"

#include "opentable.h"
#include "prompts.h"
#include "sessioncontext.h"

#include "common/dates.h"
#include "store/tablefiles.h"
#include "store/tables.h"

namespace quendo::app {

namespace tables = store::tables;

QDate workingDateFor(const QString &fiscalYear, const QDate &today)
{
    // The comparison is textual, so any year text other than these four characters of today's
    // formatted date gives 31 December of its numeric value. A non-numeric year gives an invalid
    // date, because QDate has no year 0.
    if (common::formatDate(today).mid(6, 4) == fiscalYear)
        return today;
    return QDate(fiscalYear.toInt(), 12, 31);
}

void AktuellesGSholen(SessionContext &session, Prompts &prompts, const QDate &today)
{
    // Only the note is shown; status, year and mayContinue keep their earlier values.
    if (!store::tableExists(session.clientDir, tables::kGesch)) {
        prompts.information(QStringLiteral("Die Geschäftsjahresdatei existiert nicht!"));
        return;
    }
    store::Table gesch;
    openTable(gesch, session.clientDir, tables::kGesch);
    gesch.setIndexFieldNames(QStringLiteral("Jahr"));
    // No current row: the working date is left as it was.
    if (gesch.isEmpty() || !gesch.locate(QStringLiteral("Aktuell"), {true})) {
        session.fiscalYear.clear();
        session.noCurrentFiscalYear = true;
        session.registerCounter = 0;
        session.status = -1;
        session.mayContinue = false;
        return;
    }
    session.fiscalYear = gesch.fieldByName(QStringLiteral("Jahr")).asString();
    session.noCurrentFiscalYear = false;
    // The Journalseite field supplies the register counter.
    session.registerCounter = gesch.fieldByName(QStringLiteral("Journalseite")).asInteger();
    session.mayContinue = true;
    session.status = 1;
    session.workingDate = workingDateFor(session.fiscalYear, today);
}

void GetShiftTime(SessionContext &session, Prompts &prompts, ShiftTimeMode mode, const QDate &today)
{
    // A client without an options row works with every option off rather than
    // with the options of the client chosen before.
    session.options.clear();
    // 1 is the language when the client has no options row.
    session.sprache = 1;
    if (store::tableExists(session.clientDir, tables::kOptionen)) {
        store::Table optionen;
        openTable(optionen, session.clientDir, tables::kOptionen, QStringLiteral("MandNr"));
        store::LocateOptions caseless;
        caseless.caseInsensitive = true;
        // The client number is matched ignoring letter case.
        if (optionen.locate(QStringLiteral("MandNr"), {session.clientNr}, caseless)) {
            for (int i = 1; i <= ClientOptions::kCount; ++i)
                session.options.setFlag(i, optionen.fieldByName(QStringLiteral("KZ%1").arg(i)).asBoolean());
            session.sprache = int(optionen.fieldByName(QStringLiteral("Sprache")).asInteger());
        }
    }
    // Plain mode stops here, leaving the fiscal year untouched.
    if (mode != ShiftTimeMode::SelMand)
        return;
    // A client whose fiscal-year file is missing has no year, rather than the
    // year of the client chosen before.
    session.fiscalYear.clear();
    session.noCurrentFiscalYear = false;
    session.registerCounter = 0;
    session.workingDate = today;
    // When the file is missing, this call returns after its own note, so the cleared year, counter
    // 0 and today's date stay in place.
    AktuellesGSholen(session, prompts, today);
    if (!session.hasFiscalYear())
        prompts.information(QStringLiteral("Es wurde noch kein Geschäftsjahr angelegt."));
}

} // namespace quendo::app
