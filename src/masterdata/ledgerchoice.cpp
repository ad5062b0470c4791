/*
 * Drives the three choice dialogs for accounts, cost centres and cost units over one table in the
 * client directory. open() checks for the ledger's table from LedgerSpec and opens it ordered by
 * LBZ1. Sorting, searching, positioning and the account-group filter then all move or re-order
 * that same table, and choose() copies the current row into the session. The session status is set
 * to -1 by open(), choose() and abort(), and only a successful choose() sets it to 1, so a caller
 * can read 1 as an accepted choice.
 */
#include "ledgerchoice.h"

#include "app/prompts.h"
#include "app/sessioncontext.h"
#include "store/store.h"
#include "store/tables.h"

namespace quendo::masterdata {

namespace {

// These fields sit behind the list columns in the same order as columnTitles(). Accounts have
// KTOART between number and name, so column 1 means KTOART for accounts but LBZ1 for the other
// two.
QStringList choiceFields(Ledger ledger)
{
    if (ledger == Ledger::Konten)
        return {QStringLiteral("KTONR"), QStringLiteral("KTOART"), QStringLiteral("LBZ1")};
    return {QStringLiteral("KTONR"), QStringLiteral("LBZ1")};
}

} // namespace

LedgerChoice::LedgerChoice(Ledger ledger, app::SessionContext &session, app::Prompts &prompts)
    : m_ledger(ledger), m_session(session), m_prompts(prompts)
{
}

QString LedgerChoice::caption() const
{
    switch (m_ledger) {
    case Ledger::Konten: return QStringLiteral("Auswahl des Kontos...");
    case Ledger::Kst: return QStringLiteral("Auswahl der Kostenstelle ...");
    // Ktr falls through to the return after the switch, so every enum value yields a text.
    case Ledger::Ktr: break;
    }
    return QStringLiteral("Auswahl des Kostenträgers ...");
}

QString LedgerChoice::heading() const
{
    switch (m_ledger) {
    case Ledger::Konten: return QStringLiteral("Bitte wählen Sie das entsprechende Konto aus.");
    case Ledger::Kst: return QStringLiteral("Bitte wählen Sie die entsprechende Kostenstelle aus.");
    case Ledger::Ktr: break;
    }
    return QStringLiteral("Bitte wählen Sie den entsprechenden Kostenträger aus.");
}

QStringList LedgerChoice::columnTitles() const
{
    switch (m_ledger) {
    case Ledger::Konten: return {QStringLiteral("Kontonummer"), QStringLiteral("Kontenart"), QStringLiteral("Bezeichnung")};
    case Ledger::Kst: return {QStringLiteral("KST-Nummer"), QStringLiteral("Bezeichnung")};
    case Ledger::Ktr: break;
    }
    return {QStringLiteral("KTR-Nummer"), QStringLiteral("Bezeichnung")};
}

bool LedgerChoice::open()
{
    // The status is set before any early return, so a dialog that ends here counts as cancelled.
    m_session.status = -1;
    const LedgerSpec spec = LedgerSpec::of(m_ledger);
    if (!store::tableExists(m_session.clientDir, spec.tableName)) {
        // Accounts use their own text here instead of the missingWarning from LedgerSpec.
        m_prompts.warning(m_ledger == Ledger::Konten ? QStringLiteral("Die Datei Konten wurde nicht gefunden. Abbruch.")
                                                     : spec.missingWarning);
        return false;
    }
    m_table.setDirectory(m_session.clientDir);
    m_table.setTableName(spec.tableName);
    // Every choice dialog opens ordered by name, even for ledgers whose maintenance screen opens
    // ordered by number.
    m_table.setIndexFieldNames(QStringLiteral("LBZ1"));
    m_table.open();
    // Only accounts treat an empty table as a reason to close; an empty cost-centre or cost-unit
    // table still opens.
    if (m_ledger == Ledger::Konten && m_table.isEmpty()) {
        m_prompts.information(QStringLiteral("Keine Konten gefunden!"));
        return false;
    }
    return true;
}

bool LedgerChoice::sortByColumn(int column)
{
    const QStringList fields = choiceFields(m_ledger);
    // A column past the shown fields leaves the order unchanged and returns false, for example 3
    // for accounts or 2 for the others.
    if (column < 0 || column >= fields.size())
        return false;
    m_table.setIndexFieldNames(fields.at(column));
    return true;
}

bool LedgerChoice::search(const QString &text)
{
    if (text.isEmpty() || m_table.isEmpty())
        return false;
    // Only the first field of the current index is searched, so an index "KTONR;LBZ1" searches
    // KTONR.
    const QString field = m_table.indexFieldNames().split(QLatin1Char(';')).value(0, QStringLiteral("LBZ1"));
    store::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    // Numbers are matched by their digits as typed.
    const store::FieldType type = m_table.fieldByName(field).type();
    // Non-text fields are scanned row by row with startsWith on their text. Typing "12" matches 12
    // and 1205 but not 312, and this match is case sensitive, unlike the locate below.
    if (type != store::FieldType::Text && type != store::FieldType::Memo) {
        for (m_table.first(); !m_table.eof(); m_table.next())
            if (m_table.fieldByName(field).asString().startsWith(text))
                return true;
        // When nothing matches, the cursor goes back to the first row, not to where it stood
        // before.
        m_table.first();
        return false;
    }
    return m_table.locate(field, {text}, options);
}

bool LedgerChoice::positionOn(const QString &ktoNr)
{
    const QString wanted = ktoNr.trimmed();
    if (wanted.isEmpty() || !m_table.isOpen() || m_table.isEmpty())
        return false;
    // Only whole numbers are looked up, so "12a" returns false without moving; " 0042" is trimmed,
    // parsed to 42 and located as that number in KTONR.
    bool numeric = false;
    const qint64 number = wanted.toLongLong(&numeric);
    if (!numeric)
        return false;
    return m_table.locate(QStringLiteral("KTONR"), {number});
}

QStringList LedgerChoice::accountGroups()
{
    // The list has nine entries: "00 Sachkonten" and then 01 to 08 "Personenkonten", each number
    // padded to two digits.
    QStringList groups{QStringLiteral("00 Sachkonten")};
    for (int i = 1; i <= 8; ++i)
        groups.append(QStringLiteral("%1 Personenkonten").arg(i, 2, 10, QLatin1Char('0')));
    return groups;
}

void LedgerChoice::chooseAccountGroup(const QString &item)
{
    // Only the two leading characters count and both must be digits. For example "03
    // Personenkonten" sets the filter KTOART=03, while any other text leaves the table as it is.
    if (m_ledger != Ledger::Konten || item.size() < 2)
        return;
    const QString kind = item.left(2);
    for (QChar c : kind)
        if (!c.isDigit())
            return;
    m_table.setFilter(QStringLiteral("KTOART=") + kind);
    m_table.setFiltered(true);
    // A new group starts at its first account.
    m_table.first();
}

bool LedgerChoice::choose()
{
    // The status is reset first, so every false return leaves it at -1.
    m_session.status = -1;
    if (!m_table.isOpen() || m_table.isEmpty())
        return false;
    const QString nr = m_table.fieldByName(QStringLiteral("KTONR")).asString();
    // A row without a number is not handed back.
    if (nr.isEmpty())
        return false;
    const QString lbz1 = m_table.fieldByName(QStringLiteral("LBZ1")).asString();
    switch (m_ledger) {
    case Ledger::Konten:
        // Accounts carry number, kind, name, KBZ and the KST flag; cost centres and cost units
        // carry only number and name.
        m_session.chosenAccount = {nr, m_table.fieldByName(QStringLiteral("KTOART")).asString(), lbz1,
                                   m_table.fieldByName(QStringLiteral("KBZ")).asString(),
                                   m_table.fieldByName(QStringLiteral("KST")).asBoolean()};
        break;
    case Ledger::Kst:
        m_session.chosenKst = {nr, lbz1};
        break;
    case Ledger::Ktr:
        m_session.chosenKtr = {nr, lbz1};
        break;
    }
    m_session.status = 1;
    return true;
}

void LedgerChoice::abort()
{
    // This gives the same status as a failed choose(), so the session alone does not tell a cancel
    // from an empty row.
    m_session.status = -1;
}

} // namespace quendo::masterdata
