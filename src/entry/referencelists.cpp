/*
 * Reads a client's account, cost-centre, cost-unit and tax-key tables into sorted in-memory lists
 * and answers lookups on them. load opens each wanted table through openIfPresent, copies its rows
 * and hands the list to the matching setter; the setters can also be called directly with prepared
 * lists. Each setter sorts its list, rebuilds the hash index from upper-cased number to position
 * where one exists, and sets that list's has-flag. Account, cost-centre and cost-unit lookups go
 * through the index, while tax lookups scan the list.
 */
#include "referencelists.h"

#include "app/prompts.h"
#include "store/store.h"
#include "store/tables.h"

#include <algorithm>

namespace quendo::entry {

namespace {

// One warning serves all three ledger tables: accounts, cost centres and cost units.
const QString kLedgerMissing =
    QStringLiteral("Die Datei Konten-/Kostenstellen-/Kostenträgerstamm wurde nicht gefunden. Abbruch.");
const QString kTaxMissing = QStringLiteral("Die Datei Steuerstammdaten (MWST) wurde nicht gefunden. Abbruch.");

// On false the table is left unconfigured and unopened, and callers warn instead of reading.
bool openIfPresent(store::Table &table, const QString &dir, const QString &name)
{
    if (!store::tableExists(dir, name))
        return false;
    table.setDirectory(dir);
    table.setTableName(name);
    table.open();
    return true;
}

QVector<LedgerEntry> readLedger(store::Table &table)
{
    QVector<LedgerEntry> entries;
    // Field positions are resolved once, so the loop reads each row by position.
    const int nr = table.fieldPosition(QStringLiteral("KTONR"));
    const int lbz1 = table.fieldPosition(QStringLiteral("LBZ1"));
    for (table.first(); !table.eof(); table.next())
        entries.append({table.field(nr).asString(), table.field(lbz1).asString()});
    return entries;
}

// Numbers sort as numbers when both are, so 9 comes before 10.
bool numberLess(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const qint64 na = a.toLongLong(&okA);
    const qint64 nb = b.toLongLong(&okB);
    // Mixed or non-numeric pairs fall back to plain string order: "10" against "9A" compares as
    // text, so "10" comes first.
    if (okA && okB)
        return na < nb;
    return a < b;
}

QHash<QString, int> indexOf(const auto &entries, auto key)
{
    QHash<QString, int> index;
    // Keys are upper-cased so lookups ignore case. On a duplicate key insert overwrites, so the
    // last entry in sorted order wins.
    for (int i = 0; i < entries.size(); ++i)
        index.insert(key(entries.at(i)).toUpper(), i);
    return index;
}

} // namespace

void ReferenceLists::load(const QString &clientDir, app::Prompts &prompts, bool accounts, bool costCentres,
                          bool costUnits, bool taxKeys)
{
    namespace t = store::tables;
    // A flag left false skips its table entirely: there is no read and no warning, and the list
    // and its has-flag keep whatever they held.
    if (accounts) {
        // Each list uses its own Table, scoped to its block.
        store::Table table;
        if (openIfPresent(table, clientDir, t::kKonten)) {
            QVector<AccountEntry> list;
            for (table.first(); !table.eof(); table.next())
                list.append({table.fieldByName(QStringLiteral("KTONR")).asString(),
                             table.fieldByName(QStringLiteral("LBZ1")).asString(),
                             table.fieldByName(QStringLiteral("KBZ")).asString(),
                             table.fieldByName(QStringLiteral("KTOART")).asString(),
                             table.fieldByName(QStringLiteral("KST")).asBoolean(),
                             table.fieldByName(QStringLiteral("L1")).asBoolean()});
            setAccounts(list);
        } else {
            prompts.warning(kLedgerMissing);
        }
    }
    if (costCentres) {
        store::Table table;
        if (openIfPresent(table, clientDir, t::kKst))
            setCostCentres(readLedger(table));
        else
            prompts.warning(kLedgerMissing);
    }
    if (costUnits) {
        store::Table table;
        if (openIfPresent(table, clientDir, t::kKtr))
            setCostUnits(readLedger(table));
        else
            prompts.warning(kLedgerMissing);
    }
    if (taxKeys) {
        store::Table table;
        if (openIfPresent(table, clientDir, t::kSteuer)) {
            QVector<TaxEntry> list;
            for (table.first(); !table.eof(); table.next())
                list.append({table.fieldByName(QStringLiteral("INTNR")).asString(),
                             table.fieldByName(QStringLiteral("Nummer")).asString(),
                             table.fieldByName(QStringLiteral("Beschreibung")).asString(),
                             table.fieldByName(QStringLiteral("KZ")).asString(),
                             table.fieldByName(QStringLiteral("N1")).asFloat(),
                             table.fieldByName(QStringLiteral("N2")).asFloat(),
                             table.fieldByName(QStringLiteral("STKTONR")).asString(),
                             table.fieldByName(QStringLiteral("A1")).asString()});
            setTaxKeys(list);
        } else {
            prompts.warning(kTaxMissing);
        }
    }
}

void ReferenceLists::setAccounts(QVector<AccountEntry> accounts)
{
    // The stable sort keeps file order among accounts whose numbers compare equal, such as "7" and
    // "007". These stay separate index keys.
    std::stable_sort(accounts.begin(), accounts.end(),
                     [](const AccountEntry &a, const AccountEntry &b) { return numberLess(a.ktoNr, b.ktoNr); });
    // The index is built after the move because its positions refer to the sorted list.
    m_accounts = std::move(accounts);
    m_accountIndex = indexOf(m_accounts, [](const AccountEntry &e) { return e.ktoNr; });
    // Set even for an empty list, so the flag means the table was read, not that it held rows.
    m_hasAccounts = true;
}

void ReferenceLists::setCostCentres(QVector<LedgerEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LedgerEntry &a, const LedgerEntry &b) { return numberLess(a.nr, b.nr); });
    m_costCentres = std::move(entries);
    m_costCentreIndex = indexOf(m_costCentres, [](const LedgerEntry &e) { return e.nr; });
    m_hasCostCentres = true;
}

void ReferenceLists::setCostUnits(QVector<LedgerEntry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LedgerEntry &a, const LedgerEntry &b) { return numberLess(a.nr, b.nr); });
    m_costUnits = std::move(entries);
    m_costUnitIndex = indexOf(m_costUnits, [](const LedgerEntry &e) { return e.nr; });
    m_hasCostUnits = true;
}

void ReferenceLists::setTaxKeys(QVector<TaxEntry> keys)
{
    // Tax keys are ordered by description only and get no index; the lookups below scan in this
    // order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const TaxEntry &a, const TaxEntry &b) { return a.beschreibung < b.beschreibung; });
    m_taxKeys = std::move(keys);
    m_hasTaxKeys = true;
}

const AccountEntry *ReferenceLists::account(const QString &ktoNr) const
{
    // The query is trimmed and upper-cased to match the index keys. A miss gives -1, which yields
    // nullptr.
    const int i = m_accountIndex.value(ktoNr.trimmed().toUpper(), -1);
    // The pointer refers into m_accounts and holds only until the next setAccounts or load
    // replaces the list.
    return i < 0 ? nullptr : &m_accounts.at(i);
}

const LedgerEntry *ReferenceLists::costCentre(const QString &nr) const
{
    const int i = m_costCentreIndex.value(nr.trimmed().toUpper(), -1);
    return i < 0 ? nullptr : &m_costCentres.at(i);
}

const LedgerEntry *ReferenceLists::costUnit(const QString &nr) const
{
    const int i = m_costUnitIndex.value(nr.trimmed().toUpper(), -1);
    return i < 0 ? nullptr : &m_costUnits.at(i);
}

const TaxEntry *ReferenceLists::taxByNumber(const QString &nummer, const QString &kz) const
{
    // A linear scan in description order that returns the first key matching both kind and number.
    // The comparison is exact, with no trimming or case folding.
    for (const TaxEntry &e : m_taxKeys)
        if (e.kz == kz && e.nummer == nummer)
            return &e;
    return nullptr;
}

const TaxEntry *ReferenceLists::taxByIntNr(const QString &intNr, const QString &kz) const
{
    // The same scan as taxByNumber, matched on the internal number instead.
    for (const TaxEntry &e : m_taxKeys)
        if (e.kz == kz && e.intNr == intNr)
            return &e;
    return nullptr;
}

} // namespace quendo::entry
