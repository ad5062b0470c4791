#pragma once

#include "recordscreen.h"

#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/table.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quendo::app {
class Prompts;
class SysLog;
class TDatamodule1;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// The three lists of one layout: accounts, cost centres, cost units.
enum class Ledger { Konten, Kst, Ktr };

// What the three maintenance screens (TKTO, TKST, TKTRStamm) differ in.
struct LedgerSpec
{
    Ledger ledger;
    QString tableName;
    QString missingWarning;
    QString captionStart;     // + client + " Benutzer " + user
    QString openingOrder;     // field
    QStringList columnTitles; // grid columns
    QStringList columnFields;
    QStringList sortableFields;
    QString fixedKind;        // KTOART set before saving; empty for accounts
    QString printName;        // "KTO", "KST", "KTR" in the protocol lines

    static LedgerSpec of(Ledger ledger);
};

// Logic of a maintenance screen of accounts, cost centres or cost units.
class LedgerMaster
{
public:
    struct Lock
    {
        bool canDelete = true;
        bool numberReadOnly = false;
        bool nameReadOnly = false;
    };

    LedgerMaster(Ledger ledger, app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                 app::TDatamodule1 &dataModule);

    // False (after the warning) when the table is missing: the screen closes.
    bool open();
    QString caption() const;
    const LedgerSpec &spec() const { return m_spec; }
    store::Table &table() { return m_table; }

    // Header click on a grid column; only the allowed columns re-order.
    bool sortByColumn(int column);
    // Navigator insert: the data module's defaults fill number and kind.
    void insert();
    // Accounts: leaving "Bezeichnung 1" with an empty name copies the short
    // name into both name fields.
    void leaveBezeichnung1();
    // "Kostenträger erforderlich ..." is usable only while a cost centre is required.
    bool costUnitBoxEnabled();
    // Cost centres and cost units used by lines stay as they are.
    Lock lock();
    bool deleteCurrent();

    bool ok();
    void cancel();
    // Print button: save question, then whether the list may be printed.
    bool prepareForPrint();
    // Protocol lines around the preview of the list.
    void printStarted() { m_sysLog.WriteSysLogFile(QStringLiteral("Programmstart : ") + m_spec.printName + QStringLiteral("-Druck")); }
    void printEnded() { m_sysLog.WriteSysLogFile(QStringLiteral("Programmende : ") + m_spec.printName + QStringLiteral("-Druck")); }

private:
    void applyFixedKind();

    LedgerSpec m_spec;
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    app::SysLog &m_sysLog;
    app::TDatamodule1 &m_dataModule;
    store::Table m_table{m_session.store.get()};
    RecordScreen m_record;
};

} // namespace quendo::masterdata
