/*
 * Drives the cash-line entry screen for one register of the session's fiscal year. open reads the
 * register record and then loads the account lists, the booking lines and, when enabled, the line
 * templates. Every edit path (new line, post, delete, duplicate, template take-over, field leave
 * events) works on the in-memory line table and ends by recomputing the balances through
 * UpdateSalden. The line counter, the voucher counter, the default voucher date and the values
 * remembered from the last line are shared by these paths; when an inserted line is dropped, both
 * counters are stepped back together. Edited lines are written only when ok or cancel calls save,
 * which hands lines, pending splits and templates to LineSaver and takes its results back.
 */
#include "cashentry.h"

#include "fieldlimits.h"
#include "linefields.h"
#include "linesaver.h"
#include "negativebalance.h"

#include "app/bookingtables.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "app/unhandlederror.h"
#include "common/money.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::entry {

namespace f = fields;
namespace t = store::tables;

CashEntry::CashEntry(app::SessionContext &session, app::Prompts &prompts, app::Dialogs &dialogs, app::SysLog &sysLog,
                     Clock clock)
    : m_session(session), m_prompts(prompts), m_dialogs(dialogs), m_sysLog(sysLog), m_clock(std::move(clock)),
      m_rules(m_lines, m_lists, m_switches, prompts, dialogs, LineScreen::Entry)
{
    // The rules object reports balance-relevant edits and requests for additional data back
    // through these callbacks; the outer onAdditionalData fires only when prepareAdditionalData
    // found a line to fill.
    m_rules.onBalancesChanged = [this] { UpdateSalden(); };
    m_rules.onAdditionalData = [this] {
        if (prepareAdditionalData() && onAdditionalData)
            onAdditionalData();
    };
}

CashEntry::~CashEntry() = default;

// Every time stamp this class writes (new lines, stored templates, the save request, an undated
// negative balance) comes from the injected clock when one is set, otherwise from system time.
QDateTime CashEntry::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// ---- opening ------------------------------------------------------------------

bool CashEntry::open(const QString &registerNummer, bool createBookingTable)
{
    const auto &options = m_session.options;
    // The option switches are copied on each open, so a changed option takes effect with the next
    // register opened.
    m_switches.kz1 = options.amountsWithoutComma();
    m_switches.kz4 = options.taxKeys();
    m_switches.kz8 = options.opensStatisticsDialog();
    m_switches.tesmo = m_session.tesmo;
    // Per-register state is cleared before the register is read, so no modifications, splits or
    // reconciliation carry over from an earlier register.
    m_linesModified = false;
    m_pendingSplits.clear();
    m_templatesModified = false;
    m_reconciliation = 0.0;

    if (!readRegister(registerNummer)) {
        m_prompts.warning(QStringLiteral("Der Kassenstamm wurde nicht gefunden. Abbruch."));
        return false;
    }
    // The register's account, cost centre and L1 flags go into the switches shared with the rules,
    // and also choose which lists load below.
    m_switches.kto = m_register.kto;
    m_switches.kst = m_register.kst;
    m_switches.l1 = m_register.l1;

    m_lists.load(m_session.clientDir, m_prompts, m_register.kto, m_register.kst, m_register.l1, options.taxKeys());
    loadLines(createBookingTable);
    // With voucher number suggestions on, numbering continues from the register's stored BelegNr;
    // otherwise the counter stays 0.
    m_voucherCounter = options.suggestsVoucherNumbers() ? m_register.belegNr : 0;
    if (options.usesLineTemplates())
        m_templates.load(m_session.clientDir, now().date(), m_prompts);
    m_open = true;
    // This runs after the lines are positioned on the last visible line, so memory, cost states
    // and balances start from that line.
    lineBecameCurrent();
    return true;
}

bool CashEntry::readRegister(const QString &nummer)
{
    // Fails without a fiscal year, without that year's register table, or without a record of this
    // number; open then aborts with a warning.
    if (!m_session.hasFiscalYear() || !store::tableExists(m_session.clientDir, t::registerTable(m_session.fiscalYear)))
        return false;
    store::Table kassen;
    kassen.setDirectory(m_session.clientDir);
    kassen.setTableName(t::registerTable(m_session.fiscalYear));
    kassen.open();
    if (!kassen.locate(QStringLiteral("Nummer"), {nummer}))
        return false;
    const auto text = [&](const char *name) { return kassen.fieldByName(QLatin1String(name)).asString(); };
    m_register.nummer = nummer;
    m_register.beschreibung = text("Beschreibung");
    // An empty currency falls back to EUR.
    m_register.waehrung = text("Waehrung").isEmpty() ? QStringLiteral("EUR") : text("Waehrung");
    m_register.vortrag = kassen.fieldByName(QStringLiteral("Vortrag")).asFloat();
    m_register.kasKtoNr = text("KASKTONR");
    m_register.kstNr = text("KSTNR");
    m_register.belegNr = kassen.fieldByName(QStringLiteral("BelegNr")).asInteger();
    m_register.kto = kassen.fieldByName(QStringLiteral("KTO")).asBoolean();
    m_register.kst = kassen.fieldByName(QStringLiteral("KST")).asBoolean();
    m_register.l1 = kassen.fieldByName(QStringLiteral("L1")).asBoolean();
    return true;
}

void CashEntry::loadLines(bool create)
{
    const QString name = t::bookingTable(m_register.nummer);
    m_lineCounter = 0;
    m_defaultDate = openingDate();
    // Without create and without a booking file, an empty table with the booking field definitions
    // is opened; the screen then works with no lines and no file is made.
    if (!create && !store::tableExists(m_session.clientDir, name)) {
        if (m_lines.isOpen())
            m_lines.close();
        m_lines.setFieldDefs(t::buchungen().fields, {});
        m_lines.open();
        return;
    }
    // copyBookingTemplate reports whether it created the file, and only a creation is logged.
    if (app::copyBookingTemplate(t::sourceDir(m_session.programDir), m_session.clientDir, name))
        m_sysLog.WriteSysLogFile(QStringLiteral("Neue Erfassungsdatei Kasse_Bu") + m_register.nummer +
                                 QStringLiteral(".DB angelegt!"));
    {
        // Read front to back straight into the line table: the lines are
        // held once, not also by a loaded table handle. The save opens the
        // booking table on its own.
        store::RowStream booking(m_session.clientDir, name);
        booking.setIndexName(QStringLiteral("Zeile"));
        m_lines.loadLines(booking);
        m_lines.setLoadedState(booking.loadedState());
    }
    // The last line by line number, marked deleted or not, gives the
    // counter and the values a new line starts with.
    m_lines.setFiltered(false);
    if (!m_lines.isEmpty()) {
        m_lines.last();
        m_lineCounter = m_lines.fieldByName(f::kZeile).asInteger();
        rememberFrom(m_lines);
    }
    // From here on, deleted lines are hidden, and all later navigation and renumbering sees only
    // lines without L1 set.
    m_lines.setFilter(QStringLiteral("not L1"));
    m_lines.setFiltered(true);
    m_lines.last();
}

void CashEntry::linesSaved()
{
    // Nothing marked deleted is left: the last line by line number gives
    // the counter and the values a new line starts with, as on opening.
    m_defaultDate = openingDate();
    // An empty table resets the counter to 0, so the next new line is numbered 1.
    m_lines.last();
    if (!m_lines.isEmpty()) {
        m_lineCounter = m_lines.fieldByName(f::kZeile).asInteger();
        rememberFrom(m_lines);
    } else {
        m_lineCounter = 0;
    }
}

QDate CashEntry::openingDate() const
{
    // The register number carries the opening month and day. With 10 characters, characters 3-4
    // are the month and 5-6 the day; with 9 characters, they start one place earlier. Example: a
    // 10-character number with "03" and "15" there gives month 3, day 15 of the fiscal year. Any
    // other length, or digits that are no valid date, gives an invalid date.
    const QString nr = m_register.nummer;
    const int year = m_session.fiscalYear.toInt();
    if (nr.size() == 10)
        return QDate(year, nr.mid(2, 2).toInt(), nr.mid(4, 2).toInt());
    if (nr.size() == 9)
        return QDate(year, nr.mid(1, 2).toInt(), nr.mid(3, 2).toInt());
    return {};
}

QString CashEntry::windowCaption() const
{
    return QStringLiteral("Belegerfassungen - Mandant: (") + m_session.clientNr + QStringLiteral(") ") +
           m_session.clientKbz + QStringLiteral(" Benutzer: ") + m_session.userKbz;
}

QString CashEntry::headerCaption() const
{
    return QStringLiteral("Geöffnete Kasse: ") + m_register.beschreibung;
}

QString CashEntry::lineCountPane() const
{
    return QStringLiteral("Kassenzeilen: ") + QString::number(visibleLineCount());
}

// ---- status -------------------------------------------------------------------

LineStatus CashEntry::status() const
{
    // The table accessors used here are not const, hence the cast. The checks run in priority
    // order, so a locked line that is also exported reports Locked, and a split exported line
    // reports Exported.
    auto &lines = const_cast<LineTable &>(m_lines);
    if (!lines.isOpen() || (lines.isEmpty() && lines.state() != store::DataSetState::Insert))
        return LineStatus::NoLine;
    if (m_switches.sunnek && lines.fieldByName(f::kL2).asBoolean())
        return LineStatus::Locked;
    if (lines.fieldByName(f::kFibu).asBoolean())
        return LineStatus::Exported;
    if (!lines.fieldByName(f::kA1).asString().isEmpty())
        return LineStatus::Split;
    return LineStatus::Ordinary;
}

LineControls CashEntry::controls() const
{
    LineControls c;
    c.newLine = true;
    // Locked and Exported are decided before the A1 check, so lines in those states may still be
    // split; noSplitLines keeps their receipt and account controls off.
    const bool noSplitLines = const_cast<LineTable &>(m_lines).isOpen() && status() != LineStatus::NoLine &&
                              const_cast<LineTable &>(m_lines).fieldByName(f::kA1).asString().isEmpty();
    switch (status()) {
    case LineStatus::NoLine:
        break;
    // Besides a new line, a locked line offers only the receipt control, and only when it is not
    // split.
    case LineStatus::Locked:
        c.receipt = noSplitLines;
        break;
    case LineStatus::Exported:
        c.text = true;
        c.account = m_switches.kto && noSplitLines;
        c.costCentre = m_rules.costCentreEnabled();
        c.costUnit = m_rules.costUnitEnabled();
        c.saveLine = c.split = true;
        c.receipt = noSplitLines;
        break;
    // A split line keeps tax key, account, cost fields, duplicate and receipt off.
    case LineStatus::Split:
        c.voucherDate = c.voucherNumber = c.kind = c.text = c.gross = true;
        c.saveLine = c.deleteLine = c.split = true;
        break;
    case LineStatus::Ordinary:
        c.voucherDate = c.voucherNumber = c.kind = c.text = c.gross = true;
        c.taxKey = m_switches.kz4;
        c.account = m_switches.kto;
        c.costCentre = m_rules.costCentreEnabled();
        c.costUnit = m_rules.costUnitEnabled();
        c.saveLine = c.deleteLine = c.duplicate = c.split = c.receipt = true;
        break;
    }
    return c;
}

void CashEntry::lineBecameCurrent()
{
    if (!m_lines.isOpen())
        return;
    // An empty table in browse has no line to read, so the number on entry and the remembered
    // amount are cleared.
    if (m_lines.isEmpty() && m_lines.state() == store::DataSetState::Browse) {
        m_numberOnEntry.reset();
        m_rules.memory().amount.reset();
    } else {
        store::Field number = m_lines.fieldByName(f::kBelegnummer);
        m_numberOnEntry = number.isNull() ? std::nullopt : std::optional<qint64>(number.asInteger());
        store::Field brutto = m_lines.fieldByName(f::kBrutto);
        m_rules.memory().amount = brutto.isNull() ? std::nullopt : std::optional<double>(brutto.asFloat());
        const QDate date = m_lines.fieldByName(f::kBelegdatum).asDate();
        // Only a valid voucher date becomes the default date for the next new line.
        if (date.isValid())
            m_defaultDate = date;
    }
    m_rules.SetKostState();
    m_rules.SetKtrState();
    UpdateSalden();
}

// ---- new line, post, delete, duplicate ----------------------------------------

void CashEntry::rememberFrom(store::DataSet &line)
{
    // Captures the values a following new line starts with; beginNewLine reads them after append,
    // when the new empty line is already current.
    const auto text = [&](const QString &name) { return line.fieldByName(name).asString(); };
    m_remembered.ea = text(f::kEa);
    m_remembered.ktoNr = text(f::kKtoNr);
    m_remembered.kstNr = text(f::kKstNr);
    m_remembered.mwstSchl = text(f::kMwstSchl);
    m_remembered.mwstKto = text(f::kMwstKto);
    m_remembered.i1 = text(f::kI1);
    m_remembered.a2 = text(f::kA2);
    m_remembered.text = text(f::kText);
    m_remembered.mwstSatz = line.fieldByName(f::kMwstSatz).asFloat();
    m_remembered.mwstSatzA = line.fieldByName(f::kMwstSatzA).asFloat();
}

EventResult CashEntry::newLine()
{
    // A refused post returns the refusal unchanged and starts no new line, so the user stays on
    // the line the checks rejected.
    const EventResult posted = postLine();
    if (!posted.ok)
        return posted;
    beginNewLine();
    return {true, {FocusTarget::VoucherDate, false}};
}

void CashEntry::beginNewLine()
{
    // This must run before append, which makes the new empty line current.
    if (!m_lines.isEmpty())
        rememberFrom(m_lines);
    const QDateTime stamp = now();
    m_lines.append();
    const auto set = [this](const QString &name, const QString &value) { m_lines.fieldByName(name).setString(value); };
    m_lines.fieldByName(f::kIntNr).setInteger(m_lines.nextNewIntNr());
    // Both counters are pre-incremented for the new line; deleteLine and CheckDataSave step them
    // back when this inserted line is dropped unposted.
    if (m_session.options.suggestsVoucherNumbers())
        m_lines.fieldByName(f::kBelegnummer).setInteger(++m_voucherCounter);
    else
        m_lines.fieldByName(f::kBelegnummer).setInteger(0);
    set(f::kGegenKto, m_register.kasKtoNr);
    set(f::kWaehrung, m_register.waehrung);
    m_lines.fieldByName(f::kBelegdatum).setDate(m_defaultDate);
    set(f::kKtoNr, orZero(m_remembered.ktoNr));
    set(f::kKstNr, orZero(m_remembered.kstNr));
    set(f::kEa, m_remembered.ea.isEmpty() ? QStringLiteral("A") : m_remembered.ea);
    m_lines.fieldByName(f::kBrutto).setFloat(0.0);
    m_lines.fieldByName(f::kNetto).setFloat(0.0);
    set(f::kMwstSchl, orZero(m_remembered.mwstSchl));
    m_lines.fieldByName(f::kMwstSatz).setFloat(m_remembered.mwstSatz);
    m_lines.fieldByName(f::kMwstSatzA).setFloat(m_remembered.mwstSatzA);
    set(f::kMwstKto, orZero(m_remembered.mwstKto));
    set(f::kI1, orZero(m_remembered.i1));
    // The tax code belongs to the key carried over.
    set(f::kA2, m_remembered.a2);
    // Line numbers continue from the counter, which loadLines and renumber set to the highest line
    // number.
    m_lines.fieldByName(f::kZeile).setInteger(++m_lineCounter);
    m_lines.fieldByName(f::kDatum).setDate(stamp.date());
    m_lines.fieldByName(f::kZeit).setTime(stamp.time());
    set(f::kKuerzel, m_session.userKbz);
    m_lines.fieldByName(f::kFibu).setBoolean(false);
    m_lines.fieldByName(f::kA1).clear();
    set(f::kText, m_remembered.text);

    // The rules' memory and m_numberOnEntry are set for the new line the same way
    // lineBecameCurrent sets them for an existing line.
    LineMemory &memory = m_rules.memory();
    memory.amount = 0.0;
    memory.kind = m_lines.fieldByName(f::kEa).asString();
    memory.account = m_remembered.ktoNr;
    m_numberOnEntry = m_lines.fieldByName(f::kBelegnummer).asInteger();
    m_rules.SetKostState();
    m_rules.SetKtrState();
    UpdateSalden();
}

EventResult CashEntry::postLine()
{
    const auto state = m_lines.state();
    // Outside edit and insert there is nothing to post, and the same default result as a
    // successful post is returned.
    if (state != store::DataSetState::Edit && state != store::DataSetState::Insert)
        return {};
    // With m_skipChecks set, the rules' checks are bypassed and the post does not mark the lines
    // modified.
    if (!m_skipChecks) {
        if (const auto refused = m_rules.checkBeforePost())
            return {false, *refused};
    }
    m_lines.post();
    afterPost(!m_skipChecks);
    return {};
}

bool CashEntry::postQuietly()
{
    // Posts without the rules' checks and without marking the lines modified; deleteLine sets the
    // flag itself afterwards.
    const bool posted = m_lines.post();
    afterPost(false);
    return posted;
}

void CashEntry::afterPost(bool byUser)
{
    if (byUser)
        m_linesModified = true;
    // An empty table has no voucher date to carry over, and an invalid date leaves the default as
    // it was.
    const QDate date = m_lines.isEmpty() ? QDate() : m_lines.fieldByName(f::kBelegdatum).asDate();
    if (date.isValid())
        m_defaultDate = date;
    UpdateSalden();
}

void CashEntry::deleteLine()
{
    const auto state = m_lines.state();
    // An empty table in browse has nothing to delete.
    if (state == store::DataSetState::Browse && m_lines.isEmpty())
        return;
    if (!m_prompts.question(QStringLiteral("Aktuelle Erfassung wirklich löschen?")))
        return;
    // An inserted line was never posted, so cancelling it and stepping both counters back is
    // enough; no renumbering is needed.
    if (state == store::DataSetState::Insert) {
        m_lines.cancel();
        --m_lineCounter;
        if (m_session.options.suggestsVoucherNumbers())
            --m_voucherCounter;
        lineBecameCurrent();
        return;
    }
    if (state == store::DataSetState::Browse)
        m_lines.edit();
    // A stored line is only marked deleted through L1; it stays in the table, hidden by the
    // filter, until a save removes it.
    m_lines.fieldByName(f::kL1).setBoolean(true);
    postQuietly();
    m_linesModified = true;
    renumber();
}

void CashEntry::renumber()
{
    const store::Bookmark current = m_lines.bookmark();
    const int zeile = m_lines.fieldPosition(f::kZeile);
    qint64 n = 0;
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        ++n;
        if (m_lines.value(zeile) != store::Value{n}) {
            m_lines.edit();
            m_lines.setValue(zeile, store::Value{n});
            m_lines.post();
        }
    }
    m_lineCounter = n;
    // After a delete, the remembered bookmark may point to a line now filtered out, so it is
    // restored only while still valid.
    if (current.valid() && m_lines.bookmarkValid(current))
        m_lines.gotoBookmark(current);
    lineBecameCurrent();
}

bool CashEntry::prepareDuplicate()
{
    if (!postLine().ok)
        return false;
    // False when the post was refused or the table has no line to copy.
    return !m_lines.isEmpty();
}

void CashEntry::duplicate(int copies)
{
    if (copies <= 0 || m_lines.isEmpty())
        return;
    // The current line's values are read once, because each append makes the new row current.
    const store::Bookmark original = m_lines.bookmark();
    QVector<store::Value> values;
    for (int i = 0; i < m_lines.fieldCount(); ++i)
        values.append(m_lines.value(i));
    const int intNr = m_lines.fieldPosition(f::kIntNr);
    // A copy is a line of its own: it must not share the split key of the
    // duplicated line, or both would claim the same split lines.
    const int link = m_lines.fieldPosition(f::kBelegnummer2);
    for (int c = 0; c < copies; ++c) {
        m_lines.append();
        for (int i = 0; i < values.size(); ++i) {
            // Each copy gets a fresh IntNr and leaves Belegnummer2 unset; Zeile is copied too, so
            // the copies share the original's line number until renumber runs.
            if (i == intNr)
                m_lines.setValue(i, store::Value{m_lines.nextNewIntNr()});
            else if (i != link)
                m_lines.setValue(i, values.at(i));
        }
        m_lines.post();
    }
    m_lines.gotoBookmark(original);
    m_linesModified = true;
    renumber();
}

// ---- entry field events ---------------------------------------------------------

FocusMove CashEntry::leaveVoucherDate()
{
    const QDate date = m_lines.fieldByName(f::kBelegdatum).asDate();
    const QString message = implausibleDateMessage(date);
    // A date the user already accepted is not asked about again when the field is left once more;
    // a refusal sends focus back to the date field.
    if (message.isEmpty() || date == m_keptImplausibleDate)
        return {};
    if (!m_prompts.question(message + QStringLiteral(" Soll das Datum trotzdem übernommen werden?"), {}, true))
        return {FocusTarget::VoucherDate, true};
    m_keptImplausibleDate = date;
    return {};
}

QString CashEntry::implausibleDateMessage(const QDate &date) const
{
    const int year = m_session.fiscalYear.toInt();
    const QDate opening = openingDate();
    return voucherDateMessage(voucherDatePlausibility(date, year, opening), date, year, opening);
}

bool CashEntry::acceptsVoucherNumber(const QString &typed)
{
    if (!voucherNumberTooLarge(typed))
        return true;
    m_prompts.information(voucherNumberTooLargeMessage());
    return false;
}

void CashEntry::leaveVoucherNumber()
{
    store::Field number = m_lines.fieldByName(f::kBelegnummer);
    if (m_session.options.suggestsVoucherNumbers() && !number.isNull() &&
        m_lines.fieldByName(f::kZeile).asInteger() >= visibleLineCount())
        m_voucherCounter = number.asInteger();
    UpdateSalden();
}

void CashEntry::leaveKind()
{
    m_rules.leaveKind();
}

FocusMove CashEntry::leaveReconciliation(std::optional<double> typed)
{
    double value = typed.value_or(0.0);
    // With amounts typed without a comma, 12345 becomes 123.45; a value equal to the one already
    // held is kept as is, so leaving the field again does not divide it a second time.
    if (m_switches.kz1 && value != m_reconciliation)
        value /= 100.0;
    m_reconciliation = common::roundR(value);
    UpdateSalden();
    return {FocusTarget::VoucherNumber, false};
}

bool CashEntry::prepareAdditionalData()
{
    // Fails when the table is closed, has no SPeriode field or has no current line. An empty
    // SPeriode is filled from the voucher date, entering edit if needed.
    if (!m_lines.isOpen() || m_lines.fieldPosition(f::kSPeriode) < 0 || status() == LineStatus::NoLine)
        return false;
    if (m_lines.fieldByName(f::kSPeriode).isNull()) {
        if (m_lines.state() == store::DataSetState::Browse)
            m_lines.edit();
        m_lines.fieldByName(f::kSPeriode).setDate(m_lines.fieldByName(f::kBelegdatum).asDate());
    }
    return true;
}

void CashEntry::UpdateSalden()
{
    if (!m_lines.isOpen())
        return;
    // While the reconciliation is not displayed, it is dropped to 0, so no shortfall is computed
    // from a hidden value.
    const double reconciliation = m_display.reconciliation ? m_reconciliation : 0.0;
    if (!m_display.reconciliation)
        m_reconciliation = 0.0;
    m_balances = computeBalances(m_lines, m_register.vortrag, reconciliation);
    // A saldo that rounds to zero or more clears the noticed value, so a later fall below zero
    // warns again.
    if (common::roundR(m_balances.saldo.value()) >= 0.0) {
        m_noticedNegative.reset();
        return;
    }
    // Several steps of one event recompute the balances; the notice comes
    // once for each balance the user has not yet been told of.
    if (m_display.negativeNotice && m_noticedNegative != m_balances.saldo.units()) {
        m_noticedNegative = m_balances.saldo.units();
        m_prompts.information(QStringLiteral("ACHTUNG! Negativer Saldo (Kasse weist Minusbestand auf)!"));
    }
}

// ---- templates ----------------------------------------------------------------

bool CashEntry::templatesEnabled() const
{
    return m_session.options.usesLineTemplates() && m_templates.isLoaded();
}

bool CashEntry::typeAheadTemplate(const QString &typed)
{
    // Exported lines take no type-ahead.
    if (!templatesEnabled() || status() == LineStatus::Exported)
        return false;
    return m_templates.typeAhead(typed);
}

bool CashEntry::takeOverTemplate()
{
    if (!templatesEnabled() || m_templates.table().isEmpty() || status() == LineStatus::NoLine)
        return false;
    store::MemTable &tpl = m_templates.table();
    const auto from = [&](const QString &name) { return tpl.fieldByName(name).asString(); };
    if (m_lines.state() == store::DataSetState::Browse)
        m_lines.edit();
    const auto set = [this](const QString &name, const QString &value) { m_lines.fieldByName(name).setString(value); };
    // These fields are always overwritten from the template. Tax fields are copied only when tax
    // keys are in use; otherwise they are reset to 0 and I1 is cleared.
    for (const QString &name : {f::kText, f::kKtoNr, f::kKtoStamm, f::kEa, f::kKstNr, f::kI2, f::kWaehrung})
        set(name, from(name));
    if (m_switches.kz4) {
        for (const QString &name : {f::kMwstSchl, f::kMwstKto, f::kI1, f::kA2})
            set(name, from(name));
        m_lines.fieldByName(f::kMwstSatz).setFloat(tpl.fieldByName(f::kMwstSatz).asFloat());
        m_lines.fieldByName(f::kMwstSatzA).setFloat(tpl.fieldByName(f::kMwstSatzA).asFloat());
    } else {
        for (const QString &name : {f::kMwstSchl, f::kMwstKto})
            set(name, QStringLiteral("0"));
        m_lines.fieldByName(f::kMwstSatz).setFloat(0.0);
        m_lines.fieldByName(f::kMwstSatzA).setFloat(0.0);
        m_lines.fieldByName(f::kI1).clear();
    }
    // A template account missing from the account list always clears the cost centre and I2, but
    // clears KtoNr only when the account check is on.
    if (m_lists.hasAccounts() && !m_lists.account(from(f::kKtoNr))) {
        if (m_switches.accountCheck())
            set(f::kKtoNr, QStringLiteral("0"));
        set(f::kKstNr, QStringLiteral("0"));
        set(f::kI2, QStringLiteral("0"));
    }
    const QString kst = m_lines.fieldByName(f::kKstNr).asString();
    // Each check clears only its own field, and only when its list holds entries and lacks the
    // value.
    if (m_switches.costCentreCheck() && m_lists.hasCostCentres() && !m_lists.costCentre(kst))
        set(f::kKstNr, QStringLiteral("0"));
    const QString ktr = m_lines.fieldByName(f::kI2).asString();
    if (m_switches.costUnitCheck() && m_lists.hasCostUnits() && !m_lists.costUnit(ktr))
        set(f::kI2, QStringLiteral("0"));
    // The kind memory is refreshed before the tax is recalculated, so the rules work from the
    // template's kind.
    m_rules.memory().kind = m_lines.fieldByName(f::kEa).asString();
    m_rules.CalcTax();
    m_rules.SetKostState();
    m_rules.SetKtrState();
    UpdateSalden();
    return true;
}

bool CashEntry::storeTemplate()
{
    if (!templatesEnabled() || status() == LineStatus::NoLine || status() == LineStatus::Exported)
        return false;
    const QString text = m_lines.fieldByName(f::kText).asString();
    // An empty text, or one the templates already contain, is refused, so this path never adds a
    // second template with the same text.
    if (text.isEmpty() || m_templates.containsText(text))
        return false;
    store::MemTable &tpl = m_templates.table();
    tpl.append();
    for (const QString &name : {f::kKtoStamm, f::kText, f::kKtoNr, f::kEa, f::kMwstKto, f::kMwstSchl, f::kMwstSatz,
                                f::kMwstSatzA, f::kKstNr, f::kWaehrung, f::kI1, f::kI2, f::kA2})
        tpl.setValue(tpl.fieldPosition(name), m_lines.value(m_lines.fieldPosition(name)));
    const QDateTime stamp = now();
    tpl.fieldByName(f::kKuerzel).setString(m_session.userKbz);
    tpl.fieldByName(f::kDatum).setDate(stamp.date());
    tpl.fieldByName(f::kZeit).setTime(stamp.time());
    tpl.post();
    m_templatesModified = true;
    return true;
}

bool CashEntry::deleteTemplate()
{
    if (!templatesEnabled())
        return false;
    return m_templates.deleteCurrent(m_prompts);
}

// ---- closing ------------------------------------------------------------------

bool CashEntry::CheckDataSave(bool ask)
{
    const auto state = m_lines.state();
    // With nothing in edit or insert there is nothing to lose, and the check passes.
    if (state != store::DataSetState::Edit && state != store::DataSetState::Insert)
        return true;
    // Declining discards the pending line; for an inserted line, the counters beginNewLine
    // advanced are stepped back. The false result tells the caller the line was not kept.
    if (ask && !m_prompts.question(QStringLiteral("Änderungen an der aktuellen Kassenzeile speichern?"))) {
        if (state == store::DataSetState::Insert) {
            --m_lineCounter;
            if (m_session.options.suggestsVoucherNumbers())
                --m_voucherCounter;
        }
        m_lines.cancel();
        return false;
    }
    // Otherwise the line goes through postLine's checks, and a refusal returns false with the line
    // still in edit or insert.
    return postLine().ok;
}

QString CashEntry::cancelQuestion()
{
    const QString br = QStringLiteral("\n\r");
    return QStringLiteral("Die Sitzung enthält Kassenzeilen.") + br +
           QStringLiteral("Möchten Sie die Kassenzeilen speichern?") + br + br +
           QStringLiteral("JA     -> Kassenzeilen speichern") + br +
           QStringLiteral("NEIN -> Kassenzeilen nicht speichern");
}

bool CashEntry::ok()
{
    // ok posts a pending line without asking, and a refused post keeps the screen open.
    if (m_lines.isOpen() && !CheckDataSave(false))
        return false;
    const bool withTemplates = m_session.options.usesLineTemplates() && m_templatesModified;
    // Template changes count only while templates are enabled.
    if (!linesModified() && !withTemplates)
        return true;
    return save(linesModified(), withTemplates);
}

bool CashEntry::cancel()
{
    // When the user declined in CheckDataSave, its cancel put the table back in browse, so closing
    // goes on; only a refused post leaves the table in edit or insert and returns false.
    if (m_lines.isOpen() && (!m_lines.isEmpty() || m_lines.state() == store::DataSetState::Insert)) {
        // A line the user wants kept but the checks refuse keeps the screen open.
        if (!CheckDataSave(true) && m_lines.state() != store::DataSetState::Browse)
            return false;
    }
    if (!linesModified())
        return true;
    // Answering no to the save question closes the screen without saving the lines.
    if (!m_prompts.question(cancelQuestion()))
        return true;
    return save(true, m_session.options.usesLineTemplates() && m_templatesModified);
}

bool CashEntry::negativeBalanceAccepted()
{
    // The first point where the running balance would fall below zero, starting from the
    // register's vortrag.
    std::optional<NegativeBalance> negative = firstNegativeBalance(m_lines, m_register.vortrag);
    if (!negative)
        return true;
    // Only lines without a voucher date make it negative: they count as of the save.
    if (!negative->date.isValid())
        negative->date = now().date();
    if (!m_askNegativeBalance) {
        // Nobody to ask: the lines are saved, but not without a word.
        const QString warning = negativeBalanceWarning(*negative);
        m_prompts.warning(warning);
        m_sysLog.WriteSysLogFile(warning);
        return true;
    }
    return m_prompts.question(negativeBalanceQuestion(*negative));
}

bool CashEntry::save(bool withLines, bool withTemplates)
{
    // A negative balance the user refuses stops the save before LineSaver runs.
    if (withLines && !negativeBalanceAccepted())
        return false;
    SaveRequest request;
    request.clientDir = m_session.clientDir;
    request.registerTable = t::registerTable(m_session.fiscalYear);
    request.nummer = m_register.nummer;
    request.templateDir = t::sourceDir(m_session.programDir);
    request.userKbz = m_session.userKbz;
    request.session = m_session.store.get();
    request.lines = withLines ? &m_lines : nullptr;
    request.splits = withLines ? &m_pendingSplits : nullptr;
    // Templates are passed only when they were loaded, even if their change flag is set.
    request.templates = withTemplates && m_templates.isLoaded() ? &m_templates.table() : nullptr;
    request.voucherCounter = m_voucherCounter;
    request.saldo = m_balances.saldo.value();
    request.fiscalYear = m_session.fiscalYear.toLongLong();
    request.now = now();
    LineSaver saver(m_sysLog, progress);
    try {
        saver.run(request);
    } catch (const store::StoreError &) {
        // A store error leaves the in-memory lines, counters and flags as they were; the stage the
        // saver reached is logged and the error reported.
        m_sysLog.WriteSysLogFile(QStringLiteral("Fehler: Speichern der Kassenzeilen abgebrochen bei ") + saver.stage() +
                                 QStringLiteral("; nichts wurde gespeichert."));
        app::reportUnhandledError(m_sysLog, m_prompts, QStringLiteral("TBuchungen"),
                                  app::describeError(std::current_exception()));
        // progress(-1, -1) is sent on both outcomes.
        if (progress)
            progress(-1, -1);
        return false;
    }
    if (progress)
        progress(-1, -1);
    // The saver may advance the voucher counter, so its value is taken back from the request.
    m_voucherCounter = request.voucherCounter;
    if (withLines) {
        // The keys of new lines and the removal of deleted ones are taken
        // over from what was written, not by reading every line back.
        m_register.belegNr = m_voucherCounter;
        // After the saved keys are taken over, linesSaved recomputes the counter and remembered
        // values from what is left.
        m_lines.takeOverSaved(request.savedKeys);
        linesSaved();
        m_linesModified = false;
        m_pendingSplits.clear();
        lineBecameCurrent();
    }
    if (withTemplates)
        m_templatesModified = false;
    return true;
}

} // namespace quendo::entry
