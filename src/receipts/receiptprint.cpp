/*
 * Runs a receipt print from the printer check to the advanced receipt number. All three public
 * entry points check the printer first and then hand the receipt values to showReceipt. The two
 * line entry points first require the line to carry an internal number. showReceipt asks for the
 * payer when the client options call for it, builds and paginates the receipt form, and passes the
 * pages to the output. The output calls back each time the receipt actually leaves, and only the
 * first of those calls writes the next number.
 */
#include "receiptprint.h"

#include "clientreceiptdata.h"
#include "receiptform.h"

#include "app/sessioncontext.h"
#include "entry/linefields.h"
#include "reports/engine/paginator.h"
#include "reports/printercheck.h"
#include "store/dataset.h"

namespace quendo::receipts {

namespace {

// The payer prompt's client option.

bool hasInternalNumber(store::DataSet &line)
{
    // A closed or empty data set counts as having no internal number, just like an empty INTNR
    // field, so the line entry points then return nullopt.
    return line.isOpen() && !line.isEmpty() && !line.fieldByName(entry::fields::kIntNr).asString().isEmpty();
}

// After the printer check.
ReceiptOutcome showReceipt(app::SessionContext &session, ReceiptServices &services, ReceiptValues values)
{
    if (session.options.asksPayer())
        values.payer = services.dialogs.askPayer();
    // The client data is read after the payer prompt, and its internal number is the one whose
    // receipt number advances below.
    const ClientReceiptData client = readClientReceiptData(session);
    ReceiptForm form(values, client);
    // The form is paginated once, so the output only receives finished pages and never sees the
    // report itself.
    const reports::DisplayList list = reports::paginate(form.report());
    // The printed number belongs to this receipt however often it leaves the
    // preview, so it advances once.
    bool advanced = false;
    services.output.showReceipt(list, [&] {
        if (advanced)
            return;
        advanced = true;
        advanceReceiptNumber(session.programDir, client.internalNumber);
    });
    // Printed only tells whether the callback ran at least once while the output was showing,
    // because showReceipt on the output returns only when the preview has ended.
    return advanced ? ReceiptOutcome::Printed : ReceiptOutcome::NotPrinted;
}

} // namespace

ReceiptOutcome printReceipt(app::SessionContext &session, ReceiptServices &services, ReceiptValues values)
{
    if (!reports::GetPrinter(services.prompts, services.printers))
        return ReceiptOutcome::NoPrinter;
    return showReceipt(session, services, std::move(values));
}

std::optional<ReceiptOutcome> printLineReceipt(app::SessionContext &session, ReceiptServices &services,
                                               store::DataSet &line)
{
    // The printer check comes before the INTNR check, so a line without a number still ends in
    // NoPrinter when no printer is found.
    if (!reports::GetPrinter(services.prompts, services.printers))
        return ReceiptOutcome::NoPrinter;
    if (!hasInternalNumber(line))
        return std::nullopt;
    return showReceipt(session, services,
                       valuesOfLine(line, session.currentRegister.beschreibung, QDate::currentDate()));
}

std::optional<ReceiptOutcome> printSplitLineReceipt(app::SessionContext &session, ReceiptServices &services,
                                                    store::DataSet &splitLine, store::DataSet &lineBeingSplit)
{
    if (!reports::GetPrinter(services.prompts, services.printers))
        return ReceiptOutcome::NoPrinter;
    if (!hasInternalNumber(splitLine))
        return std::nullopt;
    return showReceipt(
        session, services,
        valuesOfSplitLine(splitLine, lineBeingSplit, session.currentRegister.beschreibung, QDate::currentDate()));
}

} // namespace quendo::receipts
