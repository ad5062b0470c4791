#pragma once

#include "reports/printercheck.h"

namespace quendo::reports {

// CUPS through QPrinterInfo. Without a default printer the first installed one
// serves; with no printer at all Qt's own PDF output is the printer, as every
// current desktop offers printing to PDF, so preview and export stay usable.
class SystemPrinterQuery : public PrinterQuery
{
public:
    DefaultPrinter defaultPrinter() override;
};

} // namespace quendo::reports
