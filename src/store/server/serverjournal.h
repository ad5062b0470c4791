#pragma once

// Internal: journal rows of changes written to tables on the server.

#include "store/journalwriter.h"

#include <functional>

namespace quendo::store::server {

// Appends the journal row of a change to the journal binding names, in the
// connection's open transaction (which the caller has begun): chained to
// the journal's last row, which the transaction holds against other
// stations until it ends.
void appendJournal(const journal::Binding &binding, const Session *session, const QVector<FieldDef> &fields,
                   journal::Action action, const QVector<Value> *before, const QVector<Value> *after);

// Appends an event row (everything but time, actor, number and chain set)
// in a transaction of its own, or in the one open.
journal::Entry appendEvent(const QString &journalPath, const journal::Entry &event, const Session *session);

// The rows of the journal table tableName in dir in the order written; only
// the last one with lastOnly.
QVector<journal::Entry> readJournal(const QString &dir, const QString &tableName, const QString &path, bool lastOnly);

} // namespace quendo::store::server
