#pragma once

// Internal: journal rows of changes written to tables on the server.

#include "store/journalwriter.h"

namespace quendo::store::server {

// Appends the journal row of a change to the journal binding names, in the
// connection's open transaction (which the caller has begun): chained to
// the journal's last row, which the transaction holds against other
// stations until it ends.
void appendJournal(const journal::Binding &binding, const Session *session, const QVector<FieldDef> &fields,
                   journal::Action action, const QVector<Value> *before, const QVector<Value> *after);

} // namespace quendo::store::server
