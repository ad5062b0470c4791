/*
 * Edits how one cash line is split into split lines, and lets the cash entry start and finish such
 * a split. open fills the in-memory line table from the key's pending, not yet saved split lines,
 * else from the register's split table, else leaves it empty. The line rules check each line
 * before it is posted and call UpdateSalden back, which compares the lines' gross amounts with the
 * source amount. ok and cancel save through SaveMT1, which drops lines marked deleted by L1 and
 * hands the rest to the pending splits under the key. Templates copy lines to and from named
 * tables in the split folder. beginSplit gives the entry line a split key before open, and
 * endSplit afterwards adjusts that line to whether split lines exist.
 */
#include "vouchersplit.h"

#include "linefields.h"
#include "pendingsplits.h"
#include "splitkey.h"

#include "app/bookingtables.h"
#include "app/opentable.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "app/unhandlederror.h"
#include "entry/dialogs/splittemplates.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::entry {

namespace f = fields;
namespace t = store::tables;

namespace {

QString quoted(const QString &s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// True while the set holds an unposted row; postLine, CheckDataSave, cancel and UpdateSalden use
// this to tell a line in progress from a browsed one.
bool editing(const store::DataSet &lines)
{
    const auto s = lines.state();
    return s == store::DataSetState::Edit || s == store::DataSetState::Insert;
}

// Copies the current row of from into a new row of to, all fields but INTNR.
void appendCopy(store::DataSet &from, store::DataSet &to)
{
    // The new row stays unposted so callers can still change fields before posting; loadTemplate
    // sets INTNR and Belegnummer2 that way.
    to.append();
    for (int i = 0; i < from.fieldCount(); ++i) {
        const QString name = from.fieldDefs().at(i).name;
        // INTNR is never copied, so the copy does not carry the source row's number; loadTemplate
        // gives each copied line a fresh one.
        if (name.compare(f::kIntNr, Qt::CaseInsensitive) == 0)
            continue;
        // Fields are matched by name, so the two sets may order their columns differently; a field
        // the target lacks is skipped.
        const int at = to.fieldPosition(name);
        if (at >= 0)
            to.setValue(at, from.value(i));
    }
}

} // namespace

// The context holds references to the entry's own objects and only copies the register number, so
// the entry must outlive every VoucherSplit built from it.
SplitContext splitContextOf(CashEntry &entry)
{
    return {entry.session(),       entry.registerData().nummer,
            entry.pendingSplits(), entry.lists(),
            entry.switches(),      entry.prompts(),
            entry.dialogs(),       entry.sysLog()};
}

// m_lines is declared before m_rules, so the table exists when the rules receive it here.
VoucherSplit::VoucherSplit(const SplitContext &context, SplitDialogs &splitDialogs, SplitRemembered &remembered,
                           Clock clock)
    : m_context(context), m_splitDialogs(splitDialogs), m_remembered(remembered), m_clock(std::move(clock)),
      m_rules(m_lines, context.lists, context.switches, context.prompts, context.dialogs, LineScreen::Split)
{
    // Whenever the rules change an amount, the sums are recomputed, so the balance panes never lag
    // behind the line being typed.
    m_rules.onBalancesChanged = [this] { UpdateSalden(); };
}

QDateTime VoucherSplit::now() const
{
    // Without a clock the system time is used; a given clock decides the time that beginNewLine
    // writes into Zeit.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void VoucherSplit::setBusy(bool on)
{
    // busy is optional; when no one listens, long steps simply run without the wait cursor.
    if (busy)
        busy(on);
}

// ---- opening ------------------------------------------------------------------

void VoucherSplit::open(const SplitSource &source)
{
    m_source = source;
    m_rules.setFixedKind(source.ea);
    m_modified = false;
    // A source with gross amount 0 makes the split inert: nothing is loaded, and newLine, ok,
    // cancel and both template actions return at once.
    m_inert = source.brutto == 0.0;
    const QString clientDir = m_context.session.clientDir;
    const QString name = t::splitTable(m_context.registerNummer);
    // Closing first lets the same object be opened again for another line without keeping the
    // previous key's rows.
    if (m_lines.isOpen())
        m_lines.close();
    // Pending lines win over the stored table, so edits made since the entry last saved are what
    // the user sees again.
    const PendingSplits::Lines *pending = m_context.pending.find(source.key);
    if (!m_inert && pending) {
        // Values are copied by position, so each pending row must follow the field definitions
        // stored with it.
        m_lines.setFieldDefs(pending->fields, {});
        m_lines.open();
        for (const QVector<store::Value> &values : pending->rows) {
            m_lines.append();
            for (int i = 0; i < values.size(); ++i)
                m_lines.setValue(i, values.at(i));
            m_lines.post();
        }
    } else if (!m_inert && store::tableExists(clientDir, name)) {
        store::Table splits;
        app::openTable(splits, clientDir, name);
        m_lines.setFieldDefs(splits.fieldDefs(), {});
        m_lines.open();
        // The whole split table is scanned; only rows whose Belegnummer2 equals the key exactly,
        // without trimming, are taken.
        const int link = splits.fieldPosition(f::kBelegnummer2);
        for (splits.first(); !splits.eof(); splits.next()) {
            if (splits.field(link).asString() != source.key)
                continue;
            m_lines.append();
            for (int i = 0; i < splits.fieldCount(); ++i)
                m_lines.setValue(i, splits.value(i));
            m_lines.post();
        }
    } else {
        // With no lines anywhere, the set starts empty with the booking table's fields, which is
        // what beginNewLine fills.
        m_lines.setFieldDefs(t::buchungen().fields, {});
        m_lines.open();
    }
    // Lines that deleteLine marked with L1 stay in the set but are hidden; removeDeletedLines
    // drops them for good before a save.
    m_lines.setFilter(QStringLiteral("not L1"));
    m_lines.setFiltered(true);
    m_lines.first();
    // Syncs the rule memory and the sums to whichever line is now first, or to no line.
    lineBecameCurrent();
}

QString VoucherSplit::windowCaption() const
{
    const auto &s = m_context.session;
    return QStringLiteral("Belegaufteilung - Mandant: (") + s.clientNr + QStringLiteral(") ") + s.clientKbz +
           QStringLiteral(" Benutzer: ") + s.userKbz;
}

int VoucherSplit::visibleLineCount() const
{
    // 0 before open or after the table was closed.
    return m_lines.isOpen() ? m_lines.recordCount() : 0;
}

QString VoucherSplit::lineCountPane() const
{
    return QStringLiteral("Aufteilungszeilen: ") + QString::number(visibleLineCount());
}

bool VoucherSplit::hasLine() const
{
    // A row being inserted counts even on an empty set, so the first new line of a split is
    // treated as current.
    return m_lines.isOpen() && (!m_lines.isEmpty() || m_lines.state() == store::DataSetState::Insert);
}

void VoucherSplit::lineBecameCurrent()
{
    if (hasLine()) {
        store::Field brutto = m_lines.fieldByName(f::kBrutto);
        // A null Brutto leaves the rules with no amount rather than 0.
        m_rules.memory().amount = brutto.isNull() ? std::nullopt : std::optional<double>(brutto.asFloat());
    } else {
        m_rules.memory().amount.reset();
    }
    if (m_lines.isOpen()) {
        m_rules.SetKostState();
        m_rules.SetKtrState();
    }
    UpdateSalden();
}

// ---- lines --------------------------------------------------------------------

EventResult VoucherSplit::newLine()
{
    // An inert split never begins lines; the result carries no focus.
    if (m_inert)
        return {false, {}};
    // The current line must pass the rules first; on refusal no new line begins and the refusal
    // goes back to the caller.
    const EventResult posted = postLine();
    if (!posted.ok)
        return posted;
    beginNewLine();
    return {true, {FocusTarget::Account, false}};
}

void VoucherSplit::beginNewLine()
{
    // The previous line's values are taken before append moves away. With no line, whatever
    // m_remembered already holds is used, and since it is a reference, those values can come from
    // an earlier split.
    if (hasLine()) {
        const auto text = [this](const QString &name) { return m_lines.fieldByName(name).asString(); };
        m_remembered.ktoNr = text(f::kKtoNr);
        m_remembered.kstNr = text(f::kKstNr);
        m_remembered.mwstSchl = text(f::kMwstSchl);
        m_remembered.mwstKto = text(f::kMwstKto);
        m_remembered.i1 = text(f::kI1);
        m_remembered.a2 = text(f::kA2);
        m_remembered.mwstSatz = m_lines.fieldByName(f::kMwstSatz).asFloat();
        m_remembered.mwstSatzA = m_lines.fieldByName(f::kMwstSatzA).asFloat();
    }
    m_lines.append();
    const auto set = [this](const QString &name, const QString &value) { m_lines.fieldByName(name).setString(value); };
    // Each new line gets its own INTNR from the table's counter, which loadTemplate also uses.
    m_lines.fieldByName(f::kIntNr).setInteger(m_lines.nextNewIntNr());
    set(f::kBelegnummer2, m_source.key);
    set(f::kKtoNr, orZero(m_remembered.ktoNr));
    set(f::kKstNr, orZero(m_remembered.kstNr));
    // The new line starts at 0, matching the amount 0 put into the rule memory below.
    m_lines.fieldByName(f::kBrutto).setFloat(0.0);
    m_lines.fieldByName(f::kNetto).setFloat(0.0);
    set(f::kMwstSchl, orZero(m_remembered.mwstSchl));
    m_lines.fieldByName(f::kMwstSatz).setFloat(m_remembered.mwstSatz);
    m_lines.fieldByName(f::kMwstSatzA).setFloat(m_remembered.mwstSatzA);
    set(f::kMwstKto, orZero(m_remembered.mwstKto));
    set(f::kI1, orZero(m_remembered.i1));
    // The tax code belongs to the key carried over.
    set(f::kA2, m_remembered.a2);
    m_lines.fieldByName(f::kZeit).setTime(now().time());
    set(f::kKuerzel, m_context.session.userKbz);
    set(f::kText, m_source.text);
    // Beginning a line alone already counts as a change, so ok and cancel will save or ask.
    m_modified = true;

    // The rules must see the new line's state: amount 0, the source's kind and the remembered
    // account, before the cost centre and cost unit states are set.
    LineMemory &memory = m_rules.memory();
    memory.amount = 0.0;
    memory.kind = m_source.ea;
    memory.account = m_remembered.ktoNr;
    m_rules.SetKostState();
    m_rules.SetKtrState();
    UpdateSalden();
}

EventResult VoucherSplit::postLine()
{
    // With nothing in edit there is nothing to post, and the default result is returned.
    if (!m_lines.isOpen() || !editing(m_lines))
        return {};
    // On refusal the line stays in edit and the refusal is handed on.
    if (const auto refused = m_rules.checkSplitLineBeforePost())
        return {false, *refused};
    m_lines.post();
    m_modified = true;
    UpdateSalden();
    return {};
}

void VoucherSplit::deleteLine()
{
    if (!hasLine())
        return;
    // Only a Yes goes on; No leaves the line untouched.
    if (!m_context.prompts.question(QStringLiteral("Aktuelle Zeile wirklich löschen?")))
        return;
    // A line never posted is just dropped and does not change m_modified. A stored line is marked
    // L1 and posted, so the filter hides it until removeDeletedLines removes it.
    if (m_lines.state() == store::DataSetState::Insert) {
        m_lines.cancel();
    } else {
        if (m_lines.state() == store::DataSetState::Browse)
            m_lines.edit();
        m_lines.fieldByName(f::kL1).setBoolean(true);
        m_lines.post();
        m_modified = true;
    }
    // The cursor has moved, so memory and sums follow the new current line.
    lineBecameCurrent();
}

bool VoucherSplit::CheckDataSave(bool ask)
{
    // true when nothing is in edit. Otherwise No to the question cancels the line and returns
    // false, and without asking the line is posted and the rules' verdict returned.
    if (!m_lines.isOpen() || !editing(m_lines))
        return true;
    if (ask && !m_context.prompts.question(QStringLiteral("Änderungen an der aktuellen Zeile speichern?"))) {
        m_lines.cancel();
        lineBecameCurrent();
        return false;
    }
    return postLine().ok;
}

bool VoucherSplit::prepareAdditionalData()
{
    // false when there is no line or the table has no SPeriode field. Only a null period is
    // filled, from the source's voucher date, and the line is left in edit.
    if (!hasLine() || m_lines.fieldPosition(f::kSPeriode) < 0)
        return false;
    if (m_lines.fieldByName(f::kSPeriode).isNull()) {
        if (m_lines.state() == store::DataSetState::Browse)
            m_lines.edit();
        m_lines.fieldByName(f::kSPeriode).setDate(m_source.belegdatum);
    }
    return true;
}

// ---- sums ---------------------------------------------------------------------

void VoucherSplit::UpdateSalden()
{
    // Sums are kept in common units, not doubles, so the comparison below is exact.
    qint64 ist = 0;
    if (m_lines.isOpen()) {
        const int brutto = m_lines.fieldPosition(f::kBrutto);
        const auto state = m_lines.state();
        // A row in Edit has stale stored values; its id is noted so the loop skips them and the
        // live value is added once below.
        const qint64 editedRow = state == store::DataSetState::Edit ? m_lines.bookmark().rowId : 0;
        const auto add = [&](const store::Value &v) {
            // Brutto may be stored as a double or an integer; both are converted, anything else
            // such as null adds nothing.
            if (const auto *d = std::get_if<double>(&v))
                ist += common::toUnits(*d);
            else if (const auto *n = std::get_if<qint64>(&v))
                ist += common::toUnits(double(*n));
        };
        // The line in edit counts with the amount it has now.
        m_lines.forEachRow([&](qint64 rowId, const QVector<store::Value> &values) {
            if (rowId != editedRow)
                add(values.at(brutto));
        });
        // The row being edited or inserted counts only while it is not marked deleted.
        if (editing(m_lines) && !m_lines.fieldByName(f::kL1).asBoolean())
            add(m_lines.value(brutto));
    }
    m_sums.beleg = common::Total(common::toUnits(m_source.brutto));
    m_sums.ist = common::Total(ist);
    m_sums.fehlbetrag = common::Total(m_sums.beleg.units() - ist);
    // Less than 0,009 either way counts as no difference.
    const qint64 tolerance = common::toUnits(0.009);
    // The bounds are strict on both sides.
    m_sums.matches = -tolerance < m_sums.fehlbetrag.units() && m_sums.fehlbetrag.units() < tolerance;
}

// ---- finishing ----------------------------------------------------------------

QString VoucherSplit::cancelQuestion()
{
    const QString br = QStringLiteral("\n\r");
    return QStringLiteral("Die Belegaufteilung enthält Zeilen.") + br +
           QStringLiteral("Möchten Sie die Zeilen speichern?") + br + br +
           QStringLiteral("JA     -> Änderungen speichern") + br + QStringLiteral("NEIN -> Änderungen verwerfen");
}

// The current line is posted without asking; if the rules refuse, the screen stays open.
bool VoucherSplit::ok()
{
    if (m_inert)
        return true;
    if (!CheckDataSave(false))
        return false;
    UpdateSalden();
    // A mismatch blocks closing only while at least one line is visible, so an empty split closes
    // whatever the amounts.
    if (visibleLineCount() > 0 && !m_sums.matches) {
        m_context.prompts.warning(sumMismatchMessage());
        return false;
    }
    // Nothing changed since open or the last save: close without writing.
    if (!m_modified)
        return true;
    return saveReportingErrors();
}

// An inert split, or one with no line, closes at once.
bool VoucherSplit::cancel()
{
    if (m_inert || !hasLine())
        return true;
    // Yes to keeping the line in edit while its checks refuse it keeps the screen open.
    if (!CheckDataSave(true) && editing(m_lines))
        return false;
    if (!m_modified)
        return true;
    // No to saving closes without SaveMT1, so the pending splits keep what they held before this
    // screen.
    if (!m_context.prompts.question(cancelQuestion()))
        return true;
    // Saving after Yes needs matching sums just as ok does.
    UpdateSalden();
    if (visibleLineCount() > 0 && !m_sums.matches) {
        m_context.prompts.warning(sumMismatchMessage());
        return false;
    }
    return saveReportingErrors();
}

bool VoucherSplit::saveReportingErrors()
{
    try {
        SaveMT1();
    } catch (const store::StoreError &) {
        // SaveMT1's own setBusy(false) was skipped by the throw, so the wait cursor is cleared
        // here; false keeps the screen open.
        setBusy(false);
        app::reportUnhandledError(m_context.sysLog, m_context.prompts, QStringLiteral("TBelAufteilung"),
                                  app::describeError(std::current_exception()));
        return false;
    }
    return true;
}

void VoucherSplit::removeDeletedLines()
{
    const bool wasFiltered = m_lines.isFiltered();
    const store::Bookmark here = m_lines.bookmark();
    // Filtered rows would be unreachable, so the filter is off while L1 rows are removed.
    m_lines.setFiltered(false);
    m_lines.first();
    while (!m_lines.eof()) {
        // The loop relies on deleteRecord leaving the cursor on the following row, so next is
        // called only for rows kept.
        if (m_lines.fieldByName(f::kL1).asBoolean())
            m_lines.deleteRecord();
        else
            m_lines.next();
    }
    m_lines.setFiltered(wasFiltered);
    // If the bookmarked row was one of those removed, the cursor goes to the first row.
    if (here.valid() && m_lines.bookmarkValid(here))
        m_lines.gotoBookmark(here);
    else
        m_lines.first();
}

void VoucherSplit::appendLinesTo(store::DataSet &target)
{
    const store::Bookmark here = m_lines.bookmark();
    // The loop runs under the current filter; storeTemplate removes deleted lines beforehand, so
    // only live lines are copied.
    for (m_lines.first(); !m_lines.eof(); m_lines.next()) {
        appendCopy(m_lines, target);
        target.post();
    }
    if (here.valid() && m_lines.bookmarkValid(here))
        m_lines.gotoBookmark(here);
}

void VoucherSplit::SaveMT1()
{
    // Deleted lines go first, so the pending copy never holds rows marked L1.
    setBusy(true);
    removeDeletedLines();
    // Nothing is written to a table here; the lines wait under the key for the entry's save.
    m_context.pending.put(m_source.key, m_lines);
    // After the hand-over the split counts as unchanged, so a later cancel closes without asking.
    m_modified = false;
    setBusy(false);
}

// ---- templates ----------------------------------------------------------------

bool VoucherSplit::storeTemplate()
{
    // An unposted line must pass the rules before it can go into a template.
    if (m_inert || !hasLine() || !CheckDataSave(false))
        return false;
    const auto &session = m_context.session;
    app::SysLog &log = m_context.sysLog;
    log.WriteSysLogFile(QStringLiteral("Programmstart : Belegaufteilung speichern"));
    const std::optional<QString> name = m_splitDialogs.askTemplateName();
    // A cancelled name dialog stops without changes.
    if (!name)
        return false;
    dialogs::SplitTemplates templates(session.splitDir, session.userKbz, m_context.prompts, log);
    // When room cannot be made for the name, nothing is written.
    if (!templates.makeRoomFor(*name))
        return false;
    const QString table = *name + QStringLiteral(".DB");
    setBusy(true);
    try {
        // The log line is written only when copyBookingTemplate returns true.
        if (app::copyBookingTemplate(t::sourceDir(session.programDir), session.splitDir, table))
            log.WriteSysLogFile(QStringLiteral("Datei für Belegaufteilung unter dem Namen ") + table +
                                QStringLiteral(" durch Benutzer ") + quoted(session.userKbz) +
                                QStringLiteral(" angelegt!"));
        // The template is new here, so only the lines in memory lose their deleted ones.
        removeDeletedLines();
        log.WriteSysLogFile(QStringLiteral("Speichern Belegaufteilung Teil 1/2 abgeschlossen."));
        store::Table target;
        app::openTable(target, session.splitDir, table);
        // All appends to the template table happen inside this transaction and become lasting only
        // at commit.
        store::Transaction transaction{&target};
        appendLinesTo(target);
        transaction.commit();
        log.WriteSysLogFile(QStringLiteral("Speichern Belegaufteilung Teil 2/2 abgeschlossen."));
    } catch (const store::StoreError &) {
        setBusy(false);
        app::reportUnhandledError(log, m_context.prompts, QStringLiteral("TBelAufteilung"),
                                  app::describeError(std::current_exception()));
        return false;
    }
    setBusy(false);
    return true;
}

bool VoucherSplit::loadTemplate()
{
    if (m_inert || !CheckDataSave(false))
        return false;
    // The user is asked only when visible lines would be lost; No leaves everything as it was.
    if (visibleLineCount() > 0 &&
        !m_context.prompts.question(QStringLiteral("Möchten Sie die bisher in dieser Belegaufteilung erfassten Zeilen "
                                                   "verwerfen und eine gespeicherte Belegaufteilung laden?")))
        return false;
    const auto &session = m_context.session;
    app::SysLog &log = m_context.sysLog;
    log.WriteSysLogFile(QStringLiteral("Programmstart : Belegaufteilung Einlesen"));
    const std::optional<QString> name = m_splitDialogs.chooseTemplate();
    bool loaded = false;
    // A cancelled dialog or an empty name, which comes back when the list was empty, changes no
    // lines.
    if (name && !name->isEmpty()) {
        // Only the visible lines go; lines marked deleted stay deleted.
        m_lines.first();
        // Each deleteRecord removes the first visible row, so the loop ends when the filtered set
        // is empty.
        while (!m_lines.isEmpty())
            m_lines.deleteRecord();
        // The old lines are already gone at this point, so the split counts as changed even when
        // the template turns out empty or unreadable.
        m_modified = true;
        const QString table = *name + QStringLiteral(".DB");
        try {
            store::Table source;
            app::openTable(source, session.splitDir, table);
            // An empty template only writes a log warning; loaded stays false and the split is
            // left with no visible lines.
            if (source.isEmpty()) {
                log.WriteSysLogFile(QStringLiteral("Warnung : Datei >") + table +
                                    QStringLiteral("< ist leer. Abbruch"));
            } else {
                setBusy(true);
                int count = 0;
                const int intNr = m_lines.fieldPosition(f::kIntNr);
                for (source.first(); !source.eof(); source.next()) {
                    appendCopy(source, m_lines);
                    // Each copied line gets a fresh INTNR and this split's key, so the template's
                    // own numbers and key do not carry over.
                    m_lines.setValue(intNr, store::Value{m_lines.nextNewIntNr()});
                    m_lines.fieldByName(f::kBelegnummer2).setString(m_source.key);
                    m_lines.post();
                    ++count;
                }
                setBusy(false);
                log.WriteSysLogFile(QString::number(count) +
                                    QStringLiteral(" Datensätze aus gespeicherter Belegaufteilung >") + table +
                                    QStringLiteral("< in aktuelle Belegaufteilung eingefügt."));
                loaded = true;
            }
        } catch (const store::StoreError &) {
            setBusy(false);
            app::reportUnhandledError(log, m_context.prompts, QStringLiteral("TBelAufteilung"),
                                      app::describeError(std::current_exception()));
        }
        m_lines.first();
    }
    log.WriteSysLogFile(QStringLiteral("Programmende : Belegaufteilung Einlesen"));
    lineBecameCurrent();
    return loaded;
}

// ---- the entry's side ---------------------------------------------------------

std::optional<SplitSource> beginSplit(CashEntry &entry)
{
    // No line, or a line the entry's rules refuse to post, gives no split.
    if (entry.status() == LineStatus::NoLine || !entry.CheckDataSave(false))
        return std::nullopt;
    store::DataSet &line = entry.lines();
    if (line.isEmpty())
        return std::nullopt;
    // The key is trimmed before testing, so padding does not hide an existing split key.
    QString key = line.fieldByName(f::kBelegnummer2).asString().trimmed();
    if (!isSplitKey(key)) {
        // newSplitKey is given the entry's lines, so the cursor is saved and restored before the
        // key is written into the right line.
        const store::Bookmark here = line.bookmark();
        key = newSplitKey(entry.lines(), line.fieldByName(f::kIntNr).asInteger(), entry.session().clientDir,
                          entry.registerData().nummer, entry.pendingSplits().keys());
        line.gotoBookmark(here);
        line.edit();
        line.fieldByName(f::kBelegnummer2).setString(key);
        // If the line cannot be posted with its new key, the edit is cancelled and no split
        // begins.
        if (!entry.postLine().ok) {
            line.cancel();
            return std::nullopt;
        }
    }
    SplitSource source;
    source.key = key;
    // The source values are read after posting, so they match what is stored.
    source.brutto = line.fieldByName(f::kBrutto).asFloat();
    source.text = line.fieldByName(f::kText).asString();
    source.ea = line.fieldByName(f::kEa).asString();
    source.belegdatum = line.fieldByName(f::kBelegdatum).asDate();
    source.belegnummer = line.fieldByName(f::kBelegnummer).asInteger();
    return source;
}

bool hasStoredSplitLines(const QString &clientDir, const QString &registerNummer, const QString &key)
{
    const QString name = t::splitTable(registerNummer);
    // No split table means no stored lines.
    if (!store::tableExists(clientDir, name))
        return false;
    store::Table splits;
    app::openTable(splits, clientDir, name);
    const int link = splits.fieldPosition(f::kBelegnummer2);
    // Linear scan with an exact match on Belegnummer2.
    for (splits.first(); !splits.eof(); splits.next())
        if (splits.field(link).asString() == key)
            return true;
    return false;
}

bool hasSplitLines(CashEntry &entry, const QString &key)
{
    // A pending entry wins even when it holds no rows: an emptied split yields false without the
    // stored table being consulted.
    if (const PendingSplits::Lines *pending = entry.pendingSplits().find(key))
        return !pending->rows.isEmpty();
    return hasStoredSplitLines(entry.session().clientDir, entry.registerData().nummer, key);
}

void endSplit(CashEntry &entry, const QString &key)
{
    store::DataSet &line = entry.lines();
    // The line is found by its key, not by the cursor; when it is not found, nothing changes.
    if (line.isEmpty() || !line.locate(f::kBelegnummer2, {key}))
        return;
    const bool split = hasSplitLines(entry, key);
    const auto text = [&](const QString &name) { return line.fieldByName(name).asString(); };
    const auto set = [&](const QString &name, const QString &value) {
        if (line.state() == store::DataSetState::Browse)
            line.edit();
        line.fieldByName(name).setString(value);
    };
    const QString zero = QStringLiteral("0");
    // A split line carries A1 = JA and no account or tax of its own, since the split lines carry
    // them.
    if (split) {
        if (text(f::kA1) != QLatin1String("JA"))
            set(f::kA1, QStringLiteral("JA"));
        // The account, cost centre and I2 are zeroed together, only when the account is not
        // already 0.
        if (text(f::kKtoNr) != zero) {
            set(f::kKtoNr, zero);
            set(f::kKstNr, zero);
            set(f::kI2, zero);
        }
        if (text(f::kMwstSchl) != zero) {
            for (const QString &name : {f::kMwstSchl, f::kMwstKto})
                set(name, zero);
            // The set calls above have already put the line into edit, so these float fields can
            // be written directly.
            for (const QString &name : {f::kMwstSatz, f::kMwstBetrag, f::kMwstSatzA, f::kMwstBetragA})
                line.fieldByName(name).setFloat(0.0);
            line.fieldByName(f::kI1).clear();
            // With no tax left, the net amount equals the gross amount.
            line.fieldByName(f::kNetto).setFloat(line.fieldByName(f::kBrutto).asFloat());
        }
    } else if (!text(f::kA1).isEmpty()) {
        if (line.state() == store::DataSetState::Browse)
            line.edit();
        line.fieldByName(f::kA1).clear();
    }
    // If the entry's rules refuse the changed line, every change above is dropped.
    if (line.state() != store::DataSetState::Browse && !entry.postLine().ok)
        line.cancel();
    entry.lineBecameCurrent();
}

} // namespace quendo::entry
