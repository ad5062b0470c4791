#pragma once

#include "ledgermaster.h"

#include "store/table.h"

#include <QString>
#include <QStringList>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::masterdata {

// Logic of the choice dialogs TSelKonto, TSelKst and TSelKtr.
class LedgerChoice
{
public:
    LedgerChoice(Ledger ledger, app::SessionContext &session, app::Prompts &prompts);

    // False when the dialog ends at once as cancelled (missing table; for
    // accounts also an empty table, after "Keine Konten gefunden!").
    bool open();
    QString caption() const;
    QString heading() const;
    QStringList columnTitles() const;
    store::Table &table() { return m_table; }

    // Header click: every listed column re-orders.
    bool sortByColumn(int column);
    // Incremental search on the column the list is ordered by.
    bool search(const QString &text);
    // Stands on the entry with this number (a caller's current value); false
    // and no move when there is none.
    bool positionOn(const QString &ktoNr);

    // Accounts only: "00 Sachkonten", "01 Personenkonten" .. "08 Personenkonten".
    static QStringList accountGroups();
    void chooseAccountGroup(const QString &item);

    // "&fertig", Enter or double click: hands the row back into the session
    // and sets its status to 1; otherwise the status is -1. True on success.
    bool choose();
    void abort();

private:
    Ledger m_ledger;
    app::SessionContext &m_session;
    app::Prompts &m_prompts;
    store::Table m_table;
};

} // namespace quendo::masterdata
