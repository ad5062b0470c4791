/*
 * Keeps the fiscal-year table, where the row flagged AKTUELL is the current year. currentYear
 * returns the first flagged row's year. newYear allows only a year next to the current one that is
 * not in the table yet. CreateNewYear clears every flag, appends the new flagged row, copies a
 * register table for that year and sets the session's year. switchYear moves the flag to a year
 * that already exists and also sets the session's year.
 */
#include "fiscalyears.h"

#include "app/bookingtables.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "common/text.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace {

const QString kJahr = QStringLiteral("Jahr");
const QString kAktuell = QStringLiteral("AKTUELL");

// Changes the row the cursor is on; the caller must position the table first.
void setCurrentFlag(store::Table &gesch, bool on)
{
    gesch.edit();
    gesch.fieldByName(kAktuell).setBoolean(on);
    gesch.post();
}

} // namespace

FiscalYears::FiscalYears(app::SessionContext &session, app::Prompts &prompts)
    : m_session(session), m_prompts(prompts)
{
}

bool FiscalYears::english() const
{
    return m_session.sprache == 2;
}

// On a hit the cursor stays on the flagged row; with no hit it goes back to where it was, if that
// position is still valid.
QString FiscalYears::currentYear(store::Table &gesch)
{
    const store::Bookmark keep = gesch.bookmark();
    QString year;
    for (gesch.first(); !gesch.eof(); gesch.next()) {
        if (gesch.fieldByName(kAktuell).asBoolean()) {
            year = gesch.fieldByName(kJahr).asString();
            break;
        }
    }
    if (!year.isEmpty())
        return year;
    if (gesch.bookmarkValid(keep))
        gesch.gotoBookmark(keep);
    return year;
}

// A current year "N" proposes N+1 as a number; with no current year, today's calendar year is
// proposed.
QString FiscalYears::proposalForNewYear(store::Table &gesch, const QDate &today)
{
    const QString current = currentYear(gesch);
    if (current.isEmpty())
        return QString::number(today.year());
    return QString::number(current.toInt() + 1);
}

bool FiscalYears::newYear(store::Table &gesch, const std::optional<QString> &chosen)
{
    if (!chosen)
        return false;
    const QString year = *chosen;
    const QString current = currentYear(gesch);
    // Only a year one step from the current year is allowed: from N, both N-1 and N+1 pass, while
    // N+2 is refused; with no current year, any year passes.
    if (!current.isEmpty() && year != current && qAbs(year.toInt() - current.toInt()) != 1) {
        m_prompts.error(QStringLiteral("Sie können nur Geschäftsjahre im Jahresrythmus anlegen!"));
        return false;
    }
    // A year equal to the current one, or already in the table, changes nothing; the text is in
    // English when the session's language is 2.
    if (year == current || gesch.locate(kJahr, {year})) {
        m_prompts.information(english() ? QStringLiteral("The Commercial-Year ") + year + QStringLiteral(" allready existed.")
                                        : QStringLiteral("Das Geschäftsjahr ") + year + QStringLiteral(" existiert bereits."));
        return false;
    }
    CreateNewYear(gesch, year);
    return true;
}

// After this loop no row is flagged, so the appended row is the only current year.
void FiscalYears::CreateNewYear(store::Table &gesch, const QString &year)
{
    // Walk by a filter-free copy of the positions: clearing the flag does not
    // move rows in the year order.
    for (gesch.first(); !gesch.eof(); gesch.next()) {
        if (gesch.fieldByName(kAktuell).asBoolean())
            setCurrentFlag(gesch, false);
    }
    gesch.append();
    gesch.fieldByName(kJahr).setString(year);
    gesch.fieldByName(kAktuell).setBoolean(true);
    gesch.fieldByName(QStringLiteral("Belegnummer")).setString(QStringLiteral("0"));
    gesch.fieldByName(QStringLiteral("TBelegnummer")).setString(QStringLiteral("0"));
    gesch.post();

    // Each fiscal year has its own register table; one that exists (restored
    // from a backup, created by another workstation) keeps its registers.
    app::copyTemplateTable(store::tables::sourceDir(m_session.programDir), store::tables::kKassenTemplate,
                           m_session.clientDir, store::tables::registerTable(year));

    m_prompts.information(english() ? QStringLiteral("The Commercial-Year ") + year + QStringLiteral(" was created.")
                                    : QStringLiteral("Das Geschäftsjahr ") + year
                                          + QStringLiteral(" wurde als aktuelles Geschäftsjahr angelegt."));
    // The session's year changes only after the row is posted and the register table has been
    // copied.
    m_session.fiscalYear = year;
}

bool FiscalYears::switchYear(store::Table &gesch, const std::optional<QString> &chosen)
{
    if (!chosen)
        return false;
    const QString year = *chosen;
    // With fewer than two rows there is nothing to switch to. If the year is there, its flag is
    // set and the session takes it, but the result is false.
    if (gesch.recordCount() < 2) {
        if (gesch.locate(kJahr, {year})) {
            m_prompts.information(QStringLiteral("Das Geschäftsjahr wurde nicht gewechselt ..."));
            if (!gesch.fieldByName(kAktuell).asBoolean())
                setCurrentFlag(gesch, true);
            m_session.fiscalYear = year;
            return false;
        }
        // A year that does not exist is only reported; the table and the session stay unchanged.
        m_prompts.information(QStringLiteral("Das Geschäftsjahr ") + year + QStringLiteral(" existiert nicht.") +
                              common::kMessageBreak + common::kMessageBreak +
                              QStringLiteral("Bitte legen Sie das Jahr ") + year + QStringLiteral(" neu an."));
        return false;
    }
    for (gesch.first(); !gesch.eof(); gesch.next()) {
        if (gesch.fieldByName(kJahr).asString() != year)
            continue;
        if (!m_prompts.question(QStringLiteral("Soll das Jahr ") + year + QStringLiteral(" zum aktuellen Geschäftsjahr werden?")))
            return false;
        // The inner loop moves the cursor, so the chosen row is bookmarked to return to it.
        const store::Bookmark chosenRow = gesch.bookmark();
        for (gesch.first(); !gesch.eof(); gesch.next()) {
            if (gesch.fieldByName(kJahr).asString() != year && gesch.fieldByName(kAktuell).asBoolean())
                setCurrentFlag(gesch, false);
        }
        // Declining the question returns false before any flag is touched.
        gesch.gotoBookmark(chosenRow);
        if (!gesch.fieldByName(kAktuell).asBoolean())
            setCurrentFlag(gesch, true);
        m_session.fiscalYear = year;
        return true;
    }
    // With two or more rows, a year that is not in the table returns false without any message.
    return false;
}

} // namespace quendo::masterdata
