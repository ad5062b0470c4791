#pragma once

#include "store/memtable.h"

#include <QDate>
#include <QString>

namespace quendo::app {
class Prompts;
}

namespace quendo::store {
class Table;
}

namespace quendo::entry {

// Template lines for recurring entries (MTExample): read from the client's
// template table, ordered by text and tax key without letter case.
class TemplateList
{
public:
    TemplateList();

    // Removes the stored templates older than 90 days from the table, then
    // copies the others. False after the warning when the table is missing.
    bool load(const QString &clientDir, const QDate &today, app::Prompts &prompts);
    bool isLoaded() const { return m_loaded; }

    store::MemTable &table() { return m_table; }
    // Positions on the first template whose text begins with typed (letter
    // case ignored); false when none does.
    bool typeAhead(const QString &typed);
    bool containsText(const QString &text);

    // The template under the cursor, after the question, from the stored
    // table at once and from the list. False when not confirmed or none.
    bool deleteCurrent(app::Prompts &prompts);

    // Appends every template whose text the stored table does not hold yet
    // (exact comparison). Runs inside the caller's transaction.
    static void appendNew(store::MemTable &templates, store::Table &stored);

    QString clientDir() const { return m_clientDir; }

private:
    store::MemTable m_table;
    QString m_clientDir;
    bool m_loaded = false;
};

} // namespace quendo::entry
