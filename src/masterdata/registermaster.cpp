/*
 * Models the register master screen over m_kassen, the register table of the session's fiscal
 * year. RegisterFacts reads the flags of the shown row, registerScreenState turns them into the
 * enabled fields and options, and exportStatus into the export lines. The RegisterMaster methods
 * react to field exits and choices by editing the row through ensureEdit and posting it after
 * stamp. After each move or save, shown refreshes the Vortrag reference and the session's current
 * register. Most methods first check RegisterFacts::exists, which is false while the table is
 * closed or empty, so they do nothing before open succeeds.
 */
#include "registermaster.h"

#include "registerchoice.h"

#include "app/datamodule.h"
#include "app/dialogs.h"
#include "app/prompts.h"
#include "app/registernumbering.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "common/money.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace tables = store::tables;

namespace {

const QString kNummer = QStringLiteral("Nummer");
const QString kBestand = QStringLiteral("Bestand");
const QString kVortrag = QStringLiteral("Vortrag");

// Insert counts as editing too, so a new row that is not yet posted is treated as a row with
// pending changes.
bool isEditing(const store::DataSet &table)
{
    return table.state() == store::DataSetState::Edit || table.state() == store::DataSetState::Insert;
}

} // namespace

// ---- rules of the screen ------------------------------------------------------------

RegisterFacts RegisterFacts::of(store::DataSet &kassen)
{
    // The default facts, with exists false, are returned for a closed table or an empty one not
    // being edited; a freshly appended row in an empty table still counts as existing.
    RegisterFacts facts;
    if (!kassen.isOpen() || (kassen.isEmpty() && !isEditing(kassen)))
        return facts;
    const auto flag = [&kassen](const char *field) { return kassen.fieldByName(QLatin1String(field)).asBoolean(); };
    facts.exists = true;
    facts.abschluss = flag("Abschluss");
    facts.bebucht = kassen.fieldByName(QStringLiteral("Bebucht")).asInteger();
    facts.import = flag("Import");
    facts.exportFibu = flag("ExportFibu");
    facts.kto = flag("KTO");
    facts.kst = flag("KST");
    return facts;
}

RegisterScreenState registerScreenState(const RegisterFacts &facts)
{
    RegisterScreenState s;
    if (!facts.exists)
        return s;
    s.canDelete = true;
    // The options and the two numbers hang on "Arbeit mit Konten".
    const auto applyOptions = [&s, &facts](bool withCostUnits) {
        // Example: with KTO off only the KTO box is enabled; with KTO on and KST off, the account
        // number is enabled but the cost-centre number is not.
        s.kto = true;
        s.kst = facts.kto;
        s.fibu = facts.kto;
        s.costUnits = withCostUnits && facts.kto;
        s.kasKtoNr = facts.kto;
        s.kstNr = facts.kto && facts.kst;
    };
    // A closed register offers only deletion, unless it is imported and not yet exported to
    // accounting; then Ende and the options without cost units stay open.
    if (facts.abschluss) {
        s.kind = RegisterScreenState::Kind::Closed;
        s.statusText = QStringLiteral("Die Kasse ist abgeschlossen...");
        // An imported register may still be prepared for the accounting export.
        if (facts.import && !facts.exportFibu) {
            s.ende = true;
            applyOptions(false);
        }
        return s;
    }
    // Once Bebucht is non-zero, Anfang and BelegNr are frozen and Ende is offered, so the number
    // derived from Anfang no longer changes.
    const bool moved = facts.bebucht != 0;
    s.kind = moved ? RegisterScreenState::Kind::OpenWithMovements : RegisterScreenState::Kind::OpenNoMovements;
    s.statusText = moved ? QStringLiteral("Die Kasse weist Bewegungen auf...")
                         : QStringLiteral("Die Kasse weist keine Bewegungen auf...");
    s.beschreibung = true;
    s.anfang = !moved;
    s.belegNr = !moved;
    s.vortrag = true;
    s.ausKasse = true;
    s.ende = moved;
    s.closingButton = true;
    applyOptions(true);
    return s;
}

ExportStatus exportStatus(store::DataSet &kassen)
{
    ExportStatus status;
    if (!RegisterFacts::of(kassen).exists)
        return status;
    // When the flag is off, the date and user fields are not read and the none text is used.
    const auto line = [&kassen](const QString &flag, const QString &date, const QString &user, const QString &done,
                                const QString &none) {
        ExportStatusLine l;
        l.enabled = kassen.fieldByName(flag).asBoolean();
        l.text = l.enabled ? QStringLiteral("Zuletzt am ") + common::formatDate(kassen.fieldByName(date).asDate()) +
                                 QStringLiteral(" von Benutzer \"") + kassen.fieldByName(user).asString() +
                                 QStringLiteral("\" ") + done
                           : none;
        return l;
    };
    const QString notExported = QStringLiteral("Es wurden noch keine Daten exportiert.");
    status.fibu = line(QStringLiteral("ExportFibu"), QStringLiteral("ExportFibuDat"),
                       QStringLiteral("ExportFibuKuerzel"), QStringLiteral("exportiert."), notExported);
    status.fibu.hint = QStringLiteral("Taste F12 ermöglicht einen erneuten Export ...");
    status.quendo = line(QStringLiteral("Export"), QStringLiteral("ExportDat"), QStringLiteral("ExportKuerzel"),
                         QStringLiteral("exportiert."), notExported);
    status.quendo.hint = QStringLiteral("Taste F11 ermöglicht einen erneuten Export ...");
    status.import = line(QStringLiteral("Import"), QStringLiteral("ImportDat"), QStringLiteral("ImportKuerzel"),
                         QStringLiteral("importiert."), QStringLiteral("Es wurden noch keine Daten importiert."));
    return status;
}

// ---- the screen -------------------------------------------------------------------

RegisterMaster::RegisterMaster(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                               app::TDatamodule1 &dataModule, Now now)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_dataModule(dataModule),
      m_rules(session, prompts, sysLog, dataModule), m_now(std::move(now))
{
}

void RegisterMaster::protocol(const QString &line)
{
    m_sysLog.WriteSysLogFile(line);
}

void RegisterMaster::openRegisterTable(const QString &year)
{
    // The table is closed first so that its name can change. The Nummer index is what the findKey
    // calls in this file search on.
    m_kassen.close();
    m_kassen.setDirectory(m_session.clientDir);
    m_kassen.setTableName(tables::registerTable(year));
    m_kassen.setIndexFieldNames(kNummer);
    m_rules.attachKassen(m_kassen);
    m_kassen.open();
}

bool RegisterMaster::open()
{
    struct Required
    {
        QString table;
        QString warning;
        QString line;
    };
    const Required required[] = {
        {tables::registerTable(m_session.fiscalYear), QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."),
         QStringLiteral("Kein Kassenstamm vorhanden ... Abbruch!")},
        {tables::kKonten, QStringLiteral("Der Kontenstamm wurde nicht gefunden. Abbruch."),
         QStringLiteral("Kein Kontenstamm vorhanden ... Abbruch!")},
        {tables::kKst, QStringLiteral("Der Kostenstellen-Stamm wurde nicht gefunden. Abbruch."),
         QStringLiteral("Kein Kostenstellenstamm vorhanden ... Abbruch!")},
    };
    // Checked in order, and the first missing table gives its own warning and protocol line.
    // Without a fiscal year the very first entry fails.
    for (const Required &r : required) {
        if (!m_session.hasFiscalYear() || !store::tableExists(m_session.clientDir, r.table)) {
            m_prompts.warning(r.warning);
            protocol(r.line);
            return false;
        }
    }
    openRegisterTable(m_session.fiscalYear);
    // An empty or unknown current register falls back to the last row.
    if (m_session.currentRegister.nummer.isEmpty() || !m_kassen.findKey({m_session.currentRegister.nummer}))
        m_kassen.last();
    shown();
    return true;
}

QString RegisterMaster::caption() const
{
    return QStringLiteral("Bearbeiten Kassenstamm - Mandant ") + m_session.clientNr + QStringLiteral(" Benutzer ") +
           m_session.userKbz;
}

bool RegisterMaster::bankOptionVisible() const
{
    return m_session.olvenar;
}

RegisterScreenState RegisterMaster::state()
{
    return registerScreenState(RegisterFacts::of(m_kassen));
}

bool RegisterMaster::closingDateEnabled()
{
    // Also true after the closing button on a register without movements, where state().ende alone
    // is false.
    return state().ende || (m_endeOpenedByButton && RegisterFacts::of(m_kassen).exists);
}

// Bestand and Vortrag are shown as formatted amounts and date fields as formatted dates. An empty
// KASKTONR, KSTNR or I1 shows "0", matching the value the choice handlers store.
QString RegisterMaster::shownText(const QString &field)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return {};
    const store::Field f = m_kassen.fieldByName(field);
    const QString upper = field.toUpper();
    if (upper == QLatin1String("BESTAND") || upper == QLatin1String("VORTRAG"))
        return common::formatAmount(f.asFloat());
    if (f.type() == store::FieldType::Date)
        return common::formatDate(f.asDate());
    const QString text = f.asString();
    if (text.isEmpty() &&
        (upper == QLatin1String("KASKTONR") || upper == QLatin1String("KSTNR") || upper == QLatin1String("I1")))
        return QStringLiteral("0");
    return text;
}

QString RegisterMaster::nummer()
{
    return m_kassen.fieldByName(kNummer).asString();
}

QString RegisterMaster::beschreibung()
{
    return m_kassen.fieldByName(QStringLiteral("Beschreibung")).asString();
}

// Run after every move or save. It drops the button flag and takes Vortrag as the reference that
// leaveVortrag compares against.
void RegisterMaster::shown()
{
    m_endeOpenedByButton = false;
    if (!RegisterFacts::of(m_kassen).exists) {
        m_vortragReference = 0.0;
        return;
    }
    m_vortragReference = m_kassen.fieldByName(kVortrag).asFloat();
    readCurrentRegister(m_kassen, m_session.currentRegister);
}

bool RegisterMaster::positionOn(const QString &nummer)
{
    if (nummer.isEmpty() || !m_kassen.findKey({nummer}))
        return false;
    shown();
    return true;
}

// Leaves Edit and Insert untouched, so a new row stays in insert state.
void RegisterMaster::ensureEdit()
{
    if (m_kassen.state() == store::DataSetState::Browse)
        m_kassen.edit();
}

// Writes into the current buffer without calling edit, so the row must already be in edit or
// insert state.
void RegisterMaster::stamp()
{
    const QDateTime now = m_now();
    m_kassen.fieldByName(QStringLiteral("Kuerzel")).setString(m_session.userKbz);
    m_kassen.fieldByName(QStringLiteral("Datum")).setDate(now.date());
    m_kassen.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
}

// ---- new register, opening date, carry-forward ----------------------------------------

bool RegisterMaster::insert()
{
    // A pending change is kept, as any move of the navigator keeps it.
    if (isEditing(m_kassen)) {
        // A pending change is stamped and posted before the new row is appended.
        stamp();
        m_kassen.post();
    }
    // The append's acceptance is read from mayContinue afterwards; a false value cancels the new
    // row and returns false.
    m_session.mayContinue = true;
    m_kassen.append();
    if (!m_session.mayContinue) {
        if (isEditing(m_kassen))
            m_kassen.cancel();
        shown();
        return false;
    }
    ensureEdit();
    stamp();
    shown();
    return true;
}

bool RegisterMaster::leaveAnfang(const QDate &date)
{
    if (!date.isValid() || !RegisterFacts::of(m_kassen).exists)
        return false;
    // A date outside the fiscal year is refused and the field is left unchanged, since nothing has
    // been written yet.
    if (!liesInFiscalYear(date, m_session.fiscalYear)) {
        m_prompts.information(QStringLiteral("Das Datum liegt nicht im aktuellen Geschäftsjahr! Abbruch ..."));
        return false;
    }
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("Anfang")).setDate(date);
    const QString old = nummer();
    // The first six characters become the date as yyMMdd and the rest is kept. Example: 2403010007
    // with an Anfang on the 15th of that month becomes 2403150007. Periode, description and the
    // session's register change only when the number does.
    const QString renumbered = date.toString(QStringLiteral("yyMMdd")) + old.mid(6);
    if (renumbered != old) {
        m_kassen.fieldByName(kNummer).setString(renumbered);
        m_kassen.fieldByName(QStringLiteral("Periode")).setInteger(date.month());
        m_kassen.fieldByName(QStringLiteral("Beschreibung")).setString(QStringLiteral("Kasse ") + renumbered);
        m_session.currentRegister.nummer = renumbered;
    }
    return true;
}

// Returns false only for text that cannot be parsed. Example: amounts without a comma and "1250"
// give 12.50; with a reference of 10.00 and a Bestand of 40.00, Bestand becomes 40.00 - 10.00 +
// 12.50 = 42.50.
bool RegisterMaster::leaveVortrag(const QString &typed)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return true;
    QString text = typed.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    // Unchanged displayed text returns early, so leaving the field without typing never edits the
    // row.
    if (text == common::formatAmount(m_vortragReference))
        return true;
    const bool inCents = m_session.options.amountsWithoutComma() && !text.contains(QLatin1Char(','));
    const std::optional<double> parsed = common::parseAmount(text);
    if (!parsed)
        return false;
    const double vortrag = common::roundR(inCents ? *parsed / 100.0 : *parsed);
    // Compared in units, so a difference below the smallest unit is not treated as a change.
    if (common::toUnits(vortrag) == common::toUnits(m_vortragReference))
        return true;
    ensureEdit();
    const double bestand = m_kassen.fieldByName(kBestand).asFloat();
    m_kassen.fieldByName(kBestand).setFloat(common::roundR(bestand - m_vortragReference + vortrag));
    m_kassen.fieldByName(kVortrag).setFloat(vortrag);
    m_vortragReference = vortrag;
    // Without a source register, N1 is zeroed.
    if (m_kassen.fieldByName(QStringLiteral("I1")).asString().isEmpty())
        m_kassen.fieldByName(QStringLiteral("N1")).setFloat(0.0);
    return true;
}

// Applies the chosen register's Bestand as the new Vortrag, using the same arithmetic as
// leaveVortrag. It sets Bebucht to the fiscal year, so the register then counts as having
// movements. An empty or unchanged choice only ensures I1 is not empty.
void RegisterMaster::ausKasseChosen(const QString &chosen)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return;
    const store::Field i1 = m_kassen.fieldByName(QStringLiteral("I1"));
    if (!chosen.isEmpty() && chosen != i1.asString()) {
        // The chosen register is read through a handle of its own so that the
        // shown row keeps its place and its pending edit.
        store::Table other;
        other.setDirectory(m_kassen.directory());
        other.setTableName(m_kassen.tableName());
        other.setIndexFieldNames(kNummer);
        other.open();
        if (other.findKey({chosen})) {
            // The chosen balance replaces the balance brought forward; the
            // movements recorded in this register stay in its balance.
            const double vortrag = common::roundR(other.fieldByName(kBestand).asFloat());
            ensureEdit();
            const double oldVortrag = m_kassen.fieldByName(kVortrag).asFloat();
            const double bestand = m_kassen.fieldByName(kBestand).asFloat();
            m_kassen.fieldByName(kBestand).setFloat(common::roundR(bestand - oldVortrag + vortrag));
            m_kassen.fieldByName(kVortrag).setFloat(vortrag);
            m_kassen.fieldByName(QStringLiteral("I1")).setString(chosen);
            m_kassen.fieldByName(QStringLiteral("Bebucht")).setInteger(m_session.fiscalYear.toLongLong());
            m_vortragReference = vortrag;
        }
    }
    if (m_kassen.fieldByName(QStringLiteral("I1")).asString().isEmpty()) {
        ensureEdit();
        m_kassen.fieldByName(QStringLiteral("I1")).setString(QStringLiteral("0"));
    }
}

bool RegisterMaster::ausKasseSuchen(app::Dialogs &dialogs)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return false;
    // The choice leaves out the session's current register: the shown one.
    m_session.currentRegister.nummer = nummer();
    app::CurrentRegister chosen;
    const bool accepted = dialogs.chooseRegister(QStringLiteral("KASVOR"), chosen);
    // A declined dialog passes an empty choice, which only applies the "0" default to I1.
    ausKasseChosen(accepted ? chosen.nummer : QString());
    return accepted;
}

bool RegisterMaster::suchen(app::Dialogs &dialogs)
{
    // A pending change the user neither saves nor drops stops the search before the dialog.
    if (!saveBeforeSearchOrPrint())
        return false;
    app::CurrentRegister chosen;
    if (!dialogs.chooseRegister(QStringLiteral("KAS"), chosen))
        return false;
    return positionOn(chosen.nummer);
}

// ---- options, account, cost centre --------------------------------------------------

void RegisterMaster::setArbeitMitKonten(bool on)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return;
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("KTO")).setBoolean(on);
    // Turning KTO off also clears KST, L1 and FIBU, which registerScreenState disables whenever
    // KTO is off.
    if (!on) {
        for (const char *dependent : {"KST", "L1", "FIBU"})
            m_kassen.fieldByName(QLatin1String(dependent)).setBoolean(false);
    }
    // The session's current register is refreshed at once, so it sees the new flags before the row
    // is posted.
    readCurrentRegister(m_kassen, m_session.currentRegister);
}

void RegisterMaster::setArbeitMitKostenstellen(bool on)
{
    if (!state().kst)
        return;
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("KST")).setBoolean(on);
    readCurrentRegister(m_kassen, m_session.currentRegister);
}

void RegisterMaster::setArbeitMitKostentraegern(bool on)
{
    if (!state().costUnits)
        return;
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("L1")).setBoolean(on);
    readCurrentRegister(m_kassen, m_session.currentRegister);
}

void RegisterMaster::setArbeitMitFibu(bool on)
{
    if (!state().fibu)
        return;
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("FIBU")).setBoolean(on);
    readCurrentRegister(m_kassen, m_session.currentRegister);
}

namespace {

// Whether the ledger table of the client holds the number as KTONR.
bool ledgerHas(const QString &clientDir, const QString &tableName, const QString &ktoNr)
{
    // An empty number or a missing table gives false, so the choice is ignored.
    if (ktoNr.isEmpty() || !store::tableExists(clientDir, tableName))
        return false;
    store::Table ledger;
    ledger.setDirectory(clientDir);
    ledger.setTableName(tableName);
    ledger.open();
    return ledger.locate(QStringLiteral("KTONR"), {ktoNr});
}

} // namespace

void RegisterMaster::accountChosen(const QString &ktoNr)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return;
    const store::Field field = m_kassen.fieldByName(QStringLiteral("KASKTONR"));
    // Only an account present in the Konten table replaces the stored one; an empty field still
    // ends as "0".
    if (ledgerHas(m_session.clientDir, tables::kKonten, ktoNr) && field.asString() != ktoNr) {
        ensureEdit();
        m_kassen.fieldByName(QStringLiteral("KASKTONR")).setString(ktoNr);
    }
    if (m_kassen.fieldByName(QStringLiteral("KASKTONR")).asString().isEmpty()) {
        ensureEdit();
        m_kassen.fieldByName(QStringLiteral("KASKTONR")).setString(QStringLiteral("0"));
    }
}

void RegisterMaster::costCentreChosen(const QString &kstNr)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return;
    if (ledgerHas(m_session.clientDir, tables::kKst, kstNr) &&
        m_kassen.fieldByName(QStringLiteral("KSTNR")).asString() != kstNr) {
        ensureEdit();
        m_kassen.fieldByName(QStringLiteral("KSTNR")).setString(kstNr);
    }
    if (m_kassen.fieldByName(QStringLiteral("KSTNR")).asString().isEmpty()) {
        ensureEdit();
        m_kassen.fieldByName(QStringLiteral("KSTNR")).setString(QStringLiteral("0"));
    }
}

void RegisterMaster::leaveKstNr(const QString &typed)
{
    const QString kstNr = typed.trimmed();
    // An unknown or empty number leaves KSTNR as it was; unlike costCentreChosen, no "0" default
    // is written.
    if (!RegisterFacts::of(m_kassen).exists || !ledgerHas(m_session.clientDir, tables::kKst, kstNr))
        return;
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("KSTNR")).setString(kstNr);
}

// ---- delete and save ---------------------------------------------------------------

bool RegisterMaster::deleteCurrent()
{
    if (!state().canDelete)
        return false;
    // The pending edit is cancelled first. An empty table after the cancel, such as after an
    // unposted insert into an empty table, returns false.
    if (isEditing(m_kassen))
        m_kassen.cancel();
    if (m_kassen.isEmpty())
        return false;
    const bool deleted = m_kassen.deleteRecord();
    shown();
    return deleted;
}

bool RegisterMaster::hasPendingChange() const
{
    return isEditing(m_kassen);
}

bool RegisterMaster::ok()
{
    if (!hasPendingChange())
        return true;
    stamp();
    const bool posted = m_kassen.post();
    // shown runs only after a successful post, so a failed post keeps the edit and its button
    // flag.
    if (posted)
        shown();
    return posted;
}

void RegisterMaster::cancel()
{
    // Leaving the screen asks whether to save rather than dropping changes outright.
    saveBeforeSearchOrPrint();
}

bool RegisterMaster::saveBeforeSearchOrPrint()
{
    if (!hasPendingChange())
        return true;
    if (m_prompts.question(QStringLiteral("Änderungen speichern?"))) {
        stamp();
        m_kassen.post();
    } else {
        m_kassen.cancel();
    }
    shown();
    // False when the post failed and the edit is still pending, which is what makes suchen stop.
    return !hasPendingChange();
}

void RegisterMaster::printStarted()
{
    // Paired with printEnded, so the protocol brackets each print run.
    protocol(QStringLiteral("Programmstart : Kassen-Druck"));
}

void RegisterMaster::printEnded()
{
    protocol(QStringLiteral("Programmende : Kassen-Druck"));
}

} // namespace quendo::masterdata
