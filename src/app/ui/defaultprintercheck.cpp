/*
 * Reports whether the system has a usable default printer and warns the user when there is none.
 */
#include "defaultprintercheck.h"

#include "app/prompts.h"

#include <QPrinterInfo>

namespace quendo::ui {

bool DefaultPrinterCheck::GetPrinter()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // Only a missing default printer shows the warning; a printer without a name returns false
    // with no message.
    if (printer.isNull()) {
        m_prompts.warning(QStringLiteral("Es wurde kein Standarddrucker definiert! \r\rBitte wählen Sie einen "
                                         "Standarddrucker aus, bevor Sie versuchen, einen Liste zu drucken!"));
        return false;
    }
    return !printer.printerName().isEmpty();
}

} // namespace quendo::ui
