// Closing a register and carrying it over into its successor, in the same
// fiscal year or, on a 31 December closing, in the next one.

#include "registermaster.h"

#include "fiscalyears.h"

#include "app/bookingtables.h"
#include "app/datamodule.h"
#include "app/fiscalyear.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "common/dates.h"
#include "common/text.h"
#include "store/changejournal.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace {

// Session mode held only while appendSuccessor appends the successor row; it is cleared right
// after, whether the append was accepted or not.
constexpr QLatin1String kSuccessorMode{"NEUE_KASSE_NACH_ABSCHLUSS"};

// New registers draw their number through the transaction's handle while it lives.
class NumbersThrough
{
public:
    // Routes number drawing through gesch for the guard's lifetime, and the destructor resets it
    // to null, so the routing ends at scope exit even when the append throws. The gesch table must
    // outlive the guard. Copying is deleted so that only one reset happens.
    NumbersThrough(RegisterRules &rules, store::Table &gesch) : m_rules(rules) { m_rules.drawNumbersThrough(&gesch); }
    ~NumbersThrough() { m_rules.drawNumbersThrough(nullptr); }
    NumbersThrough(const NumbersThrough &) = delete;
    NumbersThrough &operator=(const NumbersThrough &) = delete;

private:
    RegisterRules &m_rules;
};

// Keeps information boxes until replay(); everything else is passed on.
class HeldInformation : public app::Prompts
{
public:
    explicit HeldInformation(app::Prompts &prompts) : m_prompts(prompts) {}
    // Information boxes are queued in call order instead of being shown. Warnings, errors and
    // questions still reach the wrapped prompts at once, so a question is answered while the work
    // is in progress.
    void information(const QString &text, const QString &caption) override { m_held.append({text, caption}); }
    void warning(const QString &text, const QString &caption) override { m_prompts.warning(text, caption); }
    void error(const QString &text, const QString &caption) override { m_prompts.error(text, caption); }
    bool question(const QString &text, const QString &caption, bool defaultNo) override
    {
        return m_prompts.question(text, caption, defaultNo);
    }
    // Shows the queued boxes in their original order and then empties the queue, so a second
    // replay shows nothing.
    void replay()
    {
        for (const auto &[text, caption] : std::as_const(m_held))
            m_prompts.information(text, caption);
        m_held.clear();
    }

private:
    app::Prompts &m_prompts;
    QVector<std::pair<QString, QString>> m_held;
};

} // namespace

// Shared by the closing button and by endeExit, so both confirmations read the same.
QString RegisterMaster::closingQuestion()
{
    return QStringLiteral("Möchten Sie diese Kasse wirklich abschließen?") + common::kMessageBreak +
           common::kMessageBreak + QStringLiteral("Sie können danach für diese Kasse keine Bewegungen mehr erfassen!");
}

// Example: an opening on day 14 of a 30-day month proposes day 30 of that month. An invalid
// opening gives an invalid date, not a guess.
QDate RegisterMaster::lastDayOfMonth(const QDate &anfang)
{
    if (!anfang.isValid())
        return {};
    return QDate(anfang.year(), anfang.month(), anfang.daysInMonth());
}

// Returns the proposed closing date, or nullopt when the button is not offered or the user
// declines. On acceptance it writes Ende into the edit buffer and sets m_endeOpenedByButton, so
// that endeExit does not ask the same question again.
std::optional<QDate> RegisterMaster::closingButton()
{
    if (!state().closingButton)
        return std::nullopt;
    if (!m_prompts.question(closingQuestion())) {
        // Clearing the flag means a date typed afterwards is confirmed again in endeExit.
        m_endeOpenedByButton = false;
        protocol(QStringLiteral("Kasse ") + nummer() + QStringLiteral(" Abschluss-Button betätigt!"));
        return std::nullopt;
    }
    const QDate proposed = lastDayOfMonth(m_kassen.fieldByName(QStringLiteral("Anfang")).asDate());
    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("Ende")).setDate(proposed);
    m_endeOpenedByButton = true;
    return proposed;
}

// Entry point when the closing-date field is left. The question is asked only for a typed date on
// an open register that closingDateRefusal accepts. Every path except a declined question ends in
// leaveEnde, which does the actual closing.
ClosingOutcome RegisterMaster::endeExit(const QDate &date)
{
    const RegisterFacts facts = RegisterFacts::of(m_kassen);
    // A date typed without the closing button has not been confirmed yet; a
    // date the closing would refuse is refused without asking first.
    if (facts.exists && !facts.abschluss && date.isValid() && !m_endeOpenedByButton &&
        closingDateRefusal(date).isEmpty()) {
        if (!m_prompts.question(closingQuestion())) {
            protocol(QStringLiteral("Kassenabschluss für Kasse ") + nummer() +
                     QStringLiteral(" durch Benutzer abgebrochen!"));
            return ClosingOutcome::Aborted;
        }
    }
    return leaveEnde(date);
}

// Returns the refusal text, or an empty string when the date may close the register. With
// other-period closing allowed, only the year must match Anfang; otherwise the year and the month
// must both match. Example: opening in March and closing in April of the same year passes only
// with the option on. A date equal to Anfang passes, so a register may open and close on one day.
QString RegisterMaster::closingDateRefusal(const QDate &date)
{
    const QDate anfang = m_kassen.fieldByName(QStringLiteral("Anfang")).asDate();
    const bool otherPeriodsAllowed = m_session.options.allowsOtherPeriodClosing();
    if (otherPeriodsAllowed && date.year() != anfang.year())
        return QStringLiteral("Das Abschlussdatum liegt nicht im aktuellen Geschäftsjahr! Abbruch ...");
    if (!otherPeriodsAllowed && (date.year() != anfang.year() || date.month() != anfang.month()))
        return QStringLiteral("Eröffnungsdatum und Abschlussdatum liegen nicht in der selben Periode! Abbruch ...");
    // The successor opens the day after: it must not open before its predecessor.
    if (date < anfang)
        return QStringLiteral("Das Abschlussdatum liegt vor dem Eröffnungsdatum ") + common::formatDate(anfang) +
               QStringLiteral("! Abbruch ...");
    return {};
}

// Validates the date, then marks Abschluss and clears Aktuell in the edit buffer. For an imported
// register, or when no successor is wanted, it returns Closed with these changes still unposted.
// Otherwise it fills m_session.successor and creates the successor, in this fiscal year or the
// next.
ClosingOutcome RegisterMaster::leaveEnde(const QDate &date)
{
    if (!RegisterFacts::of(m_kassen).exists)
        return ClosingOutcome::Aborted;
    // Read before anything else, because closeIntoNextYear reopens m_kassen on another year's
    // table, after which nummer() names a different row.
    const QString closed = nummer();
    // An invalid date means the field was cleared, which counts as the user aborting the closing.
    if (!date.isValid()) {
        m_endeOpenedByButton = false;
        protocol(QStringLiteral("Kassenabschluss für Kasse ") + closed +
                 QStringLiteral(" durch Benutzer abgebrochen!"));
        return ClosingOutcome::Aborted;
    }

    // On refusal Ende is cleared, so the field does not keep the refused date, and the button flag
    // is reset.
    const QString refusal = closingDateRefusal(date);
    if (!refusal.isEmpty()) {
        m_prompts.information(refusal);
        ensureEdit();
        m_kassen.fieldByName(QStringLiteral("Ende")).clear();
        m_endeOpenedByButton = false;
        return ClosingOutcome::Refused;
    }

    ensureEdit();
    m_kassen.fieldByName(QStringLiteral("Abschluss")).setBoolean(true);
    m_kassen.fieldByName(QStringLiteral("Aktuell")).setBoolean(false);
    m_kassen.fieldByName(QStringLiteral("Ende")).setDate(date);
    m_endeOpenedByButton = false;
    // A register filled by an import belongs to the other installation's books.
    if (m_kassen.fieldByName(QStringLiteral("Import")).asBoolean())
        return ClosingOutcome::Closed;

    const QString closedLine = QStringLiteral("Kasse ") + closed + QStringLiteral(" durch Benutzer abgeschlossen!");
    if (!m_prompts.question(QStringLiteral("Möchten Sie aus der aktuellen Kasse >") + closed +
                            QStringLiteral("< eine neue Kasse generieren?"))) {
        protocolClosing(closed, closedLine);
        return ClosingOutcome::Closed;
    }

    const auto text = [this](const char *field) { return m_kassen.fieldByName(QLatin1String(field)).asString(); };
    const auto flag = [this](const char *field) { return m_kassen.fieldByName(QLatin1String(field)).asBoolean(); };
    // The successor's data is handed over through the session. It is reset first so that no field
    // of an earlier successor survives.
    app::SuccessorRegister &successor = m_session.successor;
    successor = {};
    successor.predecessorNummer = closed;
    successor.beschreibung = text("Beschreibung");
    // The successor opens on the day after the closing, and the year of this date also selects the
    // branch below.
    successor.anfang = date.addDays(1);
    // The closing balance Bestand becomes the successor's Vortrag.
    successor.vortrag = m_kassen.fieldByName(QStringLiteral("Bestand")).asFloat();
    successor.costUnits = flag("L1");
    successor.bankBalance = flag("L2");
    successor.kst = flag("KST");
    successor.kto = flag("KTO");
    successor.fibu = flag("FIBU");
    successor.waehrung = text("Waehrung");
    successor.kasKtoNr = text("KASKTONR");
    successor.kstNr = text("KSTNR");
    successor.belegNr = m_kassen.fieldByName(QStringLiteral("BelegNr")).asInteger();

    ClosingOutcome outcome = ClosingOutcome::Successor;
    // Example: a closing on 31 December gives an anfang of 1 January, whose year differs, so the
    // closing goes into the next fiscal year. A closing on any other day stays in this year.
    if (successor.anfang.year() == date.year()) {
        // A false result means the register is closed but no successor row exists, so the outcome
        // falls back to Closed.
        if (!closeWithSuccessor())
            outcome = ClosingOutcome::Closed;
    } else {
        outcome = closeIntoNextYear(date.year());
    }
    protocolClosing(closed, closedLine);
    return outcome;
}

// The closing anchors the client's journal where its own folder does not
// reach: in the program folder's journal, and in the protocol line.
void RegisterMaster::protocolClosing(const QString &nummer, const QString &line)
{
    QString anchor;
    // A store failure while recording the anchor does not stop the closing: its text is written
    // into the protocol line in place of the anchor.
    try {
        anchor = store::journal::anchorText(
            store::journal::recordAnchor(m_session.programDir, m_session.clientNr, m_session.clientDir,
                                         QStringLiteral("Kassenabschluss ") + nummer, m_session.store.get()));
    } catch (const store::StoreError &e) {
        anchor = QStringLiteral("Journal nicht festgehalten: ") + e.text();
    }
    protocol(line + QLatin1Char(' ') + anchor);
}

// Sets mayContinue to true before the append and reads it afterwards, so only a clear during the
// append reports a refusal. A refused row still in edit or insert state is cancelled. The mode is
// cleared on both paths.
bool RegisterMaster::appendSuccessor(store::Table &kassen)
{
    m_session.mode = kSuccessorMode;
    m_session.mayContinue = true;
    kassen.append();
    const bool appended = m_session.mayContinue;
    if (!appended && kassen.state() != store::DataSetState::Browse)
        kassen.cancel();
    m_session.mode.clear();
    return appended;
}

// The closing, the drawn register number and the successor commit together:
// a register is never left closed with its balance carried nowhere.
bool RegisterMaster::closeWithSuccessor()
{
    // Without the fiscal-year table the closing is still stamped and posted, but no successor is
    // made, and false reports this.
    if (!store::tableExists(m_session.clientDir, store::tables::kGesch)) {
        stamp();
        m_kassen.post();
        m_prompts.warning(QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch."));
        shown();
        return false;
    }
    store::Table gesch;
    gesch.setDirectory(m_session.clientDir);
    gesch.setTableName(store::tables::kGesch);
    gesch.open();
    // Both tables join one transaction. The closed row is posted inside it before the successor is
    // appended, so the two commit together.
    store::Transaction transaction{&m_kassen, &gesch};
    stamp();
    m_kassen.post();
    // Scoped to the append, so numbers are drawn through gesch, which is already part of the
    // transaction.
    const NumbersThrough numbers(m_rules, gesch);
    const bool appended = appendSuccessor(m_kassen);
    // Committed even when the append was refused, so the closing itself persists without a
    // successor.
    transaction.commit();
    shown();
    return appended;
}

// Makes closedYear+1 the current year in gesch, creating it if absent, and switches the session to
// that year. It then appends the successor into that year's register table and reopens the screen
// there. It returns YearChangedOnly when that table does not exist, and Closed when the gesch
// table is missing or the successor was not appended or found. Otherwise it returns Successor.
ClosingOutcome RegisterMaster::closeIntoNextYear(int closedYear)
{
    const QString nextYear = QString::number(closedYear + 1);
    if (!store::tableExists(m_session.clientDir, store::tables::kGesch)) {
        stamp();
        m_kassen.post();
        shown();
        m_prompts.warning(QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch."));
        return ClosingOutcome::Closed;
    }
    store::Table gesch;
    gesch.setDirectory(m_session.clientDir);
    gesch.setTableName(store::tables::kGesch);
    // The Jahr index is set before open so that findKey below searches by year.
    gesch.setIndexFieldNames(QStringLiteral("Jahr"));
    m_dataModule.attachGesch(gesch);
    gesch.open();
    const bool yearExists = gesch.findKey({nextYear});
    const QString nextTable = store::tables::registerTable(nextYear);
    // A new year gets its register table; being a file it is made before the
    // transaction. Should the closing not land, it stays empty and the next
    // closing into that year takes it.
    if (!yearExists)
        app::copyTemplateTable(store::tables::sourceDir(m_session.programDir), store::tables::kKassenTemplate,
                               m_session.clientDir, nextTable);
    // Checked after the copy, so a failed copy leaves withSuccessor false and the year change goes
    // ahead without a successor.
    const bool withSuccessor = store::tableExists(m_session.clientDir, nextTable);
    store::Table next(m_session.store.get());
    QVector<store::Table *> involved{&m_kassen, &gesch};
    if (withSuccessor) {
        next.setDirectory(m_session.clientDir);
        next.setTableName(nextTable);
        m_rules.attachKassen(next);
        next.open();
        involved.append(&next);
    }

    // The boxes of the year's creation wait for the commit: no box is shown
    // while the files are held.
    HeldInformation held(m_prompts);
    // Saved so that the catch can restore the session if anything in the transaction throws.
    const QString previousYear = m_session.fiscalYear;
    const QDate previousWorkingDate = m_session.workingDate;
    bool appended = false;
    QString successorNummer;
    try {
        store::Transaction transaction(involved);
        stamp();
        m_kassen.post();
        if (yearExists) {
            // Marks exactly the next year current and every other year not current; rows already
            // right are left unedited.
            for (gesch.first(); !gesch.eof(); gesch.next()) {
                const bool current = gesch.fieldByName(QStringLiteral("Jahr")).asString() == nextYear;
                if (gesch.fieldByName(QStringLiteral("AKTUELL")).asBoolean() != current) {
                    gesch.edit();
                    gesch.fieldByName(QStringLiteral("AKTUELL")).setBoolean(current);
                    gesch.post();
                }
            }
        } else {
            // The year's creation reports through held, so its information boxes wait until after
            // the commit.
            FiscalYears(m_session, held).CreateNewYear(gesch, nextYear);
        }
        m_session.fiscalYear = nextYear;
        m_session.workingDate = app::workingDateFor(nextYear, m_now().date());
        if (withSuccessor) {
            const NumbersThrough numbers(m_rules, gesch);
            appended = appendSuccessor(next);
            if (appended)
                successorNummer = next.fieldByName(QStringLiteral("Nummer")).asString();
        }
        transaction.commit();
    } catch (...) {
        m_session.fiscalYear = previousYear;
        m_session.workingDate = previousWorkingDate;
        throw;
    }
    held.replay();

    if (!withSuccessor) {
        shown();
        return ClosingOutcome::YearChangedOnly;
    }
    // The screen moves to the new year's table, so the closed register is no longer shown.
    openRegisterTable(nextYear);
    // When the successor is missing, the last row of the new table is shown instead, and the
    // closing reports Closed.
    if (!appended || !positionOn(successorNummer)) {
        m_kassen.last();
        shown();
        return ClosingOutcome::Closed;
    }
    const QString closed = QString::number(closedYear);
    m_prompts.information(
        QStringLiteral("Die Kasse wurde abgeschlossen. Alle Werte wurden in das Geschäftsjahr ") + nextYear +
        QStringLiteral(" übernommen. Das Geschäftsjahr wurde automatisch auf ") + nextYear +
        QStringLiteral(" eingestellt.") + common::kMessageBreak + common::kMessageBreak +
        QStringLiteral("Bitte beachten Sie, dass Sie zum Abschluss weiterer Kassen im Geschäftsjahr ") + closed +
        QStringLiteral(" das Geschäftsjahr wechseln müssen."));
    return ClosingOutcome::Successor;
}

} // namespace quendo::masterdata
