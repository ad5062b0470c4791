#include "printercheck.h"

#include "app/prompts.h"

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

QString noDefaultPrinterText()
{
    return QStringLiteral("Es wurde kein Standarddrucker definiert! ") + QLatin1Char('\r') + QLatin1Char('\r') +
           QStringLiteral("Bitte wählen Sie einen Standarddrucker aus, bevor Sie versuchen, einen Liste zu drucken!");
}

bool GetPrinter(app::Prompts &prompts, PrinterQuery &printers)
{
    const DefaultPrinter printer = printers.defaultPrinter();
    if (!printer.installed) {
        prompts.warning(noDefaultPrinterText());
        return false;
    }
    return !printer.name.isEmpty();
}

} // namespace quendo::reports
