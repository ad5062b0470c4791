#pragma once

#include "receiptvalues.h"

#include <QString>

#include <functional>
#include <optional>

namespace quendo::app {
class Prompts;
struct SessionContext;
} // namespace quendo::app

namespace quendo::reports {
struct DisplayList;
class PrinterQuery;
} // namespace quendo::reports

namespace quendo::receipts {

class LineChooser;

// Where a prepared receipt goes: the preview in the program, a file in
// quendo-admin. printed() is called every time the receipt has actually been
// printed or written to a file; nothing else advances the receipt number.
class ReceiptOutput
{
public:
    virtual ~ReceiptOutput() = default;
    virtual void showReceipt(const reports::DisplayList &list, const std::function<void()> &printed) = 0;
};

// The receipt's own small dialogs.
class ReceiptDialogs
{
public:
    virtual ~ReceiptDialogs() = default;
    // "Betrag erhalten von..." with the prompt "Text": the payer; empty when
    // cancelled.
    virtual QString askPayer() = 0;
    // "Vorschau Kasse ...": true when a line was taken (the chooser then holds it).
    virtual bool chooseLine(LineChooser &chooser) = 0;
};

struct ReceiptServices
{
    app::Prompts &prompts;
    reports::PrinterQuery &printers;
    ReceiptDialogs &dialogs;
    ReceiptOutput &output;
};

// How a receipt print ended.
enum class ReceiptOutcome {
    NoPrinter,  // the printer check failed: nothing shown, nothing changed
    NotPrinted, // shown, but neither printed nor written
    Printed,    // printed or written at least once; the number has advanced
};

// Printer check, payer prompt when the client asks for it (KZ9), the receipt
// form with the client's current number to the output, and the number
// advanced once the receipt was printed. Store errors pass through.
ReceiptOutcome printReceipt(app::SessionContext &session, ReceiptServices &services, ReceiptValues values);

// The "Quittung" button of the entry screen (line: its memory table on the
// current line) and of the split screen (splitLine on the current split line,
// lineBeingSplit on the line it splits). The caller has posted the line.
// Nothing happens when the line has no internal number (INTNR).
std::optional<ReceiptOutcome> printLineReceipt(app::SessionContext &session, ReceiptServices &services,
                                               store::DataSet &line);
std::optional<ReceiptOutcome> printSplitLineReceipt(app::SessionContext &session, ReceiptServices &services,
                                                    store::DataSet &splitLine, store::DataSet &lineBeingSplit);

} // namespace quendo::receipts
