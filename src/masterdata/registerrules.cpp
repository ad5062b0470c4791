/*
 * Implements the rules of the register table: fiscal-year date helpers, filling a freshly inserted
 * register row, and deleting a row together with its line tables. attachKassen hooks the table's
 * insert and delete events to the handlers here. A new row draws its number from the register
 * counter and gets either defaults or the values of the closed register kept in the session.
 * Deletion is spread over three events: before the delete the booking lock is taken, the user is
 * asked and the line tables are renamed aside, with the state kept in m_deletion. After the delete
 * those files are removed, and on a failed delete they are renamed back; both paths then release
 * the lock.
 */
#include "registerrules.h"

#include "app/bookinglock.h"
#include "app/bookingtables.h"
#include "app/datamodule.h"
#include "app/prompts.h"
#include "app/registernumbering.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/changejournal.h"
#include "store/storeerror.h"
#include "store/table.h"
#include "store/tablefiles.h"
#include "store/tables.h"

#include <QVector>

#include <utility>

namespace quendo::masterdata {

namespace tables = store::tables;

using app::asideTableName;
using app::BookingLock;
using app::copyBookingTemplate;
using app::drawRegisterCounter;
using app::Prompts;
using app::RegisterCounter;
using app::registerNummer;
using app::SessionContext;
using app::SuccessorRegister;
using app::SysLog;

namespace {

// The first three modes mean the caller fills the new row itself, so the insert handler only
// clears the mode. The last one fills the row from the closed register held in the session.
constexpr QLatin1String kModeKontenImport{"KIMP"};
constexpr QLatin1String kModeLeer{"LEER"};
constexpr QLatin1String kModeDelete{"DEL"};
constexpr QLatin1String kModeSuccessor{"NEUE_KASSE_NACH_ABSCHLUSS"};

// Shorthands that write a text or boolean into a named field of the current row.
void setText(store::DataSet &ds, const QString &field, const QString &value)
{
    ds.fieldByName(field).setString(value);
}
void setFlag(store::DataSet &ds, const QString &field, bool value)
{
    ds.fieldByName(field).setBoolean(value);
}

// Takes the messages of the booking lock instead of showing them, so that
// the register deletion can tell the user in its own words why it stops.
class HeldMessages : public Prompts
{
public:
    // A warning from the lock is read as another station holding it, and an error as the lock file
    // not being written. Any question gets the answer No.
    void information(const QString &, const QString &) override {}
    void warning(const QString &, const QString &) override { heldElsewhere = true; }
    void error(const QString &, const QString &) override { notWritten = true; }
    bool question(const QString &, const QString &, bool) override { return false; }

    // Read by KassenTABBeforeDelete right after BuchenLCK to choose the message shown to the user.
    bool heldElsewhere = false;
    bool notWritten = false;
};

// A line table waiting for its register row to go: the name it is put back
// under and its hidden name in the same folder.
struct MovedTable
{
    QString name;
    QString aside;
    // Written to the sys log once the aside file is deleted.
    QString protocolLine;
};

} // namespace

// Compares the year as decimal text with the fiscal year string. For example, 2024-03-05 against
// "2024" is true, and an invalid date is always false.
bool liesInFiscalYear(const QDate &date, const QString &fiscalYear)
{
    return date.isValid() && QString::number(date.year()) == fiscalYear;
}

// A non-numeric fiscal year, a year below 1, or today lying inside the year gives today. Otherwise
// the nearest edge of the year is used. With today 2024-11-10, "2025" gives 2025-01-01 and "2023"
// gives 2023-12-31.
QDate proposedOpeningDate(const QString &fiscalYear, const QDate &today)
{
    bool numeric = false;
    const int year = fiscalYear.toInt(&numeric);
    if (!numeric || year < 1 || liesInFiscalYear(today, fiscalYear))
        return today;
    return year > today.year() ? QDate(year, 1, 1) : QDate(year, 12, 31);
}

// Carries one deletion from the before-delete event to the after-delete or delete-failed event.
struct RegisterRules::RegisterDeletion
{
    RegisterDeletion(SessionContext &session, SysLog &sysLog) : lock(session, messages, sysLog) {}

    // Declared before lock because members are built in declaration order, and the lock's
    // constructor receives a reference to it.
    HeldMessages messages;
    BookingLock lock;
    QString rowLine;
    // Tables to delete after the row is gone, or to rename back if the delete fails.
    QVector<MovedTable> moved;
};

RegisterRules::RegisterRules(SessionContext &session, Prompts &prompts, SysLog &sysLog, Now now)
    : m_session(session), m_prompts(prompts), m_sysLog(sysLog), m_now(std::move(now))
{
}

// Uses the data module's clock for the stamps instead of a passed one.
RegisterRules::RegisterRules(SessionContext &session, Prompts &prompts, SysLog &sysLog,
                             const app::TDatamodule1 &dataModule)
    : RegisterRules(session, prompts, sysLog, dataModule.clock())
{
}

RegisterRules::~RegisterRules() = default;

// The lambdas capture this, so these rules must outlive every use of the table's hooks.
void RegisterRules::attachKassen(store::Table &kassen)
{
    kassen.afterInsert = [this](store::DataSet &ds) { KassenTABAfterInsert(ds); };
    kassen.beforeDelete = [this](store::DataSet &ds) { KassenTABBeforeDelete(ds); };
    kassen.afterDelete = [this](store::DataSet &ds) { KassenTABAfterDelete(ds); };
    kassen.deleteFailed = [this](store::DataSet &ds) { KassenTABDeleteFailed(ds); };
}

// Default register account for new rows. It is empty when the FStamm table is missing from the
// program directory or has no row for the client number; otherwise it is field P0.
QString RegisterRules::clientCashAccount() const
{
    if (!store::tableExists(m_session.programDir, tables::kFStamm))
        return {};
    store::Table fstamm(m_session.store.get());
    fstamm.setDirectory(m_session.programDir);
    fstamm.setTableName(tables::kFStamm);
    fstamm.setIndexName(QStringLiteral("Einrichtungsnummer"));
    fstamm.open();
    if (!fstamm.findKey({m_session.clientNr}))
        return {};
    return fstamm.fieldByName(QStringLiteral("P0")).asString();
}

void RegisterRules::KassenTABAfterInsert(store::DataSet &kassen)
{
    const QString mode = m_session.mode;
    // The mode is read on every insert, so it is cleared here as well as after filling.
    if (mode == kModeKontenImport || mode == kModeLeer || mode == kModeDelete) {
        // The caller fills the row itself.
        m_session.mode.clear();
        return;
    }

    // A counter table set on the rules is used if present; otherwise the counter is drawn from the
    // client directory.
    const RegisterCounter drawn =
        m_counterTable ? drawRegisterCounter(*m_counterTable, m_session.fiscalYear)
                       : drawRegisterCounter(m_session.clientDir, m_session.fiscalYear, m_session.store.get());
    // On any failure the row is neither filled nor posted, and mayContinue tells the caller to
    // stop.
    switch (drawn.status) {
    case RegisterCounter::Status::GeschMissing:
    case RegisterCounter::Status::YearMissing:
        m_prompts.warning(QStringLiteral("Das Geschäftsjahr wurde nicht gefunden. Abbruch."));
        m_session.mayContinue = false;
        return;
    case RegisterCounter::Status::Exhausted:
        m_prompts.warning(QStringLiteral("Es stehen keine Kassennummern mehr zur Vergabe bereit. Abbruch."));
        m_session.mayContinue = false;
        return;
    case RegisterCounter::Status::Drawn:
        break;
    }

    const QString cashAccount = clientCashAccount();
    const QDateTime now = m_now();
    // A successor's number is built from the closed register's successor opening date. The
    // session's current register is left unchanged here.
    if (mode == kModeSuccessor) {
        fillSuccessorRegister(kassen, registerNummer(m_session.successor.anfang, drawn.counter), now);
        kassen.post();
    } else {
        // The number encodes the proposed opening date. The row becomes the session's current
        // register, so the screen can position on it.
        const QDate anfang = proposedOpeningDate(m_session.fiscalYear, now.date());
        const QString nummer = registerNummer(anfang, drawn.counter);
        fillNewRegister(kassen, nummer, anfang, cashAccount, now);
        kassen.post();
        m_session.currentRegister.nummer = nummer;
    }
    m_session.mode.clear();
}

// Every option flag is false and only Aktuell is set. Both voucher counters start at 0, Bebucht is
// left empty, and Periode is the opening month, for example 1 for 2025-01-01. The description
// defaults to "Kasse " followed by the number.
void RegisterRules::fillNewRegister(store::DataSet &kassen, const QString &nummer, const QDate &anfang,
                                    const QString &cashAccount, const QDateTime &now)
{
    for (const char *flag : {"L1", "L2", "L3", "Abschluss", "KST", "KTO", "FIBU"})
        setFlag(kassen, QLatin1String(flag), false);
    setFlag(kassen, QStringLiteral("Aktuell"), true);
    setText(kassen, QStringLiteral("Waehrung"), QStringLiteral("EUR"));
    kassen.fieldByName(QStringLiteral("BelegNr")).setInteger(0);
    kassen.fieldByName(QStringLiteral("BelegNr2")).setInteger(0);
    setText(kassen, QStringLiteral("KSTNR"), QStringLiteral("0"));
    kassen.fieldByName(QStringLiteral("Anfang")).setDate(anfang);
    kassen.fieldByName(QStringLiteral("Vortrag")).setFloat(0.0);
    setText(kassen, QStringLiteral("I1"), QStringLiteral("0"));
    kassen.fieldByName(QStringLiteral("Bestand")).setFloat(0.0);
    kassen.fieldByName(QStringLiteral("Bebucht")).clear();
    setText(kassen, QStringLiteral("Kuerzel"), m_session.userKbz);
    kassen.fieldByName(QStringLiteral("Datum")).setDate(now.date());
    kassen.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
    setText(kassen, QStringLiteral("KASKTONR"), cashAccount);
    kassen.fieldByName(QStringLiteral("Periode")).setInteger(anfang.month());
    setText(kassen, QStringLiteral("Nummer"), nummer);
    setText(kassen, QStringLiteral("Beschreibung"), QStringLiteral("Kasse ") + nummer);
}

// Copies the closed register's options, currency, account, cost centre, voucher number and opening
// date. Bestand starts at the carried-over Vortrag, L2 can only be set in the Olvenar edition, and
// I1 records the predecessor's number.
void RegisterRules::fillSuccessorRegister(store::DataSet &kassen, const QString &nummer, const QDateTime &now)
{
    const SuccessorRegister &closed = m_session.successor;
    setFlag(kassen, QStringLiteral("L1"), closed.costUnits);
    setFlag(kassen, QStringLiteral("L2"), m_session.olvenar && closed.bankBalance);
    setFlag(kassen, QStringLiteral("L3"), false);
    setFlag(kassen, QStringLiteral("Aktuell"), true);
    setFlag(kassen, QStringLiteral("Abschluss"), false);
    setFlag(kassen, QStringLiteral("KST"), closed.kst);
    setFlag(kassen, QStringLiteral("KTO"), closed.kto);
    setFlag(kassen, QStringLiteral("FIBU"), closed.fibu);
    setText(kassen, QStringLiteral("Waehrung"), closed.waehrung);
    setText(kassen, QStringLiteral("KASKTONR"), closed.kasKtoNr);
    setText(kassen, QStringLiteral("KSTNR"), closed.kstNr);
    kassen.fieldByName(QStringLiteral("BelegNr")).setInteger(closed.belegNr);
    kassen.fieldByName(QStringLiteral("BelegNr2")).setInteger(0);
    kassen.fieldByName(QStringLiteral("Anfang")).setDate(closed.anfang);
    kassen.fieldByName(QStringLiteral("Vortrag")).setFloat(closed.vortrag);
    kassen.fieldByName(QStringLiteral("Bestand")).setFloat(closed.vortrag);
    setText(kassen, QStringLiteral("I1"), closed.predecessorNummer);
    setText(kassen, QStringLiteral("Kuerzel"), m_session.userKbz);
    kassen.fieldByName(QStringLiteral("Datum")).setDate(now.date());
    kassen.fieldByName(QStringLiteral("Zeit")).setTime(now.time());
    kassen.fieldByName(QStringLiteral("Periode")).setInteger(closed.anfang.month());
    setText(kassen, QStringLiteral("Nummer"), nummer);
    setText(kassen, QStringLiteral("Beschreibung"), closed.beschreibung);
}

// The store holds the row lock while these run, so no other station edits the
// row. Its line tables are only moved aside here: until the row is gone they
// can be put back, and a register never exists without its lines.
void RegisterRules::KassenTABBeforeDelete(store::DataSet &kassen)
{
    // Drops any state left by an earlier deletion before a new one starts.
    m_deletion.reset();
    const QString nummer = kassen.fieldByName(QStringLiteral("Nummer")).asString();
    const QString beschreibung = kassen.fieldByName(QStringLiteral("Beschreibung")).asString();

    // While the lock is ours no station can start entering lines.
    auto deletion = std::make_unique<RegisterDeletion>(m_session, m_sysLog);
    // BuchenLCK must return 1 and the lock must report no error. Throwing store::Abort cancels the
    // delete.
    if (deletion->lock.BuchenLCK() != 1 || deletion->messages.notWritten) {
        if (deletion->messages.heldElsewhere) {
            m_prompts.warning(QStringLiteral("Die Kasse kann nicht gelöscht werden, solange an einem anderen "
                                             "Arbeitsplatz Kassenzeilen des Mandanten erfasst werden. Bitte "
                                             "beenden Sie dort die Erfassung und versuchen Sie es erneut."));
        } else {
            // The lock file is removed only in this branch; when another station holds the lock,
            // its file is left alone.
            deletion->lock.RemoveBuchDummyFile();
            m_prompts.warning(QStringLiteral("Die Kasse kann nicht gelöscht werden: Die Lock-Datei der "
                                             "Buchungserfassung konnte nicht angelegt werden."));
        }
        throw store::Abort{};
    }
    if (!m_prompts.question(QStringLiteral("Möchten Sie die Kasse (") + nummer + QStringLiteral(") ") + beschreibung +
                            QStringLiteral(" wirklich löschen?"))) {
        // On No, the lock file written above is removed before the delete is cancelled.
        deletion->lock.RemoveBuchDummyFile();
        throw store::Abort{};
    }

    const QString kasse = nummer + QLatin1Char(' ') + beschreibung;
    const QString byUser = QStringLiteral(" von Benutzer ") + m_session.userKbz;
    deletion->rowLine = QStringLiteral("Kasse ") + kasse + byUser + QStringLiteral(" aus Kassenstamm gelöscht!");
    // Both tables that hold lines of this register: the booking lines and the voucher split.
    const MovedTable lineTables[] = {
        {tables::bookingTable(nummer), asideTableName(tables::bookingTable(nummer)),
         QStringLiteral("Kassenzeilen der Kasse ") + kasse + byUser + QStringLiteral(" gelöscht!")},
        {tables::splitTable(nummer), asideTableName(tables::splitTable(nummer)),
         QStringLiteral("Belegaufteilung der Kasse ") + kasse + byUser + QStringLiteral(" gelöscht!")},
    };
    const QString &dir = m_session.clientDir;
    try {
        for (const MovedTable &table : lineTables) {
            if (store::tableExists(dir, table.name)) {
                // Noted first: a rename that stops half-way is undone as well.
                deletion->moved.append(table);
                store::renameTable(dir, table.name, table.aside);
            } else if (store::tableExists(dir, table.aside)) {
                // Left aside by a deletion that was cut short: it belongs to this row still.
                deletion->moved.append(table);
            }
        }
    } catch (...) {
        // The state is handed over first so that KassenTABDeleteFailed can rename back what was
        // already moved. The exception is then passed on so the store sees the failure.
        m_deletion = std::move(deletion);
        KassenTABDeleteFailed(kassen);
        throw;
    }
    // Kept until the store reports the delete as done or failed.
    m_deletion = std::move(deletion);
}

void RegisterRules::KassenTABAfterDelete(store::DataSet &)
{
    // Nothing to do when no deletion was prepared by KassenTABBeforeDelete.
    if (!m_deletion)
        return;
    m_sysLog.WriteSysLogFile(m_deletion->rowLine);
    for (const MovedTable &table : std::as_const(m_deletion->moved)) {
        // A failure on one table is logged and the loop goes on with the next.
        try {
            // Each line is journaled as deleted before its file goes; should
            // that fail, the file stays and so do the lines.
            store::journal::removeAllJournaled(m_session.clientDir, table.aside, table.name, m_session.store.get());
            store::deleteTable(m_session.clientDir, table.aside);
            m_sysLog.WriteSysLogFile(table.protocolLine);
        } catch (const store::StoreError &e) {
            // The row is gone; what is left is a hidden file nobody reads.
            m_sysLog.WriteSysLogFile(table.protocolLine + QStringLiteral(" Die Datei ") + e.path() +
                                     QStringLiteral(" konnte nicht entfernt werden: ") + e.message());
        }
    }
    // Ends the deletion in every case, releasing the booking lock.
    finishRegisterDeletion();
}

void RegisterRules::KassenTABDeleteFailed(store::DataSet &)
{
    if (!m_deletion)
        return;
    for (const MovedTable &table : std::as_const(m_deletion->moved)) {
        try {
            // Restores the original name, including a table found already aside.
            store::renameTable(m_session.clientDir, table.aside, table.name);
        } catch (const store::StoreError &e) {
            // TableMissing is skipped; any other error is logged with the path where the file
            // lies.
            if (e.kind() == store::StoreError::Kind::TableMissing)
                continue; // it never left its place
            m_sysLog.WriteSysLogFile(QStringLiteral("Die Tabelle ") + table.name +
                                     QStringLiteral(" konnte nach dem gescheiterten Löschen der Kasse nicht "
                                                    "zurückgeholt werden; sie liegt unter ") +
                                     e.path() + QStringLiteral(": ") + e.message());
        }
    }
    finishRegisterDeletion();
}

// Both callers check m_deletion first, because it must be non-null here. The lock file is removed
// and the deletion state dropped.
void RegisterRules::finishRegisterDeletion()
{
    m_deletion->lock.RemoveBuchDummyFile();
    m_deletion.reset();
}

bool RegisterRules::createBookingTable(const QString &nummer)
{
    const QString name = tables::bookingTable(nummer);
    // Copies the booking template from the program's source directory into the client directory.
    // On failure it returns false and writes no protocol line.
    if (!copyBookingTemplate(tables::sourceDir(m_session.programDir), m_session.clientDir, name))
        return false;
    m_sysLog.WriteSysLogFile(QStringLiteral("Neue Erfassungsdatei Kasse_Bu") + nummer +
                             QStringLiteral(".DB angelegt!"));
    return true;
}

} // namespace quendo::masterdata
