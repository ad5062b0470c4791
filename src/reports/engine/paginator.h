#pragma once

#include "displaylist.h"

namespace quendo::reports {

class Report;

// One output run: walks the report's data set from its first row in its
// current order and lays the bands out on pages. Bands are never split; a
// band that does not fit goes to the next page. Hooks run before and after
// every band occurrence, so each run starts the report's own totals afresh
// only if its hooks reset them (after the summary, as the reports do).
// Store errors of the data set pass through.
DisplayList paginate(Report &report);

} // namespace quendo::reports
