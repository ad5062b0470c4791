#pragma once

#include "reports/engine/displaylist.h"

class QPrinter;

namespace quendo::reports {

// Prints every page (or pages from..to, 1-based, when the printer asks for a
// range) on the printer; the print queue shows the report title.
// False when the printer could not be started.
bool printDocument(const DisplayList &list, QPrinter &printer);

} // namespace quendo::reports
