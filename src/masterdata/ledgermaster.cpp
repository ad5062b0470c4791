/*
 * Describes how the account, cost-centre and cost-unit maintenance screens differ and runs their
 * shared logic on one table. LedgerSpec::of turns a Ledger into its table name, texts, orders,
 * columns and fixed KTOART. LedgerMaster keeps that spec and opens the table in the client
 * directory with the data module attached. OK, cancel and delete go through a RecordScreen bound
 * to that same table. Locks and the fixed kind act only on cost centres and cost units; accounts
 * keep the default lock and an empty fixedKind.
 */
#include "ledgermaster.h"

#include "app/datamodule.h"
#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "app/syslog.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

LedgerSpec LedgerSpec::of(Ledger ledger)
{
    using namespace store::tables;
    // Ktr breaks out of the switch, so the function ends in a return for every value.
    switch (ledger) {
    case Ledger::Konten:
        // Accounts open ordered by name and may sort by every shown column; their empty fixedKind
        // leaves KTOART as typed.
        return {ledger,
                kKonten,
                QStringLiteral("Der Kontenstamm wurde nicht gefunden. Abbruch."),
                QStringLiteral("Bearbeiten Kontenstamm - Mandant "),
                QStringLiteral("LBZ1"),
                {QStringLiteral("Kontonummer"), QStringLiteral("Kontenart"), QStringLiteral("Bezeichnung 1")},
                {QStringLiteral("KTONR"), QStringLiteral("KTOART"), QStringLiteral("LBZ1")},
                {QStringLiteral("KTONR"), QStringLiteral("KTOART"), QStringLiteral("LBZ1")},
                QString(),
                QStringLiteral("KTO")};
    case Ledger::Kst:
        // Cost centres open ordered by number, and the KTOART "9" is written before each save
        // through ok() or the print question.
        return {ledger,
                kKst,
                QStringLiteral("Die Datei Kostenstellen wurde nicht gefunden. Abbruch."),
                QStringLiteral("Bearbeiten Kostenstellenstamm - Mandant "),
                QStringLiteral("KTONR"),
                {QStringLiteral("KST-Nummer"), QStringLiteral("Bezeichnung")},
                {QStringLiteral("KTONR"), QStringLiteral("LBZ1")},
                {QStringLiteral("KTONR"), QStringLiteral("LBZ1")},
                QStringLiteral("9"),
                QStringLiteral("KST")};
    case Ledger::Ktr:
        break;
    }
    return {ledger,
            kKtr,
            QStringLiteral("Die Datei Kostenträger wurde nicht gefunden. Abbruch."),
            QStringLiteral("Bearbeiten Kostenträgerstamm - Mandant "),
            QStringLiteral("KTONR"),
            {QStringLiteral("KTR-Nummer"), QStringLiteral("Bezeichnung")},
            {QStringLiteral("KTONR"), QStringLiteral("LBZ1")},
            {QStringLiteral("KTONR"), QStringLiteral("LBZ1")},
            QStringLiteral("10"),
            QStringLiteral("KTR")};
}

// The member order in the header matters: m_table's initializer reads m_session.store, and
// m_record binds to m_table, so both must be declared before their users.
LedgerMaster::LedgerMaster(Ledger ledger, app::SessionContext &session, app::Prompts &prompts, app::SysLog &sysLog,
                           app::TDatamodule1 &dataModule)
    : m_spec(LedgerSpec::of(ledger)),
      m_session(session),
      m_prompts(prompts),
      m_sysLog(sysLog),
      m_dataModule(dataModule),
      m_record(m_table, prompts)
{
}

bool LedgerMaster::open()
{
    if (!store::tableExists(m_session.clientDir, m_spec.tableName)) {
        m_prompts.warning(m_spec.missingWarning);
        return false;
    }
    m_table.setDirectory(m_session.clientDir);
    m_table.setTableName(m_spec.tableName);
    m_table.setIndexFieldNames(m_spec.openingOrder);
    switch (m_spec.ledger) {
    case Ledger::Konten:
        // The attach happens while the table is still closed, and each ledger has its own attach
        // method on the data module.
        m_dataModule.attachKonten(m_table);
        break;
    case Ledger::Kst:
        m_dataModule.attachKst(m_table);
        break;
    case Ledger::Ktr:
        m_dataModule.attachKtr(m_table);
        break;
    }
    m_table.open();
    return true;
}

QString LedgerMaster::caption() const
{
    // For example, client 7 and user AB give "Bearbeiten Kontenstamm - Mandant 7 Benutzer AB".
    return m_spec.captionStart + m_session.clientNr + QStringLiteral(" Benutzer ") + m_session.userKbz;
}

bool LedgerMaster::sortByColumn(int column)
{
    // A column must be both shown and listed in sortableFields. Since all three specs hold the
    // same fields in both lists, every shown column re-orders.
    if (column < 0 || column >= m_spec.columnFields.size())
        return false;
    const QString field = m_spec.columnFields.at(column);
    if (!m_spec.sortableFields.contains(field))
        return false;
    m_table.setIndexFieldNames(field);
    return true;
}

void LedgerMaster::insert()
{
    m_table.insert();
}

void LedgerMaster::leaveBezeichnung1()
{
    // Nothing happens for cost centres or cost units, on a closed table, or on an empty table in
    // browse; an empty table in insert state still passes.
    if (m_spec.ledger != Ledger::Konten || !m_table.isOpen()
        || (m_table.isEmpty() && m_table.state() == store::DataSetState::Browse))
        return;
    // A name that is already typed is kept.
    if (!m_table.fieldByName(QStringLiteral("LBZ1")).asString().isEmpty())
        return;
    const QString kbz = m_table.fieldByName(QStringLiteral("KBZ")).asString();
    // A row in browse is put into edit so the copy can be written; rows already in edit or insert
    // stay as they are.
    if (m_table.state() == store::DataSetState::Browse)
        m_table.edit();
    m_table.fieldByName(QStringLiteral("LBZ1")).setString(kbz);
    // The short name is also written into LBZ2, replacing whatever it held.
    m_table.fieldByName(QStringLiteral("LBZ2")).setString(kbz);
}

bool LedgerMaster::costUnitBoxEnabled()
{
    // This reads the KST flag of the current row, so the box follows the cursor.
    return m_table.isOpen() && m_table.fieldByName(QStringLiteral("KST")).asBoolean();
}

LedgerMaster::Lock LedgerMaster::lock()
{
    Lock lock;
    // Accounts and a closed table get the default lock: deletable, with nothing read-only.
    if (m_spec.ledger == Ledger::Konten || !m_table.isOpen())
        return lock;
    // Bebucht above zero marks the row as used. For example, 3 makes number and name read-only and
    // forbids delete, while 0 allows delete unless the table is empty.
    const bool used = m_table.fieldByName(QStringLiteral("Bebucht")).asInteger() > 0;
    lock.canDelete = !used && !m_table.isEmpty();
    lock.numberReadOnly = used;
    lock.nameReadOnly = used;
    return lock;
}

bool LedgerMaster::deleteCurrent()
{
    // The lock is recomputed for the current row, so for accounts only the confirmation in
    // RecordScreen decides.
    if (!lock().canDelete)
        return false;
    return m_record.confirmAndDelete();
}

void LedgerMaster::applyFixedKind()
{
    // The kind is written only while a row is in edit or insert.
    if (m_spec.fixedKind.isEmpty() || !m_record.hasPendingChange())
        return;
    m_table.fieldByName(QStringLiteral("KTOART")).setString(m_spec.fixedKind);
}

bool LedgerMaster::ok()
{
    // The kind is forced before posting, so a changed KTOART on a cost centre or cost unit is
    // overwritten on save.
    applyFixedKind();
    return m_record.ok();
}

void LedgerMaster::cancel()
{
    m_record.cancel();
}

bool LedgerMaster::prepareForPrint()
{
    // Yes forces the kind and posts; No drops the change with cancel. Without a pending change no
    // question is asked.
    if (m_record.hasPendingChange() && m_prompts.question(QStringLiteral("Änderungen speichern?"))) {
        applyFixedKind();
        m_table.post();
    } else if (m_record.hasPendingChange()) {
        m_table.cancel();
    }
    // Account lists can always be printed. Cost-centre and cost-unit lists need an open, non-empty
    // table whose current row has an INTNR.
    if (m_spec.ledger == Ledger::Konten)
        return true;
    return m_table.isOpen() && !m_table.isEmpty() && !m_table.fieldByName(QStringLiteral("INTNR")).asString().isEmpty();
}

} // namespace quendo::masterdata
