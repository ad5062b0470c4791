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

// Asks the system for its default printer (the program's query lives with the
// print dialogs in the widgets library: Qt's printer support needs widgets).
class PrinterQuery
{
public:
    virtual ~PrinterQuery() = default;
    virtual DefaultPrinter defaultPrinter() = 0;
};

// The printer check before a report: the warning when no printer is
// installed and false; otherwise true when the printer has a name.
bool GetPrinter(app::Prompts &prompts, PrinterQuery &printers);

QString noDefaultPrinterText();

} // namespace quendo::reports
