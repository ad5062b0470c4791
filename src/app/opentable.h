#pragma once

#include "store/table.h"

#include <QString>

namespace quendo::app {

// Points a table handle at dir/name, optionally ordered by a named index, and
// opens it. StoreError when the table is missing or unreadable.
inline void openTable(store::Table &table, const QString &dir, const QString &name, const QString &indexName = {})
{
    table.setDirectory(dir);
    table.setTableName(name);
    if (!indexName.isEmpty())
        table.setIndexName(indexName);
    table.open();
}

} // namespace quendo::app
