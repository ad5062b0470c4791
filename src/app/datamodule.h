#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace quendo::store {
class DataSet;
class Session;
class Table;
} // namespace quendo::store

namespace quendo::app {

class Prompts;
class SysLog;
struct SessionContext;

// Sort key A1 of a tax key: its kind followed by its number left-filled with
// zeros to ten digits ("U", 3 -> "U0000000003"), so output tax sorts first.
QString steuerSortKey(const QString &kz, const QString &nummer);

// Whether a date belongs to the fiscal year: the check of a register's
// opening date.
bool liesInFiscalYear(const QDate &date, const QString &fiscalYear);
// The opening date a new register gets: today when it lies in the fiscal
// year, else the first day of a year still ahead or the last day of a past
// one, so that the register lands in the year the user works in.
QDate proposedOpeningDate(const QString &fiscalYear, const QDate &today);

// The shared tables' record defaults: what a new row of a master table gets,
// how tax keys, accounts, cost centres, cost units and registers are numbered,
// and what deleting a register takes with it. The handlers are attached to
// table handles; they run whenever anybody appends to or deletes from those
// handles. The data module must outlive every table it is attached to.
class TDatamodule1
{
public:
    using Now = std::function<QDateTime()>;

    TDatamodule1(SessionContext &session, Prompts &prompts, SysLog &sysLog, store::Session *storeSession = nullptr,
                 Now now = &QDateTime::currentDateTime);
    ~TDatamodule1();

    // Kasse_Steuer.DB: next tax key, kind "V", sort key A1 before every post.
    void attachSteuer(store::Table &steuer);
    // Kasse_KST.DB / Kasse_KTR.DB: next number and kind 9 / 10 (not while
    // accounts are imported, mode "KIMP": the import writes its own numbers).
    void attachKst(store::Table &kst);
    void attachKtr(store::Table &ktr);
    // Kasse_Konten.DB: next number, the kind of the highest account, no cost centre.
    void attachKonten(store::Table &konten);
    // Kasse_Gesch.DB: counters of a new fiscal year.
    void attachGesch(store::Table &gesch);
    // Kasse_Optionen.DB: the options row of the current client.
    void attachOptionen(store::Table &optionen);
    // Kasse_FStamm2.DB follows the client row of fstamm.
    void attachFStamm2(store::Table &fstamm2, store::Table &fstamm);
    // Kasse_User2.DB follows the user row of user.
    void attachUser2(store::Table &user2, store::Table &user);
    // Kasse_Kassen<Jahr>.DB: numbering and defaults of a new register (after
    // insert, posts the row), question and removal of its line tables on
    // delete. Grids show the numeric fields with tables::kassenDisplayFormats().
    // A register is deleted only while no other station enters lines; its
    // line tables are moved aside before the row goes and removed after it,
    // or put back when the row could not be deleted.
    void attachKassen(store::Table &kassen);
    // While set, a new register draws its number through this open handle of
    // Kasse_Gesch.DB (one taking part in the caller's transaction, so that the
    // number and the register commit together) instead of one of its own.
    void drawNumbersThrough(store::Table *gesch) { m_counterTable = gesch; }

    // Creates Kasse_Bu<nummer>.DB in the client directory from the booking
    // template and writes the protocol line. False when it existed already.
    bool createBookingTable(const QString &nummer);

    // The handlers, callable without a table event (the register screen and
    // the tests use them directly).
    void KassenTABAfterInsert(store::DataSet &kassen);
    void KassenTABBeforeDelete(store::DataSet &kassen);
    void KassenTABAfterDelete(store::DataSet &kassen);
    void KassenTABDeleteFailed(store::DataSet &kassen);

private:
    qint64 highestNumber(const store::Table &table, const QString &field) const;
    QString clientCashAccount() const;
    void fillNewRegister(store::DataSet &kassen, const QString &nummer, const QDate &anfang,
                         const QString &cashAccount, const QDateTime &now);
    void fillSuccessorRegister(store::DataSet &kassen, const QString &nummer, const QDateTime &now);
    void finishRegisterDeletion();

    SessionContext &m_session;
    Prompts &m_prompts;
    SysLog &m_sysLog;
    store::Session *m_storeSession;
    Now m_now;
    store::Table *m_counterTable = nullptr;

    // Numbers found before an insert, used by the after-insert defaults.
    qint64 m_nextSteuer = 0;
    qint64 m_nextKst = 0;
    qint64 m_nextKtr = 0;
    qint64 m_nextKonto = 0;
    QString m_kontoArt;

    // The register being deleted: its booking lock and its moved line tables.
    struct RegisterDeletion;
    std::unique_ptr<RegisterDeletion> m_deletion;
};

} // namespace quendo::app
