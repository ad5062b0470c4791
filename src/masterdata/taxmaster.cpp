/*
 * Backs the tax table screen and the tax key choice, both over the client's Steuer table.
 * TaxMaster opens the table sorted by Nummer and filters what is typed into the rate and account
 * fields. It writes checked rates into N1 or N2 and leaves saving, cancelling and confirmed
 * deletion to its RecordScreen, writing protocol lines for deletions and printing. TaxChoice opens
 * its own handle, sorted by A1 and limited to one kind, and moves to a search hit. It hands the
 * chosen row into the session's chosenTax with status 1; every other ending leaves status at -1.
 */
#include "taxmaster.h"

#include "app/datamodule.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/money.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace {

const QString kMissing = QStringLiteral("Die Steuertabelle wurde nicht gefunden. Abbruch.");

// Drops each character from U+0020 to U+00FF that is not in allowed; control characters and
// anything above U+00FF pass through. Example: with the rate set, "12a,5€" keeps "12,5€", because
// 'a' lies in the range and '€' (U+20AC) does not.
QString keepOnly(const QString &typed, const QString &allowed)
{
    QString kept;
    for (QChar c : typed) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0xFF && !allowed.contains(c))
            continue;
        kept += c;
    }
    return kept;
}

} // namespace

// m_record is built on m_table, which is declared before it and so is already constructed.
TaxMaster::TaxMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                     app::TDatamodule1 &dataModule)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dataModule(dataModule), m_record(m_table, prompts)
{
}

bool TaxMaster::open()
{
    // Checked before the handle is set up, so a missing table leaves it unopened and open()
    // returns false.
    if (!store::tableExists(m_session.clientDir, store::tables::kSteuer)) {
        m_prompts.warning(kMissing);
        return false;
    }
    m_table.setDirectory(m_session.clientDir);
    m_table.setTableName(store::tables::kSteuer);
    m_table.setIndexFieldNames(QStringLiteral("Nummer"));
    m_dataModule.attachSteuer(m_table);
    m_table.open();
    return true;
}

QString TaxMaster::caption() const
{
    return QStringLiteral("Bearbeiten Steuersätze - Mandant ") + m_session.clientNr + QStringLiteral(" Benutzer ")
           + m_session.userKbz;
}

QString TaxMaster::filterRateInput(const QString &typed)
{
    return keepOnly(typed, QStringLiteral("0123456789,"));
}

QString TaxMaster::filterAccountInput(const QString &typed)
{
    return keepOnly(typed, QStringLiteral("0123456789"));
}

QPair<QString, bool> TaxMaster::checkRate(const QString &text)
{
    const auto value = common::parseAmount(text);
    // An unparsable text, a negative value and anything above 100 all reset; 0 and 100 themselves
    // are kept.
    if (!value || *value < 0.0 || *value > 100.0)
        return {QStringLiteral("0,00"), true};
    return {common::formatAmount(*value), false};
}

bool TaxMaster::leaveRate(const QString &field, const QString &text)
{
    const auto [shown, reset] = checkRate(text);
    // The rate comes from the shown text, so a reset writes 0.
    const double rate = common::parseAmount(shown).value_or(0.0);
    if (m_table.state() == store::DataSetState::Browse) {
        // Passing through the field is no change: only another rate puts the key into edit.
        if (m_table.isEmpty() || common::toUnits(rate) == common::toUnits(m_table.fieldByName(field).asFloat()))
            return reset;
        m_table.edit();
    }
    // Reached in Insert or Edit, or after edit() when the rate differs; toUnits compares money
    // units, so two doubles that round to the same units are no change.
    m_table.fieldByName(field).setFloat(rate);
    return reset;
}

void TaxMaster::insert()
{
    m_table.insert();
}

bool TaxMaster::deleteCurrent()
{
    if (!m_table.isOpen() || m_table.isEmpty())
        return false;
    // Read before the deletion, while the row being deleted is still current.
    const QString line = QStringLiteral("Steuersatz ") + m_table.fieldByName(QStringLiteral("Nummer")).asString()
                         + QLatin1Char(' ') + m_table.fieldByName(QStringLiteral("Beschreibung")).asString()
                         + QStringLiteral(" gelöscht!");
    if (!m_record.confirmAndDelete())
        return false;
    // Written only when the deletion was confirmed and carried out.
    m_sysLog.WriteSysLogFile(line);
    return true;
}

bool TaxMaster::ok()
{
    return m_record.ok();
}

void TaxMaster::cancel()
{
    m_record.cancel();
}

bool TaxMaster::prepareForPrint()
{
    if (!m_record.saveBeforePrint())
        return false;
    // After the save question, a printable key needs an open, non-empty table and an INTNR on the
    // current row.
    return m_table.isOpen() && !m_table.isEmpty() && !m_table.fieldByName(QStringLiteral("INTNR")).asString().isEmpty();
}

void TaxMaster::printStarted()
{
    m_sysLog.WriteSysLogFile(QStringLiteral("Programmstart : Steuersatz-Druck"));
}

void TaxMaster::printEnded()
{
    m_sysLog.WriteSysLogFile(QStringLiteral("Programmende : Steuersatz-Druck"));
}

// ---- key choice -------------------------------------------------------------------

TaxChoice::TaxChoice(app::SessionContext &session, app::Prompts &prompts) : m_session(session), m_prompts(prompts) {}

QStringList TaxChoice::columnTitles()
{
    return {QStringLiteral("Nummer"), QStringLiteral("Beschreibung"), QStringLiteral("Art"), QStringLiteral(" Satz (%)"),
            QStringLiteral("Ant.St.(%)")};
}

bool TaxChoice::open(const QString &kind)
{
    // Reset first, so a refused open leaves the choice marked as not made.
    m_session.status = -1;
    if (!store::tableExists(m_session.clientDir, store::tables::kSteuer)) {
        m_prompts.warning(kMissing);
        return false;
    }
    m_table.setDirectory(m_session.clientDir);
    m_table.setTableName(store::tables::kSteuer);
    m_table.setIndexFieldNames(QStringLiteral("A1"));
    // The kind is a value of the filter, bound, never part of its text.
    m_table.setFilter(QStringLiteral("KZ='") + (kind == QLatin1String("U") ? QStringLiteral("U") : QStringLiteral("V"))
                      + QStringLiteral("'"));
    // The filter set above keeps "U" as given and turns any other kind into "V".
    m_table.setFiltered(true);
    m_table.open();
    return true;
}

bool TaxChoice::search(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Stops on the first row whose Nummer starts with the text (case-sensitive) or whose
    // Beschreibung does (case-insensitive), and leaves the cursor there.
    for (m_table.first(); !m_table.eof(); m_table.next())
        if (m_table.fieldByName(QStringLiteral("Nummer")).asString().startsWith(text)
            || m_table.fieldByName(QStringLiteral("Beschreibung")).asString().startsWith(text, Qt::CaseInsensitive))
            return true;
    // No hit: back to the first row.
    m_table.first();
    return false;
}

bool TaxChoice::choose()
{
    // Set to -1 before any check, so each early false return leaves -1.
    m_session.status = -1;
    if (!m_table.isOpen() || m_table.isEmpty())
        return false;
    const QString intNr = m_table.fieldByName(QStringLiteral("INTNR")).asString();
    // A row without INTNR is not handed back.
    if (intNr.isEmpty())
        return false;
    m_session.chosenTax = {intNr,
                           m_table.fieldByName(QStringLiteral("Nummer")).asString(),
                           m_table.fieldByName(QStringLiteral("N1")).asFloat(),
                           m_table.fieldByName(QStringLiteral("N2")).asFloat(),
                           m_table.fieldByName(QStringLiteral("Beschreibung")).asString(),
                           m_table.fieldByName(QStringLiteral("STKTONR")).asString(),
                           m_table.fieldByName(QStringLiteral("A1")).asString()};
    m_session.status = 1;
    return true;
}

void TaxChoice::abort()
{
    m_session.status = -1;
}

} // namespace quendo::masterdata
