/*
 * Finds the printer to report: the system default, else the first installed one, else the name
 * PDF; the first field is always true.
 */
#include "systemprinterquery.h"

#include <QPrinterInfo>

namespace quendo::reports {

DefaultPrinter SystemPrinterQuery::defaultPrinter()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull())
        return {true, printer.printerName()};
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (!names.isEmpty())
        return {true, names.first()};
    return {true, QStringLiteral("PDF")};
}

} // namespace quendo::reports
