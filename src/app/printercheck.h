#pragma once

namespace quendo::app {

// The printer check of the commands that print: true when a default printer
// with a name exists; otherwise the user has been told and the command stops.
// The report engine implements it.
class PrinterCheck
{
public:
    virtual ~PrinterCheck() = default;
    virtual bool GetPrinter() = 0;
};

} // namespace quendo::app
