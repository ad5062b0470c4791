#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace quendo::app {
class Prompts;
}

namespace quendo::entry {

struct AccountEntry
{
    QString ktoNr;
    QString lbz1;
    QString kbz;
    QString ktoArt;   // "00", "01", "02"
    bool kst = false; // needs a cost centre
    bool l1 = false;  // needs a cost unit
};

struct LedgerEntry
{
    QString nr;
    QString lbz1;
};

struct TaxEntry
{
    QString intNr;
    QString nummer;
    QString beschreibung;
    QString kz;      // "U" output tax, "V" input tax
    double n1 = 0.0; // rate
    double n2 = 0.0; // share
    QString stKtoNr;
    QString a1;
};

// The accounts, cost centres, cost units and tax keys of a client, read once
// when a line screen opens. A list whose table is missing stays absent; the
// rules then skip what needs it.
class ReferenceLists
{
public:
    // Reads the lists that are wanted from clientDir; a missing table shows
    // its warning and leaves that list absent.
    void load(const QString &clientDir, app::Prompts &prompts, bool accounts, bool costCentres, bool costUnits,
              bool taxKeys);

    void setAccounts(QVector<AccountEntry> accounts);
    void setCostCentres(QVector<LedgerEntry> entries);
    void setCostUnits(QVector<LedgerEntry> entries);
    void setTaxKeys(QVector<TaxEntry> keys);

    bool hasAccounts() const { return m_hasAccounts; }
    bool hasCostCentres() const { return m_hasCostCentres; }
    bool hasCostUnits() const { return m_hasCostUnits; }
    bool hasTaxKeys() const { return m_hasTaxKeys; }

    // Number lookups ignore letter case; the tax lookups compare exactly and
    // only among keys of the given kind.
    const AccountEntry *account(const QString &ktoNr) const;
    const LedgerEntry *costCentre(const QString &nr) const;
    const LedgerEntry *costUnit(const QString &nr) const;
    const TaxEntry *taxByNumber(const QString &nummer, const QString &kz) const;
    const TaxEntry *taxByIntNr(const QString &intNr, const QString &kz) const;

    // Sorted by number (tax keys by description), as the lists show them.
    const QVector<AccountEntry> &accounts() const { return m_accounts; }
    const QVector<LedgerEntry> &costCentres() const { return m_costCentres; }
    const QVector<LedgerEntry> &costUnits() const { return m_costUnits; }
    const QVector<TaxEntry> &taxKeys() const { return m_taxKeys; }

private:
    QVector<AccountEntry> m_accounts;
    QVector<LedgerEntry> m_costCentres;
    QVector<LedgerEntry> m_costUnits;
    QVector<TaxEntry> m_taxKeys;
    QHash<QString, int> m_accountIndex;
    QHash<QString, int> m_costCentreIndex;
    QHash<QString, int> m_costUnitIndex;
    bool m_hasAccounts = false;
    bool m_hasCostCentres = false;
    bool m_hasCostUnits = false;
    bool m_hasTaxKeys = false;
};

} // namespace quendo::entry
