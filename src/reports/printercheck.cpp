/*
 * Checks the system's default printer before printing. No installed printer gives the warning and
 * false; an installed printer with an empty name gives false without any message.
 */
#include "printercheck.h"

#include "app/prompts.h"

namespace quendo::reports {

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
