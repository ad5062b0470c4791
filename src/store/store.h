#pragma once

// The table store: stored and in-memory tables behind one cursor API.
#include "bulkwrite.h"
#include "dataset.h"
#include "field.h"
#include "fielddef.h"
#include "memtable.h"
#include "query.h"
#include "rowstream.h"
#include "session.h"
#include "storeerror.h"
#include "table.h"
#include "tablefiles.h"
#include "transaction.h"
