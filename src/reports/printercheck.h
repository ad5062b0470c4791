#pragma once

#include <QString>

namespace quendo::app {
class Prompts;
}

namespace quendo::reports {

struct DefaultPrinter
{
    bool installed = false; // false: the system has no printer at all
    QString name;
};

// Asks the system for its default printer.
class PrinterQuery
{
public:
    virtual ~PrinterQuery() = default;
    virtual DefaultPrinter defaultPrinter() = 0;
};

// CUPS through QPrinterInfo. Without a default printer the first installed one
// serves; with no printer at all Qt's own PDF output is the printer, as every
// current desktop offers printing to PDF, so preview and export stay usable.
class SystemPrinterQuery : public PrinterQuery
{
public:
    DefaultPrinter defaultPrinter() override;
};

// The printer check before a report: the warning when no printer is
// installed and false; otherwise true when the printer has a name.
bool GetPrinter(app::Prompts &prompts, PrinterQuery &printers);

QString noDefaultPrinterText();

} // namespace quendo::reports
