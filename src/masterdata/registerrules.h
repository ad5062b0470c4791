#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

namespace quendo::store {
class DataSet;
class Table;
} // namespace quendo::store

namespace quendo::app {
class Prompts;
class SysLog;
class TDatamodule1;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// Whether a date belongs to the fiscal year: the check of a register's
// opening date.
bool liesInFiscalYear(const QDate &date, const QString &fiscalYear);
// The opening date a new register gets: today when it lies in the fiscal
// year, else the first day of a year still ahead or the last day of a past
// one, so that the register lands in the year the user works in.
QDate proposedOpeningDate(const QString &fiscalYear, const QDate &today);

// The record rules of Kasse_Kassen<Jahr>.DB: numbering and defaults of a new
// register (after insert, posts the row), question and removal of its line
// tables on delete, and its booking table. Grids show the numeric fields with
// tables::kassenDisplayFormats(). A register is deleted only while no other
// station enters lines; its line tables are moved aside before the row goes
// and removed after it, or put back when the row could not be deleted. The
// rules must outlive every table they are attached to.
class RegisterRules
{
public:
    using Now = std::function<QDateTime()>;

    RegisterRules(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                  Now now = &QDateTime::currentDateTime);
    // With the clock of the data module beside them.
    RegisterRules(app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                  const app::TDatamodule1 &dataModule);
    ~RegisterRules();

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
    QString clientCashAccount() const;
    void fillNewRegister(store::DataSet &kassen, const QString &nummer, const QDate &anfang, const QString &cashAccount,
                         const QDateTime &now);
    void fillSuccessorRegister(store::DataSet &kassen, const QString &nummer, const QDateTime &now);
    void finishRegisterDeletion();

    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    Now m_now;
    store::Table *m_counterTable = nullptr;

    // The register being deleted: its booking lock and its moved line tables.
    struct RegisterDeletion;
    std::unique_ptr<RegisterDeletion> m_deletion;
};

} // namespace quendo::masterdata
