#pragma once

#include "displaylist.h"

#include <functional>

namespace quendo::reports {

class Report;

// One output run: walks the report's data set from its first row in its
// current order and lays the bands out on pages. Bands are never split; a
// band that does not fit goes to the next page. Hooks run before and after
// every band occurrence, so each run starts the report's own totals afresh
// only if its hooks reset them (after the summary, as the reports do).
// Store errors of the data set pass through.
DisplayList paginate(Report &report);

// The same run handing each page over as soon as it is laid out (the sink
// may take its items), so that a long report is never held as a whole.
// Returns the number of pages.
using PageSink = std::function<void(Page &page)>;
int paginate(Report &report, const PageSink &pageDone);

} // namespace quendo::reports
